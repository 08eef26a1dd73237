/*
 * Paints the picture particles from stacked ovals, boxes, polygons and strokes. DrawFigure sets
 * the pen's unit from the particle's size and calls the figure for its kind; most figures then use
 * fractions of that unit around the centre. Parts are painted back to front, so the order of calls
 * decides what covers what. Movement is computed from the particle's life alone, and no state is
 * kept between frames. Figures that shift the painter rely on the caller to restore it.
 */
#include <QString>
#include <algorithm>
#include <cmath>
#include <string>

#include "overlay/TextStyle.h"
#include "overlay/effects/ThemeDraw.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = 0.0174533;

// The tiers go from bottom to top, each covering the tip of the one below, and the yellow top
// covers the last tip.
void ChristmasTree(const FxPen& d) {
  d.Box(-0.06, 0.28, 0.12, 0.22, d.Rgb(120, 72, 36));
  d.Poly({{0, -0.02}, {0.34, 0.32}, {-0.34, 0.32}}, d.Rgb(22, 130, 58));
  d.Poly({{0, -0.22}, {0.26, 0.08}, {-0.26, 0.08}}, d.Rgb(16, 100, 48));
  d.Poly({{0, -0.42}, {0.16, -0.12}, {-0.16, -0.12}}, d.Rgb(22, 130, 58));
  d.Poly({{0, -0.52}, {0.06, -0.4}, {-0.06, -0.4}}, d.Rgb(250, 204, 21));
  // Oval skips anything under one pixel, so small trees have no baubles: 0.06 of a 12-pixel tree
  // is 0.72.
  d.Oval(-0.16, 0.08, 0.07, 0.07, d.Rgb(220, 38, 38));
  d.Oval(0.06, -0.02, 0.06, 0.06, d.Rgb(250, 204, 21));
  d.Oval(-0.04, 0.18, 0.06, 0.06, d.Rgb(37, 99, 235));
}

void Santa(const FxPen& d, const FxBit& b, double S) {
  double f = std::sin(10.0 * b.life);
  // Bobs by 3% of the size. The painter's translate knows nothing of the pen's unit, hence the
  // factor S.
  d.p->translate(0, 0.03 * f * S);
  QColor white = d.Rgb(255, 255, 255);
  d.Oval(-0.22, -0.05, 0.44, 0.36, d.Rgb(200, 32, 40));
  d.Box(-0.22, 0.08, 0.44, 0.07, d.Rgb(24, 24, 28));
  d.Box(-0.04, 0.07, 0.08, 0.09, d.Rgb(250, 204, 21));
  d.Oval(-0.12, -0.28, 0.24, 0.24, d.Rgb(244, 196, 160));
  // Painted after the face so that it covers the chin.
  d.Oval(-0.14, -0.12, 0.28, 0.16, white);
  d.Poly({{-0.16, -0.26}, {0.16, -0.26}, {0.02, -0.52}}, d.Rgb(200, 32, 40));
  d.Oval(-0.18, -0.32, 0.36, 0.1, white);
  d.Oval(-0.02, -0.56, 0.1, 0.1, white);
  // Line widths are pixels, so they are scaled by S here, with a floor that keeps thin limbs
  // visible: S = 60 gives 2.7, S = 30 gives 2.
  double lw = std::max(0.045 * S, 2.0);
  // The swing is added to one foot and taken from the other, so the feet close and part: at f = 1
  // they stand at -0.02 and 0.02, at f = -1 at -0.14 and 0.14.
  d.Line({-0.08, 0.28}, {-0.08 + 0.06 * f, 0.46}, lw, d.Rgb(20, 20, 24));
  d.Line({0.08, 0.28}, {0.08 - 0.06 * f, 0.46}, lw, d.Rgb(20, 20, 24));
}

