/*
 * Resolves photo references, draws the images behind them and supplies accent colours, countdown
 * text and string conversion. A reference passes from DrawFitImage through ImageFile to FilePath;
 * an unusable one becomes an empty path, then a null image, and nothing is drawn. No image is kept
 * between calls, so DrawFitImage decodes the file again each time.
 */
#include "overlay/PaintHelpers.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "overlay/ThemeLook.h"
#include "platform/DataDir.h"
#include "plugin/frame/OverlayFrame.h"

Col AccentFor(const std::string& kind, const OverlayColors& colors) {
  if (kind == "request") return ColFromArgb(colors.request);
  if (kind == "photo") return ColFromArgb(colors.photo);
  if (kind == "tip") return ColBytes(250, 204, 21);
  if (kind == "vote") return ColBytes(255, 122, 24);
  if (kind == "game") return ColBytes(52, 211, 153);
  if (kind == "venue") return ColFromArgb(colors.venue);
  // Any other kind, an empty one included, gets the shoutout colour.
  return ColFromArgb(colors.shoutout);
}

std::string VoteClock(float seconds) {
  const double s = std::max(static_cast<double>(seconds), 0.0);
  const long long n = static_cast<long long>(std::ceil(s));
  char buf[48];
  // The form is chosen after rounding up, so 3599.5 seconds gives 1:00:00 rather than 60:00, and
  // 59.2 gives 1:00.
  if (n < 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld", n / 60, n % 60);
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", n / 3600, (n / 60) % 60, n % 60);
  return buf;
}

namespace {

bool DecodeUtf8(const std::string& s, QString* out) {
  QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  *out = dec.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
  return !dec.hasError();
}

}  // namespace

QString FilePath(const std::string& ref) {
  QString t;
  if (ref.empty() || !DecodeUtf8(ref, &t) || t.isEmpty()) return QString();
  if (t.startsWith(QLatin1String("file:"))) {
    const QUrl url(t);
    const QString p = url.toLocalFile();
    // A file: text that yields no local path falls through and is returned unchanged at the end.
    if (!p.isEmpty()) return p;
  }
  if (t.startsWith(QLatin1String("/uploads/")) || t.startsWith(QLatin1String("uploads/"))) {
    // Only the part after the last slash counts: uploads/a/b.jpg becomes b.jpg directly in the
    // data directory's uploads folder.
    const QString last = t.section(QLatin1Char('/'), -1);
    const QString data = QString::fromStdString(PlatformDataDir());
    if (!last.isEmpty() && !last.contains(QLatin1String("..")) && !data.isEmpty())
      return data + QLatin1String("/uploads/") + last;
  }
  return t;
}

QImage ImageFile(const std::string& ref) {
  const QString p = FilePath(ref);
  if (p.isEmpty() || !QFileInfo(p).isFile()) return QImage();
  QImageReader reader(p);
  // Upright as the camera meant it (phone photos carry an orientation).
  reader.setAutoTransform(true);
  QImage img = reader.read();
  return img;
}

void DrawFitImage(QPainter* ctx, const std::string& ref, const Box& box, bool panorama, float r) {
  if (!ctx) return;
  QImage img = ImageFile(ref);
  if (img.isNull() || box.w < 8 || box.h < 8) return;
  const double iw = std::max(img.width(), 1), ih = std::max(img.height(), 1);
  double sw = iw, sh = ih;
  QRectF src(0, 0, iw, ih);
  // A 4000 x 2000 panorama shows the 1000 x 1000 pixels that start at (1500, 500).
  if (panorama) {
    sw = iw * 0.25;
    sh = ih * 0.5;
    src = QRectF((iw - sw) / 2, (ih - sh) / 2, sw, sh);
  }
  // The smaller ratio keeps the proportions and may also enlarge. That 1000 x 1000 part in a 200 x
  // 100 box gets k = 0.1, so it is drawn 100 x 100, 50 in from the left.
  const double k = std::min(box.w / sw, box.h / sh);
  const double dw = std::min(k * sw, static_cast<double>(box.w)), dh = std::min(k * sh, static_cast<double>(box.h));
  const double px = box.x + (box.w - dw) / 2, py = box.y + (box.h - dh) / 2;
  ctx->save();
  // The corner radius is capped at 18% of the shorter drawn side, so a small image is not rounded
  // away.
  ClipRound(ctx, Box{static_cast<float>(px), static_cast<float>(py), static_cast<float>(dw), static_cast<float>(dh)},
            static_cast<float>(std::min(std::min(dw, dh) * 0.18, static_cast<double>(r))));
  if (dw >= 1 && dh >= 1) {
    ctx->setRenderHint(QPainter::SmoothPixmapTransform, true);
    ctx->drawImage(QRectF(px, py, dw, dh), img, src);
  }
  ctx->restore();
}

QString NsW(const std::wstring& w) {
  QString out;
  out.reserve(static_cast<qsizetype>(w.size()));
  for (wchar_t ch : w) {
    const long long c = static_cast<long long>(ch);
    // Zero is dropped as well, so an embedded terminator disappears and the text after it is kept.
    if (c <= 0 || c > 0x10FFFF) continue;
    const char32_t cp = static_cast<char32_t>(c);
    out.append(QString::fromUcs4(&cp, 1));
  }
  return out;
}
