// The whole wall on this machine: the host program loads the built plug-in
// bundle headless, the plug-in seeds and starts the real wall server, a
// guest's shout-out is approved, and it reaches the frame handed to the
// renderer; the written TV picture carries a QR code of the join address.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/HostHttp.h"

namespace fs = std::filesystem;

namespace {

using namespace hosthttp;

// "N left:" and each one's id, state, parent and command line, for a failure.
std::string Described(const std::vector<pid_t>& pids) {
  std::string text = std::to_string(pids.size()) + " left:";
  for (pid_t pid : pids) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    std::string cmd = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    for (char& c : cmd)
      if (c == '\0') c = ' ';
    text += "\n  " + std::to_string(pid) + " [" + (close == std::string::npos ? "gone" : stat.substr(close + 2, 12)) +
            "] " + cmd;
  }
  return text;
}

void KillProcessesWithHome(const std::string& home) {
  for (pid_t pid : ProcessesWithHome(home)) ::kill(pid, SIGKILL);
}

class WallEndToEnd : public ::testing::Test {
 protected:
  std::string home;
  std::string dataDir;
  int port = 0;
  pid_t host = -1;

  void SetUp() override {
    char tmpl[] = "/tmp/tavro-e2e-XXXXXX";
    home = ::mkdtemp(tmpl);
    dataDir = home + "/Library/Application Support/TAVRO/video-wall";
    fs::create_directories(dataDir);
    port = FreePort();
    std::ofstream(dataDir + "/layout.ini") << "net_mode=2\nnet_port=" << port << "\n";
  }

  void TearDown() override {
    if (host > 0 && StopHost() < 0) {
      ::kill(host, SIGKILL);
      ::waitpid(host, nullptr, 0);
    }
    // A host that did not stop cleanly leaves the booth and the server it
    // started behind (each in a session of its own): end every process that
    // runs with this test's home folder.
    KillProcessesWithHome(home);
    std::error_code ec;
    fs::remove_all(home, ec);
  }

