/*
 * Keeps a test's files and network traffic apart from the real user's. ScopedHome installs a
 * folder from MakeTempDir as HOME and deletes it at the end; WriteFile, ReadFile and SetAge
 * prepare and inspect files by path. LoopbackServer handles connections one after another on its
 * own thread: read the request, record it, ask the handler, send the answer. The handler therefore
 * runs on that thread, and state it shares with the test needs its own locking.
 */
#pragma once
// Small helpers for the platform tests: a temporary HOME, files, and a
// loopback HTTP server whose answers each test scripts.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavro_test {

// mkdtemp replaces the XXXXXX in place, so the template must be a writable string. The result is
// empty if no folder could be made; otherwise the caller has to delete it.
inline std::string MakeTempDir(const char* tag) {
  std::string tmpl = std::filesystem::temp_directory_path().string() + "/tavro-" + tag + "-XXXXXX";
  char* made = mkdtemp(tmpl.data());
  return made ? std::string(made) : std::string();
}

// Points HOME at a fresh temporary folder for the life of the object.
class ScopedHome {
 public:
  ScopedHome() : dir_(MakeTempDir("home")) {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. hadOld_
    // tells an unset HOME from an empty one, so the destructor can restore either.
    if (const char* old = getenv("HOME")) old_ = old, hadOld_ = true;
    setenv("HOME", dir_.c_str(), 1);
  }
  ~ScopedHome() {
    if (hadOld_) setenv("HOME", old_.c_str(), 1); else unsetenv("HOME");
    std::error_code ec;
    // The error_code form keeps a failed delete from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& path() const { return dir_; }
  std::string dataDir() const { return dir_ + "/Library/Application Support/TAVRO/video-wall"; }

 private:
  std::string dir_;
  std::string old_;
  bool hadOld_ = false;
};

inline void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A missing file reads as an empty string, the same as an empty file; FileExists tells them apart.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline bool FileExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

// Sets a file's modification time to now + offset seconds.
inline void SetAge(const std::string& path, int offsetSeconds) {
  auto t = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(offsetSeconds);
  std::filesystem::last_write_time(path, t);
}

// Waits up to ms for cond to hold, checking every 10 ms.
template <class Cond>
bool WaitFor(Cond cond, int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last check counts a condition that came true during the final sleep, and calls cond once
  // even when ms is 0.
  return cond();
}

// A free TCP port on 127.0.0.1 (bound and released at once).
inline uint16_t FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which lets the kernel pick a free one; getsockname then reads the choice
  // back.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// One HTTP request as the server received it.
struct SeenRequest {
  // The blank line after the headers is in neither string. A request cut off before it lands whole
  // in head.
  std::string head;  // request line and headers
  std::string body;
};

// Answers each connection on 127.0.0.1 with the raw bytes the handler
// returns; a handler returning nullopt-like "" with hang=true keeps the
// connection open without answering.
class LoopbackServer {
 public:
  struct Answer {
    std::string raw;    // bytes to send, then close
    bool hang = false;  // accept, read, never answer
  };
  using Handler = std::function<Answer(const SeenRequest&)>;

  explicit LoopbackServer(Handler h) : handler_(std::move(h)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, 16);
    // Started last, because Run polls the listening socket and uses the members declared after
    // thread_.
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    // Joining first means Run no longer touches held_ or fd_ when they are closed. An idle Run
    // sees stop_ within about 20 ms.
    thread_.join();
    for (int c : held_) close(c);
    close(fd_);
  }
  uint16_t port() const { return port_; }
  std::vector<SeenRequest> seen() {
    std::lock_guard<std::mutex> lock(mu_);
    return seen_;
  }

  // Reply(404, "no") gives the status line "HTTP/1.1 404 X" and Content-Length 2. Without the
  // length, a client finds the end of the body by the connection closing.
  static std::string Reply(int status, const std::string& body, bool withLength = true,
                           const std::string& reason = "X") {
    std::string r = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    if (withLength) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    r += "Connection: close\r\n\r\n" + body;
    return r;
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      SeenRequest req = ReadRequest(c);
      {
        std::lock_guard<std::mutex> lock(mu_);
        // Recorded before the handler runs, so a client that has its answer can rely on seen()
        // holding the request. The lock is released first, which lets a handler call seen()
        // itself.
        seen_.push_back(req);
      }
      Answer a = handler_(req);
      if (a.hang) {
        held_.push_back(c);
        continue;
      }
      size_t off = 0;
      while (off < a.raw.size()) {
        // send may take part of the data, so off moves on by what was taken. MSG_NOSIGNAL turns a
        // client that hung up into an error instead of a SIGPIPE that would end the test program.
        ssize_t n = send(c, a.raw.data() + off, a.raw.size() - off, MSG_NOSIGNAL);
        if (n <= 0) break;
        off += static_cast<size_t>(n);
      }
      shutdown(c, SHUT_WR);
      close(c);
    }
  }

  // Returns whatever has arrived once the request is complete, the client closes, or 2 seconds
  // pass without data.
  static SeenRequest ReadRequest(int c) {
    std::string data;
    char buf[4096];
    size_t headEnd = std::string::npos;
    size_t want = 0;
    while (true) {
      pollfd p{c, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
      if (headEnd == std::string::npos) {
        headEnd = data.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
          std::string lower = data.substr(0, headEnd);
          for (char& ch : lower) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
          size_t cl = lower.find("content-length:");
          // Skips the 15 characters of "content-length:"; stoul passes over the space and stops at
          // the line end. Without that header, reading stops once the headers are in.
          want = cl == std::string::npos ? 0 : std::stoul(lower.substr(cl + 15));
        }
      }
      // With 40 bytes of headers and a length of 5, this needs 40 + 4 + 5 = 49 bytes.
      if (headEnd != std::string::npos && data.size() >= headEnd + 4 + want) break;
    }
    SeenRequest r;
    if (headEnd == std::string::npos) {
      r.head = data;
    } else {
      r.head = data.substr(0, headEnd);
      r.body = data.substr(headEnd + 4);
    }
    return r;
  }

  Handler handler_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Guards seen_ alone; held_ belongs to the server thread until the join.
  std::mutex mu_;
  std::vector<SeenRequest> seen_;
  std::vector<int> held_;
};

}  // namespace tavro_test
