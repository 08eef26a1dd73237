#include "standin/darwin/ProcessPath.h"

#include <unistd.h>

namespace {

std::string ReadLink(const std::string& link) {
  char buf[4096];
  ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

std::string DarwinProcessPath(pid_t pid) {
  if (pid <= 0) return {};
  return ReadLink("/proc/" + std::to_string(pid) + "/exe");
}

std::string DarwinSelfPath() { return ReadLink("/proc/self/exe"); }
