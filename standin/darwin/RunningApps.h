#pragma once
// Running applications found by bundle identifier. An application here is a
// process of the current user whose executable lies in a bundle folder laid out
// as X.app/Contents/MacOS/<executable>; its identifier is CFBundleIdentifier in
// X.app/Contents/Info.plist.
#include <string>
#include <sys/types.h>
#include <vector>

struct DarwinRunningApp {
  pid_t pid = 0;
  std::string bundlePath;  // the .app folder
  std::string bundleId;
};

// The string value of one key of a bundle's Contents/Info.plist (an XML
// property list); empty when the file or the key is missing.
std::string DarwinInfoPlistString(const std::string& bundlePath, const std::string& key);

// The bundle folder (".app" or ".bundle") holding an executable path of the
// form ".../X.app/Contents/MacOS/name"; empty when the path is not in one.
std::string DarwinBundleOfExecutable(const std::string& exePath);

// True while the process exists and has not ended (a zombie has ended).
bool DarwinProcessRunning(pid_t pid);

// Every running, not terminated process of the current user's session (same
// user, same home folder) whose bundle carries this identifier, in ascending
// pid order.
std::vector<DarwinRunningApp> DarwinRunningApplications(const std::string& bundleId);

// Ends a process at once (SIGKILL). False when the signal could not be sent.
bool DarwinForceTerminate(pid_t pid);
