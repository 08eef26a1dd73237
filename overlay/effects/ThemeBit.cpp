/*
 * Draws one particle at its position. DrawThemeBit swaps unknown kinds for confetti, sets up the
 * painter's transform and offers the particle to DrawSimple; what that declines goes to
 * DrawFigure. Shapes are laid out around the origin with y pointing down, so the same code serves
 * wherever the particle is. The painter is saved before and restored after, which lets the shape
 * code change pen, brush and transform freely.
 */
#include <algorithm>
#include <cmath>

#include "overlay/effects/ShowFx.h"
#include "overlay/effects/ThemeDraw.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The seven rainbow bands, outside in.
const int kBow[7][3] = {{220, 38, 38}, {249, 115, 22}, {250, 204, 21}, {34, 197, 94},
                        {37, 99, 235}, {79, 70, 229},  {147, 51, 234}};

// Tells which kinds turn by their angle. Kind 47 does so except in variant 3, whose round, centred
// ovals would look the same at any angle.
bool Rotated(const FxBit& b) {
  int k = b.kind;
  if (k == 47) return b.variant != 3;
  return k == 0 || k == 1 || k == 8 || k == 22 || k == 26 || (k >= 30 && k <= 44) || k == 48 ||
         k == 49;
}

// The lightning bolt's zigzag through seven points, stroked.
void BoltLine(const FxPen& pen, const QPointF (&pts)[7], const QColor& c, double width) {
  QPainterPath path;
  path.moveTo(pts[0]);
  for (int i = 1; i < 7; ++i) path.lineTo(pts[i]);
  pen.Stroke(path, width, c);
}

void DrawRainbow(FxPen& pen, const FxBit& bit) {
  const double R = std::max<double>(bit.w, 40.0);
  // Bands lie t apart. With R = 200, t is 14 and the radii run from 200 down to 116; with R = 40,
  // t is 8 and the loop stops after five bands, as the sixth radius would be 0.
  const double t = std::max(0.07 * R, 8.0);
  const double age = std::max(0.0f, bit.life0 - bit.life);
  // The bow grows for 1.6 s: at 0.8 s half of its half circle is drawn. The floor of 0.04 gives a
  // new bow a short piece to show.
  const double prog = std::clamp(age / 1.6, 0.04, 1.0);
  for (int i = 0; i < 7; ++i) {
    double r = R - i * t;
    if (t > r) break;
    QPainterPath path;
    // With y down, variant 1 runs from the right through the bottom, 2 from the bottom up the
    // right side, 3 from the bottom up the left side, and the default from the left over the top.
    switch (bit.variant) {
      case 1: pen.Arc(path, {0, 0}, r, 0.0, kPi * prog, false); break;
      case 2: pen.Arc(path, {0, 0}, r, -4.712389, -4.712389 - kPi * prog, true); break;
      case 3: pen.Arc(path, {0, 0}, r, -4.712389, -4.712389 + kPi * prog, false); break;
      default: pen.Arc(path, {0, 0}, r, -kPi, -kPi + kPi * prog, false); break;
    }
    // Slightly thinner than the band spacing, which leaves a fine gap between colours.
    pen.Stroke(path, 0.92 * t, pen.Rgb(kBow[i][0], kBow[i][1], kBow[i][2]));
  }
}

void DrawSpark(FxPen& pen, const FxBit& bit) {
  const QColor white = pen.Rgb(255, 255, 255);
  if (bit.variant == 3) {  // the flash of a burst
    double w = bit.w;
    pen.Oval(-1.6 * w, -1.6 * w, 3.2 * w, 3.2 * w, pen.Bit(bit, 115));
    pen.Oval(-w, -w, 2 * w, 2 * w, white);
    return;
  }
  // Trail length in pixels, independent of the particle's size. The trail ends in the bright head
  // at the origin.
  double L = bit.variant == 1 ? 18.0 : 12.0;
  double width = (bit.variant == 0 && bit.w > 3.5f) ? 4.2 : 2.6;
  pen.Line({-L, 0}, {0, 0}, width, pen.Bit(bit, 180));
  pen.Line({-0.4 * L, 0}, {0, 0}, 1.3, white);
  pen.Oval(-2.1, -2.1, 4.2, 4.2, white);
}

