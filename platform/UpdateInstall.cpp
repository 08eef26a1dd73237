/*
 * Brings the installed plug-in and its wall files up to the release the update service describes.
 * PlatformInstallPluginUpdate runs the steps in a fixed order: read the description, compare
 * versions, download, check the digest, unpack, refresh the wall files and replace the bundle.
 * Each step returns early on failure, so nothing is unpacked before its digest matched. If the
 * bundle cannot be swapped in place, a staged copy and a waiting script take over. The only state
 * kept in memory is the test override of the loaded bundle, guarded by a mutex.
 */
#include "platform/UpdateInstall.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/DataDir.h"
#include "platform/Json.h"
#include "platform/NodeRuntime.h"
#include "platform/PlatformInternal.h"
#include "platform/ServerControl.h"
#include "platform/ServiceAddresses.h"
#include "platform/UpdateInstallDeferred.h"
#include "platform/UpdateInstallFiles.h"
#include "platform/UpdateInstallSha256.h"
#include "platform/WallFiles.h"
#include "standin/darwin/ImagePath.h"

namespace fs = std::filesystem;

// Compared with whole folder names, both in the unpacked archive and on the path of the running
// code, so a bundle under another name is not found.
const char* const kPluginBundleName = "Tavro Video Wall.bundle";

namespace {

constexpr const char* kMsgNoServer = "Could not reach the update server.";
constexpr const char* kMsgUpToDate = "TAVRO VDJ Plugin is up to date.";
constexpr const char* kMsgBadUrl = "The Mac update address was not valid.";
constexpr const char* kMsgNoSave = "Could not save the update on this Mac.";
constexpr const char* kMsgDownload = "Could not download the update.";
constexpr const char* kMsgUnpack = "Could not unpack the update.";
constexpr const char* kMsgNoPlugin = "The update did not contain the Mac plugin.";
constexpr const char* kMsgInstalled =
    "Quit VirtualDJ and open it again. This Mac then shows the new number.";
constexpr const char* kMsgDeferred =
    "Quit VirtualDJ and open it again. The new plugin installs as VirtualDJ closes.";
constexpr const char* kMsgNotSaved = "The new plugin could not be saved.";
constexpr const char* kMsgWallFiles = "The wall files are on this Mac.";
constexpr const char* kMsgNoWallFiles = "The update did not contain the wall files.";

constexpr const char* kDescriptionPath = "/mac/update.json";
// The key of update.json that carries the archive's SHA-256 digest.
constexpr const char* kDigestKey = "sha256";
// Unpacks zip archives.
constexpr const char* kZipToolPath = "/usr/bin/bsdtar";

constexpr int kDescriptionTimeoutMs = 20000;
constexpr int kDownloadTimeoutMs = 180000;

std::mutex gTestMu;
std::optional<std::string> gLoadedBundleOverride;

// Callers may pass no progress function, so the null check sits here instead of at each step.
void Report(PlatformProgressFn progress, void* ctx, int percent) {
  if (progress) progress(percent, ctx);
}

// Sets the message and passes the result through, so that an exit of the installer cannot return
// without a message.
bool Finish(std::string& message, const char* text, bool ok) {
  message = text;
  return ok;
}

// HOME wins even when it is set but empty; the result is then empty and PluginInstallTarget finds
// no place. The password entry is asked only when HOME is not set at all.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME")) return home;
  struct passwd pw{};
  struct passwd* found = nullptr;
  std::vector<char> buf(16384);
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !pw.pw_dir) {
    return {};
  }
  // pw_dir points into buf, so it has to be copied into the returned string before buf goes away.
  return pw.pw_dir;
}

