#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/Http.h"
#include "platform/PlatformInternal.h"
#include "platform/PlatformMac.h"
#include "platform/ServerControl.h"
#include "TestSupport.h"

extern char** environ;

using namespace tavro_test;

namespace {

// Reports how it was started into info.json of its data folder, then serves.
const char* kServerJs = R"JS(
const fs = require('fs');
const http = require('http');
if (fs.existsSync(__dirname + '/ignore-term')) process.on('SIGTERM', () => {});
// A wall still writing its last changes when asked to stop (a busy machine).
if (fs.existsSync(__dirname + '/slow-term')) process.on('SIGTERM', () => setTimeout(() => {
  fs.writeFileSync(process.env.TAVRO_DATA + '/last-writes', 'saved');
  process.exit(0);
}, 300));
const env = fs.readFileSync('/proc/self/environ', 'latin1').split('\0')
  .filter((e) => e.startsWith('TAVRO_DATA='));
const info = { argv: process.argv.slice(1), cwd: process.cwd(), tavroData: env,
               stdin: fs.readlinkSync('/proc/self/fd/0'), pid: process.pid };
const port = Number(process.argv[3]);
http.createServer((q, r) => r.end('{"ok":true}')).listen(port, '127.0.0.1', () => {
  console.log('listening ' + port);
  console.error('stderr line');
  const out = process.env.TAVRO_DATA + '/info.json';
  fs.writeFileSync(out + '.tmp', JSON.stringify(info));
  fs.renameSync(out + '.tmp', out);
});
)JS";

pid_t Start(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? pid : 0;
}

// The process still exists (a child that ended is collected).
bool Running(pid_t pid) {
  int st = 0;
  if (waitpid(pid, &st, WNOHANG) == pid) return false;
  return kill(pid, 0) == 0;
}

void Finish(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  int st = 0;
  waitpid(pid, &st, 0);
}

class ServerControl : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = FreePort();
    PlatformSetListenPort(port_);
    data_ = home_.dataDir();
    WriteFile(data_ + "/server/server.js", kServerJs);
    WriteFile(data_ + "/web/index.html", "<html></html>");
  }
  void TearDown() override {
    PlatformStopServer();
    for (pid_t p : helpers_) Finish(p);
  }
  pid_t Helper(std::vector<std::string> args) {
    pid_t p = Start(std::move(args));
    helpers_.push_back(p);
    return p;
  }
  std::string Info() { return ReadFile(data_ + "/info.json"); }
  bool WaitReady() {
    return WaitFor([&] { return FileExists(data_ + "/info.json"); }, 10000);
  }
  pid_t PidFromFile() { return static_cast<pid_t>(std::atol(ReadFile(data_ + "/server.pid").c_str())); }
  // Starts the test server told how to meet SIGTERM (a file of that name in
  // its folder) and waits until it serves; its pid, or 0.
  pid_t StartReady(const char* onTerm) {
    WriteFile(data_ + "/server/" + onTerm, "");
    PlatformAllowServer(true);
    if (!PlatformSpawnServer(0) || !WaitReady()) return 0;
    return PidFromFile();
  }
  // Milliseconds one PlatformStopServer took.
  static long long TimedStop() {
    const auto start = std::chrono::steady_clock::now();
    PlatformStopServer();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  }

  ScopedHome home_;
  std::string data_;
  uint16_t port_ = 0;
  std::vector<pid_t> helpers_;
};

TEST_F(ServerControl, NothingStartsOrStopsBeforeTheAllowFlag) {
  pid_t sleeper = Helper({"/bin/sleep", "30"});
  WriteFile(data_ + "/server.pid", std::to_string(sleeper) + "\n");
  EXPECT_FALSE(PlatformSpawnServer(0));
  EXPECT_TRUE(FileExists(data_ + "/server.pid")) << "spawn refused before stopping anything";
  EXPECT_FALSE(FileExists(data_ + "/info.json"));
}

TEST_F(ServerControl, PortZeroMeansTheDefault) {
  PlatformSetListenPort(0);
  EXPECT_EQ(PlatformListenPort(), 8787);
  PlatformSetListenPort(port_);
  EXPECT_EQ(PlatformListenPort(), port_);
}

