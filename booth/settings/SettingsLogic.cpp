// Plain rules of the Settings and Info tabs (see SettingsLogic.h).
#include "booth/settings/SettingsLogic.h"

#include <unistd.h>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QStringList>
#if defined(__APPLE__)
#include <sys/random.h>
#endif

// Turns raw bytes and typed text into values the rest of the booth can use, keeping nothing
// between calls. Bad input is reported through the return value, as an empty result, false or 0,
// so callers have to test for it. The manual's text takes the longest path: MacInfoParse cuts it
// into lines, asks MacInfoHeading about each, then tries the other shapes in a fixed order and
// falls back to a paragraph.
QByteArray MacCroppedPng(const QByteArray& bytes) {
  QImage image;
  if (!image.loadFromData(bytes) || image.width() < 1 || image.height() < 1) return {};
  const double w = image.width();
  const double h = image.height();
  const bool wide = w / h >= 2;
  const QSize target = wide ? QSize(800, 200) : QSize(512, 512);
  const double r = wide ? 4.0 : 1.0;
  QRectF source;
  // The largest centred area of the target shape is kept, trimming the sides or the top and
  // bottom. A 2000 x 400 image has ratio 5, so 200 pixels go from each side and 1600 x 400
  // remains. A 1000 x 400 image has ratio 2.5, so it loses 75 rows at the top and bottom, leaving
  // 1000 x 250.
  if (w / h > r)
    source = QRectF((w - r * h) / 2, 0, r * h, h);
  else
    source = QRectF(0, (h - w / r) / 2, w, w / r);
  QImage out(target, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the image is saved.
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(target)), image, source);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!out.save(&buffer, "PNG")) return {};
  return png;
}

bool MacLogoFileOk(const QByteArray& bytes) {
  // Only the first four bytes are compared; the image is not decoded here.
  return bytes.size() > 7 && bytes.size() <= kLogoMaxBytes && bytes.startsWith("\x89PNG");
}

int MacVersionValue(const QString& version) {
  const QStringList pieces = version.trimmed().split(QLatin1Char('.'));
  qint64 parts[3] = {0, 0, 0};
  for (int i = 0; i < 3 && i < pieces.size(); ++i) {
    QString piece = pieces.at(i);
    // "v0.90.0", "V1.2": a letter prefix on the first piece names the number.
    if (i == 0) {
      int at = 0;
      while (at < piece.size() && piece.at(at).isLetter()) ++at;
      piece = piece.mid(at);
    }
    qint64 n = 0;
    for (const QChar c : piece) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
      // Capping at 999 keeps a piece from spilling into its neighbour: "1.2000.3" gives 1999003,
      // still below 2.0.0. The largest result, 999999999, fits an int.
      n = std::min<qint64>(n * 10 + (c.unicode() - '0'), 999);
    }
    parts[i] = n;
  }
  return static_cast<int>(parts[0] * 1000000 + parts[1] * 1000 + parts[2]);
}

QString MacCleanWord(const QString& text) {
  QString w = text.trimmed();
  // The suffix is six characters, spaces included, so "rude   off" becomes "rude", while the plain
  // word "off" is kept.
  if (w.endsWith(QLatin1String("   off"))) w = w.left(w.size() - 6).trimmed();
  return w;
}

QString MacRandomToken(int n) {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  constexpr unsigned kSize = 36;
  // 256 % 36 is 4, so the limit is 252; bytes 252 to 255 would otherwise favour the first four
  // letters.
  constexpr unsigned kLimit = 256 - 256 % kSize;  // rejection keeps every character equally likely
  QString out;
  while (out.size() < n) {
    unsigned char buf[64];
    if (getentropy(buf, sizeof buf) != 0) return {};
    for (unsigned char c : buf) {
      if (c >= kLimit) continue;
      out += QLatin1Char(kAlphabet[c % kSize]);
      if (out.size() == n) break;
    }
  }
  return out;
}

int MacPortValue(const QString& text) {
  bool ok = false;
  const qlonglong v = text.trimmed().toLongLong(&ok);
  return ok && v >= 1 && v <= 65535 ? static_cast<int>(v) : 0;
}

bool MacInfoHeading(const QString& line) {
  int letters = 0, lower = 0, digits = 0, stops = 0, uncased = 0;
  for (const QChar c : line) {
    if (c.isLetter()) {
      ++letters;
      if (c.isLower()) ++lower;
      // A letter that is neither upper nor lower case has no case at all.
      if (!c.isLower() && !c.isUpper() && c.toLower() == c && c.toUpper() == c) ++uncased;
    }
    if (c.isDigit()) ++digits;
    if (c == QLatin1Char('.')) ++stops;
  }
  if (letters >= 3 && lower == 0 && uncased == 0) return true;
  return letters == 0 && digits > 0 && stops == 1 && line.size() < 9;
}

QList<MacInfoPiece> MacInfoParse(const QString& text) {
  static const char* const kTags[] = {"Change", "Fix", "Added", "Removed"};
  QList<MacInfoPiece> out;
  bool titled = false;
  for (QString line : text.split(QLatin1Char('\n'))) {
    line.remove(QLatin1Char('\r'));
    while (!line.isEmpty() && (line.back() == QLatin1Char(' ') || line.back() == QLatin1Char('\t'))) line.chop(1);
    if (line.isEmpty()) continue;
    MacInfoPiece piece;
    // Headings are tested first, so "3. ABC" is a heading and not a step. The first heading found
    // becomes the title.
    if (MacInfoHeading(line)) {
      piece.kind = titled ? MacInfoPiece::Heading : MacInfoPiece::Title;
      titled = true;
      piece.a = line;
      out << piece;
      continue;
    }
    int digits = 0;
    while (digits < line.size() && line.at(digits).isDigit() && line.at(digits).unicode() < 128) ++digits;
    // "12. Press play" gives the number "12" and the text "Press play"; without the space after
    // the stop it is no step.
    if (line.size() >= 3 && digits > 0 && line.mid(digits, 2) == QLatin1String(". ")) {
      piece.kind = MacInfoPiece::Step;
      piece.a = line.mid(digits + 2);
      piece.b = line.left(digits);
      out << piece;
      continue;
    }
    bool tagged = false;
    for (const char* tag : kTags) {
      const QString head = QString::fromLatin1(tag) + QStringLiteral(" - ");
      if (line.startsWith(head)) {
        piece.kind = MacInfoPiece::Change;
        piece.a = line.mid(head.size());
        piece.b = QString::fromLatin1(tag);
        tagged = true;
        break;
      }
    }
    if (tagged) {
      out << piece;
      continue;
    }
    // The first double space divides the columns, so single spaces may appear inside the left one.
    const int gap = line.indexOf(QLatin1String("  "), 1);
    if (gap > 0 && gap + 2 < line.size()) {
      const QString left = line.left(gap);
      QString right = line.mid(gap + 2);
      while (!right.isEmpty() && (right.front() == QLatin1Char(' ') || right.front() == QLatin1Char('\t')))
        right.remove(0, 1);
      if (!left.isEmpty() && !right.isEmpty()) {
        piece.kind = MacInfoPiece::Columns;
        piece.a = left;
        piece.b = right;
        out << piece;
        continue;
      }
    }
    piece.kind = MacInfoPiece::Paragraph;
    piece.a = line;
    out << piece;
  }
  return out;
}
