// One wall per data folder, over both processes: the host program runs the
// built plug-in (the wall's one owner) while this process does what the DJ's
// booth does on "Apply Change and Restart Server" (layout.ini written, the
// owner asked), and what a DJ does by hand (an edited layout.ini, kill -9 of
// the wall, an own Node.js program on a port). After each action there is
// exactly one wall, on the port layout.ini names, the TV's QR leads there,
// and no post acknowledged before or after is lost across a stop and start.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/ServerControl.h"
#include "standin/darwin/ProcessPath.h"
#include "tests/host/HostHttp.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

using namespace hosthttp;

// Every process (zombies excepted) running the given data folder's wall.
std::vector<pid_t> WallsOf(const std::string& dataDir) {
  std::vector<pid_t> found;
  for (pid_t pid : OtherProcesses()) {
    const std::vector<std::string> args = DarwinProcessArguments(pid);
    if (args.size() > 1 && args[1] == dataDir + "/server/server.js") found.push_back(pid);
  }
  return found;
}

class OneWall : public ::testing::Test {
 protected:
  std::string home, dataDir, savedHome;
  pid_t host = -1;
  std::vector<pid_t> helpers;
  std::vector<std::string> acked;  // post ids the wall answered
  std::string gid;

  void SetUp() override {
    char tmpl[] = "/tmp/tavro-onewall-XXXXXX";
    home = ::mkdtemp(tmpl);
    dataDir = home + "/Library/Application Support/TAVRO/video-wall";
    fs::create_directories(dataDir);
    // This process is the booth: it shares the home, layout.ini and the
    // notification folder with the host.
    if (const char* h = std::getenv("HOME")) savedHome = h;
    ::setenv("HOME", home.c_str(), 1);
  }

  void TearDown() override {
    if (host > 0 && StopHost() < 0) {
      ::kill(host, SIGKILL);
      ::waitpid(host, nullptr, 0);
    }
    for (pid_t p : helpers) {
      ::kill(p, SIGKILL);
      ::waitpid(p, nullptr, 0);
    }
    for (pid_t pid : ProcessesWithHome(home)) ::kill(pid, SIGKILL);
    PlatformStopServer();
    if (savedHome.empty())
      ::unsetenv("HOME");
    else
      ::setenv("HOME", savedHome.c_str(), 1);
    std::error_code ec;
    fs::remove_all(home, ec);
  }

