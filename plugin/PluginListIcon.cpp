// The plug-in list icon plugin-mark.png, made from the brand mark, and the
// brand folder of the plug-in's own bundle.
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <mutex>
#include <set>

#include "platform/PlatformMac.h"
#include "plugin/VideoWallPluginMac.h"
#include "standin/darwin/ImagePath.h"

namespace {

// PluginListIcon holds this through the whole making, so two callers never write the icon at once;
// it also guards both variables below.
std::mutex gIconMu;
std::string gIconPath;              // the last icon written, or empty
std::set<std::string> gIconTexts;   // every path handed out stays valid for the process

bool Exists(const std::string& path) { return !path.empty() && ::access(path.c_str(), F_OK) == 0; }

// The bundle's own mark wins over the copies in the data folder; empty when none of the three
// exists.
std::string MarkSource() {
  std::string p = BundleBrandFile("tavro-mark.png");
  if (Exists(p)) return p;
  const std::string data = PlatformDataDir();
  if (data.empty()) return "";
  p = data + "/brand/tavro-mark.png";
  if (Exists(p)) return p;
  p = data + "/web/brand/tavro-mark.png";
  if (Exists(p)) return p;
  return "";
}

// Makes the icon; the written path, or empty.
std::string MakeIcon() {
  const std::string source = MarkSource();
  if (source.empty()) return "";
  QImage image(QString::fromStdString(source));
  if (image.isNull()) return "";
  const int w = image.width(), h = image.height();
  if (w < 1 || h < 1 || w > 4096 || h > 4096) return "";
  // This format fixes the byte order as R, G, B, A, so the scan below finds alpha at x * 4 + 3.
  QImage scratch = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  if (scratch.isNull()) return "";
  int minX = w, minY = h, maxX = -1, maxY = -1;
  for (int y = 0; y < h; ++y) {
    const uchar* row = scratch.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Alpha of 16 or less counts as empty, so a faint fringe does not widen the box.
      if (row[x * 4 + 3] >= 17) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
  }
  // maxX is still -1 when no pixel passed, and then the whole image is used; the edges are
  // inclusive, hence the + 1.
  QRect box = maxX < 0 ? QRect(0, 0, w, h) : QRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
  // The longer side becomes 64: a 200x100 box gives s = 0.32 and a 64x32 icon. A 1000x2 box would
  // round to height 0, so each side is kept at 1 or more.
  const double s = std::min(64.0 / box.width(), 64.0 / box.height());
  const int iw = std::max(1, static_cast<int>(std::lround(box.width() * s)));
  const int ih = std::max(1, static_cast<int>(std::lround(box.height() * s)));
  QImage icon(iw, ih, QImage::Format_RGBA8888_Premultiplied);
  if (icon.isNull()) return "";
  icon.fill(QColor(18, 18, 26));
  {
    // The inner block ends the painter before the icon is saved.
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(0, 0, iw, ih), scratch.copy(box));
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!icon.save(&buffer, "PNG")) return "";
  if (!PlatformEnsureDataDir()) return "";
  const std::string target = PlatformDataDir() + "/plugin-mark.png";
  if (!WriteFilePrivate(target, std::string(png.constData(), static_cast<size_t>(png.size())))) return "";
  ::chmod(target.c_str(), 0644);
  return target;
}

}  // namespace

std::string BundleBrandFile(const char* name) {
  std::string path = DarwinImagePathOf(reinterpret_cast<const void*>(&BundleBrandFile));
  if (path.empty()) return "";
  for (int i = 0; i < 6; ++i) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) break;
    std::string head = path.substr(0, slash);
    std::string last = path.substr(slash + 1);
    if (last.size() >= 8 && last.compare(last.size() - 7, 7, ".bundle") == 0)
      return head + "/" + last + "/Contents/Resources/video-wall/brand/" + (name ? name : "");
    path = head;
  }
  return "";
}

const char* PluginListIcon() {
  std::lock_guard<std::mutex> lk(gIconMu);
  if (gIconPath.empty() || ::access(gIconPath.c_str(), R_OK) != 0) {
    std::string made = MakeIcon();
    if (made.empty()) return nullptr;  // tried again on the next call
    gIconPath = made;
  }
  // Set nodes never move, so earlier pointers survive later inserts.
  return gIconTexts.insert(gIconPath).first->c_str();
}
