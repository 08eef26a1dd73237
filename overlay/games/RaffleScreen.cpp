/*
 * Paints the raffle card: counts of called and remaining tickets at the top, a grid of called
 * tickets at the foot, and between them the draw, the winning ticket or a waiting message.
 * PaintRaffle first takes the count line off its area, then reserves the grid's height, so the
 * middle view works with what is left. In the draw view it also hands the countdown's times and
 * position to impl. CalledGrid fits the tiles, and RaffleInk chooses dark or light text for both
 * tiles and the winning ticket.
 */
#include "overlay/games/GameScreens.h"

#include "plugin/frame/OverlayFrame.h"

#include <QPen>
#include <algorithm>
#include <cmath>

namespace {

const Col kRaffleAccent = ColBytes(255, 214, 120);
const Col kTicketFallback = ColBytes(234, 179, 8);
const Col kTicketEdge = ColBytes(255, 236, 170);
const Col kDarkInk = ColBytes(24, 18, 12);
const Col kLightInk = ColBytes(255, 248, 230);
const Col kSlot = ColBytes(48, 28, 12);

// Truncates rather than rounds, so 0.5 gives 127; the brightness limit in RaffleInk works on these
// values.
int Byte(float v) { return static_cast<int>(std::trunc(255.0f * Clampf(v, 0, 1))); }

// Bytes of a text (the size rules count bytes).
float Len(const std::string& s) { return static_cast<float>(s.size()); }

}  // namespace

// The weights add up to 100, so brightness runs from 0 to 25500 and dark ink starts just above 140
// of 255. White scores 25500 and gets dark ink; pure red scores 7650 and gets light ink.
Col RaffleInk(const Col& c) {
  const int brightness = 30 * Byte(c.r) + 59 * Byte(c.g) + 11 * Byte(c.b);
  return brightness >= 14001 ? kDarkInk : kLightInk;
}

namespace {

// Fills rows from the left with one tile per called ticket, adding columns until the tiles are
// tall enough to read. Y0 is the top of the grid, while y and h give the whole area, from which
// the lower limit is taken.
void CalledGrid(const GamePaint& g, const RafflePass& r, float Y0, float x, float y, float w, float h, bool paused) {
  QPainter* ctx = g.ctx;
  GameLabel(g, "CALLED", Box {x, Y0, w, 24}, GameStyle(g, 16, kRaffleAccent, true));
  const float T = Y0 + 26;
  // When paused, 40 px stay free for the label that PaintRaffle draws there afterwards.
  const float stop = y + h - (paused ? 40.0f : 4.0f);
  const float R = std::max(18.0f, stop - T);
  const size_t n = r.called.size();
  int m = w > 640 ? 4 : (w > 420 ? 3 : 2);
  auto tileHeight = [&](int cols) {
    const size_t rows = (n + static_cast<size_t>(cols) - 1) / static_cast<size_t>(cols);
    // With no tickets there are no rows, and dividing by them must be avoided.
    if (rows < 1) return R;
    return (R - 4.0f * (static_cast<float>(rows) - 1)) / static_cast<float>(rows);
  };
  float th = tileHeight(m);
  // Stops at 22 px or 10 columns. With 20 tickets, R = 150 and 2 columns, tiles would be 11.4 px
  // high; 3 columns give 18 and 4 give 26.8, which is enough.
  while (th < 22 && m < 10) {
    ++m;
    th = tileHeight(m);
  }
  // The floor of 16 can make the grid taller than its space; the loop below then ends at the first
  // tile that would cross the limit.
  th = Clampf(th, 16, 44);
  const float tw = (w - 6.0f * (static_cast<float>(m) - 1)) / static_cast<float>(m);
  for (size_t i = 0; i < n; ++i) {
    const float col = static_cast<float>(i % static_cast<size_t>(m));
    const float row = static_cast<float>(i / static_cast<size_t>(m));
    const Box tile {x + col * (tw + 6), T + row * (th + 4), tw, th};
    if (tile.y + th > stop) break;
    const Called& c = r.called[i];
    const Col colour = HexCol(c.colour, kTicketFallback);
    if (tw >= 1 && th >= 1)
      FillRoundExact(ctx, tile, std::max(4.0f, std::min(0.45f * std::min(th, tw), std::min(0.28f * th, 10.0f))),
                     colour);
    const std::string text = c.number.empty() ? c.label : c.number + " " + c.label;
    float size;
    // Text with a hyphen is sized by its length, other text by the tile alone. At tw = 100 and th
    // = 30, 24 bytes allow about 7.2 px, raised to the floor of 10.
    if (text.find('-') != std::string::npos)
      size = std::max(std::min(tw / std::max(4.0f, 0.58f * Len(text)), 0.38f * th), 10.0f);
    else
      size = std::max(std::min(0.28f * tw, 0.42f * th), 11.0f);
    GameLabel(g, text, tile, GameStyle(g, size, RaffleInk(colour), false));
  }
}

}  // namespace

