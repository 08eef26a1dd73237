/*
 * Turns one queue row into a painted card in two stages. look first settles colours, badge word
 * and texts as plain data without needing a painter; draw then calls it and lays the result out
 * within the cell. The cell works on its own copy of the row, together with the picked and locked
 * flags, so these must be set before drawing. Without a row nothing is painted.
 */
#include "booth/MacRow.h"

#include "booth/BoothCommon.h"
#include "booth/BoothPhrases.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Linear mix per channel: 0 gives a, 1 gives b, and 200 towards 40 at 0.75 gives 80. Alpha is
// dropped, so the result is opaque.
QColor Blend(const QColor& a, const QColor& b, double towardB) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * towardB, a.greenF() + (b.greenF() - a.greenF()) * towardB,
                          a.blueF() + (b.blueF() - a.blueF()) * towardB);
}

// Only the clip is undone at the end: the font and pen are set before the save and stay on the
// painter for the caller.
void DrawLine(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment align, bool elide) {
  if (r.width() <= 0 || r.height() <= 0 || text.isEmpty()) return;
  p.setFont(font);
  p.setPen(color);
  QString shown = text;
  if (elide) shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, r.width());
  p.save();
  p.setClipRect(r);
  p.drawText(r, static_cast<int>(align | Qt::AlignTop | Qt::TextSingleLine), shown);
  p.restore();
}

// Looks up the applied language at each call, so the words follow it without being stored in the
// cell.
QString Phrase(const char* english) { return MacPhrase(MacAppliedLang(), QString::fromUtf8(english)); }

}  // namespace

QString MacQueueCell::clockText() const {
  if (!_hasItem) return {};
  // A time past the range of the server's dates (8.64e15 ms) is no time at all.
  if (_item.lastAt > 0 && _item.lastAt <= 8.64e15) {
    // The range test has to come before this cast, because converting a double that does not fit
    // qint64 is undefined. A NaN fails the test too and falls through to whenText.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(_item.lastAt)).toLocalTime().toString(QStringLiteral("HH:mm"));
  }
  return _item.whenText;
}

