/*
 * Carries short messages between one user's processes over Unix stream sockets, with one socket
 * file per listening process, named by its process id. A post writes name, newline and JSON to
 * each socket in the folder, half-closes the connection and waits for a one-byte answer. On the
 * receiving side a single thread reads to end of file, answers, then runs the matching handlers.
 * The observers sit in a map guarded by mutex_, shared by the calling threads and the listener
 * thread. That thread starts with the first observer and ends with the static Listener.
 */
#include "standin/darwin/DistributedNotify.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kMaxMessage = 64 * 1024;

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset and falls back to the account entry.
  if (home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

// Tries the folder itself first and makes its parents, with mode 0755, on ENOENT. EEXIST says
// nothing about what kind of entry is there; SafeFolder checks that afterwards.
bool MakeFolder(const std::string& path, mode_t mode) {
  if (mkdir(path.c_str(), mode) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  if (!MakeFolder(path.substr(0, slash), 0755)) return false;
  return mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

// The socket folder, made when missing; refused unless it is a folder of the
// current user that nobody else may enter.
bool SafeFolder(std::string* out) {
  const std::string folder = DarwinNotifyFolder();
  if (folder.empty() || !MakeFolder(folder, 0700)) return false;
  struct stat st {};
  // lstat does not follow links, so a symbolic link in the folder's place is refused.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
  *out = folder;
  return true;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // The path must leave room for its ending zero: with the 108-byte sun_path of Linux, 107
  // characters fit.
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size());
  return true;
}

bool PeerIsMe(int fd) {
  ucred cred {};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == geteuid();
}

void SetTimeouts(int fd, int ms) {
  timeval tv {ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return in place of a SIGPIPE that could end
    // the process.
    const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Waits (within the socket's receive time-out) for the listener's answer.
bool Acknowledged(int fd) {
  char ack = 0;
  for (;;) {
    const ssize_t n = recv(fd, &ack, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 && ack == '1';
  }
}

class Listener {
 public:
  ~Listener() { Stop(); }

  int Add(const std::string& name, DarwinNotifyHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A failed Start leaves running_ false, so the next Add tries again.
    if (!running_ && !Start()) return 0;
    // Counting starts at 1, which leaves 0 free to mean failure.
    const int token = ++lastToken_;
    observers_[token] = {name, std::move(handler)};
    return token;
  }

  void Remove(int token) {
    std::lock_guard<std::mutex> lock(mutex_);
    observers_.erase(token);
  }

 private:
  struct Observer {
    std::string name;
    DarwinNotifyHandler handler;
  };

  bool Start() {
    std::string folder;
    if (!SafeFolder(&folder)) return false;
    path_ = folder + "/" + std::to_string(getpid()) + ".sock";
    sockaddr_un addr {};
    if (!FillAddress(path_, &addr)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A socket file left by an earlier process with the same id would make bind fail.
    unlink(path_.c_str());
    // The mask decides the socket file's mode at bind. It is process-wide, so it is put back at
    // once.
    const mode_t old = umask(077);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    umask(old);
    if (!bound || listen(fd, 16) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
      close(fd);
      return false;
    }
    // Set before the thread starts, because Run reads listenFd_ without the lock.
    listenFd_ = fd;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  void Stop() {
    {
      // The lock is let go before the join, since Deliver takes it on the thread being joined.
      std::lock_guard<std::mutex> lock(mutex_);
      if (!running_) return;
      running_ = false;
    }
    // Wakes poll, which waits without a time limit.
    const char byte = 0;
    (void)!write(wake_[1], &byte, 1);
    if (thread_.joinable()) thread_.join();
    close(listenFd_);
    close(wake_[0]);
    close(wake_[1]);
    unlink(path_.c_str());
  }

  void Run() {
    for (;;) {
      pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Stopping goes before a waiting connection.
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string message;
      if (PeerIsMe(client)) {
        SetTimeouts(client, 1000);
        char buf[4096];
        bool whole = false;
        for (;;) {
          const ssize_t n = recv(client, buf, sizeof buf, 0);
          if (n < 0 && errno == EINTR) continue;
          // Only end of file marks a complete message. A time-out, an error or the break at the
          // size limit leaves whole false, and the text is dropped.
          whole = n == 0;
          if (n <= 0) break;
          message.append(buf, static_cast<size_t>(n));
          if (message.size() > kMaxMessage) {
            message.clear();
            break;
          }
        }
        if (!whole) message.clear();
        // Tells the poster that a running listener took the message.
        if (!message.empty()) (void)!send(client, "1", 1, MSG_NOSIGNAL);
      }
      close(client);
      Deliver(message);
    }
  }

  void Deliver(const std::string& message) {
    const size_t nl = message.find('\n');
    // Dropped messages arrive here empty and end at this test too.
    if (nl == std::string::npos || nl == 0) return;
    const std::string name = message.substr(0, nl);
    const std::string info = message.substr(nl + 1);
    // Handlers are copied out and run without the lock, so they may add or remove observers
    // themselves.
    std::vector<DarwinNotifyHandler> handlers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& [token, obs] : observers_)
        if (obs.name == name) handlers.push_back(obs.handler);
    }
    for (auto& h : handlers)
      if (h) h(info);
  }

  std::mutex mutex_;
  std::map<int, Observer> observers_;
  int lastToken_ = 0;
  bool running_ = false;
  int listenFd_ = -1;
  int wake_[2] = {-1, -1};
  std::string path_;
  std::thread thread_;
};

Listener& TheListener() {
  static Listener listener;
  return listener;
}

}  // namespace

std::string DarwinNotifyFolder() {
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return home + "/Library/Application Support/TAVRO/notify";
}

int DarwinPostNotification(const std::string& name, const std::string& userInfoJson) {
  // A newline in the name would move the point where Deliver splits the message.
  if (name.empty() || name.find('\n') != std::string::npos) return 0;
  std::string folder;
  if (!SafeFolder(&folder)) return 0;
  const std::string message = name + "\n" + userInfoJson;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  // The paths are gathered before connecting, as the loop below may unlink entries of this folder.
  std::vector<std::string> sockets;
  while (dirent* e = readdir(dir)) {
    const std::string file = e->d_name;
    if (file.size() > 5 && file.compare(file.size() - 5, 5, ".sock") == 0) sockets.push_back(folder + "/" + file);
  }
  closedir(dir);
  int delivered = 0;
  for (const auto& path : sockets) {
    sockaddr_un addr {};
    if (!FillAddress(path, &addr)) continue;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    SetTimeouts(fd, 1000);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      // Nobody listens there any more: a socket left by a process that ended.
      if (errno == ECONNREFUSED) unlink(path.c_str());
      close(fd);
      continue;
    }
    // Taken once the listener answers: a process that is ending may still
    // have its socket open, so a connection alone reaches nobody.
    if (PeerIsMe(fd) && WriteAll(fd, message) && shutdown(fd, SHUT_WR) == 0 && Acknowledged(fd)) ++delivered;
    close(fd);
  }
  return delivered;
}

int DarwinAddObserver(const std::string& name, DarwinNotifyHandler handler) {
  if (name.empty()) return 0;
  return TheListener().Add(name, std::move(handler));
}

void DarwinRemoveObserver(int token) { TheListener().Remove(token); }
