#pragma once
// Starting an application bundle as a new instance.
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct DarwinLaunchResult {
  pid_t pid = 0;      // the new process, 0 on failure
  std::string error;  // a short English reason on failure
};

// The executable of an application bundle: Contents/MacOS/ followed by the
// Info.plist's CFBundleExecutable, else the bundle's own name without ".app".
std::string DarwinBundleExecutable(const std::string& appPath);

// Starts the bundle's executable as a new process in its own session, with
// the arguments given (after the program path), the caller's environment plus
// the entries given (which replace entries of the same name), standard input
// from /dev/null and no other inherited descriptors beyond standard output and
// error. The process is reaped in the background when it ends.
DarwinLaunchResult DarwinOpenApplication(const std::string& appPath,
                                         const std::vector<std::string>& args,
                                         const std::vector<std::pair<std::string, std::string>>& env);
