/*
 * Answers questions about a process from its /proc entries, by reading either a link or a whole
 * file; failures to open or resolve give empty results.
 */
#include "standin/darwin/ProcessPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::string ReadLink(const std::string& link) {
  char buf[4096];
  ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink adds no ending zero, so the length comes from n. A target longer than 4095 bytes is
  // cut there.
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

std::string DarwinProcessPath(pid_t pid) {
  if (pid <= 0) return {};
  return ReadLink("/proc/" + std::to_string(pid) + "/exe");
}

std::string DarwinSelfPath() { return ReadLink("/proc/self/exe"); }

std::string DarwinProcessFile(pid_t pid, const char* name) {
  std::string all;
  if (pid <= 0) return all;
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return all;
  char buf[4096];
  for (;;) {
    // Read in pieces to the end, because /proc gives no usable size beforehand.
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      all.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;  // the end, or the process went (ESRCH) mid-read
    }
  }
  close(fd);
  return all;
}

std::vector<std::string> DarwinProcessArguments(pid_t pid) {
  std::vector<std::string> args;
  const std::string all = DarwinProcessFile(pid, "cmdline");
  size_t start = 0;
  while (start < all.size()) {
    // A zero byte ends each argument: "ls\0-l\0" gives "ls" and "-l", and empty arguments are
    // kept.
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

std::string DarwinProcessFolder(pid_t pid) {
  if (pid <= 0) return {};
  return ReadLink("/proc/" + std::to_string(pid) + "/cwd");
}