TEST_F(ServerControl, StartsNodeWithTheProcessContract) {
  // Two stale entries of the data variable in our own environment.
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  std::string one = "TAVRO_DATA=/stale/one", two = "TAVRO_DATA=/stale/two";
  env.push_back(one.data());
  env.push_back(two.data());
  env.push_back(nullptr);
  char** saved = environ;
  environ = env.data();
  PlatformAllowServer(true);
  const bool started = PlatformSpawnServer(0);
  environ = saved;
  ASSERT_TRUE(started);
  ASSERT_TRUE(WaitReady()) << ReadFile(data_ + "/server.log");

  const std::string info = Info();
  const std::string script = data_ + "/server/server.js";
  EXPECT_NE(info.find("\"argv\":[\"" + script + "\",\"" + std::to_string(getpid()) + "\",\"" +
                      std::to_string(port_) + "\"]"),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("\"cwd\":\"" + data_ + "/server\""), std::string::npos) << info;
  EXPECT_NE(info.find("\"tavroData\":[\"TAVRO_DATA=" + data_ + "\"]"), std::string::npos) << info;
  EXPECT_NE(info.find("\"stdin\":\"/dev/null\""), std::string::npos) << info;

  const pid_t pid = PidFromFile();
  EXPECT_EQ(ReadFile(data_ + "/server.pid"), std::to_string(pid) + "\n");
  EXPECT_NE(info.find("\"pid\":" + std::to_string(pid)), std::string::npos);
  EXPECT_EQ(getpgid(pid), pid) << "own process group";
  EXPECT_TRUE(PlatformServerRunning());
  EXPECT_EQ(PlatformListenPort(), port_);

  std::string reply;
  EXPECT_TRUE(HttpGet("127.0.0.1", port_, "/api/display", reply, false, 2000));
  EXPECT_EQ(reply, R"({"ok":true})");
  EXPECT_TRUE(WaitFor([&] { return ReadFile(data_ + "/server.log").find("stderr line") != std::string::npos; }, 2000));
  EXPECT_NE(ReadFile(data_ + "/server.log").find("listening " + std::to_string(port_)), std::string::npos);

  PlatformStopServer();
  EXPECT_FALSE(PlatformServerRunning());
  EXPECT_FALSE(FileExists(data_ + "/server.pid"));
  EXPECT_TRUE(WaitFor([&] { return kill(pid, 0) != 0; }, 1000));
}

TEST(ServerFileLimit, RaisesTheSoftLimitToTheHardOneUpToTheCap) {
  struct Case {
    uint64_t soft, hard, want;
  };
  for (const Case& c : {Case{256, 10240, 8192}, Case{256, 1024, 1024}, Case{256, 256, 256}, Case{20000, 65536, 20000},
                        Case{256, RLIM_INFINITY, 8192}, Case{RLIM_INFINITY, RLIM_INFINITY, RLIM_INFINITY}}) {
    EXPECT_EQ(ServerFileLimit(c.soft, c.hard), c.want) << c.soft << " " << c.hard;
  }
}

// The server starts with the raised limit even when the host runs with a
// low one. Node raises its own limit once running, so a private runtime
// stand-in reports the limit it was started with before it runs node.
TEST_F(ServerControl, ServerStartsWithTheRaisedDescriptorLimit) {
  const std::string realNode = PlatformFindNode();
  ASSERT_FALSE(realNode.empty());
  const std::string own = RuntimeRoot() + "/node/bin/node";
  WriteFile(own, "#!/bin/sh\nulimit -Sn > \"$TAVRO_DATA/files-at-start\"\nexec '" + realNode + "' \"$@\"\n");
  ASSERT_EQ(chmod(own.c_str(), 0755), 0);
  struct rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max < 300) GTEST_SKIP() << "hard descriptor limit below 300";
  struct rlimit low = saved;
  low.rlim_cur = 256;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  PlatformAllowServer(true);
  const bool started = PlatformSpawnServer(port_);
  setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_TRUE(started);
  ASSERT_TRUE(WaitReady()) << ReadFile(data_ + "/server.log");
  EXPECT_EQ(ReadFile(data_ + "/files-at-start"), std::to_string(ServerFileLimit(256, saved.rlim_max)) + "\n");
}

