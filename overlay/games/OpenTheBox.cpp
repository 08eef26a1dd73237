/*
 * Paints the open-the-box card from back to front: header and clock trough, prize columns, box
 * grid, flying prize cards and the deal panel, then uploads the canvas. The records are read once
 * into a BoxPass and one time stamp serves the whole frame, so columns, lids and cards stay in
 * step. The grid loop only collects the flying cards; they are painted after it so that no box
 * covers them. Phase start and clock data outlive the frame in impl.
 */
#include "overlay/games/GameScreens.h"

#include "overlay/games/BoxTimeline.h"
#include "overlay/games/GameClock.h"
#include "plugin/frame/OverlayFrame.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kFont = "Avenir Next";

// A prize card on its way out of a box. The start rectangle is in canvas coordinates, and elapsed
// is the box's own animation time as BoxLooks reports it.
struct Fly {
  std::string label;
  double elapsed = 0;
  bool high = false;
  Box start;
};

// Scales the colour but not the alpha, so a faded box turns darker instead of see-through.
// Dim(232, 184, 72, 0.55) gives 127, 101, 39, each channel cut to a whole number.
Col Dim(int r, int g, int b, double a, int alpha = 255) {
  return ColBytes(static_cast<int>(std::trunc(r * a)), static_cast<int>(std::trunc(g * a)),
                  static_cast<int>(std::trunc(b * a)), alpha);
}

// The radius is 45% of the shorter side, held between lo and hi: a 100 by 20 box with limits 4 and
// 8 would get 9 and ends at 8.
float RoundR(float w, float h, float lo, float hi) { return Clampf(0.45f * std::min(w, h), lo, hi); }

// Rows stand still until t1 after being struck, flash and slide out during the next t2, and then
// disappear. A row's place comes from its index, so a vanished row leaves its gap and the others
// don't move up.
void PaintPrizeColumn(const GamePaint& g, float colX, const std::vector<PrizeRow>& rows, bool right, float CW, float AH,
                      float top, double t1, double t2) {
  QPainter* ctx = g.ctx;
  const size_t k = rows.size();
  if (k < 1 || CW < 8) return;
  const float kf = static_cast<float>(k);
  // The height left after k + 1 gaps of 6 is shared out: 7 rows in 398 get (398 - 48) / 7 = 50.
  // The floor of 12 can push a long column past its area, which is why the loop checks the card's
  // bottom.
  const float b = Clampf((AH - 6 * (kf + 1)) / kf, 12, 84);
  for (size_t i = 0; i < k; ++i) {
    const float ry = top + 6 + static_cast<float>(i) * (b + 6);
    if (ry > static_cast<float>(g.h)) break;  // rows below the card show nothing
    const PrizeRow& row = rows[i];
    const double E = row.struckAt > 0 ? g.nowMs - row.struckAt : -1;
    float rx = colX;
    Col fill = right ? ColBytes(196, 32, 42) : ColBytes(18, 52, 128);
    double border = 1;
    if (row.struckAt > 0 && E >= t1 + t2) continue;
    if (row.struckAt > 0 && E >= t1) {
      // q runs from 0 to 1 over t2; the divisor is kept at 1 or more so that a tiny t2 can't blow
      // it up.
      const double q = Clampd((E - t1) / std::max(t2, 1.0), 0, 1);
      // The row holds its place for the first 40% of t2 while it flashes, and slides in the
      // remaining 60%. At q = 0.7 the smoothstep gets 0.5.
      const double s = Smoothstep(Clampd((q - 0.4) / 0.6, 0, 1));
      // The full travel of CW + 48 exceeds the 8 of side margin by 40 plus the row's width, so the
      // row ends wholly outside the card box, left or right according to its column.
      rx += static_cast<float>((CW + 48) * s) * (right ? 1.0f : -1.0f);
      // Swings between 0.10 and 1.0 about every 314 ms, since E is in milliseconds, and drives the
      // brightness of the flash.
      const double G = 0.55 + 0.45 * std::sin(0.02 * E);
      auto tr = [](double v) { return static_cast<int>(std::trunc(v)); };
      fill = right ? ColBytes(tr(220 + 24 * G), tr(48 + 18 * G), tr(52 + 16 * G))
                   : ColBytes(tr(28 + 12 * G), tr(80 + 28 * G), tr(200 + 36 * G));
      border = 2;
    }
    const Box rb {rx, ry, CW, b};
    if (b >= 1 && CW >= 1) {
      const float rad = std::max(std::min(0.45f * std::min(b, CW), std::min(0.4f * b, 10.0f)), 4.0f);
      FillRoundExact(ctx, rb, rad, fill);
      StrokeRoundExact(ctx, rb, rad, right ? ColBytes(255, 150, 150) : ColBytes(150, 196, 255), border);
    }
    GameLabel(g, row.label, Box {rx + 6, ry, std::max(CW - 12, 4.0f), std::max(b - 4, 8.0f)},
              FamilyStyle(kFont, std::min(0.52f * b, 34.0f), gamecol::White(), false, true));
  }
}

