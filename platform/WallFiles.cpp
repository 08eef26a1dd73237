#include "platform/WallFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/DataDir.h"
#include "platform/PlatformInternal.h"
#include "standin/darwin/BundlePaths.h"

namespace fs = std::filesystem;

namespace {

std::mutex gOverrideMu;
std::string gResourceOverride;

// The program files refreshed from the bundle when its copy is newer.
constexpr const char* kProgramFiles[] = {
    "server/server.js",   "server/games.js",      "server/purge-after-exit.js",
    "web/moderator.html", "web/index.html",       "web/styles.css",
    "web/info/booth.txt", "web/info/start.txt",   "web/info/help.txt",
};

bool Exists(const std::string& p) {
  struct stat st{};
  return stat(p.c_str(), &st) == 0;
}

bool IsDir(const std::string& p) {
  struct stat st{};
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Readable(const std::string& p) {
  struct stat st{};
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), R_OK) == 0;
}

// Modification time in nanoseconds; false when the file has none.
bool ModTime(const std::string& p, long long* ns) {
  struct stat st{};
  if (stat(p.c_str(), &st) != 0) return false;
  *ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

std::string Parent(const std::string& p) {
  size_t slash = p.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : p.substr(0, slash);
}

// Copies a file or a folder tree, keeping modes and modification dates (the
// newer-wins rules compare them later).
bool CopyItem(const fs::path& src, const fs::path& dst) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(src, ec);
  if (ec) return false;
  if (fs::is_symlink(st)) {
    fs::copy_symlink(src, dst, ec);
    return !ec;
  }
  if (fs::is_directory(st)) {
    if (!fs::create_directory(dst, ec) || ec) return false;
    bool ok = true;
    for (fs::directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
      if (!CopyItem(it->path(), dst / it->path().filename())) ok = false;
    }
    fs::permissions(dst, fs::status(src, ec).permissions(), ec);
    fs::last_write_time(dst, fs::last_write_time(src, ec), ec);
    return ok && !ec;
  }
  if (!fs::copy_file(src, dst, fs::copy_options::none, ec) || ec) return false;
  fs::last_write_time(dst, fs::last_write_time(src, ec), ec);
  return true;
}

// A name beside dst that no other copy, in this process or another, uses.
fs::path TempBeside(const std::string& dst) {
  static std::atomic<unsigned> counter{0};
  const fs::path d(dst);
  return d.parent_path() / (".tavro-copy-" + d.filename().string() + "-" + std::to_string(getpid()) +
                            "-" + std::to_string(counter.fetch_add(1)));
}

// Puts a copy of src at dst in one step: the copy is made under a temporary
// name beside dst and renamed into place (over a file at dst; a folder
// there must be gone first).
bool CopyWhole(const std::string& src, const std::string& dst) {
  const fs::path temp = TempBeside(dst);
  std::error_code ec;
  fs::remove_all(temp, ec);
  if (!CopyItem(src, temp) || rename(temp.c_str(), dst.c_str()) != 0) {
    fs::remove_all(temp, ec);
    return false;
  }
  return true;
}

// Replaces whatever stands at dst with a copy of src. A folder on either side
// goes first; a file is replaced by renaming the finished copy over it.
bool ReplaceWith(const std::string& src, const std::string& dst) {
  if (IsDir(dst) || IsDir(src)) {
    std::error_code ec;
    fs::remove_all(dst, ec);
  }
  return CopyWhole(src, dst);
}

void CopyBrandIfNewer(const std::string& source, const std::string& target) {
  if (source.empty() || target.empty() || !Exists(source)) return;
  if (!Exists(target)) {
    const std::string parent = Parent(target);
    if (!parent.empty()) PlatformMakeFolders(parent);
    CopyWhole(source, target);
    return;
  }
  const bool srcDir = IsDir(source);
  const bool dstDir = IsDir(target);
  if (srcDir && dstDir) {
    std::error_code ec;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.empty() || name[0] == '.') continue;
      CopyBrandIfNewer(source + "/" + name, target + "/" + name);
    }
    return;
  }
  if (!srcDir && !dstDir) {
    long long s = 0, t = 0;
    if (!ModTime(source, &s)) return;
    if (!ModTime(target, &t) || s > t) ReplaceWith(source, target);
    return;
  }
  ReplaceWith(source, target);
}