void Snowman(const FxPen& d, double S) {
  QColor snow = d.Rgb(248, 250, 252), coal = d.Rgb(24, 24, 28);
  d.Oval(-0.22, 0.05, 0.44, 0.4, snow);
  d.Oval(-0.16, -0.22, 0.32, 0.32, snow);
  d.Oval(-0.12, -0.46, 0.24, 0.24, snow);
  d.Box(-0.12, -0.62, 0.24, 0.08, coal);
  d.Box(-0.08, -0.74, 0.16, 0.16, coal);
  // The eyes need a size of about 23 to reach one pixel; below that Oval leaves them out.
  d.Oval(-0.07, -0.38, 0.045, 0.045, coal);
  d.Oval(0.025, -0.38, 0.045, 0.045, coal);
  d.Poly({{0.02, -0.32}, {0.18, -0.3}, {0.02, -0.27}}, d.Rgb(249, 115, 22));
  d.Box(-0.14, -0.24, 0.28, 0.06, d.Rgb(220, 38, 38));
  d.Oval(-0.03, -0.08, 0.05, 0.05, coal);
  d.Oval(-0.03, 0.06, 0.05, 0.05, coal);
  double lw = std::max(0.03 * S, 2.0);
  d.Line({-0.14, -0.06}, {-0.34, -0.18}, lw, d.Rgb(120, 72, 36));
  d.Line({0.14, -0.06}, {0.34, -0.16}, lw, d.Rgb(120, 72, 36));
}

void CandyCane(const FxPen& d, double S) {
  QPainterPath path;
  d.Arc(path, {0, -0.23}, 0.28, kPi, 0, true);
  path.moveTo(d.At({0.28, -0.23}));
  path.lineTo(d.At({0.28, 0.48}));
  d.Stroke(path, std::max(0.16 * S, 4.0), d.Rgb(220, 38, 38));
  for (int i = 0; i < 5; ++i)
    d.Line({-0.08, 0.1 * i - 0.05}, {0.08, 0.1 * i - 0.01}, std::max(0.07 * S, 2.0),
           d.Rgb(255, 255, 255));
}

void GiftBox(const FxPen& d, const FxBit& b) {
  QColor gold = d.Rgb(250, 204, 21);
  // Only the box takes the particle's colour; the ribbon and bow stay gold and are painted over
  // it.
  d.Box(-0.32, -0.22, 0.64, 0.48, d.Bit(b));
  d.Box(-0.05, -0.22, 0.1, 0.48, gold);
  d.Box(-0.32, -0.04, 0.64, 0.1, gold);
  d.Poly({{0, -0.22}, {-0.16, -0.42}, {-0.02, -0.28}}, gold);
  d.Poly({{0, -0.22}, {0.16, -0.42}, {0.02, -0.28}}, gold);
}

void Ghost(const FxPen& d, const FxBit& b) {
  double f = std::sin(5.0 * b.life);
  // The hem's outer points and its middle move against each other, which makes it ripple: at f = 1
  // they lie at 0.46 and 0.18, at f = -1 at 0.38 and 0.26.
  d.Smooth({{-0.28, -0.05}, {-0.22, -0.38}, {0, -0.5}, {0.22, -0.38}, {0.28, -0.02},
            {0.12, 0.42 + 0.04 * f}, {0, 0.22 - 0.04 * f}, {-0.14, 0.42 + 0.04 * f}},
           d.Rgb(245, 245, 250, 230));
  d.Oval(-0.12, -0.22, 0.07, 0.09, d.Rgb(30, 30, 40));
  d.Oval(0.05, -0.22, 0.07, 0.09, d.Rgb(30, 30, 40));
}

