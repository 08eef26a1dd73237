#pragma once
// What the host's end-to-end tests use to talk to a running wall: files, a free
// port, one HTTP request on loopback, a field of a flat JSON reply, a wait, and
// the processes that run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace hosthttp {

// The file's bytes; empty when it cannot be read (a process's file under
// /proc vanishes when the process ends, even mid-read).
inline std::string ReadFile(const std::string& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return {};
  }
}

// A port nobody listens on now (8787 never: other walls of this machine use it).
inline int FreePort() {
  for (;;) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    if (ntohs(a.sin_port) != 8787) return ntohs(a.sin_port);
  }
}

struct Reply {
  int status = 0;
  std::string body;
};

// One HTTP/1.1 request on loopback; status 0 when nothing answered.
inline Reply Http(int port, const std::string& method, const std::string& path, const std::string& body = "",
                  const std::string& extraHeaders = "") {
  Reply r;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return r;
  }
  const std::string req = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
  ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  std::string data;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (data.size() > 12 && data.rfind("HTTP/1.1 ", 0) == 0) r.status = std::atoi(data.c_str() + 9);
  const size_t cut = data.find("\r\n\r\n");
  if (cut != std::string::npos) r.body = data.substr(cut + 4);  // chunked: good enough to search in
  return r;
}

// The text value of a key in a flat JSON reply.
inline std::string Field(const std::string& json, const std::string& key) {
  size_t at = json.find("\"" + key + "\":\"");
  if (at == std::string::npos) return "";
  at += key.size() + 4;
  return json.substr(at, json.find('"', at) - at);
}

// Waits for the condition on the steady clock, generously.
inline bool WaitFor(const std::function<bool()>& ok, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return ok();
}

// The id of every process but this one.
inline std::vector<pid_t> OtherProcesses() {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (*end == '\0' && pid > 0 && pid != ::getpid()) found.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  return found;
}

// Every process (but this one) that runs with this home folder; a zombie's
// environment reads empty, so ended ones are left out.
inline std::vector<pid_t> ProcessesWithHome(const std::string& home) {
  const std::string needle = "HOME=" + home + '\0';
  std::vector<pid_t> found;
  for (pid_t pid : OtherProcesses()) {
    const std::string env = ReadFile("/proc/" + std::to_string(pid) + "/environ");
    if (env.rfind(needle, 0) == 0 || env.find('\0' + needle) != std::string::npos) found.push_back(pid);
  }
  return found;
}

}  // namespace hosthttp
