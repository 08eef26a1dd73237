/*
 * Draws a push button by hand in one of several looks and derives its size hints from the title
 * and style. The widget's own painting and the off-screen image both go through paintButton, which
 * takes the first look that applies: switch, notice, strip tab, then plain or icon. Titles in each
 * look are shrunk to fit their box, using the same measurement that sizes the button. State
 * changes are only stored and then read at the next paint, so a change that affects the least
 * width also has to go through fitWidth.
 */
#include "booth/MacBtn.h"

#include "booth/BoothCommon.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Scales the colour channels towards black and keeps alpha: an amount of 0.18 turns a channel of
// 100 into about 82.
QColor Darken(const QColor& c, double amount) {
  return QColor::fromRgbF(c.redF() * (1 - amount), c.greenF() * (1 - amount), c.blueF() * (1 - amount), c.alphaF());
}

// Measures at 100 px and scales down, so the extent grows in strict proportion to size. drawTitle
// paints with the same 100 px font through a scaled painter, which keeps measured and drawn widths
// in step.
QSizeF Measure(const QString& title, double size, bool bold) {
  QFont f = MacFont(13, bold ? QFont::Bold : QFont::DemiBold);
  f.setPixelSize(100);
  const QFontMetricsF m(f);
  const double scale = size / 100.0;
  return QSizeF(m.horizontalAdvance(title) * scale, m.height() * scale);
}

}  // namespace

MacBtn::MacBtn(const QString& title, QWidget* parent) : QAbstractButton(parent) {
  setText(title);
  setFont(MacFont(13, QFont::DemiBold));
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Replaces the initial _minWidth of 0, on which both size hints rely; with no pill or mark yet
  // it becomes 28.
  fitWidth();
  style();
}

void MacBtn::setTitle(const QString& title) {
  setText(title);
  fitWidth();
  style();
}

void MacBtn::setOn(bool on) {
  _on = on;
  style();
}

void MacBtn::setPill(bool pill) {
  _pill = pill;
  fitWidth();
  style();
}

// The switch width wins over the mark width. setMark only stores its value, so the 44 px minimum
// takes effect at the next call of this method.
void MacBtn::fitWidth() {
  _minWidth = _pill ? 64 : (!_mark.isEmpty() ? 44 : 28);
  setMinimumWidth(_minWidth);
  updateGeometry();
}

// A title 50.3 px wide gives 51 + 20 = 71, or 101 as a switch, where the extra 30 makes room for
// the knob. The result is not allowed below _minWidth.
QSize MacBtn::sizeHint() const {
  const QSizeF t = Measure(text(), 13, false);
  int w = static_cast<int>(std::ceil(t.width())) + 20;
  if (!_mark.isEmpty()) w += 22;
  if (_pill) w += 30;
  return QSize(std::max(w, _minWidth), 24);
}

// Ignores the title, so a layout may squeeze the button below its text; drawTitle then shrinks the
// text.
QSize MacBtn::minimumSizeHint() const { return QSize(_minWidth, 24); }

double MacBtn::titleSize(const QString& title, const QRectF& rect, bool bold) {
  if (rect.width() < 4 || rect.height() < 4 || title.isEmpty()) return 0;
  double size = 13;
  for (;;) {
    const QSizeF s = Measure(title, size, bold);
    // Half a pixel of slack keeps a rounding difference from costing a whole size step. A title
    // 100 px wide at 13 px in an 80 px box ends at 10 px, since 10.5 px still needs about 80.8.
    const bool fits = s.width() <= rect.width() + 0.5 && s.height() <= rect.height() + 0.5;
    // Stops at 6.5 even when the title is still too large, which is why drawTitle needs its clip.
    if (fits || size - 0.5 <= 6) break;
    size -= 0.5;
  }
  return size;
}

double MacBtn::drawTitle(QPainter& p, const QString& title, const QRectF& rect, const QColor& ink, bool bold) {
  const double size = titleSize(title, rect, bold);
  if (size <= 0) return 0;
  const QSizeF measured = Measure(title, size, bold);
  QFont f = MacFont(13, bold ? QFont::Bold : QFont::DemiBold);
  f.setPixelSize(100);
  const double scale = size / 100.0;
  const QRectF target(rect.x(), rect.y() + (rect.height() - measured.height()) / 2, rect.width(), measured.height());
  p.save();
  // Set before the translate and scale, while rect is still in the caller's coordinates.
  p.setClipRect(rect);
  p.translate(target.topLeft());
  p.scale(scale, scale);
  p.setFont(f);
  p.setPen(ink);
  // The box is divided by the scale because the painter now works in units of the 100 px font: at
  // size 13 a 65 px width becomes 500.
  p.drawText(QRectF(0, 0, target.width() / scale, target.height() / scale),
             static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine), title);
  p.restore();
  return size;
}

void MacBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintButton(p, QRectF(rect()), isDown());
}

QImage MacBtn::render(const QSize& size, bool pressed) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, which would otherwise show outside the rounded corners.
  img.fill(Qt::transparent);
  QPainter p(&img);
  paintButton(p, QRectF(QPointF(0, 0), QSizeF(size)), pressed);
  return img;
}

void MacBtn::paintButton(QPainter& p, const QRectF& bounds, bool pressed) const {
  p.setRenderHint(QPainter::Antialiasing, true);
  // A button that cannot be pressed shows faded, whatever its style; a badge
  // is never pressed and shows its state in full.
  if (!isEnabled() && !_badge) p.setOpacity(0.4);
  // The outline is centred on its path, so the inset keeps its outer half inside the bounds.
  const QRectF R = bounds.adjusted(1, 1, -1, -1);
  const QString title = text();
  if (_pill) {
    QColor fill = _on ? MacRgb(16, 140, 78) : MacRgb(110, 32, 36);
    const QColor edge = _on ? MacRgb(72, 196, 140) : MacRgb(210, 84, 78);
    const QColor ink = _on ? MacRgb(236, 255, 244) : MacRgb(255, 232, 228);
    if (pressed) fill = Darken(fill, 0.18);
    QPainterPath capsule;
    capsule.addRoundedRect(R, R.height() / 2, R.height() / 2);
    p.fillPath(capsule, fill);
    p.setPen(QPen(edge, 1));
    p.drawPath(capsule);
    // At the 24 px hint height R is 22 high and the knob 14 across, 4 px from the edge: right when
    // on, left when off.
    const double D = std::max(R.height() - 8, 8.0);
    const double knobX = _on ? R.x() + R.width() - 4 - D : R.x() + 4;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(knobX, R.y() + (R.height() - D) / 2, D, D));
    p.setBrush(Qt::NoBrush);
    // The title gets the side without the knob. In a 101 px wide switch that is on, the knob
    // starts at 82 and the title runs from 9 to 78. The clamp avoids a negative width on narrow
    // buttons.
    QRectF t = _on ? QRectF(R.x() + 8, R.y(), std::max(knobX - 4 - (R.x() + 8), 0.0), R.height())
                   : QRectF(knobX + D + 4, R.y(), std::max(R.x() + R.width() - 8 - (knobX + D + 4), 0.0), R.height());
    drawTitle(p, title, t, ink, false);
    return;
  }
  if (_notice) {
    QColor fill = _on ? MacRgb(16, 92, 58) : MacRgb(122, 28, 28);
    const QColor edge = _on ? MacRgb(61, 190, 140) : MacRgb(255, 96, 72);
    const QColor ink = _on ? MacRgb(210, 255, 226) : MacRgb(255, 228, 224);
    if (pressed) fill = Darken(fill, 0.18);
    QPainterPath shape;
    shape.addRoundedRect(R, 10, 10);
    p.fillPath(shape, fill);
    p.setPen(QPen(edge, 1));
    p.drawPath(shape);
    drawTitle(p, title, R.adjusted(6, 1, -6, -1), ink, false);
    return;
  }
  if (_strip) {
    // The object name selects the palette here, so renaming the widget changes its colours.
    const bool event = objectName() == QLatin1String("event");
    QColor fill =
        event ? (_on ? MacRgb(28, 72, 96) : MacRgb(18, 32, 42)) : (_on ? MacRgb(46, 32, 24) : MacRgb(22, 22, 30));
    const QColor ink = event ? (_on ? MacRgb(232, 246, 255) : MacRgb(170, 206, 224))
                             : (_on ? MacRgb(255, 228, 204) : MacRgb(176, 176, 190));
    const QColor bar = event ? MacRgb(72, 168, 214) : MacAccent();
    if (pressed) fill = Darken(fill, 0.16);
    QPainterPath shape;
    shape.addRoundedRect(R, 4, 4);
    p.fillPath(shape, fill);
    QColor edge = Qt::white;
    edge.setAlphaF(_on ? 0.16 : 0.08);
    p.setPen(QPen(edge, 1));
    p.drawPath(shape);
    if (_on) {
      QPainterPath accent;
      accent.addRoundedRect(QRectF(R.x() + 10, R.y() + 3, std::max(R.width() - 20, 8.0), 3), 1.5, 1.5);
      p.fillPath(accent, bar);
    }
    QRectF t = R.adjusted(6, 2, -6, -2);
    // Moves the title box down to give the accent bar room; the bar is drawn only in the on state.
    if (_on) t = QRectF(t.x(), t.y() + 3, t.width(), std::max(t.height() - 3, 4.0));
    drawTitle(p, title, t, ink, _on);
    return;
  }
  // Plain and icon styles.
  const bool brandMark =
      _mark == QLatin1String("discord") || _mark == QLatin1String("facebook") || _mark == QLatin1String("site");
  // The custom on colour counts only while on. The three brand fills below replace it in both
  // states, and the darkening comes last so that it works on the final fill.
  QColor fill = _on ? _onColor.value_or(MacAccent()) : MacRgb(54, 54, 68);
  if (_mark == QLatin1String("discord")) fill = MacRgb(88, 101, 242);
  if (_mark == QLatin1String("facebook")) fill = MacRgb(24, 119, 242);
  if (_mark == QLatin1String("site")) fill = MacAccent();
  if (pressed) fill = Darken(fill, 0.18);
  QPainterPath shape;
  const bool icon = !_mark.isEmpty();
  if (icon)
    shape.addRoundedRect(R, R.height() / 2, R.height() / 2);
  else
    shape.addRoundedRect(R, 6, 6);
  p.fillPath(shape, fill);
  if (!icon) {
    QColor edge;
    if (_edgeColor) {
      edge = *_edgeColor;
    } else {
      edge = Qt::white;
      edge.setAlphaF(_on ? 0.35 : 0.45);
    }
    p.setPen(QPen(edge, 1));
    p.drawPath(shape);
  }
  // The custom ink beats the defaults, but a brand mark overrides both with bold white.
  QColor ink = _inkColor.value_or((_on || icon) ? MacRgb(16, 16, 20) : MacTextWhite());
  bool bold = false;
  if (brandMark) {
    ink = Qt::white;
    bold = true;
  }
  double X = R.x() + 6;
  // Below 56 px of inner width the icon is dropped and the title takes its room. Otherwise the
  // title starts at 26: a 6 px margin, the 16 px icon and a 4 px gap.
  if (icon && R.width() >= 56) {
    drawIcon(p, QRectF(R.x() + 6, R.y() + R.height() / 2 - 8, 16, 16), fill);
    X = R.x() + 26;
  }
  drawTitle(p, title, QRectF(X, R.y(), std::max(R.x() + R.width() - 6 - X, 0.0), R.height()), ink, bold);
}

