/*
 * Checks where the data folder lies, how its subfolders are made, what the load log writes and how
 * the clock runs, using the real file system. The tests that touch files first hold a ScopedHome,
 * so the paths under test hang from that home and not from the user's own. HOME decides the data
 * folder, and the data folder in turn decides the runtime root and where load.log goes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "platform/PlatformInternal.h"
#include "platform/PlatformMac.h"
#include "TestSupport.h"

using namespace tavro_test;

TEST(DataDir, FollowsHomeAndMakesItsFolders) {
  ScopedHome home;
  EXPECT_EQ(PlatformDataDir(), home.dataDir());
  EXPECT_EQ(RuntimeRoot(), home.path() + "/Library/Application Support/TAVRO/runtime");
  EXPECT_FALSE(FileExists(home.dataDir())) << "the path alone creates nothing";
  ASSERT_TRUE(PlatformEnsureDataDir());
  for (const char* sub : {"", "/server", "/web", "/uploads"})
    EXPECT_TRUE(std::filesystem::is_directory(home.dataDir() + sub)) << sub;
  EXPECT_TRUE(PlatformEnsureDataDir()) << "existing folders count as made";
}

TEST(DataDir, EmptyHomeMeansNoDataFolder) {
  ScopedHome home;
  setenv("HOME", "", 1);
  EXPECT_EQ(PlatformDataDir(), "");
  EXPECT_FALSE(PlatformEnsureDataDir());
  // The runtime root is the data folder plus "/runtime", so an empty data folder leaves just the
  // suffix.
  EXPECT_EQ(RuntimeRoot(), "/runtime");
  PlatformLoadLog("x", "1");  // dropped without a folder, and no crash
}

TEST(DataDir, StopsWhenAFolderCannotBeMade) {
  ScopedHome home;
  // A file where the server folder should be.
  WriteFile(home.dataDir() + "/server", "not a folder");
  EXPECT_FALSE(PlatformEnsureDataDir());
  // The uploads folder comes after server in the order of making, so its absence shows that the
  // first failure ends the work.
  EXPECT_FALSE(FileExists(home.dataDir() + "/uploads"));
}

TEST(LoadLog, AppendsOneLinePerCall) {
  ScopedHome home;
  PlatformLoadLog("OnLoad enter", "0.89.4");
  PlatformLoadLog(nullptr, nullptr);
  // A call without a version uses the last one known: the null call above still logs 0.89.4 from
  // the first call, and the empty one below logs 1.2.3 set here.
  PlatformSetVersionText("1.2.3");
  PlatformLoadLog("class load", "");
  const std::string log = ReadFile(home.dataDir() + "/load.log");
  const std::string pid = std::to_string(getpid());
  const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d pid=)" + pid + R"( tid=\d+ )";
  const std::regex want(stamp + "ver=0.89.4 OnLoad enter\r\n" +  //
                        stamp + "ver=0.89.4 \r\n" +              // null text and version
                        stamp + "ver=1.2.3 class load\r\n");
  // The match must cover the whole log, so an extra or missing line fails as well.
  EXPECT_TRUE(std::regex_match(log, want)) << log;
}

TEST(Clock, StartsNearZeroAndNeverGoesBack) {
  double first = PlatformNow();
  EXPECT_LT(first, 1.0);
  double prev = first;
  for (int i = 0; i < 1000; ++i) {
    double now = PlatformNow();
    ASSERT_GE(now, prev);
    prev = now;
  }
}
