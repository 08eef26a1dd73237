/*
 * Looks up guests' photos by resolved file path and checks each hit against the file's current
 * size and modification time. LoadPhoto decodes a miss on the spot, while PhotoForPaint hands it
 * to impl.photoLoader and TakeLoadedPhotos later collects the result. Both ways end in Store,
 * which stamps the photo, clears any remembered failure and trims the cache. The state lives in
 * impl and is shared by these functions: photoCache, photoFailed and the photoArrivals counter.
 */
#include "overlay/cards/PhotoCache.h"

#include <sys/stat.h>

#include <QImage>
#include <algorithm>
#include <cctype>
#include <unordered_set>
#include <vector>

#include "overlay/CardKeys.h"
#include "overlay/Composer.h"
#include "overlay/GpuTex.h"
#include "overlay/PaintHelpers.h"

namespace {

// Widened before multiplying, so large dimensions cannot overflow an int; 1280 x 960 counts as
// 4,915,200 bytes.
uint64_t PhotoBytes(const TavroPhoto& p) { return static_cast<uint64_t>(p.w) * static_cast<uint64_t>(p.h) * 4; }

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace

PhotoCacheBounds& PhotoCacheLimits() {
  static PhotoCacheBounds bounds;
  return bounds;
}

// Ignores surrounding blanks and ASCII case: " Sent a Photo\n" matches, while "sent a photo!"
// fails on length.
bool PhotoFillerText(const std::string& text) {
  size_t a = 0, b = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (a < b && blank(text[a])) ++a;
  while (b > a && blank(text[b - 1])) --b;
  static const char kFiller[] = "sent a photo";
  if (b - a != sizeof kFiller - 1) return false;
  for (size_t i = 0; i < b - a; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[a + i]);
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    if (lower != kFiller[i]) return false;
  }
  return true;
}

void TrimPhotoCache(OverlayMetal::Impl& impl, const std::string& keepPath) {
  const PhotoCacheBounds& lim = PhotoCacheLimits();
  auto& cache = impl.photoCache;
  uint64_t bytes = 0;
  for (const auto& [path, p] : cache) bytes += p ? PhotoBytes(*p) : 0;
  if (cache.size() <= lim.maxEntries && bytes <= lim.maxBytes) return;

  // Photos on screen: the slots of the textures the feed and featured cards show.
  std::unordered_set<std::string> shown;
  if (!keepPath.empty()) shown.insert(keepPath);
  // Slots hold references as messages give them, so they are resolved first to match the cache's
  // keys.
  for (const auto* list : {&impl.chatPhotos, &impl.heroPhotos})
    for (const PhotoSlot& s : *list) {
      const QString p = FilePath(s.path);
      if (!p.isEmpty()) shown.insert(Utf8(p));
    }
  // Photos looked up during the last second belong to a paint in progress
  // (or to a card drawn this frame): they stay too.
  const double recent = NowSec() - 1.0;
  std::vector<std::pair<double, std::string>> order;
  order.reserve(cache.size());
  // Entries without a photo get -1 and so sort first, ahead of those with a real time of use.
  for (const auto& [path, p] : cache)
    if (!shown.count(path) && !(p && p->lastUse > recent)) order.emplace_back(p ? p->lastUse : -1.0, path);
  std::sort(order.begin(), order.end());
  for (const auto& [lastUse, path] : order) {
    // Checked before each removal, so no more photos go than needed: 50 small entries against a
    // limit of 48 lose the two oldest.
    if (cache.size() <= lim.maxEntries && bytes <= lim.maxBytes) break;
    auto it = cache.find(path);
    if (it == cache.end()) continue;
    bytes -= it->second ? PhotoBytes(*it->second) : 0;
    cache.erase(it);  // a texture still named by a published list lives on with it
  }
}

