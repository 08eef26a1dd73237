/*
 * Gives the installer tests scratch folders, byte-exact file access, shell helpers and a local
 * https server. The certificates are made by a script on first use and shared by the whole test
 * program; the server presents one and TestCaFile names the authority a client must trust.
 * LoopbackHttps runs the server as a child process, learns its port from the first line it prints,
 * and stops it on destruction.
 */
#include "LoopbackService.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/tavro-installers-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) throw std::runtime_error("mkdtemp failed");
  path = made;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(path, ec);
}

void WriteFile(const std::string& path, const std::string& bytes, unsigned mode) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  // The umask limits the mode of a new file and an existing file keeps its old one, so the mode is
  // set explicitly.
  chmod(path.c_str(), mode);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool PathExists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as present.
  return fs::exists(fs::symlink_status(path, ec));
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote cannot be escaped inside single quotes, so the text is closed, a quote
      // added and the text reopened: a'b becomes 'a'\''b'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string NoiseBytes(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  uint32_t s = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    s = s * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of such a generator repeat quickly. Seed 0 starts
    // with s = 1, the first step gives 1015568748, and its top byte is 60.
    out[i] = static_cast<char>(s >> 24);
  }
  return out;
}

const std::string& TestCertificates() {
  static const std::string folder = [] {
    // Static, so the folder lasts until the program exits. If the script fails, the throw leaves
    // the outer static unset and the next call tries again.
    static TempFolder keep;
    const std::string dir = keep.path + "/certs";
    const std::string script = std::string(TAVRO_SOURCE_DIR) + "/scripts/services/make-cert.sh";
    if (Shell("bash " + ShellQuote(script) + " " + ShellQuote(dir)) != 0) {
      throw std::runtime_error("could not make test certificates");
    }
    return dir;
  }();
  return folder;
}

std::string TestCaFile() { return TestCertificates() + "/ca.pem"; }

LoopbackHttps::LoopbackHttps(const std::string& root, const std::vector<std::string>& overrides) {
  const std::string& certs = TestCertificates();
  std::vector<std::string> argv = {"node",
                                   std::string(TAVRO_SOURCE_DIR) + "/scripts/services/serve.mjs",
                                   "--root", root,
                                   "--cert", certs + "/server.pem",
                                   "--key", certs + "/server.key"};
  for (const std::string& o : overrides) {
    argv.push_back("--status");
    argv.push_back(o);
  }
  std::vector<char*> args;
  // These pointers refer to the strings in argv, which must stay unchanged until the spawn.
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  int fds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the server; the copy made on descriptor
  // 1 stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  const int rc = posix_spawnp(&pid_, "node", &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, read reports end of file if the server dies before
  // printing its line.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    pid_ = 0;
    throw std::runtime_error("could not start node");
  }
  std::string line;
  pollfd p{fds[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
    char buf[64];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  unsigned port = 0;
  // The range is checked before the cast to 16 bits, which would otherwise wrap a larger number
  // into a plausible port.
  if (std::sscanf(line.c_str(), "listening %u", &port) != 1 || port == 0 || port > 65535) {
    throw std::runtime_error("the test server did not start: " + line);
  }
  port_ = static_cast<uint16_t>(port);
}

LoopbackHttps::~LoopbackHttps() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

uint16_t UnusedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname then reads back. The socket never
  // listens, and a failure gives 0.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  close(fd);
  return port;
}