MacCardLook MacQueueCell::look() const {
  MacCardLook L;
  if (!_hasItem) return L;
  const MacRow& it = _item;
  // The item's own type wins over the list kind; the kind decides only when the type is empty.
  const QString T = !it.typeName.isEmpty() ? it.typeName : it.kind;
  L.couple = T == QLatin1String("must") || T == QLatin1String("ban");
  // Locking hides the played look except on couple songs, and hides the refused look on every
  // card.
  const bool playedLook = it.mark == QLatin1String("played") && (!_locked || L.couple);
  const bool refusedLook = !_locked && it.mark == QLatin1String("refuse");

  // References into L, so the overrides further down change the result directly.
  QColor& A = L.accent;
  QString& W = L.badge;
  if (T == QLatin1String("request")) {
    A = it.amber ? MacRgb(245, 158, 11) : MacRgb(34, 211, 238);
    W = Phrase("REQUEST");
  } else if (T == QLatin1String("must")) {
    A = MacAccent();
    W = QStringLiteral("MUST");
  } else if (T == QLatin1String("ban")) {
    A = MacAccent();
    W = QStringLiteral("NO");
  } else if (T == QLatin1String("photo")) {
    A = MacRgb(244, 114, 182);
    W = Phrase("PHOTO");
  } else if (T == QLatin1String("tip")) {
    A = MacRgb(250, 204, 21);
    W = Phrase("TIP");
  } else if (T == QLatin1String("vote")) {
    A = MacAccent();
    W = Phrase("VOTE");
  } else if (T == QLatin1String("game")) {
    A = MacRgb(52, 211, 153);
    W = Phrase("GAME");
  } else if (T == QLatin1String("venue")) {
    A = MacRgb(255, 75, 31);
    W = Phrase("VENUE");
  } else if (it.kind == QLatin1String("block")) {
    A = MacRgb(154, 154, 176);
    W = Phrase("BLOCKED");
  } else if (!it.photo.isEmpty()) {
    A = MacRgb(244, 114, 182);
    W = Phrase("PHOTO");
  } else {
    A = MacAccent();
    W = Phrase("SHOUT");
  }
  // Hot changes only the word, not the colour, and a venue card keeps its own word. It must stay
  // ahead of the played and refused looks, which replace the word again.
  if (it.hot) W = T == QLatin1String("venue") ? Phrase("VENUE") : Phrase("HOT");

  L.background = _picked ? MacRgb(42, 36, 48) : MacRgb(32, 32, 42);
  L.body = MacRgb(154, 147, 176);
  if (playedLook) {
    L.background = _picked ? MacRgb(22, 86, 54) : MacRgb(18, 64, 42);
    A = MacRgb(52, 211, 153);
    W = Phrase("PLAYED");
    L.body = MacRgb(186, 230, 204);
  } else if (refusedLook) {
    L.background = _picked ? MacRgb(96, 32, 42) : MacRgb(72, 28, 36);
    A = MacRgb(251, 113, 133);
    W = Phrase("REFUSE");
    L.body = MacRgb(255, 214, 218);
  }
  // Reads A after the overrides, so a picked card that was played gets a green outline. Couple
  // songs keep the house accent in either case.
  L.outline = L.couple ? MacAccent() : (_picked ? A : MacRgb(48, 48, 60));
  L.outlineWidth = (_picked || L.couple) ? 2.0 : 1.0;
  L.checkMark = L.couple && it.added;

  L.timeText = it.kind == QLatin1String("block") ? QString() : clockText();
  // The count appears from 2 upwards and only for requests: 3 gives "×3".
  if (it.kind == QLatin1String("req") && it.count >= 2) L.countText = QStringLiteral("×%1").arg(it.count);
  L.name = it.who.isEmpty() ? Phrase("Guest") : it.who;
  if (it.kind == QLatin1String("block"))
    L.bodyText = Phrase("This phone cannot send until you unblock it.");
  else
    L.bodyText = (it.text.isEmpty() && !it.photo.isEmpty()) ? Phrase("Photo") : it.text;
  // Unset values are skipped, so no stray separators appear: a decade of "80s", 120 bpm and no
  // wait give "80s  ·  120 BPM". A bpm below 40 counts as unset.
  if (it.kind == QLatin1String("req")) {
    QStringList parts;
    if (!it.decade.isEmpty()) parts << it.decade;
    if (it.bpm >= 40) parts << QStringLiteral("%1 BPM").arg(it.bpm);
    if (it.waitMin > 0) parts << QStringLiteral("%1 min").arg(it.waitMin);
    L.sideText = parts.join(QStringLiteral("  ·  "));
  }
  return L;
}

