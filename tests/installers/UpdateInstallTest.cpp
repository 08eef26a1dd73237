// The plug-in update installer against an update service on loopback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "LoopbackService.h"
#include "platform/DataDir.h"
#include "platform/PlatformInternal.h"
#include "platform/ServerControl.h"
#include "platform/ServiceAddresses.h"
#include "platform/UpdateInstall.h"
#include "platform/UpdateInstallSha256.h"

namespace {

// Drives PlatformInstallPluginUpdate from end to end, then checks the version, address and digest
// helpers directly. The fixture stages a bundle, zips it into a service folder, writes a
// description carrying the archive's digest, and serves both on loopback for the length of one
// install. Cases then compare the message, the progress values, and the files in the data folder
// and at the bundle's place. HOME and the test overrides belong to the whole process, so they are
// set before each fixture case and the overrides are cleared after it.
constexpr const char* kNoServer = "Could not reach the update server.";
constexpr const char* kUpToDate = "TAVRO VDJ Plugin is up to date.";
constexpr const char* kBadUrl = "The Mac update address was not valid.";
constexpr const char* kDownload = "Could not download the update.";
constexpr const char* kInstalled =
    "Quit VirtualDJ and open it again. This Mac then shows the new number.";
constexpr const char* kWallFiles = "The wall files are on this Mac.";

// The version is spliced in unescaped, so it must hold no XML markup.
std::string Plist(const std::string& version) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>CFBundleIdentifier</key>\n\t<string>invalid.tavro.videowall</string>\n"
         "\t<key>CFBundleShortVersionString</key>\n\t<string>" +
         version + "</string>\n</dict>\n</plist>\n";
}

// A plug-in bundle folder of the given version; with wall files among its
// resources unless told otherwise.
void MakeBundle(const std::string& bundle, const std::string& version, bool wallFiles = true) {
  WriteFile(bundle + "/Contents/Info.plist", Plist(version));
  // The executable's text names its version, so reading this one file tells which bundle's code is
  // on disk.
  WriteFile(bundle + "/Contents/MacOS/Tavro Video Wall", "code " + version + "\n", 0755);
  // Stopping here leaves a complete plug-in without a video-wall folder, the input for the "did
  // not contain the wall files" message.
  if (!wallFiles) return;
  const std::string wall = bundle + "/Contents/Resources/video-wall";
  WriteFile(wall + "/server/server.js", "// server " + version + "\n");
  WriteFile(wall + "/web/index.html", "<p>" + version + "</p>\n");
  WriteFile(wall + "/brand/mark.txt", "mark\n");
  WriteFile(wall + "/VERSION", version + "\n");
}

