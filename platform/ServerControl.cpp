#include "platform/ServerControl.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/DataDir.h"
#include "platform/Http.h"
#include "platform/PlatformInternal.h"
#include "standin/darwin/DistributedNotify.h"
#include "standin/darwin/ProcessPath.h"
#include "standin/darwin/Quarantine.h"
#include "standin/darwin/SystemTools.h"

extern char** environ;

namespace {

constexpr uint16_t kDefaultPort = 8787;
// How long a held port is given to answer as a wall.
constexpr int kTakenCheckMs = 1000;
// How long a start waits for the port its stopped walls held to come free.
constexpr int kPortFreeWaitMs = 2000;
// How long a killed process is given to be collected.
constexpr int kKillCollectMs = 1000;

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point After(int ms) { return SteadyClock::now() + std::chrono::milliseconds(ms); }

std::mutex gMu;
// Read without the lock: the render thread asks for the port while a start or
// stop may hold the lock through its waits for the child.
std::atomic<uint16_t> gPort{kDefaultPort};
pid_t gServerPid = 0;
// The port the known child was started on.
uint16_t gServerPort = 0;
std::atomic<bool> gServe{false};
// The port another program held at the last start; read by the render thread.
std::atomic<uint16_t> gTaken{0};

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool IsExecutableFile(const std::string& path) {
  struct stat st{};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

bool IsReadableFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

std::string PidFilePath() {
  std::string dir = PlatformDataDir();
  return dir.empty() ? std::string() : dir + "/server.pid";
}

// The process exists and answers a null signal. A child of ours that has
// ended is collected first, so it no longer counts as running.
bool Alive(pid_t pid) {
  if (pid < 2) return false;
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) return false;
  return kill(pid, 0) == 0;
}

// The process's executable is called node. Debian installs the same
// program as nodejs as well, so that name counts too.
bool IsNamedNode(pid_t pid) {
  std::string path = DarwinProcessPath(pid);
  if (path.empty()) return false;
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return base == "node" || base == "nodejs";
}

pid_t ReadPidFile() {
  const std::string path = PidFilePath();
  if (path.empty()) return 0;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  char buf[64] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(buf, &end, 10);
  if (end == buf || errno == ERANGE || v < 2 || v > 2147483647LL) return 0;
  return static_cast<pid_t>(v);
}

// The process has ended. A child of ours counts once it is collected;
// another program's process once it is gone, or left as a zombie (no
// executable) that its parent has not collected yet.
bool Ended(pid_t pid) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  if (r == pid) return true;
  if (r == 0) return false;
  return kill(pid, 0) != 0 || DarwinProcessPath(pid).empty();
}

// Every limit here is measured on the steady clock, never counted in sleeps:
// on a loaded machine a 10 ms sleep can take far longer.
void SignalOwned(pid_t pid) {
  if (pid < 2 || pid == getpid() || !Alive(pid)) return;
  killpg(pid, SIGTERM);
  kill(pid, SIGTERM);
  // The server's own stop closes its connections and saves its last
  // changes; it is given the grace for that, tested every 10 ms.
  const auto grace = After(kServerStopGraceMs);
  while (!Ended(pid)) {
    if (SteadyClock::now() >= grace) {
      killpg(pid, SIGKILL);
      kill(pid, SIGKILL);
      // Collect our own child once the kill has taken effect (a few ms), so
      // no ended server lingers as a zombie that still answers the null
      // signal.
      const auto collect = After(kKillCollectMs);
      while (!Ended(pid) && SteadyClock::now() < collect) SleepMs(5);
      return;
    }
    SleepMs(10);
  }
}

// Caller holds gMu. A known child that has ended is collected and forgotten,
// and server.pid goes when it names it: the file names only a live wall.
void ReapLocked() {
  if (gServerPid < 2 || !Ended(gServerPid)) return;
  if (ReadPidFile() == gServerPid) {
    const std::string pidFile = PidFilePath();
    if (!pidFile.empty()) unlink(pidFile.c_str());
  }
  gServerPid = 0;
}