// Looks at the entry itself and not at what a link points to, so a dangling symbolic link counts
// as existing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string LastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Replaces the data folder's server/, web/, brand/ and VERSION whole with the
// ones a bundle carries.
void RefreshWallFiles(const std::string& bundlePath) {
  const std::string source = bundlePath + "/Contents/Resources/video-wall";
  const std::string data = PlatformDataDir();
  // Checked before anything is removed: a bundle without a readable server.js leaves the present
  // wall files untouched.
  if (data.empty() || ::access((source + "/server/server.js").c_str(), R_OK) != 0) return;
  std::error_code ec;
  fs::create_directories(data, ec);
  for (const char* item : {"server", "web", "brand", "VERSION"}) {
    const std::string from = source + "/" + item;
    // An item the bundle lacks keeps its old copy in the data folder.
    if (!Exists(from)) continue;
    const std::string to = data + "/" + item;
    // CopyTree refuses a destination that exists, so the old item has to go first. Failures are
    // not reported from here; the installer asks PlatformWallFilesReady where it depends on the
    // result.
    RemoveTree(to);
    CopyTree(from, to);
  }
}

// Called only after the new files were put in place. If the data folder or the file cannot be
// made, the marker is left out and the install still counts as done.
void MarkWebsiteUpdated() {
  if (!PlatformEnsureDataDir()) return;
  const std::string path = PlatformDataDir() + "/from-website";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite("1\n", 1, 2, f);
    std::fclose(f);
  }
}

// The plug-in folder word of VirtualDJ for this machine.
const char* PluginFolderWord() { return NodeArchWord() == "arm64" ? "PluginsArm" : "Plugins64"; }

}  // namespace

// Packs three parts into one number so that versions compare as integers: "0.90.1" gives 90001 and
// "0.89.5" gives 89005. Parsing stops at the first part that does not start with a digit, and the
// rest stay 0, so "1.2" equals "1.2.0".
int64_t UpdateVersionValue(const std::string& version) {
  // "0.90.1", and also "v0.90.1" or "V1.2": letters before the first digit name the number, they are not it.
  size_t at = 0;
  while (at < version.size() && std::isspace(static_cast<unsigned char>(version[at]))) ++at;
  while (at < version.size() && std::isalpha(static_cast<unsigned char>(version[at]))) ++at;
  int64_t parts[3] = {0, 0, 0};
  for (int64_t& part : parts) {
    if (at >= version.size() || !std::isdigit(static_cast<unsigned char>(version[at]))) break;
    while (at < version.size() && std::isdigit(static_cast<unsigned char>(version[at]))) {
      // The cap of 999 keeps a part from spilling into the next one: "1.2000.0" gives 1999000,
      // still below 2.0.0. Applied at each digit, it also keeps a long run of digits from
      // overflowing.
      part = std::min<int64_t>(part * 10 + (version[at] - '0'), 999);
      ++at;
    }
    if (at >= version.size() || version[at] != '.') break;
    ++at;
  }
  return parts[0] * 1000000 + parts[1] * 1000 + parts[2];
}