// Darkens the whole card first and then centres the panel on it, so it must be painted after
// everything it is to cover. Emphasis gives a larger panel and a stronger shade: in a box 1000
// wide the panel is 860 instead of 620.
void PaintDealPanel(const GamePaint& g, const DealPanelText& d) {
  QPainter* ctx = g.ctx;
  const float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h;
  if (w > 0 && h > 0) FillRect(ctx, g.box, ColBytes(4, 2, 6, d.emphasis ? 196 : 120));
  const float pw = d.emphasis ? std::min(0.86f * w, 880.0f) : std::min(0.7f * w, 620.0f);
  const float ph = d.emphasis ? std::min(0.62f * h, 420.0f) : std::min(0.42f * h, 240.0f);
  const Box panel {x + (w - pw) / 2, y + (h - ph) / 2, pw, ph};
  if (pw >= 1 && ph >= 1) {
    const float rad = RoundR(pw, ph, 4, 22);
    FillRoundExact(ctx, panel, rad, ColBytes(28, 16, 10, 248));
    StrokeRoundExact(ctx, panel, rad, gamecol::Gold(), d.emphasis ? 3.5 : 2);
  }
  GameLabel(g, d.title, Box {panel.x + 18, panel.y + 0.08f * ph, pw - 36, 0.2f * ph},
            FamilyStyle(kFont, std::min(0.14f * ph, 28.0f), ColBytes(255, 206, 110), false, true));
  // Without a sub line the value may fill 30% to 80% of the panel height; with one it stops at
  // 66%, clear of the sub line at 74%.
  if (!d.value.empty())
    GameLabel(g, d.value, Box {panel.x + 24, panel.y + 0.3f * ph, pw - 48, d.sub.empty() ? 0.5f * ph : 0.36f * ph},
              FamilyStyle(kFont, std::min(0.28f * ph, 48.0f), ColBytes(255, 236, 180), true, true));
  if (!d.sub.empty())
    GameLabel(g, d.sub, Box {panel.x + 18, panel.y + 0.74f * ph, pw - 36, 0.16f * ph},
              FamilyStyle(kFont, std::min(0.1f * ph, 20.0f), ColBytes(236, 214, 186), false, false));
}

}  // namespace