TEST_F(ServerControl, RespawnReplacesTheRunningServerAndAppendsTheLog) {
  PlatformAllowServer(true);
  ASSERT_TRUE(PlatformSpawnServer(port_));
  ASSERT_TRUE(WaitReady());
  const pid_t first = PidFromFile();
  std::filesystem::remove(data_ + "/info.json");
  ASSERT_TRUE(PlatformSpawnServer(0));
  ASSERT_TRUE(WaitReady());
  EXPECT_NE(PidFromFile(), first);
  EXPECT_NE(kill(first, 0), 0) << "the first server was stopped";
  const std::string log = ReadFile(data_ + "/server.log");
  EXPECT_NE(log.find("listening"), log.rfind("listening")) << "both runs appended";
}

TEST_F(ServerControl, ChildIgnoringTermIsKilledAfterTheGrace) {
  const pid_t pid = StartReady("ignore-term");
  ASSERT_GT(pid, 1);
  const long long ms = TimedStop();
  EXPECT_NE(kill(pid, 0), 0) << "killed and collected";
  EXPECT_GE(ms, kServerStopGraceMs - 20) << "SIGTERM got its grace first";
  // After the grace come the kill, its collection and the port's release: a loaded machine (or a
  // sanitizer build) takes seconds there, so the bound only says the stop ends.
  EXPECT_LT(ms, kServerStopGraceMs + 6000);
  EXPECT_FALSE(PlatformServerRunning());
}

// The grace is measured time, not a count of sleeps: on a busy machine each
// 10 ms sleep oversleeps (here made certain with a 40 ms timer slack on the
// stopping thread), and a stop that counted 200 of them took ten seconds.
TEST_F(ServerControl, TheGraceIsMeasuredOnTheSteadyClockWhenSleepsOversleep) {
  const pid_t pid = StartReady("ignore-term");
  ASSERT_GT(pid, 1);
  long long ms = 0;
  std::thread stopper([&ms] {
    prctl(PR_SET_TIMERSLACK, 40UL * 1000 * 1000, 0, 0, 0);
    ms = TimedStop();
  });
  stopper.join();
  EXPECT_NE(kill(pid, 0), 0);
  EXPECT_GE(ms, kServerStopGraceMs - 20);
  // Counted sleeps took about ten seconds here; measured time ends within a few of the grace.
  EXPECT_LT(ms, kServerStopGraceMs + 5000);
}

// A server that takes a while to save its last changes after SIGTERM (it
// needed about 120 ms on a core shared with the DJ program's work) finishes
// them before it is stopped; a stop ends as soon as the server has.
TEST_F(ServerControl, StopLetsTheServerFinishItsLastWrites) {
  const pid_t pid = StartReady("slow-term");
  ASSERT_GT(pid, 1);
  const long long ms = TimedStop();
  EXPECT_NE(kill(pid, 0), 0);
  EXPECT_EQ(ReadFile(data_ + "/last-writes"), "saved") << "stopped after " << ms << " ms";
  EXPECT_LT(ms, kServerStopGraceMs);
}

// The render thread asks for the port while the poll thread stops a server
// that takes its time: the answer never waits for the stop.
TEST_F(ServerControl, PortIsAnsweredWhileAStopWaitsForTheChild) {
  const pid_t pid = StartReady("ignore-term");
  ASSERT_GT(pid, 1);
  std::thread stopper([] { PlatformStopServer(); });
  // The pid file goes first, then the stop gives SIGTERM its grace.
  ASSERT_TRUE(WaitFor([&] { return !FileExists(data_ + "/server.pid"); }, 10000));
  EXPECT_EQ(PlatformListenPort(), port_);
  EXPECT_EQ(kill(pid, 0), 0) << "answered only once the child was gone";
  stopper.join();
  EXPECT_NE(kill(pid, 0), 0);
}

TEST_F(ServerControl, StalePidOfAnotherProgramIsLeftAlone) {
  pid_t sleeper = Helper({"/bin/sleep", "30"});
  WriteFile(data_ + "/server.pid", std::to_string(sleeper) + "\n");
  EXPECT_FALSE(PlatformServerRunning()) << "not named node";
  PlatformStopServer();
  EXPECT_FALSE(FileExists(data_ + "/server.pid"));
  EXPECT_TRUE(Running(sleeper));
}

TEST_F(ServerControl, StalePidOfANodeServerIsRecognisedAndStopped) {
  pid_t node = Helper({"/usr/bin/node", "-e", "setInterval(() => {}, 100000)"});
  ASSERT_GT(node, 0);
  WriteFile(data_ + "/server.pid", std::to_string(node) + "\n");
  EXPECT_TRUE(PlatformServerRunning());
  PlatformStopServer();
  EXPECT_FALSE(Running(node));
}