// The plain shapes; false for the picture kinds.
bool DrawSimple(FxPen& pen, const FxBit& bit) {
  const double w = bit.w, h = bit.h;
  const double S = std::max(w, 12.0);
  const QColor col = pen.Bit(bit);
  switch (bit.kind) {
    case 0:
      if (bit.variant == 1)
        pen.Poly({{0, -0.55 * h}, {0.45 * w, 0}, {0, 0.55 * h}, {-0.45 * w, 0}}, col);
      else if (bit.variant == 2)
        pen.Oval(-0.5 * w, -0.5 * h, w, h, col);
      else
        pen.Box(-0.5 * w, -0.5 * h, w, h, col);
      return true;
    case 33: pen.Box(-0.5 * w, -0.5 * h, w, h, col); return true;
    case 34: pen.Poly({{0, -0.55 * h}, {0.45 * w, 0}, {0, 0.55 * h}, {-0.45 * w, 0}}, col); return true;
    case 38: pen.Oval(-0.5 * w, -0.5 * h, w, h, col); return true;
    case 1:
      pen.u = S;
      pen.Smooth({{0, 0.52}, {-0.58, 0.02}, {-0.48, -0.38}, {-0.16, -0.52}, {0, -0.22}, {0.16, -0.52},
                  {0.48, -0.38}, {0.58, 0.02}},
                 col);
      return true;
    case 36:
      pen.u = S;
      pen.Smooth({{-0.52, -0.04}, {-0.22, -0.32}, {0, -0.08}, {0.22, -0.32}, {0.52, -0.04},
                  {0.18, 0.32}, {-0.18, 0.32}},
                 col);
      return true;
    case 30: {
      double X = std::max(w, 8.0), Y = std::max(h, 12.0);
      pen.Smooth({{0, -0.55 * Y}, {0.28 * X, -0.1 * Y}, {0.38 * X, 0.38 * Y}, {0, 0.5 * Y},
                  {-0.38 * X, 0.38 * Y}, {-0.22 * X, -0.08 * Y}},
                 col);
      return true;
    }
    case 31: {
      double R = 0.55 * std::max(w, h);
      QPointF pts[10];
      // Ten points 36 degrees apart, starting straight up. Even ones lie at R and odd ones at 0.65
      // R, which makes a five-pointed star.
      for (int k = 0; k < 10; ++k) {
        double a = (-90.0 + 36.0 * k) * kPi / 180.0;
        double d = (k % 2 == 0) ? R : 0.65 * R;
        pts[k] = QPointF(d * std::cos(a), d * std::sin(a));
      }
      pen.Poly(pts, 10, col);
      return true;
    }
    case 37: {
      double R = std::max(w, 10.0);
      pen.Ring(0.42 * R, std::max(0.16 * R, 2.2), col);
      pen.Oval(0.18 * R, -0.12 * R, 0.16 * R, 0.16 * R, col);
      return true;
    }
    case 39: {
      double R = std::max(w, 8.0);
      // Here the width is the ring's radius, not its diameter. Both rings have fixed colours, so
      // the particle's own colour has no effect.
      pen.Ring(R, std::max(0.06 * R, 2.5), pen.Rgb(255, 255, 255));
      pen.Ring(0.72 * R, std::max(0.04 * R, 1.6), pen.Rgb(253, 224, 71, 115));
      return true;
    }
    case 40: {
      pen.Oval(-0.5 * w, -0.5 * h, w, h, col);
      QPainterPath rim;
      rim.addEllipse(QRectF(-0.32 * w, -0.32 * h, 0.64 * w, 0.64 * h));
      pen.Stroke(rim, std::max(0.08 * w, 1.4), pen.Rgb(161, 98, 7));
      return true;
    }
    case 25:
      pen.u = S;
      pen.Oval(-0.5, -0.28, 1, 0.5, pen.Bit(bit, 140));
      return true;
    case 26: {
      double X = std::max(w, 24.0), Y = std::max(h, 4.0);
      QPointF pts[7];
      for (int i = 0; i < 7; ++i) {
        double s = (i % 2 == 0) ? -1.0 : 1.0;
        // The sine factor stays between 0.1 and 1, so points keep alternating sides of the axis
        // while the angle changes their heights. The same angle also rotates the whole bolt.
        pts[i] = QPointF(i / 6.0 * X - 0.5 * X, s * (0.45 * std::sin(bit.angle + i) + 0.55) * Y);
      }
      // The wide translucent glow goes first so that the thin white core stays visible on top.
      BoltLine(pen, pts, pen.Bit(bit, 140), std::max(0.55 * h, 4.0));
      BoltLine(pen, pts, pen.Rgb(255, 255, 255), std::max(0.28 * h, 2.4));
      return true;
    }
    case 21:
      pen.Line({-16, 0}, {2, 0}, 3.2, pen.Rgb(255, 220, 80));
      pen.Line({-8, 0}, {2, 0}, 1.4, pen.Rgb(255, 255, 220));
      return true;
    case 47: DrawSpark(pen, bit); return true;
    case 46: {
      // The flicker f runs from 0.4 to 1: the flame's green goes from 60 to 150 and its tip from
      // 1.13 h to 1.4 h below the centre.
      double f = 0.3 * std::sin(48.0 * bit.life) + 0.7;
      int G = static_cast<int>(std::min(150.0 * f, 255.0));
      pen.Poly({{0, -h}, {0.85 * w, -0.15 * h}, {-0.85 * w, -0.15 * h}}, col);
      pen.Box(-0.6 * w, -0.15 * h, 1.2 * w, 0.75 * h, pen.Rgb(30, 32, 40));
      pen.Poly({{0, (0.95 + 0.45 * f) * h}, {0.5 * w, 0.5 * h}, {-0.5 * w, 0.5 * h}},
               pen.Rgb(255, G, 40));
      pen.Oval(-0.2 * w, 0.48 * h, 0.4 * w, 0.22 * h, pen.Rgb(255, 244, 200));
      return true;
    }
    case 45: DrawRainbow(pen, bit); return true;
    default: return false;
  }
}

}  // namespace