// Caller holds gMu.
void KillKnownLocked() {
  const pid_t known = gServerPid;
  const pid_t fromFile = ReadPidFile();
  gServerPid = 0;
  const std::string pidFile = PidFilePath();
  if (!pidFile.empty()) unlink(pidFile.c_str());
  SignalOwned(known);
  if (fromFile != known && IsNamedNode(fromFile)) SignalOwned(fromFile);
}

std::string SamePathForm(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path canon = std::filesystem::weakly_canonical(path, ec);
  return ec ? std::filesystem::path(path).lexically_normal().string() : canon.string();
}

// The process is a wall of this data folder: a node process that server.pid
// names, or one whose script (its first argument that is no option, taken
// from its working folder when relative) is this data folder's
// server/server.js. Nothing else is ever signalled by a sweep.
bool IsOurWall(pid_t pid, pid_t fromFile) {
  if (pid < 2 || pid == getpid() || !IsNamedNode(pid)) return false;
  if (pid == fromFile) return true;
  const std::string dataDir = PlatformDataDir();
  if (dataDir.empty()) return false;
  const std::vector<std::string> args = DarwinProcessArguments(pid);
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i].empty() || args[i][0] == '-') continue;
    std::string script = args[i];
    if (script[0] != '/') {
      const std::string folder = DarwinProcessFolder(pid);
      if (folder.empty()) return false;
      script = folder + "/" + script;
    }
    return SamePathForm(script) == SamePathForm(dataDir + "/server/server.js");
  }
  return false;
}

// The processes listening on a TCP port, as lsof lists them (of this user
// only, unless run as root); empty when lsof cannot run.
std::vector<pid_t> ListenersOn(uint16_t port) {
  std::vector<pid_t> found;
  if (port == 0) return found;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return found;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string portArg = "-iTCP:" + std::to_string(port);
  char* argv[] = {const_cast<char*>(kLsofPath), const_cast<char*>("-nP"),
                  const_cast<char*>(portArg.c_str()), const_cast<char*>("-sTCP:LISTEN"),
                  const_cast<char*>("-t"), nullptr};
  pid_t tool = 0;
  int rc = posix_spawn(&tool, kLsofPath, &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return found;
  }
  std::string out;
  char buf[256];
  while (true) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(tool, &status, 0) < 0 && errno == EINTR) {
  }

  for (size_t i = 0; i < out.size();) {
    if (out[i] < '0' || out[i] > '9') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < out.size() && out[j] >= '0' && out[j] <= '9') ++j;
    const std::string digits = out.substr(i, j - i);
    i = j;
    if (digits.size() > 10) continue;
    long long pid = std::strtoll(digits.c_str(), nullptr, 10);
    if (pid < 2 || pid > 2147483647LL) continue;
    found.push_back(static_cast<pid_t>(pid));
  }
  return found;
}

// Stops the walls of this data folder listening on the port; any other
// program there is left alone (a start reports it as holding the port).
void StopOurWallsOn(uint16_t port) {
  const pid_t fromFile = ReadPidFile();
  for (pid_t pid : ListenersOn(port))
    if (IsOurWall(pid, fromFile)) SignalOwned(pid);
}

// A display reply is a JSON object; a page or plain text is another
// program's answer.
bool IsJsonObject(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  const size_t last = text.find_last_not_of(" \t\r\n");
  return first != std::string::npos && text[first] == '{' && text[last] == '}';
}

