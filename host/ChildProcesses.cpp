#include "host/ChildProcesses.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace {

// The parent and the state letter of a process from /proc/<pid>/stat; false
// when it is gone.
bool ParentAndState(pid_t pid, pid_t* parent, char* state) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return false;
  // The command name may hold spaces and brackets: the fields that follow
  // start after its last ')'.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(text.substr(close + 1));
  long ppid = 0;
  if (!(rest >> *state >> ppid)) return false;
  *parent = static_cast<pid_t>(ppid);
  return true;
}

bool Ended(char state) { return state == 'Z' || state == 'X' || state == 'x'; }

// Whether the process still runs as this one's child.
bool StillRunning(pid_t pid) {
  pid_t parent = 0;
  char state = 0;
  return ParentAndState(pid, &parent, &state) && parent == ::getpid() && !Ended(state);
}

void Signal(pid_t pid, int signal) {
  // A group leader's helpers (a speech process of the booth, say) go with it.
  if (::getpgid(pid) == pid) ::kill(-pid, signal);
  ::kill(pid, signal);
}

}  // namespace

std::vector<pid_t> HostChildProcesses() {
  std::vector<pid_t> children;
  DIR* proc = ::opendir("/proc");
  if (!proc) return children;
  const pid_t me = ::getpid();
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long value = std::strtol(entry->d_name, &end, 10);
    if (!end || *end != '\0' || value <= 0) continue;
    pid_t parent = 0;
    char state = 0;
    if (ParentAndState(static_cast<pid_t>(value), &parent, &state) && parent == me && !Ended(state))
      children.push_back(static_cast<pid_t>(value));
  }
  ::closedir(proc);
  return children;
}

namespace {

// Waits until none of the processes runs or the deadline passed; answers
// those still running.
std::vector<pid_t> WaitGone(std::vector<pid_t> left, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    std::vector<pid_t> running;
    for (pid_t pid : left)
      if (StillRunning(pid)) running.push_back(pid);
    left.swap(running);
    if (left.empty() || std::chrono::steady_clock::now() >= deadline) return left;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

int HostEndChildProcesses(int graceMs) {
  // A child that is no group leader takes no helper of its own with it: a
  // port look-up (lsof) forks one, which, orphaned, would outlive the host.
  // From here on orphans of this process's descendants become its children,
  // which the passes below see and end.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  // The plug-in's threads still run while this ends their processes, and one
  // may start a helper (a port look-up, a restarted server) meanwhile: every
  // pass asks the children it has not asked yet, until none is left or the
  // grace is over.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  std::vector<pid_t> asked;
  for (;;) {
    const std::vector<pid_t> running = HostChildProcesses();
    if (running.empty()) return 0;
    for (pid_t pid : running)
      if (std::find(asked.begin(), asked.end(), pid) == asked.end()) {
        Signal(pid, SIGTERM);
        asked.push_back(pid);
      }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::vector<pid_t> left = HostChildProcesses();
  for (pid_t pid : left) Signal(pid, SIGKILL);
  // A killed process is gone once the kernel has torn it down: a moment.
  WaitGone(left, std::chrono::steady_clock::now() + std::chrono::seconds(1));
  return static_cast<int>(left.size());
}
