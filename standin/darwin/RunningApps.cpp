#include "standin/darwin/RunningApps.h"

#include "standin/darwin/ProcessPath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Undoes the five XML character entities of a plist string.
std::string XmlText(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    bool done = false;
    for (const auto& [name, ch] : kEntities) {
      if (raw.compare(i, std::char_traits<char>::length(name), name) == 0) {
        out += ch;
        i += std::char_traits<char>::length(name) - 1;
        done = true;
        break;
      }
    }
    if (!done) out += '&';
  }
  return out;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The HOME a process runs with. False when its environment cannot be read or
// reads empty, as it does while the process is being exec'd or exits: such a
// process may belong to anyone's session.
bool ProcessHome(pid_t pid, std::string* home) {
  const std::string env = DarwinProcessFile(pid, "environ");
  if (env.empty()) return false;
  size_t at = 0;
  while (at < env.size()) {
    const size_t end = env.find('\0', at);
    const std::string entry = env.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (entry.compare(0, 5, "HOME=") == 0) {
      *home = entry.substr(5);
      return true;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  home->clear();
  return true;
}

}  // namespace

std::string DarwinInfoPlistString(const std::string& bundlePath, const std::string& key) {
  if (bundlePath.empty() || key.empty()) return {};
  const std::string text = ReadWhole(bundlePath + "/Contents/Info.plist");
  const std::string tag = "<key>" + key + "</key>";
  size_t at = text.find(tag);
  if (at == std::string::npos) return {};
  at += tag.size();
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (text.compare(at, 9, "<string/>") == 0) return {};
  if (text.compare(at, 8, "<string>") != 0) return {};
  at += 8;
  const size_t end = text.find("</string>", at);
  if (end == std::string::npos) return {};
  return XmlText(text.substr(at, end - at));
}

std::string DarwinBundleOfExecutable(const std::string& exePath) {
  const std::string marker = "/Contents/MacOS/";
  const size_t at = exePath.rfind(marker);
  if (at == std::string::npos || at == 0) return {};
  if (exePath.find('/', at + marker.size()) != std::string::npos) return {};
  std::string bundle = exePath.substr(0, at);
  if (!EndsWith(bundle, ".app") && !EndsWith(bundle, ".bundle")) return {};
  return bundle;
}

bool DarwinProcessRunning(pid_t pid) {
  if (pid <= 0) return false;
  const std::string stat = DarwinProcessFile(pid, "stat");
  if (stat.empty()) return false;
  // The state letter follows the command name, which ends at the last ')'.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  return state != 'Z' && state != 'X' && state != 'x';
}

std::vector<DarwinRunningApp> DarwinRunningApplications(const std::string& bundleId) {
  std::vector<DarwinRunningApp> apps;
  if (bundleId.empty()) return apps;
  DIR* proc = opendir("/proc");
  if (!proc) return apps;
  const uid_t me = getuid();
  const char* myHomeEnv = std::getenv("HOME");
  const std::string myHome = myHomeEnv ? myHomeEnv : "";
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long value = std::strtol(entry->d_name, &end, 10);
    if (!end || *end != '\0' || value <= 0) continue;
    const pid_t pid = static_cast<pid_t>(value);
    struct stat st {};
    const std::string dir = std::string("/proc/") + entry->d_name;
    if (stat(dir.c_str(), &st) != 0 || st.st_uid != me) continue;
    std::string exe = DarwinProcessPath(pid);
    // A binary replaced on disk while it runs still names its old path.
    if (EndsWith(exe, " (deleted)")) exe.resize(exe.size() - 10);
    const std::string bundle = DarwinBundleOfExecutable(exe);
    if (bundle.empty() || !EndsWith(bundle, ".app")) continue;
    if (DarwinInfoPlistString(bundle, "CFBundleIdentifier") != bundleId) continue;
    if (!DarwinProcessRunning(pid)) continue;
    // One user session: processes started with another home folder belong
    // to another session of the same account. One whose home cannot be read
    // is never counted, so never signalled either.
    std::string home;
    if (!ProcessHome(pid, &home) || home != myHome) continue;
    apps.push_back({pid, bundle, bundleId});
  }
  closedir(proc);
  std::sort(apps.begin(), apps.end(),
            [](const DarwinRunningApp& a, const DarwinRunningApp& b) { return a.pid < b.pid; });
  return apps;
}

bool DarwinForceTerminate(pid_t pid) {
  if (pid <= 0) return false;
  return kill(pid, SIGKILL) == 0 || errno == ESRCH;
}
