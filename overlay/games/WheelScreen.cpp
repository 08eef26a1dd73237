/*
 * Paints the prize wheel on the left and the list of its names on the right. One rotation, worked
 * out from the spin's start, length and end angles, places the wedges and also decides which one
 * is lit during the spin, so the two agree. In the results the winner from the pass is lit
 * instead. The list's width is set first and the wheel gets the rest.
 */
#include "overlay/games/GameScreens.h"

#include "overlay/PaintHelpers.h"
#include "overlay/games/GameMotion.h"
#include "plugin/frame/OverlayFrame.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

const int kPalette[12][3] = {{230, 36, 42}, {0, 158, 146},  {214, 36, 186}, {168, 206, 32},
                             {36, 72, 230}, {245, 122, 16}, {24, 196, 228}, {228, 42, 108},
                             {18, 166, 68}, {122, 48, 216}, {244, 204, 28}, {72, 36, 168}};

// Colours repeat after twelve wedges, so wedge 12 looks like wedge 0. Lighting adds 48 to each
// channel and stops at 255: 230, 36, 42 becomes 255, 84, 90.
Col Wedge(size_t i, bool lit) {
  const int* c = kPalette[i % 12];
  const int up = lit ? 48 : 0;
  return ColBytes(std::min(255, c[0] + up), std::min(255, c[1] + up), std::min(255, c[2] + up));
}

}  // namespace

void PaintWheel(const GamePaint& g, const OverlayFrame& f, const MainPass& m) {
  QPainter* ctx = g.ctx;
  const float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h, bottom = y + h;
  const bool spinning = f.gamePhase == "spinning";
  const bool results = f.gamePhase == "results";

  const float T = std::min(Clampf(0.07f * w, 16, 34), 0.11f * h);
  // The clock takes room from the title only while a spin has more than 0.05 seconds left.
  const float c = (spinning && f.gameRemain > 0.05f) ? std::min(3.4f * T, 0.28f * w) : 0.0f;
  GameLabel(g, "Prize wheel", Box {x, y, std::max(8.0f, w - c - 8), T},
            GameStyle(g, 0.62f * T, g.look.text, false, false));
  if (c > 0)
    GameLabel(g, VoteClock(f.gameRemain), Box {x + w - c, y, c, T}, GameStyle(g, 0.72f * T, gamecol::Amber(), false));

  // Outside a spin the wheel rests at its end position. With start 1000, length 4000 and now at
  // 3000 the progress is 0.5; a start still ahead is held at 0, and the minimum length of 50 rules
  // out a division by zero.
  double u = 1;
  if (spinning) {
    const double start = PackedReal(m.spinStart);
    const double length = std::max(50.0, PackedReal(m.spinLength));
    u = std::min(1.0, (g.nowMs - start) / length);
    if (!(u > 0)) u = 0;
  }
  const double rho = WheelRotation(PackedReal(m.spinFrom), PackedReal(m.spinTo), WheelEase(u));

  const float G = std::max(4.0f, 0.012f * h);
  const float Y0 = y + T + G;
  const float S = std::max(150.0f, 0.34f * w);
  const float M = std::max(12.0f, 0.016f * w);
  const float Ha = std::max(32.0f, bottom - Y0);
  const float Wa = std::max(48.0f, w - S - M);
  const float k = std::min(16.0f, 0.03f * std::min(Wa, Ha));
  const float P = std::min(26.0f, 0.055f * Ha);
  // The tighter side decides: the height must also hold the pointer, the width the rim on both
  // sides.
  const float R = std::max(10.0f, std::min((Ha - P - 10) / 2, (Wa - 2 * k - 8) / 2));
  const float pointerTop = Y0 + std::max(0.0f, (Ha - (2 * R + P + 8)) / 2);
  const float wheelTop = pointerTop + P;
  const float cx = x + Wa / 2, cy = wheelTop + R;

  const size_t n = m.wedges.size();
  const double alpha = 360.0 / static_cast<double>(std::max<size_t>(1, n));
  long lit = -1;
  bool litRow = false;
  if (results && m.spinWinner >= 0 && static_cast<size_t>(m.spinWinner) < n) {
    lit = m.spinWinner;
    // Only a winner within range lights its row in the list; during the spin just the wedge is
    // lit.
    litRow = true;
  } else if (spinning) {
    lit = WedgeUnderPointer(rho, static_cast<int>(std::min<size_t>(n, 1u << 30)));
  }

  if (2 * (R + k) >= 1) {
    FillDisc(ctx, cx, cy + 4, R + k, ColBytes(0, 0, 0, 90));
    FillDisc(ctx, cx, cy, R + k, ColBytes(28, 22, 16));
  }
  if (ctx) {
    for (size_t i = 0; i < n; ++i) {
      const double a0 = rho + static_cast<double>(i) * alpha;
      // Qt turns angles counter-clockwise with y up; ours grow clockwise on screen.
      QPainterPath path(QPointF(cx, cy));
      // arcTo first draws the line from the centre to the start of the arc, and closing the path
      // draws the way back. With eight wedges of 45 degrees, wedge 2 starts 90 past rho.
      path.arcTo(QRectF(cx - R, cy - R, 2 * R, 2 * R), -a0, -alpha);
      path.closeSubpath();
      ctx->save();
      ctx->setPen(Qt::NoPen);
      ctx->fillPath(path, ToQColor(Wedge(i, static_cast<long>(i) == lit)));
      ctx->restore();
    }
  }
  // Painted after the rim and the wedges, because the tip reaches across the rim to the wheel's
  // edge.
  FillPolygon(ctx, {QPointF(cx - 12, pointerTop + 4), QPointF(cx + 12, pointerTop + 4), QPointF(cx, wheelTop)},
              gamecol::Gold());
  if (0.24f * R >= 1) FillDisc(ctx, cx, cy, 0.12 * R, ColBytes(255, 236, 186));

  const float L = x + Wa + M;
  const float np = static_cast<float>(std::max<size_t>(1, n));
  // Six names in a height of 300 get (300 - 20) / 6 = 46.7 each. With the minimum of 16 a long
  // list can outgrow the card; the loop then stops, although each wedge is still on the wheel.
  const float q = std::max(16.0f, (Ha - 4 * (np - 1)) / np);
  float top = Y0;
  for (size_t i = 0; i < n; ++i) {
    const float r = std::min(bottom - top, q);
    if (r < 8) break;
    const bool rowLit = litRow && static_cast<long>(i) == lit;
    if (S >= 1 && r >= 1)
      FillRoundExact(ctx, Box {L, top, S, r}, std::max(4.0f, std::min(8.0f, 0.45f * std::min(r, S))),
                     rowLit ? gamecol::Gold(90) : gamecol::White(36));
    const float z = std::min(18.0f, 0.42f * r);
    // The swatch keeps the unlit colour, so it matches the wedge at rest.
    if (z >= 1) FillRoundExact(ctx, Box {L + 6, top + (r - z) / 2, z, z}, std::min(4.0f, z / 2), Wedge(i, false));
    GameLabel(g, m.wedges[i], Box {L + z + 12, top, std::max(8.0f, S - z - 18), r},
              GameStyle(g, std::min(26.0f, 0.48f * r), rowLit ? ColBytes(255, 248, 220) : g.look.text, false));
    top += r + 4;
  }
}