// Keeps home, data and service folders below one temporary folder per case. A case prepares what
// is installed, publishes an archive and its description, calls Run, and then reads the disk.
class UpdateInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = tmp_.path + "/home";
    setenv("HOME", home_.c_str(), 1);
    // Nothing is seeded from a bundle, and stopping the server touches no
    // port that anyone uses.
    PlatformSetWallResourceDirForTests(tmp_.path + "/no-resources");
    PlatformSetListenPort(UnusedPort());
    UpdateSetLoadedBundleForTests("");
    // Asked for only after HOME is set, so the path belongs to this case's home and not to the
    // previous one.
    data_ = PlatformDataDir();
    service_ = tmp_.path + "/service";
  }
  void TearDown() override {
    // Run leaves its overrides in place when it returns, and its server is gone by then. Without
    // this, a later test would be pointed at a dead port.
    ServiceSetOverridesForTests(nullptr, nullptr, nullptr);
    UpdateSetLoadedBundleForTests("");
    PlatformSetWallResourceDirForTests("");
  }

  // Zips a staged folder's contents into the service's mac/plugin.zip and
  // returns the archive's digest.
  std::string PublishArchive(const std::string& stage) {
    const std::string zip = service_ + "/mac/plugin.zip";
    // The empty write makes the mac folder exist before bsdtar opens its output there; bsdtar then
    // replaces the placeholder.
    WriteFile(zip, "");
    // With -a, bsdtar picks the format from the output name, so it must end in .zip. Changing into
    // the stage first keeps the entries relative, without the temporary path.
    EXPECT_EQ(0, Shell("cd " + ShellQuote(stage) + " && /usr/bin/bsdtar -a -cf " +
                       ShellQuote(zip) + " ."));
    // Hashes the finished file, so the digest covers exactly the bytes that are served.
    const std::string bytes = ReadFile(zip);
    return Sha256Hex(bytes.data(), bytes.size());
  }

  // Publishes a bundle of the version, two folders deep in the archive.
  std::string PublishBundle(const std::string& version, bool wallFiles = true) {
    // One stage per version. Publishing the same version twice in a case reuses the folder, so
    // files of the first call would stay in the second archive.
    const std::string stage = tmp_.path + "/stage-" + version;
    MakeBundle(stage + "/release/mac/Tavro Video Wall.bundle", version, wallFiles);
    return PublishArchive(stage);
  }

  void PublishDescription(const std::string& json) {
    WriteFile(service_ + "/mac/update.json", json);
  }

  // Values are joined unescaped, so quotes or backslashes in them would break the JSON. The
  // default address names port 1, not the port Run passes on, so a download that works with it
  // shows that the address's port is not used.
  static std::string Description(const std::string& version, const std::string& digest,
                                 const std::string& url =
                                     "https://127.0.0.1:1/mac/plugin.zip") {
    return "{\"version\": \"" + version + "\", \"url\": \"" + url + "\", \"sha256\": \"" +
           digest + "\", \"changelog\": \"Fixes\"}";
  }

  // Starts a new server for one install, so the port can differ between two runs in a case. Each
  // override is a path and the status it answers with, such as "/mac/update.json=500".
  bool Run(std::string& message, Progress* progress = nullptr,
           const std::vector<std::string>& overrides = {}) {
    LoopbackHttps server(service_, overrides);
    const ServiceAddress update{"127.0.0.1", server.port()};
    const std::string ca = TestCaFile();
    ServiceSetOverridesForTests(nullptr, &update, ca.c_str());
    return PlatformInstallPluginUpdate(message, progress ? &Progress::Record : nullptr, progress);
  }

  void MarkFromWebsite() {
    // A failed ASSERT leaves only this helper; the calling case carries on.
    ASSERT_TRUE(PlatformEnsureDataDir());
    WriteFile(data_ + "/from-website", "1\n");
  }
  // Leaves out the from-website marker. In this state the same version is still fetched for its
  // wall files; adding MarkFromWebsite turns the result into "up to date".
  void PutWallFiles(const std::string& tag) {
    ASSERT_TRUE(PlatformEnsureDataDir());
    WriteFile(data_ + "/server/server.js", "// server " + tag + "\n");
    WriteFile(data_ + "/web/index.html", "<p>" + tag + "</p>\n");
  }

  TempFolder tmp_;
  std::string home_, data_, service_;
};

TEST_F(UpdateInstallTest, FailuresGiveTheirMessage) {
  const std::string good = PublishBundle("0.89.4");
  struct Case {
    const char* name;
    std::string description;  // "" serves none
    std::vector<std::string> overrides;
    std::string archive;      // replaces plugin.zip when not empty
    const char* message;
  };
  const std::string notZip = NoiseBytes(5000, 9);
  // The digest is the noise's own, so the digest check passes and the failure has to come from
  // unpacking.
  const std::string notZipDigest = Sha256Hex(notZip.data(), notZip.size());
  // A missing digest is expected to fail like a wrong one, with the download message; it does not
  // switch the check off.
  const std::vector<Case> cases = {
      {"no description", "", {}, "", kNoServer},
      {"service error", Description("0.89.4", good), {"/mac/update.json=500"}, "", kNoServer},
      {"reply without a version", "{\"url\": \"https://127.0.0.1/mac/plugin.zip\"}", {}, "",
       kNoServer},
      {"plain http address", Description("0.89.4", good, "http://127.0.0.1/mac/plugin.zip"), {},
       "", kBadUrl},
      {"scheme alone", Description("0.89.4", good, "https://"), {}, "", kBadUrl},
      {"archive missing", Description("0.89.4", good, "https://127.0.0.1/mac/none.zip"), {}, "",
       kDownload},
      {"archive server error", Description("0.89.4", good), {"/mac/plugin.zip=503"}, "",
       kDownload},
      {"digest differs", Description("0.89.4", Sha256Hex("other", 5)), {}, "", kDownload},
      {"digest missing",
       "{\"version\": \"0.89.4\", \"url\": \"https://127.0.0.1/mac/plugin.zip\"}", {}, "",
       kDownload},
      {"archive not a zip", Description("0.89.4", notZipDigest), {}, notZip,
       "Could not unpack the update."},
  };
  // Kept in memory because a case may overwrite plugin.zip; the loop writes these bytes back for
  // the cases without an archive of their own.
  const std::string goodZip = ReadFile(service_ + "/mac/plugin.zip");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left. A remaining description would defeat a case that serves
    // none, and a remaining marker or unpack folder would fail the checks below.
    Shell("rm -rf " + ShellQuote(data_) + " " + ShellQuote(service_ + "/mac/update.json"));
    WriteFile(service_ + "/mac/plugin.zip", c.archive.empty() ? goodZip : c.archive);
    if (!c.description.empty()) PublishDescription(c.description);
    std::string message;
    EXPECT_FALSE(Run(message, nullptr, c.overrides));
    EXPECT_EQ(c.message, message);
    // Nothing unverified is ever unpacked.
    if (std::string(c.message) == kDownload) {
      EXPECT_FALSE(PathExists(data_ + "/update/unpack"));
    }
    // A marker left by a failed install could make a later check of the same version report "up to
    // date" without the wall files.
    EXPECT_FALSE(PathExists(data_ + "/from-website"));
  }
}