// Another program holds the port: it is not free and no wall of this data
// folder listens there (the known child on the server's port counts as one,
// should lsof not list it). Sets the taken report: a wall that answers there
// (of another folder, or of another user, whose process is never signalled
// from here) is left to serve and not reported; anything else is.
bool HeldByAnother(uint16_t port) {
  if (PlatformPortFree(port)) return false;
  pid_t known = 0;
  {
    std::lock_guard<std::mutex> lock(gMu);
    ReapLocked();
    if (port == gServerPort) known = gServerPid;
  }
  const pid_t fromFile = ReadPidFile();
  if (known >= 2 && Alive(known)) return false;
  for (pid_t pid : ListenersOn(port))
    if (IsOurWall(pid, fromFile)) return false;
  std::string reply;
  const bool wall = HttpGet("127.0.0.1", port, "/api/display", reply, false, kTakenCheckMs) && IsJsonObject(reply);
  gTaken = wall ? 0 : port;
  return true;
}

std::string PrivateNodePath() { return RuntimeRoot() + "/node/bin/node"; }

// Starts node with the server's process contract; 0 when the start failed.
// The child is forked and set up by hand (not posix_spawn) because its
// descriptor limit is raised before exec; between fork and exec it makes only
// async-signal-safe calls on what was prepared here.
pid_t StartChild(const std::string& node, const std::string& dataDir, uint16_t port) {
  const std::string serverDir = dataDir + "/server";
  const std::string script = serverDir + "/server.js";
  const std::string logPath = dataDir + "/server.log";
  const std::string ownPid = std::to_string(static_cast<long>(getpid()));
  const std::string portText = std::to_string(port);
  char* argv[] = {const_cast<char*>(node.c_str()), const_cast<char*>(script.c_str()),
                  const_cast<char*>(ownPid.c_str()), const_cast<char*>(portText.c_str()),
                  nullptr};

  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "TAVRO_DATA=", 11) != 0) env.emplace_back(*e);
  }
  env.push_back("TAVRO_DATA=" + dataDir);
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);

  // The folder change is asked for only when the folder can be entered, so
  // a refused change starts the child in the inherited folder instead.
  struct stat st{};
  const bool enter = stat(serverDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(serverDir.c_str(), X_OK) == 0;
  struct rlimit files{};
  const bool haveLimit = getrlimit(RLIMIT_NOFILE, &files) == 0;
  const rlim_t raised = haveLimit ? ServerFileLimit(files.rlim_cur, files.rlim_max) : 0;
  // Descriptors to close in the child: every one the host may hold.
  const int highestFd = haveLimit && files.rlim_cur != RLIM_INFINITY && files.rlim_cur < 65536
                            ? static_cast<int>(files.rlim_cur)
                            : 65536;

  // The child reports a failed exec through this pipe; it closes on a good one.
  int report[2];
  if (pipe(report) != 0) return 0;
  fcntl(report[0], F_SETFD, FD_CLOEXEC);
  fcntl(report[1], F_SETFD, FD_CLOEXEC);

  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (haveLimit && raised > files.rlim_cur) {
      struct rlimit up = files;
      up.rlim_cur = raised;
      setrlimit(RLIMIT_NOFILE, &up);
    }
    if (enter && chdir(serverDir.c_str()) != 0) {
      // stays in the inherited folder
    }
    const int in = open("/dev/null", O_RDONLY);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (in < 0 || log < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(log, STDERR_FILENO) < 0 ||
        dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
      const int err = errno;
      (void)!write(report[1], &err, sizeof err);
      _exit(127);
    }
    // The server gets none of the host's other open files or sockets.
    for (int fd = 3; fd < highestFd; ++fd) {
      if (fd != report[1]) close(fd);
    }
    execve(node.c_str(), argv, envp.data());
    const int err = errno;
    (void)!write(report[1], &err, sizeof err);
    _exit(127);
  }
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return 0;
  }
  int err = 0;
  ssize_t got;
  do {
    got = read(report[0], &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
  }
  return pid >= 2 ? pid : 0;
}

}  // namespace

uint64_t ServerFileLimit(uint64_t soft, uint64_t hard) {
  const uint64_t want = hard < kServerFileLimit ? hard : kServerFileLimit;
  return want > soft ? want : soft;
}

