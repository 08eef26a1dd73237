/*
 * Works out the per-user data folder and creates it with its subfolders. The path is built from
 * the home folder afresh on each call, so no state is kept. Without a home folder the path is
 * empty, and creation stops before touching the disk.
 */
#include "platform/DataDir.h"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/PlatformInternal.h"

namespace {

std::string HomeFolder() {
  if (const char* home = getenv("HOME")) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw{};
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !pw.pw_dir)
    return {};
  // pw_dir points into buf, so the text must be copied into the returned string before buf goes
  // away.
  return pw.pw_dir;
}

// mkdir -p; an existing folder counts as made.
bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  struct stat st{};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    // With only /a present, /a/b/c recurses down to /a, then makes /a/b and finally /a/b/c.
    if (!MakeFolders(path.substr(0, slash))) return false;
  }
  if (mkdir(path.c_str(), 0755) == 0) return true;
  // Something else may have made the folder since the stat above; a plain file of that name still
  // fails.
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string PlatformDataDir() {
  std::string home = HomeFolder();
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  if (home.empty()) return {};
  // Keeps a home of "/" from giving a path with two leading slashes.
  if (home == "/") home.clear();
  return home + "/Library/Application Support/TAVRO/video-wall";
}

bool PlatformEnsureDataDir() {
  const std::string dir = PlatformDataDir();
  if (dir.empty()) return false;
  if (!MakeFolders(dir)) return false;
  for (const char* sub : {"server", "web", "uploads"}) {
    if (!MakeFolders(dir + "/" + sub)) return false;
  }
  return true;
}

std::string RuntimeRoot() {
  std::string dir = PlatformDataDir();
  size_t slash = dir.rfind('/');
  if (slash != std::string::npos) dir.resize(slash);
  return dir + "/runtime";
}

bool PlatformMakeFolders(const std::string& path) { return MakeFolders(path); }