namespace {

// The file behind a reference and its size and time; false when the
// reference resolves to no regular file (a cached photo of it is dropped).
bool PhotoFile(OverlayMetal::Impl& impl, const std::string& ref, std::string* path, uint64_t* size, double* mtime) {
  const QString qpath = FilePath(ref);
  if (qpath.isEmpty() || !impl.device) return false;
  *path = Utf8(qpath);
  struct stat st {};
  // A missing file also frees its cached photo, so a deleted picture stops being served.
  if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    impl.photoCache.erase(*path);
    return false;
  }
  *size = static_cast<uint64_t>(st.st_size);
  *mtime = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  return true;
}

// A stale entry is left in place on a miss; Store overwrites it once the new version is decoded.
std::shared_ptr<TavroPhoto> Cached(OverlayMetal::Impl& impl, const std::string& path, uint64_t size, double mtime) {
  auto it = impl.photoCache.find(path);
  if (it == impl.photoCache.end() || !it->second || !it->second->tex || it->second->sz != size ||
      it->second->mtime != mtime)
    return nullptr;
  it->second->lastUse = NowSec();
  return it->second;
}

// Expects a non-null photo. Passing its own path to the trim keeps the newcomer from being evicted
// at once.
void Store(OverlayMetal::Impl& impl, const std::string& path, std::shared_ptr<TavroPhoto> photo) {
  photo->lastUse = NowSec();
  impl.photoCache[path] = std::move(photo);
  impl.photoFailed.erase(path);
  TrimPhotoCache(impl, path);
}

}  // namespace

std::shared_ptr<TavroPhoto> LoadPhoto(OverlayMetal::Impl& impl, const std::string& ref) {
  std::string path;
  uint64_t size = 0;
  double mtime = 0;
  if (!PhotoFile(impl, ref, &path, &size, &mtime)) return nullptr;
  if (auto hit = Cached(impl, path, size, mtime)) return hit;
  auto photo = DecodePhoto(impl.device.get(), path, size, mtime);
  if (!photo) return nullptr;
  Store(impl, path, photo);
  return photo;
}

std::shared_ptr<TavroPhoto> PhotoForPaint(OverlayMetal::Impl& impl, const std::string& ref, bool* pending) {
  if (pending) *pending = false;
  std::string path;
  uint64_t size = 0;
  double mtime = 0;
  if (!PhotoFile(impl, ref, &path, &size, &mtime)) return nullptr;
  if (auto hit = Cached(impl, path, size, mtime)) return hit;
  auto failed = impl.photoFailed.find(path);
  // A failure counts only for the same size and time, so a rewritten file gets another try.
  if (failed != impl.photoFailed.end() && failed->second == std::make_pair(size, mtime)) return nullptr;
  impl.photoLoader.Request(path, size, mtime, impl.device);
  if (pending) *pending = true;
  return nullptr;
}

// The counter rises for failures too, but the result is true only when a photo was stored.
bool TakeLoadedPhotos(OverlayMetal::Impl& impl) {
  bool arrived = false;
  for (PhotoLoader::Done& d : impl.photoLoader.TakeDone()) {
    // A failed decode also ends a card's wait: it settles without the photo.
    ++impl.photoArrivals;
    if (!d.photo) {
      impl.photoFailed[d.path] = {d.size, d.mtime};
      continue;
    }
    Store(impl, d.path, std::move(d.photo));
    arrived = true;
  }
  return arrived;
}

// While waiting, each finished decode changes the key, for example from "|pw3" to "|pw4"; a card
// that is not waiting adds nothing.
std::string PhotoWaitKey(const OverlayMetal::Impl& impl, bool waiting) {
  return waiting ? "|pw" + std::to_string(impl.photoArrivals) : std::string();
}

// Finished photos are taken even after a timeout; the result tells only whether the loader came to
// rest.
bool AwaitPhotos(OverlayMetal::Impl& impl, int timeoutMs) {
  const bool idle = impl.photoLoader.WaitIdle(timeoutMs);
  TakeLoadedPhotos(impl);
  return idle;
}