std::string NodeOnSearchPath(const char* pathVar) {
  if (!pathVar) return {};
  const std::string all = pathVar;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    const std::string dir = all.substr(start, end - start);
    start = end + 1;
    // Relative elements would name a program in the host's working folder.
    if (dir.empty() || dir[0] != '/') continue;
    const std::string candidate = dir + "/node";
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

void ClearQuarantineTree(const std::string& path) {
  if (path.empty()) return;
  DarwinRemoveQuarantine(path);
  std::error_code ec;
  namespace fs = std::filesystem;
  fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    DarwinRemoveQuarantine(it->path().string());
}

void PlatformAllowServer(bool allow) { gServe.exchange(allow); }

void PlatformSetListenPort(uint16_t port) {
  std::lock_guard<std::mutex> lock(gMu);
  gPort = port ? port : kDefaultPort;
}

uint16_t PlatformListenPort() {
  const uint16_t port = gPort.load();
  return port ? port : kDefaultPort;
}

bool PlatformOwnNode() { return IsExecutableFile(PrivateNodePath()); }

std::string PlatformFindNode() {
  const std::string own = PrivateNodePath();
  if (IsExecutableFile(own)) return own;
  for (const char* p : {"/opt/homebrew/bin/node", "/usr/local/bin/node", "/usr/bin/node"}) {
    if (IsExecutableFile(p)) return p;
  }
  return NodeOnSearchPath(std::getenv("PATH"));
}

bool PlatformSpawnServer(uint16_t port) {
  if (!gServe.load()) return false;
  uint16_t usePort = port;
  uint16_t oldPort;
  {
    std::lock_guard<std::mutex> lock(gMu);
    if (!gServe.load()) return false;
    oldPort = gPort.load() ? gPort.load() : kDefaultPort;
    if (usePort == 0) usePort = oldPort;
  }
  // Looked at before anything is stopped: on a port another program holds
  // the running wall stays as it is, and phones keep reaching it.
  if (HeldByAnother(usePort)) return false;
  {
    std::lock_guard<std::mutex> lock(gMu);
    KillKnownLocked();
  }
  StopOurWallsOn(usePort);
  if (oldPort != usePort) StopOurWallsOn(oldPort);
  // A stopped wall's port is free at once; a program that took it meanwhile
  // is reported as holding it.
  const auto freeBy = After(kPortFreeWaitMs);
  while (!PlatformPortFree(usePort) && SteadyClock::now() < freeBy) SleepMs(20);
  if (HeldByAnother(usePort)) return false;
  gTaken = 0;

  if (!gServe.load()) return false;
  std::lock_guard<std::mutex> lock(gMu);
  if (!gServe.load() || !PlatformEnsureDataDir()) return false;
  const std::string node = PlatformFindNode();
  if (node.empty()) return false;
  if (PlatformOwnNode()) ClearQuarantineTree(RuntimeRoot() + "/node");
  const std::string dataDir = PlatformDataDir();
  if (!IsReadableFile(dataDir + "/server/server.js")) return false;

  const pid_t pid = StartChild(node, dataDir, usePort);
  if (pid < 2) return false;
  gServerPid = pid;
  gServerPort = usePort;
  gPort = usePort;
  if (FILE* f = std::fopen(PidFilePath().c_str(), "wb")) {
    std::fprintf(f, "%ld\n", static_cast<long>(pid));
    std::fclose(f);
  }
  return true;
}

void PlatformStopServer() {
  uint16_t port;
  {
    std::lock_guard<std::mutex> lock(gMu);
    port = gPort;
    KillKnownLocked();
  }
  StopOurWallsOn(port);
}

bool PlatformPortFree(uint16_t port) {
  if (port == 0) return true;
  // The server listens on TAVRO_LISTEN_HOST when set, else on every address
  // (IPv6 with IPv4 mapped in, or IPv4 alone without IPv6).
  const char* host = std::getenv("TAVRO_LISTEN_HOST");
  sockaddr_storage at{};
  socklen_t len = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&at);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&at);
  bool wildcard = false;
  if (host && *host) {
    if (inet_pton(AF_INET, host, &v4->sin_addr) == 1) {
      v4->sin_family = AF_INET;
      v4->sin_port = htons(port);
      len = sizeof *v4;
    } else if (inet_pton(AF_INET6, host, &v6->sin6_addr) == 1) {
      v6->sin6_family = AF_INET6;
      v6->sin6_port = htons(port);
      len = sizeof *v6;
    } else {
      return true;  // a host name: nothing to test here, the start tells
    }
  } else {
    v6->sin6_family = AF_INET6;
    v6->sin6_addr = in6addr_any;
    v6->sin6_port = htons(port);
    len = sizeof *v6;
    wildcard = true;
  }
  int fd = socket(at.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 && wildcard) {
    at = sockaddr_storage{};
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(INADDR_ANY);
    v4->sin_port = htons(port);
    len = sizeof *v4;
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  }
  if (fd < 0) return true;
  const int one = 1, zero = 0;
  // As the server binds: connections of an ended server waiting out their
  // close do not hold the port.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (at.ss_family == AF_INET6 && wildcard) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
  const bool usable = bind(fd, reinterpret_cast<sockaddr*>(&at), len) == 0 || errno != EADDRINUSE;
  close(fd);
  return usable;
}

