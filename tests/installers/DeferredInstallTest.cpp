// The deferred plug-in install script: paths reach it as arguments only, and
// it waits for the host program to quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "LoopbackService.h"
#include "platform/UpdateInstallDeferred.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Waits up to the time for the child; its exit code, or -1.
int WaitFor(pid_t pid, int ms) {
  // Polls with WNOHANG because waitpid has no time limit of its own. At the deadline the child is
  // killed and reaped, so a hung script fails the test instead of outliving it. A child ended by a
  // signal also gives -1.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

bool AnyFileNamed(const std::string& root, const std::string& name) {
  // The error_code overloads keep the walk from throwing; an error ends it and gives false.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->path().filename() == name) return true;
  }
  return false;
}

// The tag becomes the executable's content, so a test can tell which bundle ended up at the
// target.
void MakeStaged(const std::string& bundle, const std::string& tag) {
  WriteFile(bundle + "/Contents/MacOS/Tavro Video Wall", tag, 0755);
  WriteFile(bundle + "/Contents/Info.plist", "<plist/>\n");
}

TEST(DeferredInstall, PathsWithQuotesAndDollarsAreOnlyData) {
  TempFolder tmp;
  // A relative "touch PWNED" run by the script would write into the inherited working folder, so
  // that folder must lie in the tree AnyFileNamed searches.
  ASSERT_EQ(0, chdir(tmp.path.c_str()));
  const std::string odd = tmp.path + "/we\"ird $(touch PWNED) 'q' `touch BQ` $HOME";
  const std::string target = odd + "/VideoEffect/Tavro Video Wall.bundle";
  const std::string staged = tmp.path + "/st\"$(touch PWNED)\"/Tavro Video Wall.bundle";
  MakeStaged(staged, "new\n");
  // Present only in the old bundle: its absence afterwards shows the target was replaced, not
  // merged with the new one.
  WriteFile(target + "/Contents/MacOS/old-only", "old\n");
  const std::string script = tmp.path + "/upd`touch BQ`/apply.sh";

  pid_t pid = 0;
  ASSERT_TRUE(StartDeferredInstall(script, target, staged, "tavro-no-host", &pid));
  EXPECT_EQ(0, WaitFor(pid, 10000));
  EXPECT_EQ("new\n", ReadFile(target + "/Contents/MacOS/Tavro Video Wall"));
  EXPECT_FALSE(PathExists(target + "/Contents/MacOS/old-only"));
  EXPECT_FALSE(AnyFileNamed(tmp.path, "PWNED"));
  EXPECT_FALSE(AnyFileNamed(tmp.path, "BQ"));
  // The script on disk equals the constant byte for byte, so no path was written into its text.
  EXPECT_EQ(std::string(kDeferredInstallScript), ReadFile(script));
  EXPECT_EQ(0, access(script.c_str(), X_OK));
}

TEST(DeferredInstall, WaitsUntilTheHostHasQuit) {
  TempFolder tmp;
  // A stand-in host process, named in capitals: the name is compared
  // without regard to case.
  const std::string name = "VDJ" + std::to_string(getpid());
  const std::string hostExe = tmp.path + "/" + name;
  fs::copy_file("/bin/sleep", hostExe);
  char arg0[] = "host";
  char arg1[] = "30";
  char* args[] = {arg0, arg1, nullptr};
  pid_t host = 0;
  ASSERT_EQ(0, posix_spawn(&host, hostExe.c_str(), nullptr, nullptr, args, environ));

  const std::string target = tmp.path + "/plugins/Tavro Video Wall.bundle";
  const std::string staged = tmp.path + "/update/Tavro Video Wall.bundle";
  MakeStaged(staged, "new\n");
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  pid_t pid = 0;
  ASSERT_TRUE(StartDeferredInstall(tmp.path + "/update/apply.sh", target, staged, lower.c_str(),
                                   &pid));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_FALSE(PathExists(target));
  int status = 0;
  // With WNOHANG, 0 means the child exists and has not ended: the script is still waiting, not
  // failed early.
  EXPECT_EQ(0, waitpid(pid, &status, WNOHANG));

  kill(host, SIGTERM);
  // Reaping matters here: a killed but unreaped host would stay in the process table as a zombie.
  waitpid(host, nullptr, 0);
  EXPECT_EQ(0, WaitFor(pid, 10000));
  EXPECT_EQ("new\n", ReadFile(target + "/Contents/MacOS/Tavro Video Wall"));
}

}  // namespace