struct PidFileCase {
  const char* name;
  const char* text;
};
void PrintTo(const PidFileCase& c, std::ostream* os) { *os << c.name; }

class PidFileValues : public ServerControl, public ::testing::WithParamInterface<PidFileCase> {};

TEST_P(PidFileValues, UnusableValuesCountAsNoProcess) {
  WriteFile(data_ + "/server.pid", GetParam().text);
  EXPECT_FALSE(PlatformServerRunning());
  PlatformStopServer();
  EXPECT_FALSE(FileExists(data_ + "/server.pid"));
}

INSTANTIATE_TEST_SUITE_P(Values, PidFileValues,
                         ::testing::Values(PidFileCase{"One", "1\n"}, PidFileCase{"Letters", "abc\n"},
                                           PidFileCase{"TooLarge", "2147483648\n"},
                                           PidFileCase{"Negative", "-5\n"}, PidFileCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stop sweep ends a node listener on the port only when it is a wall of
// this data folder; a Node.js program of the user's own there is never
// signalled, and a start reports the port as taken.
TEST_F(ServerControl, OnlyWallsOfThisDataFolderAreSweptFromThePort) {
  const std::string listen = "require('http').createServer((q,r)=>r.end('x')).listen(" + std::to_string(port_) +
                             ",'127.0.0.1')";
  struct Case {
    const char* name;
    std::function<pid_t()> start;
    bool ours;
  };
  const std::string script = data_ + "/server/server.js";
  const std::string other = home_.dataDir() + "/elsewhere/server/server.js";
  WriteFile(data_ + "/server/listen.js", listen);
  WriteFile(other, listen);
  const Case cases[] = {
      {"a node program of the user's own", [&] { return Helper({"/usr/bin/node", "-e", listen}); }, false},
      {"a wall of another data folder", [&] { return Helper({"/usr/bin/node", other}); }, false},
      {"this folder's wall started by hand", [&] {
         WriteFile(script, listen);
         return Helper({"/usr/bin/node", script});
       }, true},
  };
  PlatformAllowServer(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t node = c.start();
    std::string reply;
    ASSERT_TRUE(WaitFor([&] { return HttpGet("127.0.0.1", port_, "/", reply, false, 200); }, 10000));
    PlatformStopServer();
    if (c.ours) {
      EXPECT_TRUE(WaitFor([&] { return !Running(node); }, 5000));
      continue;
    }
    EXPECT_TRUE(Running(node)) << "never signalled";
    EXPECT_FALSE(PlatformSpawnServer(port_));
    EXPECT_EQ(PlatformPortTaken(), port_);
    EXPECT_TRUE(PlatformPortHeldByAnother(port_));
    EXPECT_TRUE(Running(node)) << "a start leaves it alone as well";
    Finish(node);
    ASSERT_TRUE(WaitFor([&] { return PlatformPortFree(port_); }, 5000));
  }
}

// Apply on a port another program holds looks first: the running wall and
// its server.pid stay as they are.
TEST_F(ServerControl, AStartOnATakenPortLeavesTheRunningWall) {
  const pid_t pid = StartReady("plain");
  ASSERT_GT(pid, 1);
  const uint16_t held = FreePort();
  const std::string listen = "require('http').createServer((q,r)=>r.end('x')).listen(" + std::to_string(held) +
                             ",'127.0.0.1')";
  const pid_t node = Helper({"/usr/bin/node", "-e", listen});
  std::string reply;
  ASSERT_TRUE(WaitFor([&] { return HttpGet("127.0.0.1", held, "/", reply, false, 200); }, 10000));
  EXPECT_FALSE(PlatformSpawnServer(held));
  EXPECT_EQ(PlatformPortTaken(), held);
  EXPECT_TRUE(Running(pid)) << "the running wall was not stopped";
  EXPECT_EQ(PidFromFile(), pid);
  EXPECT_TRUE(PlatformServerRunning());
  EXPECT_TRUE(Running(node));
}

// A child that fails at once (its port taken, its folder in use) is
// collected, and server.pid never names it afterwards.
TEST_F(ServerControl, AFailedChildIsCollectedAndItsPidFileGoes) {
  WriteFile(data_ + "/server/server.js", "process.exit(3);");
  PlatformAllowServer(true);
  ASSERT_TRUE(PlatformSpawnServer(port_));
  const pid_t pid = PidFromFile();
  ASSERT_GT(pid, 1);
  EXPECT_TRUE(WaitFor([&] { return !PlatformServerRunning(); }, 10000));
  EXPECT_FALSE(FileExists(data_ + "/server.pid"));
  EXPECT_NE(kill(pid, 0), 0) << "no zombie left";
}

// Another program (not node) listening on the wall's port, on loopback only.
class OtherProgramOnPort {
 public:
  explicit OtherProgramOnPort(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    listening_ = bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd_, 4) == 0;
  }
  ~OtherProgramOnPort() { close(fd_); }
  bool listening() const { return listening_; }

 private:
  int fd_ = -1;
  bool listening_ = false;
};

TEST_F(ServerControl, PortHeldByAnotherProgramIsReportedAndNoServerStarts) {
  PlatformAllowServer(true);
  {
    OtherProgramOnPort other(port_);
    ASSERT_TRUE(other.listening());
    EXPECT_FALSE(PlatformPortFree(port_));
    EXPECT_FALSE(PlatformSpawnServer(0));
    EXPECT_EQ(PlatformPortTaken(), port_);
    EXPECT_FALSE(PlatformServerRunning());
    EXPECT_FALSE(FileExists(data_ + "/server.pid"));
  }
  // The other program has gone: the next start serves and clears the report.
  EXPECT_TRUE(PlatformPortFree(port_));
  ASSERT_TRUE(PlatformSpawnServer(0));
  EXPECT_EQ(PlatformPortTaken(), 0);
  ASSERT_TRUE(WaitReady());
  // The running wall holds the port itself; a start sweeps it first.
  EXPECT_FALSE(PlatformPortFree(port_));
  EXPECT_TRUE(PlatformSpawnServer(0));
  EXPECT_EQ(PlatformPortTaken(), 0);
}

TEST_F(ServerControl, MissingScriptFailsAfterTheStopSteps) {
  pid_t node = Helper({"/usr/bin/node", "-e", "setInterval(() => {}, 100000)"});
  WriteFile(data_ + "/server.pid", std::to_string(node) + "\n");
  std::filesystem::remove(data_ + "/server/server.js");
  PlatformAllowServer(true);
  EXPECT_FALSE(PlatformSpawnServer(0));
  EXPECT_FALSE(Running(node));
  EXPECT_FALSE(FileExists(data_ + "/server.pid"));
}

TEST(FindNode, PrivateRuntimeComesFirst) {
  ScopedHome home;
  EXPECT_FALSE(PlatformOwnNode());
  const std::string fallback = PlatformFindNode();
  EXPECT_FALSE(fallback.empty()) << "this machine has Node.js installed";
  const std::string own = RuntimeRoot() + "/node/bin/node";
  WriteFile(own, "#!/bin/sh\n");
  EXPECT_FALSE(PlatformOwnNode()) << "not executable yet";
  std::filesystem::permissions(own, std::filesystem::perms::owner_all);
  EXPECT_TRUE(PlatformOwnNode());
  EXPECT_EQ(PlatformFindNode(), own);
}

TEST(FindNode, SearchPathSkipsEmptyAndRelativeElements) {
  const std::string dir = MakeTempDir("path");
  for (const char* sub : {"/a", "/b", "/c"}) std::filesystem::create_directories(dir + sub);
  WriteFile(dir + "/b/node", "#!/bin/sh\n");
  WriteFile(dir + "/c/node", "#!/bin/sh\n");
  WriteFile(dir + "/rel/node", "#!/bin/sh\n");
  for (const char* sub : {"/b/node", "/c/node", "/rel/node"})
    std::filesystem::permissions(dir + sub, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(dir + "/b/node-folder");

  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  EXPECT_EQ(NodeOnSearchPath(("rel:" + dir + "/a::" + dir + "/b:" + dir + "/c").c_str()), dir + "/b/node");
  EXPECT_EQ(NodeOnSearchPath("rel:./rel"), "") << "relative elements are never searched";
  EXPECT_EQ(NodeOnSearchPath((dir + "/a").c_str()), "");
  EXPECT_EQ(NodeOnSearchPath(nullptr), "");
  std::filesystem::current_path(cwd);
  std::filesystem::remove_all(dir);
}

}  // namespace
