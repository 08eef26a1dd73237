#include "booth/MacRow.h"

#include "booth/BoothCommon.h"
#include "booth/BoothPhrases.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

QColor Blend(const QColor& a, const QColor& b, double towardB) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * towardB, a.greenF() + (b.greenF() - a.greenF()) * towardB,
                          a.blueF() + (b.blueF() - a.blueF()) * towardB);
}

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

QString Phrase(const char* english) { return MacPhrase(MacAppliedLang(), QString::fromUtf8(english)); }

}  // namespace

QString MacQueueCell::clockText() const {
  if (!_hasItem) return {};
  if (_item.lastAt > 0) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(_item.lastAt)).toLocalTime().toString(QStringLiteral("HH:mm"));
  }
  return _item.whenText;
}

void MacQueueCell::draw(QPainter& p, const QRectF& bounds) const {
  if (!_hasItem) return;
  const MacRow& it = _item;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF R = bounds.adjusted(4, 3, -4, -3);
  const double maxX = R.x() + R.width();
  const QString T = !it.typeName.isEmpty() ? it.typeName : it.kind;
  const bool couple = T == QLatin1String("must") || T == QLatin1String("ban");
  const bool playedLook = it.mark == QLatin1String("played") && (!_locked || couple);
  const bool refusedLook = !_locked && it.mark == QLatin1String("refuse");

  QColor A;
  QString W;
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
  if (it.hot) W = T == QLatin1String("venue") ? Phrase("VENUE") : Phrase("HOT");

  QColor B = _picked ? MacRgb(42, 36, 48) : MacRgb(32, 32, 42);
  QColor C = MacRgb(154, 147, 176);
  if (playedLook) {
    B = _picked ? MacRgb(22, 86, 54) : MacRgb(18, 64, 42);
    A = MacRgb(52, 211, 153);
    W = Phrase("PLAYED");
    C = MacRgb(186, 230, 204);
  } else if (refusedLook) {
    B = _picked ? MacRgb(96, 32, 42) : MacRgb(72, 28, 36);
    A = MacRgb(251, 113, 133);
    W = Phrase("REFUSE");
    C = MacRgb(255, 214, 218);
  }

  // Card.
  QPainterPath card;
  card.addRoundedRect(R, 6, 6);
  p.fillPath(card, B);
  const QColor outline = couple ? MacAccent() : (_picked ? A : MacRgb(48, 48, 60));
  const double lineW = (_picked || couple) ? 2.0 : 1.0;
  p.setPen(QPen(outline, lineW));
  p.setBrush(Qt::NoBrush);
  p.drawPath(card);

  // Stripe.
  p.fillRect(QRectF(R.x() + 1, R.y() + 4, 4, R.height() - 8), couple ? MacAccent() : A);

  double X = R.x() + 12;
  if (couple && it.added) {
    const double M = R.y() + R.height() / 2;
    QPen check(MacRgb(52, 211, 153), 3);
    check.setCapStyle(Qt::RoundCap);
    check.setJoinStyle(Qt::RoundJoin);
    p.setPen(check);
    QPainterPath mark;
    mark.moveTo(X, M);
    mark.lineTo(X + 6, M + 6);
    mark.lineTo(X + 16, M - 7);
    p.drawPath(mark);
    X += 24;
  }

  // Badge.
  const QFont badgeFont = MacFont(11, QFont::DemiBold);
  const QFontMetricsF badgeMetrics(badgeFont);
  double BW = badgeMetrics.horizontalAdvance(W) + 16;
  BW = std::min(BW, (maxX - 80) - X);
  const QRectF badge(X, R.y() + 7, BW, 17);
  if (BW > 0) {
    QPainterPath pill;
    pill.addRoundedRect(badge, 5, 5);
    p.fillPath(pill, Blend(A, B, 0.75));
    p.setPen(QPen(A, 1));
    p.drawPath(pill);
    DrawLine(p, badge, W, badgeFont, A, Qt::AlignHCenter, false);
  }

  // Time or count, and the name.
  const QString timeText = it.kind == QLatin1String("block") ? QString() : clockText();
  const QString countText = (it.kind == QLatin1String("req") && it.count >= 2)
                                ? QStringLiteral("×%1").arg(it.count)
                                : QString();
  const double K = !countText.isEmpty() ? 48 : (!timeText.isEmpty() ? 64 : 12);
  const QString name = it.who.isEmpty() ? Phrase("Guest") : it.who;
  const double nameX = X + BW + 8;
  DrawLine(p, QRectF(nameX, R.y() + 6, maxX - K - nameX, 19), name, MacFont(15, QFont::DemiBold), MacTextWhite(),
           Qt::AlignLeft, true);
  if (!countText.isEmpty())
    DrawLine(p, QRectF(maxX - 44, R.y() + 7, 34, 17), countText, badgeFont, A, Qt::AlignRight, false);
  else if (!timeText.isEmpty())
    DrawLine(p, QRectF(maxX - 62, R.y() + 7, 52, 17), timeText, badgeFont, MacRgb(120, 116, 138), Qt::AlignRight,
             false);

  // Body and the request's side text.
  QString body;
  if (it.kind == QLatin1String("block"))
    body = Phrase("This phone cannot send until you unblock it.");
  else
    body = (it.text.isEmpty() && !it.photo.isEmpty()) ? Phrase("Photo") : it.text;
  QString side;
  if (it.kind == QLatin1String("req")) {
    QStringList parts;
    if (!it.decade.isEmpty()) parts << it.decade;
    if (it.bpm >= 40) parts << QStringLiteral("%1 BPM").arg(it.bpm);
    if (it.waitMin > 0) parts << QStringLiteral("%1 min").arg(it.waitMin);
    side = parts.join(QStringLiteral("  ·  "));
  }
  double SW = 0;
  if (!side.isEmpty()) SW = std::min(std::max(R.width() / 2, 48.0), badgeMetrics.horizontalAdvance(side) + 10);
  const double bodyW = R.width() - (X - R.x()) - 10 - SW;
  DrawLine(p, QRectF(X, R.y() + 28, bodyW, R.height() - 34), body, MacFont(13), C, Qt::AlignLeft, true);
  if (SW > 0)
    DrawLine(p, QRectF(X + bodyW, R.y() + 28, SW, R.height() - 34), side, badgeFont,
             it.amber ? MacRgb(251, 191, 36) : MacRgb(186, 180, 204), Qt::AlignRight, true);
  p.restore();
}
