/*
 * Checks how the wall's files get from a bundle into the user's data folder, and what later runs
 * may overwrite there. The fixture builds a small bundle and a private HOME; tests change contents
 * and dates on either side, call PlatformEnsureWallFiles and read the data folder back. Dates
 * decide most refreshes, so a test has to set them after writing, since writing a file makes it
 * new again. The last tests cover the path functions that lead from running code to its bundle.
 */
#include <gtest/gtest.h>

#include "platform/PlatformInternal.h"
#include "platform/PlatformMac.h"
#include "standin/darwin/BundlePaths.h"
#include "standin/darwin/ImagePath.h"
#include "standin/darwin/ProcessPath.h"
#include "TestSupport.h"

using namespace tavro_test;
namespace fs = std::filesystem;

namespace {

// A bundle's Resources/video-wall as the build lays it out, in a temporary
// folder, and a HOME of its own.
class WallFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle_ = MakeTempDir("bundle");
    res_ = bundle_ + "/Tavro Video Wall.bundle/Contents/Resources/video-wall";
    WriteFile(res_ + "/server/server.js", "server v2");
    WriteFile(res_ + "/server/games.js", "games v2");
    WriteFile(res_ + "/web/index.html", "index v2");
    WriteFile(res_ + "/web/info/help.txt", "help v2");
    WriteFile(res_ + "/brand/logo.png", "logo v2");
    WriteFile(res_ + "/brand/marks/tv.png", "tv v2");
    WriteFile(res_ + "/VERSION", "0.89.4\n");
    // Makes the platform code copy from this folder instead of looking for a real bundle. home_
    // was constructed before SetUp, so HOME already points at the temporary folder.
    PlatformSetWallResourceDirForTests(res_);
    data_ = home_.dataDir();
  }
  void TearDown() override {
    // The setting outlives the fixture, so it is changed before the folder it names is deleted.
    PlatformSetWallResourceDirForTests("");
    fs::remove_all(bundle_);
  }
  // Seeds a data folder as an earlier run would have left it.
  void SeedOld() {
    // The first run creates the folders and copies the files; four of them are then overwritten
    // with text such as "old VERSION", so a test can tell a kept file from a refreshed one. The
    // overwriting also dates them now. A failed ASSERT leaves this helper, not the test that
    // called it.
    ASSERT_TRUE(PlatformEnsureWallFiles());
    for (const char* rel : {"server/server.js", "web/index.html", "brand/logo.png", "VERSION"})
      WriteFile(data_ + "/" + rel, std::string("old ") + rel);
  }

  ScopedHome home_;
  std::string bundle_, res_, data_;
};

TEST_F(WallFiles, FirstRunCopiesEverythingWhole) {
  // An hour-old source makes the date check below meaningful: a copy stamped with the current time
  // would not match it.
  SetAge(res_ + "/server/server.js", -3600);
  EXPECT_TRUE(PlatformEnsureWallFiles());
  EXPECT_EQ(ReadFile(data_ + "/server/server.js"), "server v2");
  EXPECT_EQ(ReadFile(data_ + "/server/games.js"), "games v2");
  EXPECT_EQ(ReadFile(data_ + "/web/info/help.txt"), "help v2");
  EXPECT_EQ(ReadFile(data_ + "/brand/marks/tv.png"), "tv v2");
  EXPECT_EQ(ReadFile(data_ + "/VERSION"), "0.89.4\n");
  // The bundle has no uploads folder, so the call must create this one itself.
  EXPECT_TRUE(fs::is_directory(data_ + "/uploads"));
  // Copies keep their dates, which later refreshes compare.
  EXPECT_EQ(fs::last_write_time(data_ + "/server/server.js"), fs::last_write_time(res_ + "/server/server.js"));
  EXPECT_TRUE(PlatformWallFilesReady());
}

struct RefreshCase {
  const char* name;
  const char* rel;       // file present in both places
  // Positive means the bundle's file is newer: 60 dates it a minute after the data copy, -60 a
  // minute before.
  int bundleAgeSeconds;  // bundle copy's date relative to the data copy
  bool replaced;
};
void PrintTo(const RefreshCase& c, std::ostream* os) { *os << c.name; }