void Pumpkin(const FxPen& d, const FxBit& b, double S) {
  d.p->translate(0, 0.02 * std::sin(2.2 * b.life) * S);
  d.Oval(-0.42, -0.32, 0.84, 0.7, d.Rgb(230, 110, 18));
  double lw = std::max(0.03 * S, 1.5);
  // Two paths, because Arc would join a second arc to the first with a straight line. Each runs
  // from about 250 to 330 degrees, a short rib over the top.
  QPainterPath left, right;
  d.Arc(left, {-0.08, 0.02}, 0.16, 4.36, 5.76, false);
  d.Stroke(left, lw, d.Rgb(190, 78, 12));
  d.Arc(right, {0.08, 0.01}, 0.16, 4.36, 5.76, false);
  d.Stroke(right, lw, d.Rgb(190, 78, 12));
  d.Box(-0.04, -0.46, 0.08, 0.16, d.Rgb(34, 120, 40));
  QColor dark = d.Rgb(40, 16, 8);
  d.Poly({{-0.18, -0.08}, {-0.06, -0.08}, {-0.12, 0.04}}, dark);
  d.Poly({{0.06, -0.08}, {0.18, -0.08}, {0.12, 0.04}}, dark);
  // The outline's upper points share one height, so the closing side is straight and leaves two
  // downward teeth.
  d.Poly({{-0.16, 0.12}, {-0.08, 0.2}, {0, 0.12}, {0.08, 0.2}, {0.16, 0.12}}, dark);
}

// The hooded walker, and with a hat and another face the witch.
void Walker(const FxPen& d, const FxBit& b, double S, bool witch) {
  double f = std::sin(8.0 * b.life);
  QColor black = d.Rgb(0, 0, 0);
  d.Poly({{-0.22, -0.15}, {0, -0.55}, {0.22, -0.15}, {0.28, 0.48}, {-0.28, 0.48}}, d.Rgb(12, 12, 16));
  d.Oval(-0.1, -0.38, 0.2, 0.24, witch ? d.Rgb(210, 200, 180) : d.Rgb(230, 214, 200));
  d.Oval(-0.06, -0.3, 0.045, 0.06, black);
  d.Oval(0.015, -0.3, 0.045, 0.06, black);
  if (witch) d.Poly({{-0.16, -0.28}, {0, -0.58}, {0.16, -0.28}}, black);
  d.Poly({{0.16, -0.02}, {0.2, -0.22}, {0.26, -0.18}, {0.22, 0.02}}, d.Rgb(210, 214, 220));
  double lw = std::max(0.04 * S, 2.0);
  // The legs start inside the robe and end at 0.58, past its hem at 0.48, so just the feet show
  // below it.
  d.Line({-0.08, 0.4}, {-0.08 + 0.05 * f, 0.58}, lw, black);
  d.Line({0.08, 0.4}, {0.08 - 0.05 * f, 0.58}, lw, black);
}

// Works in pixels: DrawFigure sets the unit to 1 first. Width and height have no minimum here, so
// a drop under one pixel across loses its main oval.
void Drop(const FxPen& d, double w, double h) {
  d.Oval(-0.5 * w, -0.5 * h, w, h, d.Rgb(168, 16, 28));
  // A darker pool low in the drop: for a drop of 10 by 20 it is 5.6 wide and 4.4 high and begins
  // 2.4 below the centre.
  d.Oval(-0.28 * w, 0.12 * h, 0.56 * w, std::max(0.22 * h, 4.0), d.Rgb(90, 0, 10));
}

void Splash(const FxPen& d, double w, double h) {
  QColor c = d.Rgb(150, 12, 22);
  d.Oval(-0.5 * w, -0.5 * h, w, h, c);
  // The two small spots break the oval outline: this one straddles the right edge, the next floats
  // clear above the body.
  d.Oval(0.35 * w, -0.2 * h, 0.22 * w, 0.5 * h, c);
  d.Oval(-0.55 * w, -h, 0.16 * w, 0.4 * h, c);
}

void Bat(const FxPen& d, const FxBit& b) {
  double f = std::sin(16.0 * b.life);
  QColor c = d.Rgb(24, 24, 32);
  // Only the wing tips move, between 0.35 above and below the centre. They reach 0.7 to each side,
  // so the bat is 1.4 times as wide as its size.
  d.Poly({{0, 0}, {-0.15, -0.15}, {-0.7, 0.35 * f}, {-0.2, 0.12}}, c);
  d.Poly({{0, 0}, {0.15, -0.15}, {0.7, 0.35 * f}, {0.2, 0.12}}, c);
  d.Oval(-0.12, -0.18, 0.24, 0.28, c);
}