  // The port layout.ini names now.
  int LayoutPort() {
    const std::string text = ReadFile(dataDir + "/layout.ini");
    const size_t at = text.find("net_port=");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 9);
  }

  void WriteLayout(int port) { std::ofstream(dataDir + "/layout.ini") << "net_mode=2\nnet_port=" << port << "\n"; }

  // What the booth's Apply does (booth/settings): the port looked at first,
  // layout.ini, then the owner asked while a plug-in runs, else the wall
  // started from the booth.
  void Apply(int port) {
    ASSERT_FALSE(PlatformPortHeldByAnother(static_cast<uint16_t>(port)));
    WriteLayout(port);
    if (PlatformServerClaimed()) {
      PlatformAskServerOwner();
      return;
    }
    PlatformSetListenPort(static_cast<uint16_t>(port));
    PlatformAllowServer(true);
    PlatformSpawnServer(static_cast<uint16_t>(port));
  }

  void StartHost() {
    const std::string bundle = std::string(TAVRO_OUT_DIR) + "/Tavro Video Wall.bundle";
    host = ::fork();
    if (host == 0) {
      ::setenv("TAVRO_FRAME_LOG", (home + "/frames.log").c_str(), 1);
      ::setenv("TAVRO_LISTEN_HOST", "127.0.0.1", 1);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      const int out = ::open((home + "/host.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::execl(TAVRO_WALL_HOST, "wall-host", "--headless", "--seconds", "600", "--size", "480x270", "--fps", "10",
              "--out", (home + "/tv.png").c_str(), bundle.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(host, 0);
  }

  int StopHost(int signal = SIGTERM) {
    ::kill(host, signal);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(host, &status, WNOHANG) == host) {
        host = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }

  // The last join address the TV showed.
  std::string TvJoin() {
    const std::string log = ReadFile(home + "/frames.log");
    const size_t at = log.rfind("\tjoin=");
    if (at == std::string::npos) return "";
    return log.substr(at + 6, log.find('\t', at + 6) - at - 6);
  }

  // Exactly one wall of the data folder, answering on the port, and the TV's
  // QR leading there.
  bool OneWallOn(int port) {
    const std::vector<pid_t> walls = WallsOf(dataDir);
    if (walls.size() != 1) return false;
    if (Http(port, "GET", "/api/display").status != 200) return false;
    return TvJoin().find(":" + std::to_string(port) + "/?v=9") != std::string::npos;
  }

  std::string State(int port) {
    return "walls " + std::to_string(WallsOf(dataDir).size()) + ", display " +
           std::to_string(Http(port, "GET", "/api/display").status) + ", tv join " + TvJoin() + "\nhost: " +
           ReadFile(home + "/host.out") + "\nserver.log: " + ReadFile(dataDir + "/server.log");
  }

  // A guest's post the wall answers (acknowledged) on the port.
  void Post(int port, const std::string& text) {
    if (gid.empty()) {
      const Reply join = Http(port, "POST", "/api/guest/join", "{\"name\":\"Ana\"}");
      ASSERT_EQ(join.status, 200) << join.body;
      gid = Field(join.body, "gid");
    }
    const Reply post = Http(port, "POST", "/api/guest/post", "{\"kind\":\"shoutout\",\"text\":\"" + text + "\"}",
                            "X-Tavro-Guest: " + gid + "\r\n");
    ASSERT_EQ(post.status, 200) << post.body;
    acked.push_back(Field(post.body, "id"));
  }

  pid_t OwnNodeProgramOn(int port) {
    const std::string js = "require('http').createServer((q,r)=>r.end('mine')).listen(" + std::to_string(port) +
                           ",'127.0.0.1')";
    std::vector<std::string> args = {"/usr/bin/node", "-e", js};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
    helpers.push_back(pid);
    return pid;
  }
};

TEST_F(OneWall, EveryDjActionLeavesOneWallOnTheLayoutPortAndLosesNoPost) {
  const int first = FreePort();
  WriteLayout(first);
  StartHost();
  ASSERT_TRUE(WaitFor([&] { return OneWallOn(first); }, 60)) << State(first);
  Post(first, "before any change");

  struct Row {
    const char* name;
    std::function<int()> act;  // returns the port the wall must end on
  };
  const std::vector<Row> rows = {
      {"apply a custom port",
       [&] {
         const int p = FreePort();
         Apply(p);
         return p;
       }},
      {"two applies within a second",
       [&] {
         const int p = FreePort(), q = FreePort();
         Apply(p);
         Apply(q);
         return q;
       }},
      {"a port edited by hand in layout.ini",
       [&] {
         const int p = FreePort();
         WriteLayout(p);
         return p;
       }},
      {"kill -9 of the wall",
       [&] {
         const std::vector<pid_t> walls = WallsOf(dataDir);
         for (pid_t w : walls) ::kill(w, SIGKILL);
         return LayoutPort();
       }},
      {"a hand edit to a port the DJ's own Node program holds, then a change while the start is retried",
       [&] {
         const int mine = FreePort();
         const pid_t own = OwnNodeProgramOn(mine);
         EXPECT_TRUE(WaitFor([&] { return Http(mine, "GET", "/").body == "mine"; }, 20));
         // The booth checks first and writes nothing.
         EXPECT_TRUE(PlatformPortHeldByAnother(static_cast<uint16_t>(mine)));
         const int before = LayoutPort();
         WriteLayout(mine);
         // The wall stays where it was; the TV offers no QR to the other program.
         EXPECT_TRUE(WaitFor([&] { return TvJoin().empty(); }, 30)) << TvJoin();
         EXPECT_EQ(WallsOf(dataDir).size(), 1u);
         EXPECT_EQ(Http(before, "GET", "/api/display").status, 200) << "the running wall was left as it was";
         EXPECT_EQ(::kill(own, 0), 0) << "the DJ's own program was never signalled";
         EXPECT_EQ(Http(mine, "GET", "/").body, "mine");
         // kill -9 of the wall in this state: the next change still ends with one wall.
         for (pid_t w : WallsOf(dataDir)) ::kill(w, SIGKILL);
         const int p = FreePort();
         WriteLayout(p);
         return p;
       }},
      {"the host stopped and started again during an apply",
       [&] {
         const int p = FreePort();
         Apply(p);
         EXPECT_EQ(StopHost(), 0) << ReadFile(home + "/host.out");
         StartHost();
         return p;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int port = row.act();
    ASSERT_TRUE(WaitFor([&] { return OneWallOn(port); }, 60)) << State(port);
    Post(port, std::string("after ") + row.name);
  }

  // Host stopped and started: every acknowledged post is there.
  const int last = LayoutPort();
  ASSERT_EQ(StopHost(), 0) << ReadFile(home + "/host.out");
  EXPECT_TRUE(WaitFor([&] { return WallsOf(dataDir).empty(); }, 30));
  StartHost();
  ASSERT_TRUE(WaitFor([&] { return OneWallOn(last); }, 60)) << State(last);
  const std::string state = Http(last, "GET", "/api/state").body;
  for (const std::string& id : acked) EXPECT_NE(state.find("\"" + id + "\""), std::string::npos) << id;
  EXPECT_EQ(acked.size(), rows.size() + 1);
}

}  // namespace
