// Ending what the host started when it cannot wait for the plug-in: every
// child goes (one that ignores SIGTERM is killed after the grace), with the
// helpers in its process group.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "host/ChildProcesses.h"
#include "host/NoNewProcesses.h"

namespace {

// Starts "sh -c SCRIPT", in a process group of its own unless told otherwise
// (as the plug-in starts its port look-ups).
pid_t StartShell(const std::string& script, bool ownGroup = true) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (ownGroup) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
  }
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/bin/sh", nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? pid : 0;
}

bool Running(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return false;
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

template <typename Pred>
bool WaitFor(Pred pred, int seconds = 10) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

TEST(HostChildProcesses, EveryChildAndItsGroupEndEvenOneThatIgnoresTheAsking) {
  char tmpl[] = "/tmp/tavro-children-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  const std::string helperFile = dir + "/helper.pid";
  const pid_t willing = StartShell("exec sleep 60");
  // Ignores SIGTERM, and so does the helper it starts in its group.
  const pid_t stubborn = StartShell("trap '' TERM; sleep 60 & echo $! > '" + helperFile + "'; wait");
  ASSERT_GT(willing, 0);
  ASSERT_GT(stubborn, 0);
  pid_t helper = 0;
  ASSERT_TRUE(WaitFor([&] {
    std::ifstream in(helperFile);
    return static_cast<bool>(in >> helper) && helper > 0;
  }));
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<pid_t> children = HostChildProcesses();
    return std::count(children.begin(), children.end(), willing) == 1 &&
           std::count(children.begin(), children.end(), stubborn) == 1;
  }));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(HostEndChildProcesses(300), 1);  // the stubborn one was killed
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(took, 0.3);
  // Ended before the call returned, never reaped by it.
  EXPECT_FALSE(Running(willing));
  EXPECT_FALSE(Running(stubborn));
  EXPECT_TRUE(HostChildProcesses().empty());
  EXPECT_TRUE(WaitFor([&] { return !Running(helper); }));
  int status = 0;
  ASSERT_EQ(::waitpid(willing, &status, 0), willing);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  ASSERT_EQ(::waitpid(stubborn, &status, 0), stubborn);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  std::filesystem::remove_all(dir);
}

// The plug-in's threads run on while the host ends its children: one started
// during the grace is asked to end too, before the call returns.
TEST(HostChildProcesses, AChildStartedDuringTheGraceEndsToo) {
  const pid_t first = StartShell("trap '' TERM; sleep 60");
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitFor([&] { return !HostChildProcesses().empty(); }));
  std::atomic<pid_t> late{0};
  std::thread starter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    late = StartShell("exec sleep 60");
  });
  EXPECT_EQ(HostEndChildProcesses(600), 1);  // the first ignores the asking; the late one does not
  starter.join();
  ASSERT_GT(late.load(), 0);
  EXPECT_FALSE(Running(first));
  EXPECT_FALSE(Running(late));
  int status = 0;
  ASSERT_EQ(::waitpid(late, &status, 0), late.load());
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  ::waitpid(first, nullptr, 0);
}

// A child in the host's own group that forked a helper (as lsof does): the
// child ends, and so does the helper it leaves behind, before the call returns.
TEST(HostChildProcesses, AHelperOrphanedByAnEndedChildEndsToo) {
  char tmpl[] = "/tmp/tavro-children-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  const std::string helperFile = dir + "/helper.pid";
  const pid_t child = StartShell("sleep 60 & echo $! > '" + helperFile + "'; wait", false);
  ASSERT_GT(child, 0);
  pid_t helper = 0;
  ASSERT_TRUE(WaitFor([&] {
    std::ifstream in(helperFile);
    return static_cast<bool>(in >> helper) && helper > 0;
  }));
  EXPECT_EQ(HostEndChildProcesses(1000), 0);  // both go at the asking
  EXPECT_FALSE(Running(child));
  EXPECT_FALSE(Running(helper));
  ::waitpid(child, nullptr, 0);
  ::waitpid(helper, nullptr, 0);
  std::filesystem::remove_all(dir);
}

// Once the host refuses new processes, no thread of it starts one (a wall
// server's restart, a port look-up), yet threads still start. Checked in a
// forked copy of this test, which the refusal would otherwise outlast.
TEST(HostNoNewProcesses, NothingStartsAProcessButThreadsStillStart) {
  const pid_t copy = ::fork();
  ASSERT_GE(copy, 0);
  if (copy == 0) {
    if (!HostRefuseNewProcesses()) ::_exit(10);
    int code = 0;
    std::thread other([&] {
      pid_t pid = 0;
      char* argv[] = {const_cast<char*>("true"), nullptr};
      if (::posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) == 0) code = 11;
      const pid_t forked = ::fork();
      if (forked == 0) ::_exit(0);  // a child here would be a refusal that failed
      if (forked > 0 || errno != EPERM) code = 12;
      if (std::system("true") == 0) code = 13;
    });
    other.join();
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(copy, &status, 0), copy);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: not installed; 11: posix_spawn started; 12: fork started; 13: system ran";
}