bool ParseUpdateArchiveUrl(const std::string& url, std::string& host, std::string& path) {
  host.clear();
  path.clear();
  const std::string scheme = "https://";
  if (url.size() < scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
  const std::string rest = url.substr(scheme.size());
  const size_t slash = rest.find('/');
  std::string hostPart = slash == std::string::npos ? rest : rest.substr(0, slash);
  // Searched in the host part only, so a colon in the path does no harm.
  const size_t colon = hostPart.find(':');
  if (colon != std::string::npos) hostPart.resize(colon);
  std::string pathPart = slash == std::string::npos ? std::string("/") : rest.substr(slash);
  if (hostPart.empty() || pathPart.empty() || pathPart[0] != '/') return false;
  host = hostPart;
  path = pathPart;
  return true;
}

std::string LoadedBundlePath() {
  {
    std::lock_guard<std::mutex> lock(gTestMu);
    if (gLoadedBundleOverride) return *gLoadedBundleOverride;
  }
  // The address of a function in this file leads to the binary that contains it, whichever program
  // loaded it.
  std::string path = DarwinImagePathOf(reinterpret_cast<const void*>(&MarkWebsiteUpdated));
  // Four rounds test the binary and three folders above it. For a binary in Contents/MacOS these
  // are the file, MacOS, Contents and the bundle, so the bundle is met in the last round.
  for (int i = 0; i < 4 && !path.empty(); ++i) {
    if (LastComponent(path) == kPluginBundleName) return path;
    path = ParentPath(path);
    if (path == "/") break;
  }
  return {};
}

std::string PluginInstallTarget() {
  const std::string loaded = LoadedBundlePath();
  if (!loaded.empty()) return loaded;
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  const std::string tail =
      std::string("/") + PluginFolderWord() + "/VideoEffect/" + kPluginBundleName;
  const std::string places[2] = {home + "/Library/Application Support/VirtualDJ" + tail,
                                 home + "/Documents/VirtualDJ" + tail};
  for (const std::string& place : places) {
    if (Exists(place)) return place;
  }
  // Neither place holds a copy yet. The path is returned all the same, and the installer creates
  // its parent folder and treats the installed version as 0.
  return places[0];
}

// Searches the file as plain text and takes the first string element after the key, so a plist
// stored in binary form gives an empty result.
std::string BundleShortVersion(const std::string& bundlePath) {
  std::ifstream in(bundlePath + "/Contents/Info.plist", std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  const std::string plist = text.str();
  const std::string key = "<key>CFBundleShortVersionString</key>";
  size_t at = plist.find(key);
  if (at == std::string::npos) return {};
  at = plist.find("<string>", at + key.size());
  if (at == std::string::npos) return {};
  // Steps over the 8 characters of "<string>".
  at += 8;
  const size_t end = plist.find("</string>", at);
  if (end == std::string::npos) return {};
  std::string value = plist.substr(at, end - at);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\n' || value.back() == '\t')) {
    value.pop_back();
  }
  size_t lead = 0;
  while (lead < value.size() && (value[lead] == ' ' || value[lead] == '\n' || value[lead] == '\t')) {
    ++lead;
  }
  return value.substr(lead);
}

void UpdateSetLoadedBundleForTests(const std::string& bundlePath) {
  std::lock_guard<std::mutex> lock(gTestMu);
  if (bundlePath.empty()) {
    gLoadedBundleOverride.reset();
  } else {
    gLoadedBundleOverride = bundlePath;
  }
}

// Returns true when files were installed or a deferred install was started. False covers failures
// and also the case that nothing had to be done, so only the message tells these apart.
bool PlatformInstallPluginUpdate(std::string& message, PlatformProgressFn progress,
                                 void* progressCtx) {
  ServiceApplyTrust();
  const ServiceAddress service = UpdateServiceAddress();
  std::string description;
  if (!HttpGetEx(service.host.c_str(), service.port, true, kDescriptionPath, description, false,
                 kDescriptionTimeoutMs) ||
      description.find("\"version\"") == std::string::npos) {
    // A reply without a version key, such as an error page, is reported like a server that cannot
    // be reached.
    return Finish(message, kMsgNoServer, false);
  }

  const std::string version = JsonString(description, "version");
  const std::string url = JsonString(description, "url");
  const std::string digest = JsonString(description, kDigestKey);
  // The version installed where a new plug-in would go: the running bundle
  // in the plug-in, VirtualDJ's installed copy in the moderator application.
  const std::string target = PluginInstallTarget();
  std::string installed = target.empty() ? std::string() : BundleShortVersion(target);
  // With no readable installed version, an offer above 0.0.0 counts as newer.
  if (installed.empty()) installed = "0";

  const bool wallReady = PlatformWallFilesReady();
  const bool marked = PlatformWebsiteUpdated();
  const int64_t offered = UpdateVersionValue(version);
  const int64_t current = UpdateVersionValue(installed);
  // With 0.90.1 installed (90001), an offer of 0.90.2 (90002) is newer, and 0.89.5 (89005) ends
  // below as up to date. A description with an empty version is never newer, so it can bring wall
  // files only.
  const bool newer = !version.empty() && offered > current;
  // Nothing to do, and an older release than the installed one is never
  // installed, not even its wall files.
  if ((wallReady && !newer && marked) || (!version.empty() && offered < current)) {
    return Finish(message, kMsgUpToDate, false);
  }

  std::string host;
  std::string path;
  // The address is checked before the update folder is made or anything is downloaded.
  if (!ParseUpdateArchiveUrl(url, host, path)) return Finish(message, kMsgBadUrl, false);

  if (!PlatformEnsureDataDir()) return Finish(message, kMsgNoSave, false);
  const std::string work = PlatformDataDir() + "/update";
  std::error_code ec;
  fs::create_directories(work, ec);
  const std::string archive = work + "/plugin.zip";
  ::unlink(archive.c_str());

  // Downloads go over https to the update service's port whatever port the
  // address names.
  if (!HttpDownloadFile(host.c_str(), service.port, true, path.c_str(), archive.c_str(),
                        kDownloadTimeoutMs, progress, progressCtx)) {
    return Finish(message, kMsgDownload, false);
  }
  std::string actual;
  // The digest is compared before the unpacking tool sees the archive. A mismatch gives the same
  // message as a broken download.
  if (!Sha256FileHex(archive, actual) || !Sha256HexEqual(digest, actual)) {
    return Finish(message, kMsgDownload, false);
  }

  Report(progress, progressCtx, 85);
  const std::string unpack = work + "/unpack";
  // Emptied first, since the search below would otherwise find a bundle left by an earlier run.
  RemoveTree(unpack);
  fs::create_directories(unpack, ec);
  if (RunToolQuiet({kZipToolPath, "-x", "-f", archive, "-C", unpack}) != 0) {
    return Finish(message, kMsgUnpack, false);
  }

  // The bundle may lie at any depth in the archive.
  const std::string fresh = FindFirstEntry(unpack, kPluginBundleName, "", true);
  if (fresh.empty()) return Finish(message, kMsgNoPlugin, false);
  // Done before the routes part, so the wall files are refreshed for an equal version, a direct
  // install and a deferred one alike.
  RefreshWallFiles(fresh);

  // The release is not newer, so the installed bundle stays and success depends on the wall files
  // alone.
  if (!newer) {
    if (!PlatformWallFilesReady()) return Finish(message, kMsgNoWallFiles, false);
    MarkWebsiteUpdated();
    Report(progress, progressCtx, 100);
    return Finish(message, kMsgWallFiles, true);
  }

  // Empty when this code runs outside a bundle and no home folder is known.
  if (target.empty()) return Finish(message, kMsgNotSaved, false);
  // ReplaceTreeByRename builds its copy beside the target, so the parent folder has to exist by
  // then.
  fs::create_directories(ParentPath(target), ec);
  // A running plug-in owns the wall: it is asked for the restart once the
  // install is done, and nothing is stopped from here meanwhile.
  if (!PlatformServerClaimed()) PlatformStopServer();
  Report(progress, progressCtx, 92);

  if (ReplaceTreeByRename(fresh, target)) {
    ClearQuarantineTree(target);
    RefreshWallFiles(target);
    MarkWebsiteUpdated();
    Report(progress, progressCtx, 100);
    return Finish(message, kMsgInstalled, true);
  }

  // The bundle could not be replaced now: stage it for the deferred install.
  const std::string staged = work + "/" + kPluginBundleName;
  // Cleared because CopyTree does not write over an earlier staged bundle.
  RemoveTree(staged);
  // The script does its work after this call has returned, so the bundle is copied out of the
  // unpack folder, which the next run empties.
  if (!CopyTree(fresh, staged)) return Finish(message, kMsgNotSaved, false);
  if (!StartDeferredInstall(work + "/apply.sh", target, staged, kHostProcessName)) {
    return Finish(message, kMsgNotSaved, false);
  }
  return Finish(message, kMsgDeferred, true);
}