TEST_F(UpdateInstallTest, ArchiveWithoutThePluginOrItsWallFiles) {
  // The installed plug-in already has the offered version and the data folder has no wall files,
  // so the archive is wanted for those alone.
  MakeBundle(PluginInstallTarget(), "0.89.4");
  const std::string stage = tmp_.path + "/stage-empty";
  WriteFile(stage + "/readme.txt", "nothing here\n");
  // PublishArchive runs while the arguments are evaluated, so the zip is complete before the
  // description naming its digest is written.
  PublishDescription(Description("0.89.4", PublishArchive(stage)));
  std::string message;
  EXPECT_FALSE(Run(message));
  EXPECT_EQ("The update did not contain the Mac plugin.", message);

  PublishDescription(Description("0.89.4", PublishBundle("0.89.4", false)));
  EXPECT_FALSE(Run(message));
  EXPECT_EQ("The update did not contain the wall files.", message);
}

TEST_F(UpdateInstallTest, UpToDateDownloadsNothing) {
  // Three things together make this up to date: the same version, wall files in place, and the
  // marker.
  MakeBundle(PluginInstallTarget(), "0.89.4");
  PutWallFiles("installed");
  MarkFromWebsite();
  PublishDescription(Description("0.89.4", PublishBundle("0.89.4")));
  std::string message;
  // False also means that nothing needed installing; only the message tells this from a failure.
  EXPECT_FALSE(Run(message));
  EXPECT_EQ(kUpToDate, message);
  EXPECT_FALSE(PathExists(data_ + "/update/plugin.zip"));
}

TEST_F(UpdateInstallTest, SameVersionBringsTheWallFilesWhole) {
  MakeBundle(PluginInstallTarget(), "0.89.4");
  PutWallFiles("old");
  // The archive has no such file, so its disappearance shows that the web folder is replaced whole
  // and not merged.
  WriteFile(data_ + "/web/retired.html", "gone with the update\n");
  // Guests' uploads lie outside the replaced folders and must survive.
  WriteFile(data_ + "/uploads/guest.jpg", "photo");
  PublishDescription(Description("0.89.4", PublishBundle("0.89.4")));
  Progress progress;
  std::string message;
  EXPECT_TRUE(Run(message, &progress));
  EXPECT_EQ(kWallFiles, message);
  EXPECT_EQ("// server 0.89.4\n", ReadFile(data_ + "/server/server.js"));
  EXPECT_FALSE(PathExists(data_ + "/web/retired.html"));
  EXPECT_EQ("photo", ReadFile(data_ + "/uploads/guest.jpg"));
  EXPECT_EQ("0.89.4\n", ReadFile(data_ + "/VERSION"));
  EXPECT_EQ("1\n", ReadFile(data_ + "/from-website"));
  EXPECT_TRUE(progress.Saw(85));
  EXPECT_EQ(100, progress.seen.back());
  // 92 is reported in the cases that install or stage a new bundle, so its absence shows that the
  // plug-in itself was left alone.
  EXPECT_FALSE(progress.Saw(92));
  EXPECT_EQ("code 0.89.4\n", ReadFile(PluginInstallTarget() + "/Contents/MacOS/Tavro Video Wall"));
}