bool PaintOpenTheBox(OverlayMetal::Impl& impl, const OverlayFrame& frame, Canvas& canvas, const Box& box,
                     const PackedRecords& records, const ThemeLook& look, int w, int h) {
  GamePaint g;
  g.ctx = canvas.ctx.get();
  g.canvas = &canvas;
  g.look = look;
  g.box = box;
  g.w = w;
  g.h = h;
  g.nowMs = GameNowMs();
  QPainter* ctx = g.ctx;
  const double now = g.nowMs;

  const BoxPass b = ReadBoxPass(records, frame.gamePhase);
  const bool paused = frame.gamePhase == "paused";
  // Stamps the time only when the phase differs from the last painted one, so repaints within a
  // phase keep its start time.
  if (b.phase != impl.boxPhase) {
    impl.boxPhase = b.phase;
    impl.boxPhaseAtMs = now;
  }

  const float x = box.x, y = box.y, cw0 = box.w, ch0 = box.h;
  if (cw0 > 0 && ch0 > 0) FillRect(ctx, box, ColBytes(12, 6, 14));
  if (cw0 >= 1 && ch0 >= 1) StrokeRoundExact(ctx, box, RoundR(cw0, ch0, 4, 8), ColBytes(196, 142, 58, 160), 1.5);

  // Header.
  const float HH = Clampf(0.2f * ch0, 58, 98);
  const Col titleCol = ColBytes(255, 220, 140);
  // With a player the title shrinks to a small line and the name takes the large type. Both
  // layouts end by 0.54 of HH, where the status line begins.
  if (!b.player.empty()) {
    GameLabel(g, "OPEN THE BOX", Box {x + 8, y + 2, cw0 - 16, 0.22f * HH},
              FamilyStyle(kFont, 0.16f * HH, ColBytes(212, 160, 72), false, true));
    GameLabel(g, b.player, Box {x + 8, y + 0.2f * HH, cw0 - 16, 0.34f * HH},
              FamilyStyle(kFont, 0.3f * HH, titleCol, false, true));
  } else {
    GameLabel(g, "OPEN THE BOX", Box {x + 8, y + 4, cw0 - 16, 0.42f * HH},
              FamilyStyle(kFont, 0.36f * HH, titleCol, false, true));
  }
  GameLabel(g, BoxStatusText(b, paused), Box {x + 8, y + 0.54f * HH, cw0 - 16, 0.2f * HH},
            FamilyStyle(kFont, 0.16f * HH, ColBytes(236, 214, 186), false, false));

  // Decision clock.
  // Every step the player decides against time (pick, offer, swap or keep)
  // shows its clock, and so do the opens that follow.
  const bool clockStep = b.phase == "play" || b.phase == "offer" || b.phase == "swap" || b.phase == "opening" ||
                         b.phase == "swapwait";
  // Needs both an end and a total. A pause shows the clock whatever the phase is; when the test
  // fails, the clock fields in impl are left as they were.
  if (b.clockEndMs > 0 && b.clockTotalMs > 0 && (clockStep || paused)) {
    const float BH = b.phase == "offer" ? Clampf(0.18f * HH, 12, 18) : Clampf(0.12f * HH, 8, 12);
    const Box bar {x + 28, y + 0.78f * HH, std::max(cw0 - 56, 8.0f), BH};
    if (bar.w >= 1 && BH >= 1) {
      const float rad = std::max(std::min(0.45f * std::min(BH, bar.w), 0.5f * BH), 4.0f);
      FillRoundExact(ctx, bar, rad, ColBytes(36, 20, 14));
      StrokeRoundExact(ctx, bar, rad, ColBytes(196, 142, 64, 180), 1);
    }
    // The card carries only the empty trough. The deadline, the total and the area to fill are
    // handed over through impl, with any earlier hold cleared.
    impl.clockHold = false;
    impl.clockHeldMs = 0;
    impl.clockDeadlineMs = b.clockEndMs;
    impl.clockTotalMs = b.clockTotalMs;
    if (w > 0 && h > 0) {
      impl.clockShown = true;
      // The area is the trough less 2 on each side, as fractions of the card size: a bar at x =
      // 38, 344 wide, on a card 800 wide gives 0.05 and 0.425. A card without size would divide by
      // zero, hence the check above.
      impl.clockRect[0] = (bar.x + 2) / static_cast<float>(w);
      impl.clockRect[1] = (bar.y + 2) / static_cast<float>(h);
      impl.clockRect[2] = std::max(bar.w - 4, 1.0f) / static_cast<float>(w);
      impl.clockRect[3] = std::max(BH - 4, 1.0f) / static_cast<float>(h);
    } else {
      impl.clockShown = false;
    }
  }

  // Prize board.
  const PrizeBoard board = ArrangePrizes(b.prizes);
  // Columns and grid share this top edge and height. With ch0 = 500, HH is 98 and AH becomes 500 -
  // 98 - 6 - 8 = 388.
  const float top = y + HH + 6;
  const float AH = std::max(y + ch0 - top - 8, 20.0f);
  const size_t np = std::max<size_t>(b.prizes.size(), 1);
  // More prizes make narrower columns and leave more room for the grid. With 22 prizes on a card
  // 1200 wide, 18% would be 216, and the cap brings it to 168.
  const float frac = np < 7 ? 0.3f : (np < 13 ? 0.24f : 0.18f);
  const float cap = np < 7 ? 280.0f : (np < 13 ? 220.0f : 168.0f);
  const float CW = std::max(std::min(frac * cw0, cap), 96.0f);
  const float rightX = x + cw0 - 8 - CW;
  PaintPrizeColumn(g, x + 8, board.left, false, CW, AH, top, b.t1, b.t2);
  PaintPrizeColumn(g, rightX, board.right, true, CW, AH, top, b.t1, b.t2);

  // Box grid.
  const float gx = x + 8 + CW + 8;
  const float GW = std::max(rightX - 8 - gx, 40.0f);
  const size_t count = b.cells.size();
  const int C = count < 5 ? 2 : (count < 10 ? 3 : (count < 17 ? 4 : 5));
  // Rounds up so that a part-filled last row counts: 22 boxes in 5 columns need 5 rows. Without
  // boxes R is 0, and the height below divides by 1 instead.
  const size_t R = (count + static_cast<size_t>(C) - 1) / static_cast<size_t>(C);
  const float gap = std::max(0.03f * std::min(AH, GW), 4.0f);
  const float cw = (GW - (static_cast<float>(C) + 1) * gap) / static_cast<float>(C);
  const float rdiv = R < 2 ? 2.0f : static_cast<float>(R) + 1;
  const float ch = (AH - rdiv * gap) / static_cast<float>(std::max<size_t>(R, 1));
  const BoxTimes times = BoxWindow(b.t1, b.t2);
  // Read by the same index as b.cells in the loop below, so it must hold a look for every cell.
  const std::vector<BoxLook> looks = BoxLooks(b, board.lookup, now);
  bool anyWindow = false;
  // While some box is in its opening window, the boxes outside theirs are painted at 55%
  // brightness.
  for (const BoxLook& l : looks) anyWindow = anyWindow || l.inWindow;
  std::vector<Fly> flies;
  const bool drawBoxes = cw >= 12 && ch >= 12;
  for (size_t i = 0; i < count; ++i) {
    const Cell& c = b.cells[i];
    const BoxLook& l = looks[i];
    const float col = static_cast<float>(i % static_cast<size_t>(C));
    const float row = static_cast<float>(i / static_cast<size_t>(C));
    const float cx = gx + gap + col * (cw + gap), cy = top + gap + row * (ch + gap);
    // Collected before the size and position test, with a start area inside the cell, so a card
    // appears even where its box isn't drawn. It waits until times.d has passed.
    if (l.flying && l.elapsed >= times.d)
      flies.push_back({c.label, l.elapsed, l.high, Box {cx + 0.18f * cw, cy + 0.22f * ch, 0.64f * cw, 0.36f * ch}});
    // Boxes too small to draw, or below the card, show nothing (their cards still fly).
    if (drawBoxes && cy <= static_cast<float>(h)) {
      const double a = (anyWindow && !l.inWindow) ? 0.55 : 1.0;

      const float bodyW = 0.72f * cw, bodyH = 0.46f * ch;
      const float bx = cx + 0.14f * cw, by = cy + 0.42f * ch;
      const float lift = static_cast<float>(LidLift(l.lift, ch));
      const bool own = c.players;
      if (bodyW >= 1)
        FillEllipse(ctx, Box {bx + 4, by + bodyH - 4, bodyW, 8},
                    ColBytes(0, 0, 0, static_cast<int>(std::trunc(80 * a))));
      // The slanted right side comes before the front face, band and lid, which overlap its edges.
      FillPolygon(ctx,
                  {QPointF(bx + bodyW, by + 4), QPointF(bx + bodyW + 0.08 * cw, by - 0.08 * ch),
                   QPointF(bx + bodyW + 0.08 * cw, by + bodyH - 0.12 * ch), QPointF(bx + bodyW, by + bodyH - 2)},
                  own ? Dim(96, 24, 20, a) : Dim(92, 46, 18, a));
      if (bodyW >= 1 && bodyH >= 1)
        FillRoundExact(ctx, Box {bx, by, bodyW, bodyH}, RoundR(bodyH, bodyW, 4, 6),
                       own ? Dim(168, 52, 36, a) : Dim(146, 78, 32, a));
      FillRect(ctx, Box {bx, by + 0.38f * bodyH, bodyW, std::max(0.12f * bodyH, 3.0f)}, Dim(232, 184, 72, a));
      // At rest the lid reaches 0.08 of bodyH down over the front; the lift moves it straight up
      // from there.
      const Box lid {bx - 2, by - 0.34f * bodyH - lift, bodyW + 4, 0.42f * bodyH};
      if (lid.w >= 1 && lid.h >= 1)
        FillRoundExact(ctx, lid, RoundR(lid.h, lid.w, 4, 5), own ? Dim(210, 72, 42, a) : Dim(196, 122, 48, a));
      FillRect(ctx, Box {lid.x + 0.42f * lid.w, lid.y + lid.h - 3, 0.16f * lid.w, 6}, Dim(250, 214, 120, a));
      // The number goes once the lid is 45% open.
      if (l.lift < 0.45)
        GameLabel(
            g, own ? "YOURS" : std::to_string(c.number), Box {bx + 2, by + 0.52f * bodyH, bodyW - 4, 0.42f * bodyH},
            FamilyStyle(kFont, std::min(0.36f * bodyH, own ? 12.0f : 18.0f), ColBytes(255, 236, 210), false, true));
      // The plate stands on the body's top edge and is painted after the lid, so it covers it.
      // High prizes are red and the others blue, like the right and left columns.
      if (l.plate) {
        const float PH = std::max(0.46f * bodyH, 16.0f);
        const Box plate {bx + 3, by - PH, bodyW - 6, PH};
        if (plate.w >= 1 && PH >= 1) {
          const float rad = RoundR(PH, plate.w, 4, 5);
          FillRoundExact(ctx, plate, rad, l.high ? Dim(196, 32, 42, a) : Dim(18, 72, 168, a));
          StrokeRoundExact(ctx, plate, rad, l.high ? ColBytes(255, 170, 170) : ColBytes(170, 210, 255), 1.2);
        }
        GameLabel(g, c.label, Box {bx + 6, by - PH + 2, bodyW - 12, PH - 4},
                  FamilyStyle(kFont, std::min(0.42f * PH, 15.0f), Col {1.0f, 0.95f, 0.86f, 1.0f}, true, true));
      }
    }
  }

  // Flying prize cards.
  const float tw = std::min(0.82f * cw0, 1100.0f), th = std::min(0.42f * ch0, 420.0f);
  // Flying cards end centred across, with 36% of the spare height above them.
  const float tx = x + (cw0 - tw) * 0.5f, ty = y + (ch0 - th) * 0.36f;
  for (const Fly& fl : flies) {
    // Blends place and size from the box to the target: at 0.5, a card starting 100 wide with a
    // target of 900 is 500 wide.
    const double gr = FlyGrowth(fl.elapsed, times);
    const float fw = std::max(static_cast<float>(fl.start.w + (tw - fl.start.w) * gr), 8.0f);
    const float fh = std::max(static_cast<float>(fl.start.h + (th - fl.start.h) * gr), 8.0f);
    const float fx = static_cast<float>(fl.start.x + (tx - fl.start.x) * gr);
    const float fy = static_cast<float>(fl.start.y + (ty - fl.start.y) * gr);
    const Box card {fx, fy, fw, fh};
    const float rad = std::max(std::min(0.45f * std::min(fw, fh), std::min(0.28f * fh, 24.0f)), 4.0f);
    FillRoundExact(ctx, card, rad, fl.high ? ColBytes(176, 28, 40, 245) : ColBytes(16, 58, 150, 245));
    StrokeRoundExact(ctx, card, rad, fl.high ? ColBytes(255, 170, 170) : ColBytes(186, 214, 255),
                     std::max(2 + 2 * gr, 1.5));
    GameLabel(g, fl.label, Box {fx + 0.06f * fw, fy + 0.12f * fh, 0.88f * fw, 0.76f * fh},
              FamilyStyle(kFont, std::min(0.46f * fh, 64.0f), ColBytes(255, 236, 186), true, true));
  }

  const DealPanelText deal = DealPanelFor(b);
  if (deal.shown) PaintDealPanel(g, deal);

  // The upload comes last because it flushes the canvas; anything painted later would miss this
  // frame.
  return UploadGameCard(impl, canvas);
}