  void StartHost() {
    const std::string bundle = std::string(TAVRO_OUT_DIR) + "/Tavro Video Wall.bundle";
    host = ::fork();
    if (host == 0) {
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("TAVRO_FRAME_LOG", (home + "/frames.log").c_str(), 1);
      ::setenv("TAVRO_LISTEN_HOST", "127.0.0.1", 1);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      int out = ::open((home + "/host.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      const std::string picture = home + "/tv.png";
      ::execl(TAVRO_WALL_HOST, "wall-host", "--headless", "--seconds", "90", "--size", "960x540", "--fps", "30",
              "--out", picture.c_str(), bundle.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(host, 0);
  }

  // Exit status of the host after the signal, or -1 when it did not end in time.
  int StopHost(int signal = SIGTERM) {
    ::kill(host, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      int status = 0;
      if (::waitpid(host, &status, WNOHANG) == host) {
        host = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() >= deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
};

TEST_F(WallEndToEnd, ApprovedShoutOutReachesTheRendererAndTheQrCodeTheTvPicture) {
  StartHost();
  ASSERT_TRUE(WaitFor([&] { return Http(port, "GET", "/api/display").status == 200; }, 40))
      << ReadFile(home + "/host.out");
  // The plug-in copied the wall files out of the bundle before starting the server.
  EXPECT_TRUE(fs::exists(dataDir + "/server/server.js"));

  Reply join = Http(port, "POST", "/api/guest/join", "{\"name\":\"Ana\"}");
  ASSERT_EQ(join.status, 200) << join.body;
  const std::string gid = Field(join.body, "gid");
  ASSERT_FALSE(gid.empty()) << join.body;
  Reply post = Http(port, "POST", "/api/guest/post", "{\"kind\":\"shoutout\",\"text\":\"Hello from table four\"}",
                    "X-Tavro-Guest: " + gid + "\r\n");
  ASSERT_EQ(post.status, 200) << post.body;
  const std::string id = Field(post.body, "id");
  ASSERT_FALSE(id.empty()) << post.body;
  ASSERT_EQ(Http(port, "POST", "/api/show", "{\"id\":\"" + id + "\"}").status, 200);

  const std::string frames = home + "/frames.log";
  ASSERT_TRUE(WaitFor([&] { return ReadFile(frames).find(id + ":shoutout:Ana:Hello from table four;") != std::string::npos; },
                      20))
      << ReadFile(frames);
  EXPECT_NE(ReadFile(frames).find("featured=" + id + "\ttext=Hello from table four"), std::string::npos);

  // The join card: the QR code in the written picture decodes to the join address.
  const std::string joinUrl = Field(Http(port, "GET", "/api/display").body, "joinUrl");
  ASSERT_FALSE(joinUrl.empty());
  if (std::system("command -v zbarimg >/dev/null 2>&1") == 0) {
    const std::string picture = home + "/tv.png";
    const std::string decoded = home + "/qr.txt";
    const std::string cmd = "zbarimg -q --raw '" + picture + "' > '" + decoded + "' 2>/dev/null";
    EXPECT_TRUE(WaitFor(
        [&] {
          if (!fs::exists(picture) || std::system(cmd.c_str()) != 0) return false;
          return ReadFile(decoded).find(joinUrl) != std::string::npos;
        },
        20))
        << "decoded: " << ReadFile(decoded) << " want " << joinUrl;
  }

  // A clean stop: the plug-in shuts its server down.
  EXPECT_EQ(StopHost(), 0) << ReadFile(home + "/host.out");
  EXPECT_TRUE(WaitFor([&] { return Http(port, "GET", "/api/display").status == 0; }, 10));
  EXPECT_NE(ReadFile(home + "/host.out").find("stopped after"), std::string::npos);
}

// Another program answering on the wall's port (404 to everything).
class OtherProgram {
 public:
  explicit OtherProgram(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 16) == 0;
    thread_ = std::thread([this] {
      for (;;) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        char buf[4096];
        timeval tv{1, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (::recv(c, buf, sizeof buf, 0) > 4 && std::string(buf, 4) != "GET ") ++posts_;
        const char reply[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot here\n";
        (void)::send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
        ::close(c);
      }
    });
  }
  ~OtherProgram() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  bool listening() const { return listening_; }
  // Requests other than GET (the plug-in's reports and settings).
  int posts() const { return posts_.load(); }

 private:
  int fd_ = -1;
  bool listening_ = false;
  std::atomic<int> posts_{0};
  std::thread thread_;
};

// Another program holds the wall's port: the terminal says so and gives no
// join address, the plug-in sends that program nothing after its start
// check, and the TV shows no QR code leading there.
TEST_F(WallEndToEnd, PortTakenByAnotherProgramIsToldNotOfferedToGuests) {
  OtherProgram other(port);
  ASSERT_TRUE(other.listening());
  StartHost();
  const std::string out = home + "/host.out";
  ASSERT_TRUE(WaitFor([&] { return ReadFile(out).find("is taken by another program") != std::string::npos; }, 40))
      << ReadFile(out);
  EXPECT_EQ(ReadFile(out).find("Guests join at"), std::string::npos) << ReadFile(out);
  EXPECT_NE(ReadFile(out).find("net_mode=2 and net_port="), std::string::npos) << ReadFile(out);
  EXPECT_NE(ReadFile(out).find("layout.ini"), std::string::npos) << ReadFile(out);
  // Only looks whether a wall answers there: no reports or settings.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(other.posts(), 0);

  if (std::system("command -v zbarimg >/dev/null 2>&1") == 0) {
    const std::string picture = home + "/tv.png";
    // The terminal's line comes from the host's own look at the port; the plug-in finds the port
    // taken on its own start, which a loaded machine may run a few seconds later.
    const std::string cmd = "zbarimg -q --raw '" + picture + "' >/dev/null 2>&1";
    EXPECT_TRUE(WaitFor([&] { return fs::exists(picture) && std::system(cmd.c_str()) != 0; }, 30))
        << "the TV picture still carries a QR code";
  }
  EXPECT_EQ(StopHost(), 0) << ReadFile(out);
}

// Closing the terminal of a run (SIGHUP) stops the wall as Ctrl-C does: the
// host ends cleanly and leaves neither the booth nor the server behind.
TEST_F(WallEndToEnd, ClosedTerminalStopsTheHostTheBoothAndTheServer) {
  StartHost();
  ASSERT_TRUE(WaitFor([&] { return Http(port, "GET", "/api/display").status == 200; }, 40))
      << ReadFile(home + "/host.out");
  // The booth (the moderator application) runs beside the host and the server.
  ASSERT_TRUE(WaitFor([&] { return ProcessesWithHome(home).size() >= 3; }, 20)) << ProcessesWithHome(home).size();
  EXPECT_EQ(StopHost(SIGHUP), 0) << ReadFile(home + "/host.out");
  EXPECT_TRUE(WaitFor([&] { return ProcessesWithHome(home).empty(); }, 10))
      << ProcessesWithHome(home).size() << " left";
}

// A closing terminal sends its hangup twice (the shell that leads the session
// passes its own on), and the host takes the second as "exit at once". Even
// so, the booth, which runs in a session of its own and never gets the
// hangup, and the server are gone by the time the host has ended.
TEST_F(WallEndToEnd, SecondHangupEndsTheHostAtOnceButNotBeforeTheBoothAndTheServer) {
  StartHost();
  ASSERT_TRUE(WaitFor([&] { return Http(port, "GET", "/api/display").status == 200; }, 40))
      << ReadFile(home + "/host.out");
  ASSERT_TRUE(WaitFor([&] { return ProcessesWithHome(home).size() >= 3; }, 20)) << ProcessesWithHome(home).size();
  ::kill(host, SIGHUP);
  // Apart enough to arrive as two signals, as a terminal's two do.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int status = StopHost(SIGHUP);
  ASSERT_NE(status, -1) << ReadFile(home + "/host.out");
  const std::vector<pid_t> left = ProcessesWithHome(home);
  EXPECT_TRUE(left.empty()) << Described(left);
  EXPECT_NE(Http(port, "GET", "/api/display").status, 200);
}

}  // namespace