// Reads the records once, then draws from top to foot. The local y and h shrink after the count
// line, so positions below are relative to the remaining area, not to the card box.
void PaintRaffle(GamePaint& g, OverlayMetal::Impl& impl, const OverlayFrame& f, const PackedRecords& recs,
                 const CommonPass& common) {
  QPainter* ctx = g.ctx;
  const RafflePass r = ReadRafflePass(recs, f.gamePhase);
  const bool paused = f.gamePhase == "paused";
  float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h;

  if (r.showCalled || r.showLeft) {
    const float cs = Clampf(0.07f * h, 22, 34);
    const std::string called = CountLine(r.showCalled, r.slips ? "SLIPS CALLED" : "TICKETS CALLED", r.calledCount);
    const std::string left = CountLine(r.showLeft, r.slips ? "SLIPS LEFT" : "TICKETS LEFT", r.leftCount);
    const TextStyle st = GameStyle(g, 0.62f * cs, kRaffleAccent, false);
    // Two counts share the line half and half; a single one gets the full width.
    if (r.showCalled && r.showLeft) {
      GameLabel(g, called, Box {x, y, 0.5f * w, cs}, st);
      GameLabel(g, left, Box {x + 0.5f * w, y, 0.5f * w, cs}, st);
    } else {
      GameLabel(g, r.showCalled ? called : left, Box {x, y, w, cs}, st);
    }
    y += cs + 4;
    h = std::max(8.0f, h - cs - 4);
  }

  float G = 0;
  if (!r.called.empty()) {
    // Reserves 34 px per row of three, up to 6 rows, plus one for the heading. Seven tickets give
    // 3 rows and 136 px, limited to 46 percent of the height. This only sets the space; CalledGrid
    // picks its own columns.
    const float rows = std::min(6.0f, std::ceil(static_cast<float>(r.called.size()) / 3.0f));
    G = std::min(std::max(34.0f * (rows + 1), 88.0f), 0.46f * h);
  }
  const float Y0 = y + h - G;

  const std::string& view = r.view;
  if (view == "draw") {
    const float b = y + h - G;
    const float a = std::max(48.0f, b - y);
    const float d = std::min(120.0f, 0.34f * a);
    GameLabel(g, r.slips ? "WINNING SLIP IS" : "WINNING TICKET NUMBER IS", Box {x + 8, y + 0.16f * a, w - 16, d},
              GameStyle(g, 0.42f * d, kRaffleAccent, false));
    const float sh = std::max(std::min(0.08f * a, 28.0f), 16.0f);
    const float sw = std::max(8.0f, w - 36);
    // The slot sits at 68 percent of the area, or higher if needed to stay 12 px above the grid.
    const Box slot {x + 18, std::min(b - sh - 12, y + 0.68f * a), sw, sh};
    if (sw > 0 && sh > 0) FillRect(ctx, slot, kSlot);
    // Only the empty slot is painted here. The countdown's times go to impl, with the slot's place
    // below.
    impl.clockHold = r.clockHold;
    impl.clockHeldMs = r.clockHeldMs;
    impl.clockDeadlineMs = r.clockEndMs;
    impl.clockTotalMs = r.clockTotalMs;
    // A held clock is judged by its held time, a running one by its end time; a value of zero or
    // less leaves the clock fields below untouched.
    const double inUse = r.clockHold ? r.clockHeldMs : r.clockEndMs;
    if (r.clockTotalMs > 0 && inUse > 0 && g.w >= 1 && g.h >= 1) {
      impl.clockShown = true;
      // Stored as fractions of the canvas, so the place does not depend on pixel size: x = 100 on
      // a width of 400 becomes 0.25.
      impl.clockRect[0] = slot.x / static_cast<float>(g.w);
      impl.clockRect[1] = slot.y / static_cast<float>(g.h);
      impl.clockRect[2] = slot.w / static_cast<float>(g.w);
      impl.clockRect[3] = slot.h / static_cast<float>(g.h);
    }
    if (G > 0) CalledGrid(g, r, Y0, x, y, w, h, paused);
  } else if (view == "show" && !r.ticketText.empty()) {
    const float hs = std::min(72.0f, 0.16f * h);
    const Col colour = HexCol(r.ticketColour, kTicketFallback);
    const Col ink = RaffleInk(colour);
    // With a number, a small caption stands above it in the ticket's colour; without one, the
    // caption takes the whole header.
    if (!r.ticketNumber.empty()) {
      GameLabel(g, r.slips ? "WINNING SLIP IS" : "WINNING TICKET IS", Box {x, y, w, 0.42f * hs},
                GameStyle(g, 0.28f * hs, kRaffleAccent, false));
      GameLabel(g, r.ticketNumber, Box {x, y + 0.38f * hs, w, 0.62f * hs}, GameStyle(g, 0.5f * hs, colour, false));
    } else {
      GameLabel(g, r.slips ? "WINNING SLIP" : "WINNING TICKET", Box {x, y, w, hs},
                GameStyle(g, 0.46f * hs, kRaffleAccent, true));
    }
    const float t = y + hs + 8;
    const float TH = std::max(40.0f, y + h - G - t - 8);
    // The width is also bound to the height, so a wide, low card does not stretch the ticket. With
    // w = 400 and h = 500 it is 344 px, centred with 28 px on either side.
    const float TW = std::min(0.86f * w, 1.2f * h);
    const float tx = x + (w - TW) / 2;
    const Box ticket {tx, t, TW, TH};
    if (TW >= 1 && TH >= 1) {
      const float rad = std::max(4.0f, std::min(0.45f * std::min(TH, TW), std::min(0.12f * TH, 28.0f)));
      FillRoundExact(ctx, ticket, rad, colour);
      StrokeRoundExact(ctx, ticket, rad, kTicketEdge, std::max(0.015f * TH, 3.0f));
    }
    if (ctx) {
      const float pw = std::max(0.008f * TH, 2.0f);
      Col perf = ink;
      perf.r = std::trunc(perf.r * 255) / 255;
      perf.g = std::trunc(perf.g * 255) / 255;
      perf.b = std::trunc(perf.b * 255) / 255;
      perf.a = 160 / 255.0f;
      ctx->save();
      QPen pen(ToQColor(perf));
      pen.setWidthF(pw);
      // Flat caps add no length to the dashes, so the pattern below keeps its measure.
      pen.setCapStyle(Qt::FlatCap);
      // Qt counts dashes in pen widths: 6 on, 4 off in pixels.
      pen.setDashPattern({6.0 / pw, 4.0 / pw});
      ctx->setPen(pen);
      ctx->drawLine(QPointF(tx + 0.22f * TW, t + 14), QPointF(tx + 0.22f * TW, t + TH - 14));
      ctx->restore();
    }
    GameLabel(g, r.slips ? "WINNING SLIP" : "WINNING TICKET", Box {tx + 8, t + 8, TW - 16, 0.16f * TH},
              GameStyle(g, std::max(0.08f * TH, 14.0f), ink, false));
    // Fits the text by its byte count: at TW = 344, 8 bytes allow 240.8 / 4.96 = 48.5 px. The
    // ticket's height sets a second limit, and 12 px is the floor.
    const float size =
        std::max(std::min(0.7f * TW / (0.62f * std::max(1.0f, Len(r.ticketText))), 0.78f * 0.72f * TH), 12.0f);
    GameLabel(g, r.ticketText, Box {tx + 0.26f * TW, t + 0.2f * TH, 0.7f * TW, 0.72f * TH},
              GameStyle(g, size, ink, false));
    if (G > 0) CalledGrid(g, r, Y0, x, y, w, h, paused);
  } else {
    // Also reached in the show view while the ticket text is still empty.
    const float s = std::min(0.28f * h, 96.0f);
    GameLabel(g, "A RAFFLE IS ABOUT TO START", Box {x + 8, y + 0.28f * h, w - 16, s},
              GameStyle(g, 0.42f * s, kRaffleAccent, true));
    GameLabel(g, common.host ? "The host will begin it" : "Watch the screen",
              Box {x + 8, y + 0.28f * h + s, w - 16, 0.6f * s}, GameStyle(g, 0.28f * s, g.look.text, true));
  }

  // Drawn last, in the strip that CalledGrid leaves free while paused.
  if (paused) GameLabel(g, "Paused", Box {x, y + h - 36, w, 32}, GameStyle(g, 22, gamecol::Gold(), true));
}
