/*
 * Builds the text that painted cards are compared by, and picks the wordmark image. FileStamp
 * makes a string that changes with a file's size or modification time, and SizeKey and UiKey add
 * the rounded box size and the TV words, so a caller can skip a repaint while the joined text
 * stays equal. FileStamp ages its cache by NowSec. WordmarkFile tries the custom reference, then
 * the data folder, then the bundles.
 */
#include "overlay/CardKeys.h"

#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <unistd.h>
#include <unordered_map>

#include "overlay/Composer.h"
#include "overlay/PaintHelpers.h"
#include "overlay/UiWords.h"
#include "platform/DataDir.h"
#include "standin/darwin/BundlePaths.h"

double NowSec() {
  using namespace std::chrono;
  static const steady_clock::time_point t0 = steady_clock::now();
  return static_cast<double>(duration_cast<nanoseconds>(steady_clock::now() - t0).count()) / 1e9;
}

std::string FileStamp(const std::string& ref) {
  struct Hit {
    std::string stamp;
    double at = 0;
  };
  // Per painter thread: two renderers may stamp files at the same moment.
  thread_local std::unordered_map<std::string, Hit> cache;
  const QString p = FilePath(ref);
  if (p.isEmpty()) return std::string();
  const QByteArray utf8 = p.toUtf8();
  const std::string key = utf8.isEmpty() ? ref : utf8.toStdString();
  const double now = NowSec();
  auto it = cache.find(key);
  // A file replaced within the half second keeps its old stamp until the entry ages out, which
  // spares a stat call for each frame. The "#missing" result is held just as long.
  if (it != cache.end() && now - it->second.at < 0.5) return it->second.stamp;
  struct stat st {};
  std::string stamp;
  if (::stat(key.c_str(), &st) == 0) {
    const long long ms = static_cast<long long>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    stamp = ref + "#" + std::to_string(static_cast<unsigned long long>(st.st_size)) + "#" + std::to_string(ms);
  } else {
    stamp = ref + "#missing";
  }
  // Keeps the map from growing without bound: at 65 entries it is emptied whole and refills from
  // the files still in use.
  if (cache.size() >= 65) cache.clear();
  cache[key] = Hit{stamp, now};
  return stamp;
}

std::string SizeKey(const Box& box) {
  return std::to_string(RoundHalfAway(box.w)) + "x" + std::to_string(RoundHalfAway(box.h));
}

std::string UiKey() {
  return gUi.from + "|" + gUi.called + "|" + gUi.winner + "|" + gUi.winners + "|" + gUi.round + "|" + gUi.pause +
         "|" + gUi.paused;
}

namespace {

std::string gMainRes, gOwnRes;
bool gResSet = false;

bool FileExistsAt(const std::string& ref) {
  const QString p = FilePath(ref);
  if (p.isEmpty()) return false;
  struct stat st {};
  return ::stat(p.toUtf8().constData(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string MainBundleResources() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so one byte is held back for it.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  buf[n] = 0;
  const std::string exe(buf);
  // Only an executable inside a bundle (…/Contents/MacOS/<exe>) has one.
  if (exe.find("/Contents/MacOS/") == std::string::npos) return std::string();
  const std::string contents = BundleContentsOfExecutable(exe);
  return contents.empty() ? std::string() : contents + "/Resources";
}

}  // namespace

void SetWordmarkBundleDirsForTest(const std::string& mainResources, const std::string& ownResources) {
  gMainRes = mainResources;
  gOwnRes = ownResources;
  gResSet = true;
}

std::string WordmarkFile(const std::string& custom) {
  if (!custom.empty() && FileExistsAt(custom)) return custom;
  const std::string name = "tavro-logo-wordmark.png";
  const std::string D = PlatformDataDir();
  const std::string M = gResSet ? gMainRes : MainBundleResources();
  std::string P = gOwnRes;
  if (!gResSet) {
    // The function's own address tells which loaded code this is; inside a plug-in that is the
    // plug-in's bundle, not the main program's. A result outside a bundle is dropped, so its two
    // paths are not tried.
    P = BundleResourcesOfCode(reinterpret_cast<const void*>(&WordmarkFile));
    if (P.find("/Contents/Resources") == std::string::npos) P.clear();
  }
  std::vector<std::string> c;
  if (!D.empty()) {
    c.push_back(D + "/brand/" + name);
    c.push_back(D + "/web/brand/" + name);
  }
  if (!M.empty()) {
    c.push_back(M + "/video-wall/web/brand/" + name);
    c.push_back(M + "/web/brand/" + name);
  }
  if (!P.empty()) {
    c.push_back(P + "/video-wall/web/brand/" + name);
    c.push_back(P + "/web/brand/" + name);
  }
  // The order of the list is the priority: the first regular file wins.
  for (const auto& f : c)
    if (FileExistsAt(f)) return f;
  return std::string();
}