void Sun(const FxPen& d, const FxBit& b, double S) {
  double lw = std::max(0.045 * S, 3.0);
  for (int i = 0; i < 14; ++i) {
    // Fourteen rays, 2 pi / 14 apart, turning at 18 degrees per second of life. The even number
    // lets long and short rays alternate all the way round.
    double t = 18.0 * b.life * kDeg + i * 0.44879895;
    double L = (i % 2 == 0) ? 0.42 : 0.5;
    d.Line({0.28 * std::cos(t), 0.28 * std::sin(t)}, {L * std::cos(t), L * std::sin(t)}, lw,
           d.Rgb(250, 170, 30));
  }
  // The translucent halo reaches 0.34 and so lies over the inner ends of the rays, which begin at
  // 0.28.
  d.Oval(-0.34, -0.34, 0.68, 0.68, d.Rgb(253, 224, 71, 90));
  d.Oval(-0.24, -0.24, 0.48, 0.48, d.Rgb(250, 204, 21));
  d.Oval(-0.1, -0.12, 0.16, 0.12, d.Rgb(255, 244, 180));
}

void Umbrella(const FxPen& d, const FxBit& b, double S) {
  d.Oval(-0.28, 0.28, 0.56, 0.16, d.Rgb(214, 176, 110));
  d.Line({0, -0.02}, {0, 0.34}, std::max(0.035 * S, 2.0), d.Rgb(90, 60, 30));
  for (int i = 0; i < 6; ++i) {
    QPainterPath wedge;
    // Starting at the centre makes Arc draw the first straight edge out to the rim; closing the
    // path draws the second. Without it the slice would be a thin sliver along the rim.
    wedge.moveTo(0, 0);
    // Six slices of 30 degrees cover the upper half, from the left over the top to the right.
    d.Arc(wedge, {0, 0}, 0.42, kPi + i * kPi / 6, kPi + (i + 1) * kPi / 6, false);
    wedge.closeSubpath();
    d.Fill(wedge, i % 2 == 0 ? d.Bit(b) : d.Rgb(255, 255, 255));
  }
  QPainterPath rim;
  // The end angle is below the start, so Arc wraps the sweep to half a turn over the top, along
  // the slices' outer edge.
  d.Arc(rim, {0, 0}, 0.42, kPi, 0, false);
  d.Stroke(rim, std::max(0.02 * S, 1.5), d.Rgb(40, 40, 48));
}

void Cloud(const FxPen& d) {
  // Slightly see-through, so the places where the ovals overlap look a little denser.
  QColor c = d.Rgb(255, 255, 255, 235);
  d.Oval(-0.4, -0.12, 0.38, 0.28, c);
  d.Oval(-0.12, -0.28, 0.42, 0.4, c);
  d.Oval(0.12, -0.1, 0.32, 0.26, c);
}

