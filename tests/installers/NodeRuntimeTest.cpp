// The Node.js runtime installer against a release mirror on loopback.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "LoopbackService.h"
#include "platform/DataDir.h"
#include "platform/NodeRuntime.h"
#include "platform/PlatformInternal.h"
#include "platform/ServiceAddresses.h"
#include "platform/UpdateInstallSha256.h"

namespace {

// The installer gives this one text for a failed transfer, a short archive and a failed checksum
// check alike, so the cases below tell these apart by their set-up, not by the message.
constexpr const char* kDownloadMsg = "Could not download Node. Check the venue internet.";

// What the mirror serves for the release.
struct Release {
  std::string archive;          // bytes of the .tar.gz ("" serves none)
  std::string shasums;          // SHASUMS256.txt ("" serves none)
  // Entries of the form "/path=STATUS", handed to LoopbackHttps as they are.
  std::vector<std::string> overrides;
};

class NodeRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = tmp_.path + "/home";
    // Keeps the installer's data folder inside the temporary folder. The home folder is not
    // created here, so the installer has to make it.
    setenv("HOME", home_.c_str(), 1);
    name_ = NodeArchiveName() + ".tar.gz";
  }
  // The overrides outlast Install, whose server has stopped by then; clearing them keeps the next
  // test from being sent to it.
  void TearDown() override { ServiceSetOverridesForTests(nullptr, nullptr, nullptr); }

  std::string Runtime() const { return RuntimeRoot(); }

  // A release archive as the distribution lays it out, padded past the
  // minimum size with bytes that do not compress.
  std::string MakeArchive(bool withNode) {
    const std::string stage = tmp_.path + "/stage";
    const std::string top = stage + "/" + NodeArchiveName();
    // Written without the execute bit, while the install test requires an executable node: the
    // installer has to set it.
    if (withNode) WriteFile(top + "/bin/node", "#!/bin/sh\necho v22.20.0\n", 0644);
    WriteFile(top + "/share/padding.bin", NoiseBytes(1200000, 7));
    WriteFile(top + "/LICENSE", "license\n");
    const std::string out = tmp_.path + "/release.tar.gz";
    // With -C the entries start at the release's own top folder, not at the temporary path.
    EXPECT_EQ(0, Shell("/usr/bin/tar -czf " + ShellQuote(out) + " -C " + ShellQuote(stage) + " " +
                       ShellQuote(NodeArchiveName())));
    // The stage is shared between calls: without this, MakeArchive(false) after MakeArchive(true)
    // would still pack the earlier bin/node.
    Shell("rm -rf " + ShellQuote(stage));
    return ReadFile(out);
  }

  std::string SumsFor(const std::string& bytes) {
    // The wanted line stands between two others with different digests, so taking simply the first
    // or last line would fail.
    return Sha256Hex("other", 5) + "  node-v22.20.0-darwin-arm64.tar.gz\n" +
           Sha256Hex(bytes.data(), bytes.size()) + "  " + name_ + "\n" +
           Sha256Hex("x", 1) + "  node-v22.20.0.tar.gz\n";
  }

  bool Install(const Release& release, std::string& message, Progress* progress = nullptr) {
    const std::string root = tmp_.path + "/mirror";
    const std::string dist = root + "/dist/v22.20.0/";
    // An empty text writes no file, but a file from an earlier call stays in the mirror; callers
    // that install repeatedly must clear it first.
    if (!release.archive.empty()) WriteFile(dist + name_, release.archive);
    if (!release.shasums.empty()) WriteFile(dist + "SHASUMS256.txt", release.shasums);
    // The server lives only until this function returns, so the whole installation has to happen
    // inside the call.
    LoopbackHttps server(root, release.overrides);
    const ServiceAddress node{"127.0.0.1", server.port()};
    const std::string ca = TestCaFile();
    ServiceSetOverridesForTests(&node, nullptr, ca.c_str());
    return PlatformInstallNode(message, progress ? &Progress::Record : nullptr, progress);
  }

  TempFolder tmp_;
  std::string home_;
  std::string name_;
};

TEST_F(NodeRuntimeTest, InstallsTheVerifiedReleaseAndCleansUp) {
  const std::string archive = MakeArchive(true);
  Progress progress;
  // Starts non-empty to show that success clears the message.
  std::string message = "stale";
  ASSERT_TRUE(Install({archive, SumsFor(archive), {}}, message, &progress)) << message;
  EXPECT_EQ("", message);
  const std::string node = Runtime() + "/node/bin/node";
  EXPECT_EQ(0, access(node.c_str(), X_OK));
  EXPECT_TRUE(PathExists(Runtime() + "/node/LICENSE"));
  EXPECT_FALSE(PathExists(Runtime() + "/node.tar.gz"));
  EXPECT_FALSE(PathExists(Runtime() + "/unpack"));
  ASSERT_GE(progress.seen.size(), 2u);
  EXPECT_EQ(90, progress.seen[progress.seen.size() - 2]);
  EXPECT_EQ(100, progress.seen.back());
  // Skips the final 90 and 100, so the reports before unpacking must stay at 80 or below. For 0,
  // 40, 80, 90, 100 it checks the first three.
  for (size_t i = 0; i + 2 < progress.seen.size(); ++i) EXPECT_LE(progress.seen[i], 80);
}