TEST_F(UpdateInstallTest, NewerVersionInstallsIntoVirtualDjsPluginFolder) {
  // Run from the moderator application: no loaded bundle, an installed copy
  // in VirtualDJ's folder. The address names another port: the download
  // still goes to the service's.
  const std::string target = PluginInstallTarget();
  // A fatal check, made before MakeBundle writes to the target.
  ASSERT_NE(std::string::npos, target.find("/Library/Application Support/VirtualDJ/"));
  MakeBundle(target, "0.89.4");
  WriteFile(target + "/Contents/MacOS/leftover", "old only\n");
  // 0.89.10 is newer only when the parts are compared as numbers, 10 against 4; as text it would
  // sort before 0.89.4.
  PublishDescription(Description("0.89.10", PublishBundle("0.89.10"),
                                 "https://127.0.0.1:9/mac/plugin.zip"));
  Progress progress;
  std::string message;
  EXPECT_TRUE(Run(message, &progress));
  EXPECT_EQ(kInstalled, message);
  EXPECT_EQ("0.89.10", BundleShortVersion(target));
  EXPECT_FALSE(PathExists(target + "/Contents/MacOS/leftover"));
  EXPECT_EQ("// server 0.89.10\n", ReadFile(data_ + "/server/server.js"));
  EXPECT_EQ("1\n", ReadFile(data_ + "/from-website"));
  EXPECT_TRUE(progress.Saw(85));
  EXPECT_TRUE(progress.Saw(92));
  EXPECT_EQ(100, progress.seen.back());

  // The next check finds it installed.
  EXPECT_FALSE(Run(message));
  // The first run left both the new version and the marker, so the same description now offers
  // nothing.
  EXPECT_EQ(kUpToDate, message);
}

TEST_F(UpdateInstallTest, WithoutAnInstalledPluginItGoesToTheFirstPlace) {
  PublishDescription(Description("0.90", PublishBundle("0.90")));
  std::string message;
  EXPECT_TRUE(Run(message));
  EXPECT_EQ(kInstalled, message);
  const std::string tail = std::string("/VideoEffect/Tavro Video Wall.bundle");
  const std::string target = PluginInstallTarget();
  // Position 0 means the target begins with this path. It ends without a slash, so a folder such
  // as Plugins64 matches too.
  EXPECT_EQ(0u, target.find(home_ + "/Library/Application Support/VirtualDJ/Plugins"));
  EXPECT_EQ("0.90", BundleShortVersion(target));
}

TEST_F(UpdateInstallTest, AnOlderVersionIsNeverInstalled) {
  const std::string target = PluginInstallTarget();
  MakeBundle(target, "0.89.4");
  PublishDescription(Description("0.89.3", PublishBundle("0.89.3")));
  std::string message;
  EXPECT_FALSE(Run(message));
  EXPECT_EQ(kUpToDate, message);
  EXPECT_EQ("0.89.4", BundleShortVersion(target));
  // The wall files are missing here, yet an older offer does not bring them either.
  EXPECT_FALSE(PathExists(data_ + "/server/server.js"));
}

TEST_F(UpdateInstallTest, TheLoadedBundleIsReplacedByRenameNotRewritten) {
  const std::string loaded = tmp_.path + "/vdj/Plugins64/VideoEffect/Tavro Video Wall.bundle";
  MakeBundle(loaded, "0.89.4");
  // This path lies outside HOME, so an install that lands here shows that the loaded bundle goes
  // before VirtualDJ's own folder.
  UpdateSetLoadedBundleForTests(loaded);
  // The host keeps the old library open (mapped); its bytes must not change.
  const int fd = open((loaded + "/Contents/MacOS/Tavro Video Wall").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  PublishDescription(Description("0.90.1", PublishBundle("0.90.1")));
  std::string message;
  EXPECT_TRUE(Run(message));
  EXPECT_EQ(kInstalled, message);
  char buf[64] = {};
  // The descriptor stays with the file it opened. After a rename it still reads the old code; a
  // rewrite in place would show the new code here.
  const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  close(fd);
  // A failed read gives -1, which would become a huge length if cast unchecked.
  EXPECT_EQ("code 0.89.4\n", std::string(buf, n > 0 ? static_cast<size_t>(n) : 0));
  EXPECT_EQ("code 0.90.1\n", ReadFile(loaded + "/Contents/MacOS/Tavro Video Wall"));
  // No staging folders are left beside it.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp_.path + "/vdj/Plugins64/VideoEffect")) {
    (void)e;
    ++entries;
  }
  // The iterator skips the dot entries, so the one entry is the bundle.
  EXPECT_EQ(1, entries);
}

