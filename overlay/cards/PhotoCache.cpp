#include "overlay/cards/PhotoCache.h"

#include <sys/stat.h>

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <unordered_set>
#include <vector>

#include "overlay/CardKeys.h"
#include "overlay/Composer.h"
#include "overlay/GpuTex.h"
#include "overlay/PaintHelpers.h"

namespace {

constexpr int kPhotoMaxSide = 1280;

uint64_t PhotoBytes(const TavroPhoto& p) { return static_cast<uint64_t>(p.w) * static_cast<uint64_t>(p.h) * 4; }

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace

PhotoCacheBounds& PhotoCacheLimits() {
  static PhotoCacheBounds bounds;
  return bounds;
}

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
  for (const auto& [path, p] : cache)
    if (!shown.count(path) && !(p && p->lastUse > recent)) order.emplace_back(p ? p->lastUse : -1.0, path);
  std::sort(order.begin(), order.end());
  for (const auto& [lastUse, path] : order) {
    if (cache.size() <= lim.maxEntries && bytes <= lim.maxBytes) break;
    auto it = cache.find(path);
    if (it == cache.end()) continue;
    bytes -= it->second ? PhotoBytes(*it->second) : 0;
    cache.erase(it);  // a texture still named by a published list lives on with it
  }
}

std::shared_ptr<TavroPhoto> LoadPhoto(OverlayMetal::Impl& impl, const std::string& ref) {
  const QString qpath = FilePath(ref);
  if (qpath.isEmpty() || !impl.device) return nullptr;
  const std::string path = Utf8(qpath);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    impl.photoCache.erase(path);
    return nullptr;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  const double mtime = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  auto it = impl.photoCache.find(path);
  if (it != impl.photoCache.end() && it->second && it->second->tex && it->second->sz == size &&
      it->second->mtime == mtime) {
    it->second->lastUse = NowSec();
    return it->second;
  }

  // A thumbnail made from the full image with the file's orientation applied.
  QImageReader reader(qpath);
  reader.setAutoTransform(true);
  const QSize raw = reader.size();
  if (raw.isValid() && std::max(raw.width(), raw.height()) > kPhotoMaxSide)
    reader.setScaledSize(raw.scaled(kPhotoMaxSide, kPhotoMaxSide, Qt::KeepAspectRatio));
  QImage img = reader.read();
  if (img.isNull()) return nullptr;
  int w = std::max(img.width(), 1), h = std::max(img.height(), 1);
  const int longer = std::max(w, h);
  if (longer > kPhotoMaxSide) {
    const double f = static_cast<double>(kPhotoMaxSide) / longer;
    w = std::max(RoundHalfAway(w * f), 1);
    h = std::max(RoundHalfAway(h * f), 1);
  }
  Canvas canvas;
  if (!canvas.Begin(w, h, true)) return nullptr;
  canvas.ctx->setRenderHint(QPainter::SmoothPixmapTransform, true);
  canvas.ctx->drawImage(QRectF(0, 0, w, h), img);
  canvas.ctx->end();

  auto photo = std::make_shared<TavroPhoto>();
  photo->w = w;
  photo->h = h;
  photo->sz = size;
  photo->mtime = mtime;
  photo->lastUse = NowSec();
  photo->tex = MakeTexture(impl.device.get(), w, h, canvas.px.data());
  if (!photo->tex) return nullptr;
  impl.photoCache[path] = photo;
  TrimPhotoCache(impl, path);
  return photo;
}