void HorseAndRider(const FxPen& d, const FxBit& b, double S) {
  double f = std::sin(14.0 * b.life);
  d.p->translate(0, 0.03 * f * S);
  QColor body = d.Bit(b);
  // A darker shade of the body for ear and muzzle. The floor of 0 keeps dark coats inside the
  // range QColor accepts.
  QColor dark = d.Rgb(std::max(b.r - 40, 0), std::max(b.g - 30, 0), std::max(b.b - 20, 0));
  d.Oval(-0.42, -0.08, 0.7, 0.32, body);
  d.Poly({{0.08, -0.02}, {0.28, -0.32}, {0.16, -0.34}, {0, 0.02}}, body);
  d.Oval(0.18, -0.4, 0.28, 0.16, body);
  d.Oval(0.36, -0.36, 0.08, 0.06, dark);
  d.Poly({{0.24, -0.38}, {0.28, -0.5}, {0.32, -0.36}}, dark);
  double legW = std::max(0.035 * S, 2.0);
  QColor leg = d.Rgb(60, 36, 18);
  // The outer two legs swing one way while the inner two swing the other: at f = 1 the feet stand
  // at -0.12, -0.18, 0.02 and 0.3.
  d.Line({-0.22, 0.16}, {-0.22 + 0.1 * f, 0.42}, legW, leg);
  d.Line({-0.08, 0.16}, {-0.08 - 0.1 * f, 0.42}, legW, leg);
  d.Line({0.1, 0.16}, {0.1 - 0.08 * f, 0.42}, legW, leg);
  d.Line({0.22, 0.16}, {0.22 + 0.08 * f, 0.42}, legW, leg);
  d.Line({-0.38, -0.02}, {-0.5, 0.12 + 0.04 * f}, std::max(0.03 * S, 2.0), d.Rgb(40, 24, 14));
  // The rider comes after the horse so that the lower body overlaps its back.
  d.Oval(-0.06, -0.36, 0.16, 0.26, d.Rgb(37, 99, 180));
  d.Oval(-0.02, -0.5, 0.12, 0.12, d.Rgb(214, 170, 130));
  d.Oval(-0.1, -0.56, 0.26, 0.07, d.Rgb(20, 16, 14));
  d.Oval(-0.02, -0.66, 0.12, 0.12, d.Rgb(20, 16, 14));
  d.Line({0.08, -0.24}, {0.28, -0.2}, std::max(0.025 * S, 1.6), d.Rgb(40, 40, 44));
}

void PartyHat(const FxPen& d, const FxBit& b, double S) {
  d.Poly({{0, -0.48}, {0.28, 0.28}, {-0.28, 0.28}}, d.Bit(b));
  d.Oval(-0.08, -0.56, 0.16, 0.16, d.Rgb(255, 255, 255));
  // At this height the cone reaches about 0.21 to each side, so a band ending at 0.16 leaves room
  // for the round line caps.
  d.Line({-0.16, 0.08}, {0.16, 0.08}, std::max(0.04 * S, 2.0), d.Rgb(250, 204, 21));
}

void MidnightClock(const FxPen& d, const FxBit& b, double S) {
  QColor gold = d.Rgb(250, 204, 21);
  d.Oval(-0.42, -0.42, 0.84, 0.84, d.Rgb(16, 18, 28));
  d.Ring(0.42, std::max(0.045 * S, 3.0), gold);
  for (int i = 0; i < 12; ++i) {
    // Marks every 30 degrees; taking off 90 puts the first at the top instead of the right.
    double t = (30.0 * i - 90.0) * kDeg;
    d.Line({0.32 * std::cos(t), 0.32 * std::sin(t)}, {0.38 * std::cos(t), 0.38 * std::sin(t)},
           std::max(0.02 * S, 1.4), d.Rgb(226, 232, 240));
  }
  // The factors are the sine and cosine of 10 degrees, so this short hand points 10 degrees left
  // of straight up, just before the full hour.
  d.Line({0, 0}, {-0.2 * 0.17364626, -0.2 * 0.98480809}, std::max(0.035 * S, 3.0),
         d.Rgb(255, 255, 255));
  d.Line({0, 0}, {0, -0.3}, std::max(0.025 * S, 2.0), gold);
  double age = std::max(0.0f, b.life0 - b.life);
  // One turn takes 10 seconds of age, starting at the top: at 2.5 s the hand points right.
  double t = (std::fmod(36.0 * age, 360.0) - 90.0) * kDeg;
  d.Line({0, 0}, {0.32 * std::cos(t), 0.32 * std::sin(t)}, std::max(0.015 * S, 1.4),
         d.Rgb(220, 38, 38));
  // Painted last to cover the spot where the hands meet.
  d.Oval(-0.035, -0.035, 0.07, 0.07, gold);
}