void DrawThemeBit(QPainter* ctx, const FxBit& particle, float alpha) {
  if (!ctx) return;
  // Works on a copy, as the kind may be replaced below and the caller's particle must stay as it
  // is.
  FxBit bit = particle;
  // Kinds without a drawing of their own are drawn as confetti.
  bool known = bit.kind == 0 || bit.kind == 1 || (bit.kind >= 5 && bit.kind <= 26) ||
               (bit.kind >= 30 && bit.kind <= 49);
  // Has to come before Rotated, so that a replaced particle also turns like confetti. Its variant
  // still picks the confetti shape.
  if (!known) bit.kind = 0;

  ctx->save();
  // Moving before rotating makes the particle turn about its own centre rather than the layer's
  // corner.
  ctx->translate(bit.x, bit.y);
  if (Rotated(bit)) ctx->rotate(bit.angle * 57.29577951308232);
  // Leans with sideways speed: vx = 100 gives 8 degrees.
  if (bit.kind == 46) ctx->rotate(bit.vx * 0.08);  // degrees
  if (bit.kind == 21) {
    ctx->rotate(std::atan2(bit.vy, bit.vx) * 57.29577951308232);
    if (bit.vx < 0) ctx->scale(-1, 1);
  }
  // This picture faces right; a negative spin mirrors it to face left.
  if (bit.kind == 20 && bit.spin < 0) ctx->scale(-1, 1);

  FxPen pen{ctx, alpha, 1.0f};
  if (!DrawSimple(pen, bit)) {
    pen.u = 1.0f;
    DrawFigure(pen, bit);
  }
  ctx->restore();
}