void MacQueueCell::draw(QPainter& p, const QRectF& bounds) const {
  if (!_hasItem) return;
  const MacRow& it = _item;
  const MacCardLook L = look();
  const QColor Acc = L.accent;
  const QColor B = L.background;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF R = bounds.adjusted(4, 3, -4, -3);
  const double maxX = R.x() + R.width();
  // Right to left (the painter's direction): the card is laid out as its own
  // mirror image; the texts keep their glyphs and swap their alignment.
  const bool rtl = p.layoutDirection() == Qt::RightToLeft;
  // Reflects x about the card's centre. With R.x() at 4 and a width of 300, 16 becomes 292; M maps
  // a 50 px wide box at 16 to one from 242 to 292.
  auto mx = [&](double x) { return rtl ? 2 * R.x() + R.width() - x : x; };
  auto M = [&](const QRectF& r) { return rtl ? QRectF(mx(r.x() + r.width()), r.y(), r.width(), r.height()) : r; };
  auto A = [&](Qt::Alignment a) {
    Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    if (rtl && h == Qt::AlignLeft)
      h = Qt::AlignRight;
    else if (rtl && h == Qt::AlignRight)
      h = Qt::AlignLeft;
    // The swap has been made by hand above; without AlignAbsolute Qt would mirror left and right a
    // second time in a right-to-left painter.
    return (a & ~Qt::AlignHorizontal_Mask) | h | Qt::AlignAbsolute;
  };

  QPainterPath card;
  card.addRoundedRect(R, 6, 6);
  p.fillPath(card, B);
  p.setPen(QPen(L.outline, L.outlineWidth));
  p.setBrush(Qt::NoBrush);
  p.drawPath(card);
  p.fillRect(M(QRectF(R.x() + 1, R.y() + 4, 4, R.height() - 8)), L.couple ? MacAccent() : Acc);

  double X = R.x() + 12;
  if (L.checkMark) {
    const double Mid = R.y() + R.height() / 2;
    QPen check(MacRgb(52, 211, 153), 3);
    check.setCapStyle(Qt::RoundCap);
    check.setJoinStyle(Qt::RoundJoin);
    p.setPen(check);
    QPainterPath mark;
    mark.moveTo(mx(X), Mid);
    mark.lineTo(mx(X + 6), Mid + 6);
    mark.lineTo(mx(X + 16), Mid - 7);
    p.drawPath(mark);
    // Moves the badge, name and body clear of the check mark, since they are all placed from X.
    X += 24;
  }

  const QFont badgeFont = MacFont(11, QFont::DemiBold);
  const QFontMetricsF badgeMetrics(badgeFont);
  // Keeps at least 80 px free to the right of the badge. On a very narrow card this can reach zero
  // or less, and the badge is then skipped.
  double BW = std::min(badgeMetrics.horizontalAdvance(L.badge) + 16, (maxX - 80) - X);
  if (BW > 0) {
    const QRectF badge(X, R.y() + 7, BW, 17);
    QPainterPath pill;
    pill.addRoundedRect(M(badge), 5, 5);
    // Three quarters of the way to the background leaves a faint tint on which the accent-coloured
    // word stays readable.
    p.fillPath(pill, Blend(Acc, B, 0.75));
    p.setPen(QPen(Acc, 1));
    p.drawPath(pill);
    DrawLine(p, M(badge), L.badge, badgeFont, Acc, A(Qt::AlignHCenter), false);
  }

  // Width kept free at the right of the name. Count and time share that corner, and the count wins
  // when both are present.
  const double K = !L.countText.isEmpty() ? 48 : (!L.timeText.isEmpty() ? 64 : 12);
  const double nameX = X + BW + 8;
  DrawLine(p, M(QRectF(nameX, R.y() + 6, maxX - K - nameX, 19)), L.name, MacFont(15, QFont::DemiBold), MacTextWhite(),
           A(Qt::AlignLeft), true);
  // The count is forced left to right so that the sign stays ahead of the number in a mirrored
  // card.
  if (!L.countText.isEmpty())
    DrawLine(p, M(QRectF(maxX - 44, R.y() + 7, 34, 17)), L.countText, badgeFont, Acc,
             A(Qt::AlignRight) | Qt::Alignment(Qt::TextForceLeftToRight), false);
  else if (!L.timeText.isEmpty())
    DrawLine(p, M(QRectF(maxX - 62, R.y() + 7, 52, 17)), L.timeText, badgeFont, MacRgb(120, 116, 138),
             A(Qt::AlignRight), false);

  // The side text takes its own width plus 10, up to half the card, and the body gets the rest.
  // With R 300 wide, X 12 px in and a 90 px side text, SW is 100 and bodyW is 300 - 12 - 10 - 100
  // = 178.
  double SW = 0;
  if (!L.sideText.isEmpty())
    SW = std::min(std::max(R.width() / 2, 48.0), badgeMetrics.horizontalAdvance(L.sideText) + 10);
  const double bodyW = R.width() - (X - R.x()) - 10 - SW;
  DrawLine(p, M(QRectF(X, R.y() + 28, bodyW, R.height() - 34)), L.bodyText, MacFont(13), L.body, A(Qt::AlignLeft),
           true);
  if (SW > 0)
    DrawLine(p, M(QRectF(X + bodyW, R.y() + 28, SW, R.height() - 34)), L.sideText, badgeFont,
             it.amber ? MacRgb(251, 191, 36) : MacRgb(186, 180, 204), A(Qt::AlignRight), true);
  p.restore();
}