// WallFiles already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class WallRefresh : public WallFiles, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(WallRefresh, NewerWins) {
  SeedOld();
  const std::string dst = data_ + "/" + GetParam().rel;
  SetAge(dst, 0);
  // Counted from the date read back from dst, not from the clock, so an offset of 0 gives exactly
  // equal dates.
  fs::last_write_time(res_ + "/" + GetParam().rel,
                      fs::last_write_time(dst) + std::chrono::seconds(GetParam().bundleAgeSeconds));
  // Read after SeedOld, so this is the "old ..." text and differs from the bundle's content.
  const std::string before = ReadFile(dst);
  EXPECT_TRUE(PlatformEnsureWallFiles());
  if (GetParam().replaced)
    EXPECT_EQ(ReadFile(dst), ReadFile(res_ + "/" + GetParam().rel));
  else
    EXPECT_EQ(ReadFile(dst), before);
}

// The bundle's file must be strictly newer to win: 60 replaces, while -60 and 0 keep the data
// copy. VERSION stays even when the bundle's is an hour newer.
INSTANTIATE_TEST_SUITE_P(
    Cases, WallRefresh,
    ::testing::Values(RefreshCase{"OlderProgramFileReplaced", "server/server.js", 60, true},
                      RefreshCase{"NewerProgramFileKept", "server/server.js", -60, false},
                      RefreshCase{"SameDateKept", "web/index.html", 0, false},
                      RefreshCase{"OlderBrandFileReplaced", "brand/logo.png", 60, true},
                      RefreshCase{"NewerBrandFileKept", "brand/logo.png", -60, false},
                      // VERSION is written once and never refreshed.
                      RefreshCase{"VersionNeverReplaced", "VERSION", 3600, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WallFiles, MissingProgramFilesAreNotAddedToExistingFolders) {
  SeedOld();
  fs::remove(data_ + "/web/info/help.txt");
  WriteFile(res_ + "/server/purge-after-exit.js", "named but missing in the data folder");
  // Dated an hour ahead, so the file's age cannot be why it stays away. Modules such as display.js
  // in WallMerge do get added, so the names used here follow a different rule.
  SetAge(res_ + "/web/info/help.txt", 3600);
  EXPECT_TRUE(PlatformEnsureWallFiles());
  EXPECT_FALSE(FileExists(data_ + "/server/purge-after-exit.js"));
  EXPECT_FALSE(FileExists(data_ + "/web/info/help.txt"));
}

struct MergeCase {
  const char* name;
  const char* dir;  // "server" or "web"
};
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class WallMerge : public WallFiles, public ::testing::WithParamInterface<MergeCase> {};

// A newer bundle brings a changed module, a module the data folder lacks and
// a new sub-folder; what the venue added stays, and a module an installed
// update made newer is kept.
TEST_P(WallMerge, ModulesBesideTheProgramFilesAreMergedNewerWins) {
  const std::string dir = GetParam().dir;
  // Written before SeedOld so that the first run copies both modules. Otherwise the data folder
  // would lack them, and the test would cover adding files instead of refreshing them.
  WriteFile(res_ + "/" + dir + "/core/api.js", "api v1");
  WriteFile(res_ + "/" + dir + "/wall.js", "wall v1");
  SeedOld();
  WriteFile(res_ + "/" + dir + "/wall.js", "wall v2");
  WriteFile(res_ + "/" + dir + "/core/api.js", "api v2");
  WriteFile(res_ + "/" + dir + "/display.js", "display v2");
  WriteFile(res_ + "/" + dir + "/games/quiz.js", "quiz v2");
  WriteFile(res_ + "/" + dir + "/.hidden.js", "hidden");
  // The v2 files were written just now; setting the data copies back an hour makes the bundle
  // clearly newer. display.js and games/quiz.js exist in the bundle alone and must be added.
  SetAge(data_ + "/" + dir + "/wall.js", -3600);
  SetAge(data_ + "/" + dir + "/core/api.js", -3600);
  WriteFile(data_ + "/" + dir + "/local.js", "the venue's own");
  EXPECT_TRUE(PlatformEnsureWallFiles());
  EXPECT_EQ(ReadFile(data_ + "/" + dir + "/wall.js"), "wall v2");
  EXPECT_EQ(ReadFile(data_ + "/" + dir + "/core/api.js"), "api v2");
  EXPECT_EQ(ReadFile(data_ + "/" + dir + "/display.js"), "display v2");
  EXPECT_EQ(ReadFile(data_ + "/" + dir + "/games/quiz.js"), "quiz v2");
  EXPECT_EQ(ReadFile(data_ + "/" + dir + "/local.js"), "the venue's own");
  EXPECT_FALSE(FileExists(data_ + "/" + dir + "/.hidden.js"));

  // The second round turns the dates around: v3 in the data folder is new and the bundle's v2 is
  // an hour old, so v3 must survive.
  WriteFile(data_ + "/" + dir + "/wall.js", "wall v3");
  SetAge(res_ + "/" + dir + "/wall.js", -3600);
  EXPECT_TRUE(PlatformEnsureWallFiles());
  EXPECT_EQ(ReadFile(data_ + "/" + dir + "/wall.js"), "wall v3");
}

INSTANTIATE_TEST_SUITE_P(Folders, WallMerge,
                         ::testing::Values(MergeCase{"Server", "server"}, MergeCase{"Web", "web"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An index.html from a newer bundle arrives together with the modules it loads.
TEST_F(WallFiles, NewGuestPageArrivesWithItsModules) {
  SeedOld();
  // Makes the page written to the bundle next the newer one. The data folder has neither main.js
  // nor core/api.js at this point, so the same call has to refresh one file and add two.
  SetAge(data_ + "/web/index.html", -3600);
  WriteFile(res_ + "/web/index.html", "<script type=module src=/main.js>");
  WriteFile(res_ + "/web/main.js", "import './core/api.js'");
  WriteFile(res_ + "/web/core/api.js", "export {}");
  EXPECT_TRUE(PlatformEnsureWallFiles());
  EXPECT_EQ(ReadFile(data_ + "/web/index.html"), "<script type=module src=/main.js>");
  EXPECT_EQ(ReadFile(data_ + "/web/main.js"), "import './core/api.js'");
  EXPECT_EQ(ReadFile(data_ + "/web/core/api.js"), "export {}");
}

TEST_F(WallFiles, BrandMergeSkipsHiddenNamesAndKeepsLocalFiles) {
  SeedOld();
  WriteFile(res_ + "/brand/.DS_Store", "hidden");
  WriteFile(res_ + "/brand/new.png", "new");
  WriteFile(data_ + "/brand/venue-only.png", "venue");
  // A folder in the bundle where the data folder has a file, and back.
  WriteFile(data_ + "/brand/marks", "a file in the way");
  // SeedOld left brand/logo.png as a file in the data folder. The bundle's file has to go before a
  // folder can take its name; the merge must then put a folder where the data folder had a file,
  // or inner.png could not arrive.
  fs::remove(res_ + "/brand/logo.png");
  fs::create_directories(res_ + "/brand/logo.png");
  WriteFile(res_ + "/brand/logo.png/inner.png", "inner");
  EXPECT_TRUE(PlatformEnsureWallFiles());
  EXPECT_FALSE(FileExists(data_ + "/brand/.DS_Store"));
  EXPECT_EQ(ReadFile(data_ + "/brand/new.png"), "new");
  EXPECT_EQ(ReadFile(data_ + "/brand/venue-only.png"), "venue");
  EXPECT_EQ(ReadFile(data_ + "/brand/marks/tv.png"), "tv v2");
  EXPECT_EQ(ReadFile(data_ + "/brand/logo.png/inner.png"), "inner");
}

TEST_F(WallFiles, WithoutBundleCopyOnlyEarlierFilesCount) {
  // The path does not exist, so there is nothing to copy from.
  PlatformSetWallResourceDirForTests(bundle_ + "/nowhere");
  EXPECT_FALSE(PlatformEnsureWallFiles());
  EXPECT_FALSE(PlatformWallFilesReady());
  EXPECT_TRUE(fs::is_directory(data_ + "/server")) << "the data folder is still made";
  WriteFile(data_ + "/server/server.js", "earlier");
  WriteFile(data_ + "/web/index.html", "earlier");
  // The result tells whether the files the wall needs are there, not whether anything was copied.
  // Here server.js and index.html in the data folder are enough.
  EXPECT_TRUE(PlatformEnsureWallFiles());
  EXPECT_EQ(ReadFile(data_ + "/server/server.js"), "earlier");
}

TEST_F(WallFiles, SeedingFromSeveralThreadsAtOnceLeavesWholeFiles) {
  // A large file gives the threads time to overlap in the copy, and a cut or mixed result would
  // show in the comparison below.
  WriteFile(res_ + "/server/server.js", std::string(200000, 's'));
  std::vector<std::thread> threads;
  std::atomic<int> ready{0};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      // Each thread counts itself in and spins until all four have, so that the calls start close
      // together.
      ready++;
      while (ready < 4) std::this_thread::yield();
      PlatformEnsureWallFiles();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(ReadFile(data_ + "/server/server.js"), std::string(200000, 's'));
  EXPECT_EQ(ReadFile(data_ + "/brand/marks/tv.png"), "tv v2");
  // rfind with position 0 matches at the start of the name alone, so npos means the name lacks the
  // prefix. A name with it would be a partial copy left behind.
  for (const auto& e : fs::recursive_directory_iterator(data_))
    EXPECT_EQ(e.path().filename().string().rfind(".tavro-copy", 0), std::string::npos) << e.path();
}

TEST_F(WallFiles, NoHomeCopiesNothing) {
  // HOME is set but empty here, not unset. ScopedHome still restores the earlier value afterwards.
  setenv("HOME", "", 1);
  EXPECT_FALSE(PlatformEnsureWallFiles());
  EXPECT_FALSE(PlatformWebsiteUpdated());
}

TEST_F(WallFiles, WebsiteMarkerAnswersWhateverItHolds) {
  EXPECT_FALSE(PlatformWebsiteUpdated());
  // The file's presence is what counts. WriteFile also creates the data folder, which this test
  // has not made before.
  WriteFile(data_ + "/from-website", "anything");
  EXPECT_TRUE(PlatformWebsiteUpdated());
}

// The result is worked out from the text of the path; these paths need not exist. "/MacOS/exe"
// loses both components and leaves "/", while "exe" has too few and gives an empty string.
TEST(BundlePaths, ContentsIsTheExecutableWithoutTwoComponents) {
  EXPECT_EQ(BundleContentsOfExecutable("/x/Tavro Video Wall.bundle/Contents/MacOS/Tavro Video Wall"),
            "/x/Tavro Video Wall.bundle/Contents");
  EXPECT_EQ(BundleContentsOfExecutable("/MacOS/exe"), "/");
  EXPECT_EQ(BundleContentsOfExecutable("exe"), "");
  EXPECT_EQ(BundleContentsOfExecutable(""), "");
}

TEST(BundlePaths, CodeIsFoundInItsOwnImage) {
  // The test program holds this function; its image is the program file.
  const std::string self = fs::canonical(DarwinSelfPath()).string();
  EXPECT_EQ(DarwinImagePathOf(reinterpret_cast<const void*>(&BundleContentsOfExecutable)), self);
  const std::string res = BundleResourcesOfCode(reinterpret_cast<const void*>(&BundleContentsOfExecutable));
  // Two steps up and then Resources: a program at /a/b/test gives /a/Resources.
  EXPECT_EQ(res, fs::path(self).parent_path().parent_path().string() + "/Resources");
  EXPECT_EQ(DarwinProcessPath(getpid()), DarwinSelfPath());
  // Process id 0 must give an empty path.
  EXPECT_EQ(DarwinProcessPath(0), "");
}

}  // namespace