uint16_t PlatformPortTaken() { return gTaken.load(); }

bool PlatformServerRunning() {
  std::lock_guard<std::mutex> lock(gMu);
  ReapLocked();
  if (gServerPid >= 2 && Alive(gServerPid)) return true;
  const pid_t fromFile = ReadPidFile();
  if (fromFile >= 2 && fromFile != getpid() && Alive(fromFile) && IsNamedNode(fromFile)) return true;
  // A file naming a process that ended (or a zombie no one collected yet)
  // names no wall.
  if (fromFile >= 2 && fromFile != getpid() && Ended(fromFile)) {
    const std::string pidFile = PidFilePath();
    if (!pidFile.empty()) unlink(pidFile.c_str());
  }
  return false;
}

// ---- The server's one owner ----------------------------------------------------

namespace {

std::mutex gClaimMu;
int gClaimFd = -1;
int gClaims = 0;
std::string gClaimPath;

std::string OwnerFilePath() {
  std::string dir = PlatformDataDir();
  return dir.empty() ? std::string() : dir + "/server.owner";
}

}  // namespace

bool PlatformClaimServer() {
  std::lock_guard<std::mutex> lock(gClaimMu);
  const std::string path = OwnerFilePath();
  if (path.empty()) return false;
  if (gClaims > 0 && path == gClaimPath) {
    ++gClaims;
    return true;
  }
  if (!PlatformEnsureDataDir()) return false;
  const int fd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  // A claim on another data folder (a test moved the home) is let go.
  if (gClaimFd >= 0) close(gClaimFd);
  gClaimFd = fd;
  gClaims = 1;
  gClaimPath = path;
  return true;
}

void PlatformReleaseServer() {
  std::lock_guard<std::mutex> lock(gClaimMu);
  if (gClaims == 0 || --gClaims > 0) return;
  close(gClaimFd);
  gClaimFd = -1;
  gClaimPath.clear();
}

bool PlatformServerClaimed() {
  std::lock_guard<std::mutex> lock(gClaimMu);
  const std::string path = OwnerFilePath();
  if (path.empty()) return false;
  if (gClaims > 0 && path == gClaimPath) return true;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // a shared lock taken for the look goes with the descriptor
  return held;
}

bool PlatformAskServerOwner() {
  return DarwinPostNotification(kServerRestartNotification, "{}") > 0;
}

bool PlatformPortHeldByAnother(uint16_t port) { return port != 0 && HeldByAnother(port) && gTaken.load() == port; }
