/*
 * Gives the plug-in tests a private home folder, a host that replies from tables and a small HTTP
 * server on the loopback address. The host notes what it is asked and looks the reply up in maps
 * filled by the test. The server runs on its own thread, which reads a request, records it and
 * sends what the test's function returns; the test thread sees the records only as copies taken
 * under the lock. TempHome changes HOME for the whole process, so it must exist before anything
 * that reads HOME and outlive it.
 */
#include "plugin/PluginTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PrivateServerPort.h"
#include "platform/PlatformMac.h"

namespace fs = std::filesystem;

// Polls every 5 ms on the calling thread. The condition is tried once more at the deadline, so one
// that came true during the last sleep still counts; false means it never held when checked.
bool WaitUntil(const std::function<bool()>& pred, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Has no time limit of its own: it returns only once the platform clock reaches the given second.
void WaitClockPast(double seconds) {
  while (PlatformNow() < seconds) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void WriteFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A file that can't be opened gives an empty string, just like an empty file. Tests use this to
// check that no log was written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TempHome::TempHome() {
  // A writable array, because mkdtemp puts the real name in place of the X characters.
  char tmpl[] = "/tmp/tavro-plugin-test-XXXXXX";
  path_ = ::mkdtemp(tmpl);
  if (const char* h = std::getenv("HOME")) {
    // Kept apart from the value, so that a HOME that was not set is removed again at the end and
    // not left as an empty string.
    hadHome_ = true;
    oldHome_ = h;
  }
  ::setenv("HOME", path_.c_str(), 1);
}

TempHome::~TempHome() {
  if (hadHome_) ::setenv("HOME", oldHome_.c_str(), 1);
  else ::unsetenv("HOME");
  // With an error code remove_all reports failure without throwing, which matters inside a
  // destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempHome::WriteData(const std::string& rel, const std::string& text) const { WriteFile(DataDir() + "/" + rel, text); }
std::string TempHome::ReadData(const std::string& rel) const { return ReadFile(DataDir() + "/" + rel); }

HRESULT ScriptedHost::DeclareParameter(void* parameter, int type, int id, const char* name, const char* shortName,
                                       float defaultValue) {
  declared.push_back(Declared{type, id, name ? name : "", shortName ? shortName : "", defaultValue, parameter});
  return 0;
}

HRESULT ScriptedHost::SendCommand(const char* script) {
  commands.push_back(script);
  // Runs after the command is recorded, so the callback can already find it in commands.
  if (onCommand) onCommand(script);
  return 0;
}

HRESULT ScriptedHost::GetInfo(const char* script, double* result) {
  // Recorded before the lookup, so questions without an answer are listed too. Those return -1 and
  // leave the result untouched.
  asked.push_back(script);
  auto it = numbers.find(script);
  if (it == numbers.end()) return -1;
  *result = it->second;
  return 0;
}

HRESULT ScriptedHost::GetStringInfo(const char* script, char* result, int size) {
  asked.push_back(script);
  auto it = strings.find(script);
  if (it == strings.end()) return -1;
  // Cuts a long answer to size - 1 characters and always ends it with a zero byte.
  std::snprintf(result, static_cast<size_t>(size), "%s", it->second.c_str());
  return 0;
}

ScriptedServer::ScriptedServer(std::function<HttpAnswer(const HttpRequestSeen&)> answer) : answer_(std::move(answer)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname then tells which one it was.
  addr.sin_port = 0;
  ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listenFd_, 64);
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, when the socket is already listening and port_ is known. A client that connects
  // earlier than the first accept simply waits in the queue.
  thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
  // The order matters: the thread still polls the listening socket until it has been joined, so
  // the socket is closed after that. An idle thread sees the flag within about 20 ms.
  stop_ = true;
  thread_.join();
  ::close(listenFd_);
}

std::vector<HttpRequestSeen> ScriptedServer::Requests() const {
  std::lock_guard<std::mutex> lk(mu_);
  return seen_;
}

std::vector<std::string> ScriptedServer::Paths() const {
  std::vector<std::string> out;
  for (const auto& r : Requests()) out.push_back(r.path);
  return out;
}

void ScriptedServer::Clear() {
  std::lock_guard<std::mutex> lk(mu_);
  seen_.clear();
}

// Handles one connection at a time and closes it after one answer, so a slow answer function holds
// up later clients.
void ScriptedServer::Serve() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::string data;
    size_t headerEnd = std::string::npos, need = 0;
    char buf[8192];
    for (;;) {
      pollfd q{fd, POLLIN, 0};
      // A client that stays silent for two seconds ends the read, so it can't block the server for
      // good.
      if (::poll(&q, 1, 2000) <= 0) break;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
      if (headerEnd == std::string::npos) {
        // Searches all data so far, because the blank line may be split between two reads.
        headerEnd = data.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
          std::string head = data.substr(0, headerEnd);
          // Header names may come in any case, so a lowered copy is searched; the request itself
          // stays as it was sent.
          for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          size_t cl = head.find("content-length:");
          // 15 is the length of "content-length:", and strtoul skips the blank after it. Without
          // the header the body counts as empty.
          need = cl == std::string::npos ? 0 : std::strtoul(head.c_str() + cl + 15, nullptr, 10);
        }
      }
      if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + need) break;
    }
    if (headerEnd == std::string::npos) {
      ::close(fd);
      continue;
    }
    HttpRequestSeen req;
    // For "GET /a HTTP/1.1" the blanks are at 3 and 6, so the path starts at 4 and is 6 - 3 - 1 =
    // 2 characters long.
    size_t sp1 = data.find(' '), sp2 = data.find(' ', sp1 + 1);
    req.method = data.substr(0, sp1);
    req.path = data.substr(sp1 + 1, sp2 - sp1 - 1);
    req.body = data.substr(headerEnd + 4, need);
    {
      std::lock_guard<std::mutex> lk(mu_);
      // Recorded before the answer goes out, so a client that has its answer can rely on the
      // request being listed.
      seen_.push_back(req);
    }
    // Called without the lock, so the function may itself ask for Requests() or Paths().
    HttpAnswer ans = answer_(req);
    std::string out = "HTTP/1.1 " + std::to_string(ans.status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                      std::to_string(ans.body.size()) + "\r\nConnection: close\r\n\r\n" + ans.body;
    size_t done = 0;
    while (done < out.size()) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
      // hung up into an error return, where a signal would end the test program.
      ssize_t n = ::send(fd, out.data() + done, out.size() - done, MSG_NOSIGNAL);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  }
}
