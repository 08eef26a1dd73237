// Stopping the host while the effect is caught in a long paint: the host's
// main thread waits about a second for the render thread, never for the
// paint, and the program answers SIGTERM at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "host/WallHost.h"

namespace fs = std::filesystem;

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool WaitForFile(const std::string& path, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  while (SecondsSince(start) < seconds) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A scratch folder and the stuck effect's switches for one case.
class StuckEffectStop : public ::testing::TestWithParam<const char*> {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/tavro-stuck-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ::setenv("TAVRO_STUCK_IN", GetParam(), 1);
    ::setenv("TAVRO_STUCK_MARK", (dir + "/stuck").c_str(), 1);
    ::setenv("TAVRO_STUCK_RELEASE", (dir + "/release").c_str(), 1);
  }
  void TearDown() override {
    // Lets a left thread finish its call and end; then the host can go.
    std::ofstream(dir + "/release") << "go";
    if (host) {
      const auto start = std::chrono::steady_clock::now();
      while (!host->RenderThreadEnded() && SecondsSince(start) < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (host->RenderThreadEnded()) delete host;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::unsetenv("TAVRO_STUCK_IN");
    fs::remove_all(dir);
  }
  // Kept until the let-go render thread, which still refers to it, has ended.
  WallHost* host = nullptr;
};

TEST_P(StuckEffectStop, ShutdownReturnsWithinAboutASecond) {
  HostOptions options;
  options.bundle = TAVRO_STUCK_EFFECT;
  options.width = 64;
  options.height = 36;
  options.fps = 60;
  host = new WallHost(options);
  std::string error;
  ASSERT_TRUE(host->Load(error)) << error;
  host->StartRendering();
  if (std::string(GetParam()) == "draw") ASSERT_TRUE(WaitForFile(dir + "/stuck", 10));
  else std::this_thread::sleep_for(std::chrono::milliseconds(200));  // frames drawn; the close will hang

  const auto start = std::chrono::steady_clock::now();
  host->Shutdown();
  const double took = SecondsSince(start);
  EXPECT_TRUE(fs::exists(dir + "/stuck"));
  EXPECT_TRUE(host->RenderingStuck());
  // The bound is a second; the rest is slack for a loaded machine. A host
  // that waits for the paint takes the full 60 s.
  EXPECT_LT(took, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Calls, StuckEffectStop, ::testing::Values("draw", "close"));

TEST(HostStop, EffectThatStopsAtOnceIsReleasedAsBefore) {
  ::unsetenv("TAVRO_STUCK_IN");
  HostOptions options;
  options.bundle = TAVRO_STUCK_EFFECT;
  options.width = 64;
  options.height = 36;
  WallHost host(options);
  std::string error;
  ASSERT_TRUE(host.Load(error)) << error;
  host.StartRendering();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  host.Shutdown();
  EXPECT_FALSE(host.RenderingStuck());
  EXPECT_EQ(host.Plugin(), nullptr);  // released
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_P(StuckEffectStop, SigtermEndsTheProgramPromptly) {
  const std::string out = dir + "/host.out";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execl(TAVRO_WALL_HOST, "wall-host", "--headless", "--size", "64x36", "--fps", "30", "--out",
            (dir + "/tv.png").c_str(), TAVRO_STUCK_EFFECT, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto started = std::chrono::steady_clock::now();
  while (ReadFile(out).find("loaded") == std::string::npos && SecondsSince(started) < 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (std::string(GetParam()) == "draw") EXPECT_TRUE(WaitForFile(dir + "/stuck", 10));
  else std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const auto start = std::chrono::steady_clock::now();
  ::kill(pid, SIGTERM);
  int status = 0;
  bool ended = false;
  while (SecondsSince(start) < 30) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const double took = SecondsSince(start);
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << ReadFile(out);
  EXPECT_LT(took, 6.0) << ReadFile(out);
  // Stopped, but the effect was left inside its call: not a clean release.
  ASSERT_TRUE(WIFEXITED(status)) << ReadFile(out);
  EXPECT_EQ(WEXITSTATUS(status), 3) << ReadFile(out);
  EXPECT_NE(ReadFile(out).find("did not finish its frame"), std::string::npos) << ReadFile(out);
}

}  // namespace