void NewYearBanner(const FxPen& d, const FxBit& b) {
  // Sizes are pixels here, as the unit is 1. The text is at least 14 high: a banner 18 high would
  // give 7.56 and gets 14, one 50 high gets 21.
  double X = std::max<double>(b.w, 48.0), Y = std::max<double>(b.h, 18.0);
  TextStyle style;
  style.size = static_cast<float>(std::max(0.42 * Y, 14.0));
  style.lineHeight = 1.2f;
  style.bold = true;
  style.wrap = false;
  style.centred = true;
  style.middle = true;
  style.font = "Helvetica Neue";
  static const std::string kText = "HAPPY NEW YEAR";
  style.col = ColBytes(255, 244, 200);
  // The label's colour does not come from Rgb, so the pen's alpha is applied and clamped by hand.
  // It has to follow the assignment above, which replaces the whole colour.
  style.col.a = std::min(std::max(0.45f * d.A, 0.0f), 1.0f);
  Label(d.p, kText, Box{float(-0.48 * X), float(-0.26 * Y), float(0.96 * X), float(0.6 * Y)}, style);
  style.col = ColBytes(250, 204, 21);
  style.col.a = std::min(std::max(d.A, 0.0f), 1.0f);
  // Same text, 0.04 Y higher than the pale copy, which shows as a faint edge below it.
  Label(d.p, kText, Box{float(-0.48 * X), float(-0.3 * Y), float(0.96 * X), float(0.6 * Y)}, style);
}

void Goblet(const FxPen& d, const FxBit& b) {
  d.Oval(-0.38, -0.42, 0.76, 0.42, d.Bit(b));
  d.Box(-0.22, -0.18, 0.44, 0.22, d.Rgb(250, 204, 21, 140));
  d.Box(-0.045, -0.02, 0.09, 0.42, d.Rgb(226, 232, 240));
  d.Oval(-0.2, 0.34, 0.4, 0.12, d.Rgb(226, 232, 240));
}

void DiscoBall(const FxPen& d, const FxBit& b) {
  // The radius pulses between 0.48 and 0.56 of the width, so a width of 100 gives 48 to 56 pixels,
  // and never drops under 12.
  double r = std::max((0.48 + 0.08 * (0.5 * std::sin(6.0 * b.life) + 0.5)) * b.w, 12.0);
  d.Oval(-r, -r, 2 * r, 2 * r, d.Rgb(210, 220, 235));
  QPainterPath grid;
  grid.addEllipse(QRectF(-r, -r, 2 * r, 2 * r));
  // Each moveTo begins a new piece, so the cross is not tied to the circle. Plain coordinates are
  // right because the unit is 1.
  grid.moveTo(-r, 0);
  grid.lineTo(r, 0);
  grid.moveTo(0, -r);
  grid.lineTo(0, r);
  d.Stroke(grid, std::max(0.08 * r, 1.2), d.Rgb(148, 163, 184, 140));
  d.Oval(-0.22 * r, -0.42 * r, 0.28 * r, 0.22 * r, d.Rgb(255, 255, 255));
}

void ShotGlass(const FxPen& d) {
  d.Poly({{-0.22, -0.38}, {0.22, -0.38}, {0.16, 0.32}, {-0.16, 0.32}}, d.Rgb(226, 232, 240));
  // As wide as the foot of the glass, so the drink stays within the slanted sides.
  d.Box(-0.16, -0.08, 0.32, 0.34, d.Rgb(251, 191, 36, 180));
}

void Lime(const FxPen& d, const FxBit& b) {
  d.Oval(-0.48, -0.42, 0.96, 0.84, d.Bit(b));
  d.Oval(-0.18, -0.16, 0.36, 0.32, d.Rgb(190, 242, 100, 180));
}

void MusicNote(const FxPen& d, const FxBit& b) {
  QColor c = d.Bit(b);
  d.Oval(-0.42, 0.08, 0.48, 0.34, c);
  // The stem begins at 0.02, inside the head that ends at 0.06, so no gap opens between them.
  d.Box(0.02, -0.5, 0.1, 0.72, c);
  d.Poly({{0.12, -0.5}, {0.48, -0.28}, {0.12, -0.18}}, c);
}