// F is the button's final fill, darkened if pressed, so details painted in it look like holes in
// the white shape. A mark other than "facebook" or "site" gets the last branch's drawing.
void MacBtn::drawIcon(QPainter& p, const QRectF& S, const QColor& F) const {
  p.save();
  p.setPen(Qt::NoPen);
  if (_mark == QLatin1String("facebook")) {
    p.setBrush(Qt::white);
    p.drawEllipse(S);
    QFont f = MacFont(13, QFont::Bold);
    p.setFont(f);
    p.setPen(F);
    const QFontMetricsF m(f);
    const QString letter = QStringLiteral("f");
    const double w = m.horizontalAdvance(letter);
    const double h = m.height();
    const QPointF at(S.center().x() - w / 2 + 0.4, S.center().y() - h / 2 - 0.5);
    p.drawText(QRectF(at, QSizeF(w + 2, h)), static_cast<int>(Qt::AlignLeft | Qt::AlignTop), letter);
  } else if (_mark == QLatin1String("site")) {
    const QString path = MacCodeResources() + QStringLiteral("/video-wall/brand/tavro-mark.png");
    QImage mark;
    // A missing or unreadable file leaves mark null, and the ringed disc is drawn instead.
    if (QFile::exists(path)) mark.load(path);
    if (!mark.isNull()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      p.drawImage(S, mark);
    } else {
      p.setBrush(MacAccent());
      p.drawEllipse(S);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(MacRgb(34, 211, 238), 1.4));
      p.drawEllipse(S.adjusted(1.2, 1.2, -1.2, -1.2));
    }
  } else {
    p.setBrush(Qt::white);
    const QRectF B = S.adjusted(2.2, 2.6, -2.2, -2.6);
    p.drawRoundedRect(B, 3.2, 3.2);
    p.drawRoundedRect(QRectF(S.x() + 0.4, S.center().y() - 2.2, 3.2, 6.4), 1.4, 1.4);
    p.drawRoundedRect(QRectF(S.x() + S.width() - 3.6, S.center().y() - 2.2, 3.2, 6.4), 1.4, 1.4);
    p.setBrush(F);
    p.drawEllipse(QRectF(B.x() + 2, B.center().y() - 0.2, 2.2, 2.6));
    p.drawEllipse(QRectF(B.x() + B.width() - 4.2, B.center().y() - 0.2, 2.2, 2.6));
  }
  p.restore();
}
