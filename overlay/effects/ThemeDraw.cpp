/*
 * Turns shapes given in units into painter calls in pixels. Coordinates are multiplied by u on the
 * way, while line widths are taken as pixels already. Stroke and Fill do no scaling, so their
 * paths must be in pixels, as At and Arc produce them. Fading works through the colour: Rgb mixes
 * the pen's alpha A in, and a colour built another way would not fade.
 */
#include "overlay/effects/ThemeDraw.h"

#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadToDeg = 57.29577951308232;
}  // namespace

QColor FxPen::Rgb(int r, int g, int b, int k) const {
  float a = A < 0 ? 0.0f : (A > 1 ? 1.0f : A);
  // The product is cut, not rounded: k = 115 at A = 0.5 gives 57. Only A is clamped, so k has to
  // be 0 to 255.
  int alpha = static_cast<int>(static_cast<float>(k) * a);
  return QColor(r, g, b, alpha);
}

void FxPen::Oval(double x, double y, double w, double h, const QColor& c) const {
  double pw = w * u, ph = h * u;
  if (pw < 1 || ph < 1) return;
  p->setPen(Qt::NoPen);
  p->setBrush(c);
  p->drawEllipse(QRectF(x * u, y * u, pw, ph));
}

void FxPen::Box(double x, double y, double w, double h, const QColor& c) const {
  double pw = w * u, ph = h * u;
  if (pw <= 0 || ph <= 0) return;
  p->fillRect(QRectF(x * u, y * u, pw, ph), c);
}

void FxPen::Poly(std::initializer_list<QPointF> pts, const QColor& c) const {
  Poly(pts.begin(), static_cast<int>(pts.size()), c);
}

void FxPen::Poly(const QPointF* pts, int n, const QColor& c) const {
  // The scaled points go into a fixed array of 16, so a longer polygon is not drawn at all.
  if (n < 2 || n > 16) return;
  QPointF scaled[16];
  for (int i = 0; i < n; ++i) scaled[i] = At(pts[i]);
  p->setPen(Qt::NoPen);
  p->setBrush(c);
  p->drawPolygon(scaled, n, Qt::WindingFill);
}

void FxPen::Smooth(std::initializer_list<QPointF> pts, const QColor& c) const {
  Smooth(pts.begin(), static_cast<int>(pts.size()), c);
}

void FxPen::Smooth(const QPointF* pts, int n, const QColor& c) const {
  if (n < 3) return;
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  // Starts in the middle of the closing side. Each curve then ends in the middle of the next side
  // with the corner as control point, so neighbouring curves meet without a kink and the outline
  // stays inside the corners.
  path.moveTo(At((pts[n - 1] + pts[0]) / 2.0));
  for (int i = 0; i < n; ++i) {
    const QPointF& next = pts[(i + 1) % n];
    path.quadTo(At(pts[i]), At((pts[i] + next) / 2.0));
  }
  path.closeSubpath();
  Fill(path, c);
}

void FxPen::Line(QPointF a, QPointF b, double widthPx, const QColor& c) const {
  p->setPen(MakePen(widthPx, c));
  p->drawLine(QLineF(At(a), At(b)));
}

void FxPen::Ring(double r, double widthPx, const QColor& c) const {
  double R = r * u;
  p->setPen(MakePen(widthPx, c));
  p->setBrush(Qt::NoBrush);
  p->drawEllipse(QRectF(-R, -R, 2 * R, 2 * R));
}

void FxPen::Arc(QPainterPath& path, QPointF c, double r, double a0, double a1, bool cw) const {
  double sweep = cw ? a0 - a1 : a1 - a0;  // travelled angle, in the arc's direction
  if (sweep >= kTwoPi) {
    sweep = kTwoPi;
  } else if (sweep < 0) {
    // Brings a negative sweep into one turn: from pi to 0 with cw false is -pi, which becomes +pi,
    // a half circle over the top.
    sweep = std::fmod(sweep, kTwoPi);
    if (sweep < 0) sweep += kTwoPi;
  }
  double R = r * u;
  QRectF rect(c.x() * u - R, c.y() * u - R, 2 * R, 2 * R);
  // The painter measures angles counter-clockwise on screen; ours grow
  // clockwise (y down), so both the start and the direction flip.
  double startDeg = -a0 * kRadToDeg;
  double sweepDeg = (cw ? sweep : -sweep) * kRadToDeg;
  // An empty path has to be moved to the arc's start, or arcTo would draw a line there from the
  // origin.
  if (path.elementCount() == 0) path.arcMoveTo(rect, startDeg);
  path.arcTo(rect, startDeg, sweepDeg);
}

QPen FxPen::MakePen(double widthPx, const QColor& c) {
  QPen pen(c);
  pen.setWidthF(widthPx);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

void FxPen::Stroke(const QPainterPath& path, double widthPx, const QColor& c) const {
  p->strokePath(path, MakePen(widthPx, c));
}

void FxPen::Fill(const QPainterPath& path, const QColor& c) const { p->fillPath(path, c); }