void House(const FxPen& d, const FxBit& b) {
  d.Box(-0.38, -0.08, 0.76, 0.56, d.Bit(b));
  // The roof sticks out 0.1 past the walls on both sides.
  d.Poly({{-0.48, -0.08}, {0, -0.52}, {0.48, -0.08}}, d.Rgb(185, 28, 28));
  d.Box(-0.08, 0.12, 0.16, 0.36, d.Rgb(69, 26, 3));
  d.Box(-0.3, 0.04, 0.14, 0.14, d.Rgb(253, 224, 71, 230));
  d.Box(0.16, 0.04, 0.14, 0.14, d.Rgb(253, 224, 71, 230));
}

void Peach(const FxPen& d, double S) {
  d.Oval(-0.5, -0.4, 0.98, 0.92, d.Rgb(255, 146, 72));
  d.Oval(0.04, -0.02, 0.28, 0.24, d.Rgb(235, 88, 64, 180));
  d.Line({0, -0.22}, {0, 0.38}, std::max(0.055 * S, 1.6), d.Rgb(214, 92, 48));
  d.Box(-0.035, -0.52, 0.07, 0.16, d.Rgb(90, 70, 40));
  d.Oval(0.02, -0.58, 0.36, 0.18, d.Rgb(46, 168, 72));
}

void Aubergine(const FxPen& d) {
  // Reaches down to 0.76, well past half a unit, so this figure hangs lower than its size
  // suggests.
  d.Oval(-0.34, -0.22, 0.68, 0.98, d.Rgb(108, 36, 148));
  d.Oval(-0.18, -0.04, 0.18, 0.42, d.Rgb(180, 120, 210, 140));
  d.Poly({{-0.24, -0.18}, {0.24, -0.18}, {0.14, -0.48}, {0, -0.58}, {-0.14, -0.48}},
         d.Rgb(42, 142, 62));
}

}  // namespace

bool DrawFigure(FxPen& pen, const FxBit& b) {
  const double S = std::max<double>(b.w, 12.0);
  // The unit matches the S handed to the figures, which need it for pixel widths and shifts. Cases
  // with another unit must set it before their call, as the figure reads it while drawing.
  pen.u = static_cast<float>(S);
  switch (b.kind) {
    case 5: ChristmasTree(pen); return true;
    case 6: Santa(pen, b, S); return true;
    case 7: Snowman(pen, S); return true;
    case 8: CandyCane(pen, S); return true;
    case 9: GiftBox(pen, b); return true;
    case 10: Ghost(pen, b); return true;
    case 11: Pumpkin(pen, b, S); return true;
    case 12: Walker(pen, b, S, false); return true;
    case 13: Walker(pen, b, S, true); return true;
    case 14: pen.u = 1; Drop(pen, b.w, b.h); return true;
    case 15: pen.u = 1; Splash(pen, b.w, b.h); return true;
    case 16: Bat(pen, b); return true;
    case 17: Sun(pen, b, S); return true;
    case 18: Umbrella(pen, b, S); return true;
    case 19: Cloud(pen); return true;
    case 20: HorseAndRider(pen, b, S); return true;
    case 22: PartyHat(pen, b, S); return true;
    case 23: MidnightClock(pen, b, S); return true;
    case 24: pen.u = 1; NewYearBanner(pen, b); return true;
    // The larger side sets the unit, so a tall, narrow particle is not drawn too small.
    case 32: pen.u = static_cast<float>(std::max({double(b.w), double(b.h), 14.0})); Goblet(pen, b); return true;
    case 35: pen.u = 1; DiscoBall(pen, b); return true;
    case 41: ShotGlass(pen); return true;
    case 42: Lime(pen, b); return true;
    case 43: MusicNote(pen, b); return true;
    case 44: pen.u = static_cast<float>(std::max<double>(b.w, 18.0)); House(pen, b); return true;
    case 48: Peach(pen, S); return true;
    case 49: Aubergine(pen); return true;
    default: return false;
  }
}