bool ServerFilesReadable(const std::string& data) {
  return !data.empty() && Readable(data + "/server/server.js") && Readable(data + "/web/index.html");
}

}  // namespace

std::string WallResourceDir() {
  {
    std::lock_guard<std::mutex> lock(gOverrideMu);
    if (!gResourceOverride.empty()) return gResourceOverride;
  }
  const std::string res = BundleResourcesOfCode(reinterpret_cast<const void*>(&WallResourceDir));
  return res.empty() ? std::string() : res + "/video-wall";
}

void PlatformSetWallResourceDirForTests(const std::string& dir) {
  std::lock_guard<std::mutex> lock(gOverrideMu);
  gResourceOverride = dir;
}

namespace {

bool IsProgramFile(const std::string& rel) {
  for (const char* program : kProgramFiles)
    if (rel == program) return true;
  return false;
}

// The wall server is split into modules that server.js imports, and the guest
// page into modules that index.html imports. Besides the program files above,
// every entry the bundle carries in server/ and web/ is merged newer-wins
// (added when missing, replaced when older, never deleted), sub-folders
// included: a newer server.js or index.html must never start beside modules it
// does not know. Names beginning with "." are skipped; the program files keep
// their own rule (refreshed when newer, never added here).
void MergeNewerWins(const std::string& source, const std::string& target, const std::string& rel) {
  if (!IsDir(source) || !IsDir(target)) return;
  std::error_code ec;
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    const std::string entry = rel + "/" + name;
    if (IsProgramFile(entry)) continue;
    const std::string src = source + "/" + name;
    const std::string dst = target + "/" + name;
    if (!IsDir(src)) {
      CopyBrandIfNewer(src, dst);
      continue;
    }
    if (Exists(dst) && !IsDir(dst)) {
      std::error_code rm;
      fs::remove(dst, rm);
    }
    if (!Exists(dst)) PlatformMakeFolders(dst);
    MergeNewerWins(src, dst, entry);
  }
}

}  // namespace

bool PlatformEnsureWallFiles() {
  if (!PlatformEnsureDataDir()) return false;
  const std::string data = PlatformDataDir();
  const std::string res = WallResourceDir();
  if (!res.empty() && Readable(res + "/server/server.js")) {
    for (const char* dir : {"server", "web"}) {
      const std::string src = res + "/" + dir;
      const std::string dst = data + "/" + dir;
      // PlatformEnsureDataDir makes server/ and web/ empty; an empty folder
      // counts as missing so that the first run receives the files.
      if (!IsDir(src)) continue;
      std::error_code ec;
      if (IsDir(dst) && fs::is_empty(dst, ec) && !ec) fs::remove(dst, ec);
      if (!Exists(dst)) CopyWhole(src, dst);
    }
    CopyBrandIfNewer(res + "/brand", data + "/brand");
    for (const char* dir : {"server", "web"}) MergeNewerWins(res + "/" + dir, data + "/" + dir, dir);
    for (const char* rel : kProgramFiles) {
      const std::string src = res + "/" + rel;
      const std::string dst = data + "/" + rel;
      if (!Exists(src) || !Exists(dst)) continue;
      long long s = 0, t = 0;
      if (!ModTime(src, &s)) continue;
      if (!ModTime(dst, &t) || s > t) ReplaceWith(src, dst);
    }
    if (Exists(res + "/VERSION") && !Exists(data + "/VERSION"))
      CopyWhole(res + "/VERSION", data + "/VERSION");
  }
  return ServerFilesReadable(data);
}

bool PlatformWallFilesReady() {
  PlatformEnsureWallFiles();
  return ServerFilesReadable(PlatformDataDir());
}

bool PlatformWebsiteUpdated() {
  const std::string data = PlatformDataDir();
  if (data.empty()) return false;
  const std::string marker = data + "/from-website";
  return Exists(marker) && access(marker.c_str(), R_OK) == 0;
}
