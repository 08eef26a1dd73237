/*
 * Installs a private Node runtime in stages: download the archive, compare its SHA-256 with the
 * published list, unpack it into a scratch folder, then rename the release folder into place. The
 * archive's name, its download path and the checksum lookup are built from the same version,
 * system and architecture words, so they always ask for the same release. A failing stage returns
 * at once with a fixed message, and the old node folder is removed only after a new one has been
 * unpacked and found.
 */
#include "platform/NodeRuntime.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/DataDir.h"
#include "platform/PlatformInternal.h"
#include "platform/ServiceAddresses.h"
#include "platform/UpdateInstallFiles.h"
#include "platform/UpdateInstallSha256.h"
#include "standin/darwin/MachineArch.h"
#include "standin/darwin/SystemTools.h"

namespace fs = std::filesystem;

const char* const kNodeVersion = "v22.20.0";
#if defined(__APPLE__)
const char* const kNodeOsWord = "darwin";
#else
const char* const kNodeOsWord = "linux";
#endif

namespace {

constexpr const char* kMsgFolder = "Could not prepare the TAVRO folder.";
constexpr const char* kMsgDownload = "Could not download Node. Check the venue internet.";
constexpr const char* kMsgUnpack = "Could not unpack Node.";
constexpr const char* kMsgNoNode = "Node download did not contain node.";
constexpr const char* kMsgInstall = "Node did not install.";

// A smaller file, such as a short error page, counts as a failed download before the checksum list
// is fetched.
constexpr long long kMinArchiveBytes = 1000000;
constexpr int kDownloadTimeoutMs = 180000;
constexpr int kChecksumTimeoutMs = 20000;

bool IsExecutableFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

void Report(PlatformProgressFn progress, void* ctx, int percent) {
  if (progress) progress(percent, ctx);
}

bool Fail(std::string& message, const char* text) {
  message = text;
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::string NodeArchWord() {
  // A translated process can be told an Intel machine name, so this test comes before the name is
  // read.
  if (DarwinProcessTranslated()) return "arm64";
  const std::string machine = DarwinMachine();
  // Darwin names the machine "arm64"; Linux says "aarch64" for the same.
  if (machine == "arm64" || machine == "aarch64") return "arm64";
  return "x64";
}

std::string NodeArchiveName() {
  return std::string("node-") + kNodeVersion + "-" + kNodeOsWord + "-" + NodeArchWord();
}

bool FindPublishedDigest(const std::string& list, const std::string& fileName,
                         std::string& hexOut) {
  hexOut.clear();
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('\n', start);
    // A last line without a newline runs to the end of the text; start then passes the size and
    // the loop ends.
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && IsBlank(line.back())) line.pop_back();
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // For "  ab12 *x.gz", i is 2, digestEnd is 6 and nameStart moves past the blank and the star
    // to 8.
    const size_t digestEnd = line.find_first_of(" \t", i);
    if (digestEnd == std::string::npos) continue;
    size_t nameStart = digestEnd;
    while (nameStart < line.size() && IsBlank(line[nameStart])) ++nameStart;
    // sha256sum marks binary-mode lines with a "*" before the name.
    if (nameStart < line.size() && line[nameStart] == '*') ++nameStart;
    // The whole rest of the line must equal the name, so a longer name that only begins with it
    // does not match.
    if (line.compare(nameStart, std::string::npos, fileName) != 0) continue;
    const std::string digest = line.substr(i, digestEnd - i);
    // A string compared with itself can fail only on its form, so a malformed digest is passed
    // over and the search goes on.
    if (!Sha256HexEqual(digest, digest)) continue;
    hexOut = digest;
    return true;
  }
  return false;
}

bool PlatformInstallNode(std::string& message, PlatformProgressFn progress, void* progressCtx) {
  message.clear();
  const std::string runtime = RuntimeRoot();
  const std::string nodeDir = runtime + "/node";
  const std::string nodeExe = nodeDir + "/bin/node";
  if (IsExecutableFile(nodeExe)) {
    Report(progress, progressCtx, 100);
    return true;
  }
  if (!PlatformEnsureDataDir()) return Fail(message, kMsgFolder);

  const std::string archiveName = NodeArchiveName();
  const std::string fileName = archiveName + ".tar.gz";
  const std::string releasePath = std::string("/dist/") + kNodeVersion + "/";

  std::error_code ec;
  // Without a data folder the runtime root is "/runtime"; stopping here keeps that folder from
  // being created.
  if (PlatformDataDir().empty()) return Fail(message, kMsgFolder);
  fs::create_directories(runtime, ec);
  if (!fs::is_directory(runtime, ec)) return Fail(message, kMsgFolder);

  ServiceApplyTrust();
  const ServiceAddress dist = NodeDistAddress();
  const std::string archive = runtime + "/node.tar.gz";
  if (!HttpDownloadFile(dist.host.c_str(), dist.port, true, (releasePath + fileName).c_str(),
                        archive.c_str(), kDownloadTimeoutMs, progress, progressCtx)) {
    return Fail(message, kMsgDownload);
  }
  struct stat st{};
  if (::stat(archive.c_str(), &st) != 0 || st.st_size < kMinArchiveBytes) {
    return Fail(message, kMsgDownload);
  }

  // The archive is unpacked only once it matches the published digest.
  std::string list;
  std::string published;
  std::string actual;
  if (!HttpGetEx(dist.host.c_str(), dist.port, true, (releasePath + "SHASUMS256.txt").c_str(),
                 list, false, kChecksumTimeoutMs) ||
      !FindPublishedDigest(list, fileName, published) || !Sha256FileHex(archive, actual) ||
      !Sha256HexEqual(published, actual)) {
    return Fail(message, kMsgDownload);
  }
  Report(progress, progressCtx, 90);

  const std::string unpack = runtime + "/unpack";
  fs::create_directories(runtime, ec);
  // Leftovers of an interrupted install go first, or the search below could find an old release.
  RemoveTree(unpack);
  fs::create_directories(unpack, ec);
  if (RunToolQuiet({kTarPath, "-xzf", archive, "-C", unpack}) != 0) {
    return Fail(message, kMsgUnpack);
  }

  const std::string found = FindFirstEntry(unpack, "node", "bin", false);
  if (found.empty()) return Fail(message, kMsgNoNode);
  // Two levels up from unpack/node-v22.20.0-linux-x64/bin/node is the release folder itself.
  const std::string release = ParentPath(ParentPath(found));

  // rename cannot replace a folder that still has entries, so the old runtime has to go before the
  // move.
  RemoveTree(nodeDir);
  if (release.empty() || ::rename(release.c_str(), nodeDir.c_str()) != 0) {
    return Fail(message, kMsgInstall);
  }
  ::chmod(nodeExe.c_str(), 0755);
  ClearQuarantineTree(nodeDir);
  ::unlink(archive.c_str());
  RemoveTree(unpack);

  // The same test as at the start decides success, whatever the steps before it returned.
  if (!IsExecutableFile(nodeExe)) return Fail(message, kMsgInstall);
  Report(progress, progressCtx, 100);
  return true;
}