TEST_F(NodeRuntimeTest, AnInstalledRuntimeIsKeptWithoutDownloading) {
  ASSERT_TRUE(PlatformEnsureDataDir());
  WriteFile(Runtime() + "/node/bin/node", "#!/bin/sh\n", 0755);
  // No service is reachable: the port has no listener.
  const ServiceAddress nowhere{"127.0.0.1", UnusedPort()};
  ServiceSetOverridesForTests(&nowhere, nullptr, nullptr);
  Progress progress;
  std::string message;
  EXPECT_TRUE(PlatformInstallNode(message, &Progress::Record, &progress));
  EXPECT_EQ("", message);
  // Exactly one report, 100, shows that the installer finished without any download steps.
  EXPECT_EQ(std::vector<int>{100}, progress.seen);
}

TEST_F(NodeRuntimeTest, FailuresGiveTheirMessageAndNeverUnpackUnverifiedBytes) {
  const std::string good = MakeArchive(true);
  const std::string noNode = MakeArchive(false);
  // One byte below 1,000,000. Its checksum list is correct for the cut bytes, so only the size can
  // cause the refusal.
  const std::string shortArchive = good.substr(0, 999999);
  // Long enough and listed with its true digest, so it passes both checks and fails only when tar
  // reads it.
  const std::string corrupt = NoiseBytes(1100000, 3);
  std::string otherDigestSums = SumsFor(good);
  // Swaps the 64 digits of the right digest for another well-formed digest. The file name stays,
  // so the lookup succeeds and the comparison has to fail.
  otherDigestSums.replace(otherDigestSums.find(Sha256Hex(good.data(), good.size())), 64,
                          Sha256Hex("tampered", 8));
  struct Case {
    const char* name;
    Release release;
    const char* message;
    bool unpacked;  // tar ran
  };
  const std::string path = "/dist/v22.20.0/" + name_;
  const std::vector<Case> cases = {
      {"archive missing", {"", SumsFor(good), {}}, kDownloadMsg, false},
      {"server error on the archive", {good, SumsFor(good), {path + "=500"}}, kDownloadMsg, false},
      {"archive too short", {shortArchive, SumsFor(shortArchive), {}}, kDownloadMsg, false},
      {"digest differs", {good, otherDigestSums, {}}, kDownloadMsg, false},
      {"checksum list missing", {good, "", {}}, kDownloadMsg, false},
      {"checksum list without the archive",
       {good, Sha256Hex(good.data(), good.size()) + "  node-v22.20.0-win-x64.zip\n", {}},
       kDownloadMsg, false},
      {"archive not a tar.gz", {corrupt, SumsFor(corrupt), {}}, "Could not unpack Node.", true},
      {"release without node", {noNode, SumsFor(noNode), {}}, "Node download did not contain node.",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both folders carry state between cases: an archive left in the mirror would let "archive
    // missing" find one, and an old unpack folder would falsify the check below.
    Shell("rm -rf " + ShellQuote(tmp_.path + "/mirror") + " " + ShellQuote(Runtime()));
    std::string message;
    EXPECT_FALSE(Install(c.release, message));
    EXPECT_EQ(c.message, message);
    // The unpack folder is the trace that tar was reached. It must be absent for every refusal
    // before unpacking, and it remains when unpacking or the search for node fails.
    EXPECT_EQ(c.unpacked, PathExists(Runtime() + "/unpack"));
    EXPECT_FALSE(PathExists(Runtime() + "/node"));
  }
}

TEST_F(NodeRuntimeTest, NoDataFolderGivesTheFolderMessage) {
  // No folder can be created below a plain file, whatever rights the test runs with.
  WriteFile(tmp_.path + "/plain-file", "x");
  setenv("HOME", (tmp_.path + "/plain-file").c_str(), 1);
  std::string message;
  EXPECT_FALSE(PlatformInstallNode(message, nullptr, nullptr));
  EXPECT_EQ("Could not prepare the TAVRO folder.", message);
}

TEST(NodeRuntimeNames, ArchiveFollowsTheDistributionLayout) {
  const std::string arch = NodeArchWord();
  EXPECT_TRUE(arch == "x64" || arch == "arm64") << arch;
  EXPECT_EQ("node-v22.20.0-" + std::string(kNodeOsWord) + "-" + arch, NodeArchiveName());
}

TEST(NodeRuntimeNames, PublishedDigestIsFoundByExactFileName) {
  const std::string a(64, 'a');
  const std::string b(64, 'B');
  // The first name only begins with the wanted one, so a prefix match would return the wrong
  // digest. The second line has the "*" binary mark, a CRLF ending and capital digits, which come
  // back unchanged.
  const std::string list = a + "  node-v22.20.0-linux-x64.tar.gz.sig\r\n" + b +
                           " *node-v22.20.0-linux-x64.tar.gz\r\nnot a line\n";
  std::string hex;
  ASSERT_TRUE(FindPublishedDigest(list, "node-v22.20.0-linux-x64.tar.gz", hex));
  EXPECT_EQ(b, hex);
  // A cut-off name is a prefix of both entries and must match neither.
  EXPECT_FALSE(FindPublishedDigest(list, "node-v22.20.0-linux-x6", hex));
  // The name matches here, but "zz" is no 64-digit hex digest, so the line is refused.
  EXPECT_FALSE(FindPublishedDigest("zz  node.tar.gz\n", "node.tar.gz", hex));
}

}  // namespace