TEST_F(UpdateInstallTest, ABundleThatCannotBeReplacedNowIsStagedForLater) {
  // The loaded bundle's folder sits below a plain file, so nothing can be put
  // there while this process runs.
  WriteFile(tmp_.path + "/blocked", "a file, not a folder\n");
  const std::string loaded = tmp_.path + "/blocked/Tavro Video Wall.bundle";
  UpdateSetLoadedBundleForTests(loaded);
  PublishDescription(Description("0.90.2", PublishBundle("0.90.2")));
  Progress progress;
  std::string message;
  // Staging counts as success, though the bundle is not in place yet.
  EXPECT_TRUE(Run(message, &progress));
  EXPECT_EQ("Quit VirtualDJ and open it again. The new plugin installs as VirtualDJ closes.",
            message);
  EXPECT_EQ("0.90.2", BundleShortVersion(data_ + "/update/Tavro Video Wall.bundle"));
  EXPECT_EQ(0, access((data_ + "/update/apply.sh").c_str(), X_OK));
  EXPECT_TRUE(progress.Saw(92));
  EXPECT_FALSE(progress.Saw(100));
  // The marker and the final 100 are both held back, because the install is not finished.
  EXPECT_FALSE(PathExists(data_ + "/from-website"));
}

TEST_F(UpdateInstallTest, NoDataFolderMeansTheUpdateCannotBeSaved) {
  PublishDescription(Description("0.90", PublishBundle("0.90")));
  WriteFile(tmp_.path + "/home-file", "x");
  // A plain file as HOME lets no folder be made below it. The service folder lies elsewhere, so
  // the description and archive can still be served.
  setenv("HOME", (tmp_.path + "/home-file").c_str(), 1);
  std::string message;
  EXPECT_FALSE(Run(message));
  EXPECT_EQ("Could not save the update on this Mac.", message);
}

TEST(UpdateVersions, ComparedAsMajorMinorPatch) {
  // The value is major * 1000000 + minor * 1000 + patch: 0.89.4 gives 89004, 0.89.10 gives 89010
  // and 0.90 gives 90000.
  const int64_t installed = UpdateVersionValue("0.89.4");
  EXPECT_GT(UpdateVersionValue("0.89.10"), installed);
  EXPECT_GT(UpdateVersionValue("0.90"), installed);
  EXPECT_EQ(UpdateVersionValue("0.90"), UpdateVersionValue("0.90.0"));
  EXPECT_EQ(UpdateVersionValue("0.89.4"), installed);
  EXPECT_LT(UpdateVersionValue("0.89.3"), installed);
  EXPECT_EQ(0, UpdateVersionValue("0"));
  // Text without a number ranks below every real version, so it cannot pass for an update.
  EXPECT_EQ(0, UpdateVersionValue("beta"));
  EXPECT_EQ(1002003, UpdateVersionValue("1.2.3"));
}

TEST(UpdateVersions, ALetterPrefixNamesTheNumber) {
  // A part is capped at 999 so that it cannot spill into the next: uncapped, 0.1234.5 would give
  // 1234005 and rank above 1.0.
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {
      {"v0.90.0", 90000}, {"V1.2", 1002000}, {" v0.89.4", 89004}, {"release", 0}, {"v", 0}, {"0.1234.5", 999005},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, UpdateVersionValue(c.text)) << c.text;
  EXPECT_GT(UpdateVersionValue("v0.90.0"), UpdateVersionValue("0.89.4"));
}

TEST(UpdateAddresses, ArchiveAddressRule) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    const char* path;
  };
  // The port is accepted but not handed back, a missing path becomes "/", and the scheme has to be
  // lower case.
  const Case cases[] = {
      {"https://example.test/mac/a.zip", true, "example.test", "/mac/a.zip"},
      {"https://example.test:8443/mac/a.zip", true, "example.test", "/mac/a.zip"},
      {"https://example.test", true, "example.test", "/"},
      {"https://", false, "", ""},
      {"https:///a.zip", false, "", ""},
      {"https://:443/a.zip", false, "", ""},
      {"http://example.test/a.zip", false, "", ""},
      {"HTTPS://example.test/a.zip", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Filled beforehand, so the refused rows prove that both outputs are emptied.
    std::string host = "x", path = "y";
    EXPECT_EQ(c.ok, ParseUpdateArchiveUrl(c.url, host, path));
    EXPECT_EQ(c.host, host);
    EXPECT_EQ(c.path, path);
  }
}

TEST(UpdateAddresses, ServiceBaseSetting) {
  ServiceAddress a;
  ASSERT_TRUE(ParseServiceBase("https://127.0.0.1:8443/", a));
  EXPECT_EQ("127.0.0.1", a.host);
  EXPECT_EQ(8443, a.port);
  // The same object still holds 8443 from the call before, so this also shows that a missing port
  // sets 443.
  ASSERT_TRUE(ParseServiceBase("https://nodejs.org", a));
  EXPECT_EQ("nodejs.org", a.host);
  EXPECT_EQ(443, a.port);
  ASSERT_TRUE(ParseServiceBase("https://[::1]:9443", a));
  EXPECT_EQ("[::1]", a.host);
  EXPECT_EQ(9443, a.port);
  // Ports 0 and 70000 fall outside 1 to 65535, and "8x" must be refused as a whole, not read as 8.
  for (const char* bad : {"http://127.0.0.1:8443", "https://", "https://host:0",
                          "https://host:70000", "https://host/path", "https://host:8x"}) {
    EXPECT_FALSE(ParseServiceBase(bad, a)) << bad;
  }
}

TEST(UpdateAddresses, EnvironmentPointsTheInstallersElsewhere) {
  ServiceSetOverridesForTests(nullptr, nullptr, nullptr);
  unsetenv("TAVRO_NODE_DIST");
  unsetenv("TAVRO_UPDATE_SERVICE");
  unsetenv("TAVRO_SERVICE_CA");
  EXPECT_EQ("nodejs.org", NodeDistAddress().host);
  EXPECT_EQ(443, NodeDistAddress().port);
  EXPECT_EQ("", ServiceCaFile());

  // The same functions gave the defaults just above, so the environment has to be read at each
  // call and not remembered.
  setenv("TAVRO_NODE_DIST", "https://127.0.0.1:40001", 1);
  setenv("TAVRO_UPDATE_SERVICE", "https://localhost:40002/", 1);
  setenv("TAVRO_SERVICE_CA", "/tmp/ca.pem", 1);
  EXPECT_EQ("127.0.0.1", NodeDistAddress().host);
  EXPECT_EQ(40001, NodeDistAddress().port);
  EXPECT_EQ("localhost", UpdateServiceAddress().host);
  EXPECT_EQ(40002, UpdateServiceAddress().port);
  EXPECT_EQ("/tmp/ca.pem", ServiceCaFile());

  // Anything but an https base is ignored.
  setenv("TAVRO_UPDATE_SERVICE", "http://127.0.0.1:40002", 1);
  EXPECT_NE("127.0.0.1", UpdateServiceAddress().host);
  EXPECT_EQ(443, UpdateServiceAddress().port);
  // Unset again, or later tests in this process would use these addresses.
  unsetenv("TAVRO_NODE_DIST");
  unsetenv("TAVRO_UPDATE_SERVICE");
  unsetenv("TAVRO_SERVICE_CA");
}

TEST(UpdateDigest, KnownSha256Values) {
  EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", Sha256Hex("", 0));
  EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
            Sha256Hex("abc", 3));
  // These 56 bytes plus the padding byte and the 8-byte length make 65, one more than a block, so
  // a second block is needed.
  const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
            Sha256Hex(twoBlocks.data(), twoBlocks.size()));
  EXPECT_TRUE(Sha256HexEqual(Sha256Hex("abc", 3),
                             "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
  // Two absent digests are no match, so a description without one cannot pass the check.
  EXPECT_FALSE(Sha256HexEqual("", ""));
}

}  // namespace
