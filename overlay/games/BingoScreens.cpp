/*
 * Paints the bingo screens into the box of a GamePaint: the number board with its call panel, the
 * results list and the song screen. The painters derive their sizes from that box and place text
 * downward, so they adapt to its shape without a separate layout step. A pause or a claim
 * announcement takes the place of the called number on the board, and PaintMusicSong hands the
 * whole box to PaintMusicClaim when there is an announcement. No state is kept between calls; the
 * level bars move because their phase is read from the clock.
 */
#include "overlay/games/GameScreens.h"

#include "overlay/CardKeys.h"
#include "overlay/PaintHelpers.h"
#include "plugin/frame/OverlayFrame.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

void PaintBingoBoard(const GamePaint& g, const OverlayFrame& f, const MainPass& m, const CommonPass& common) {
  QPainter* ctx = g.ctx;
  const float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h;
  const std::string& phase = f.gamePhase;
  // The call panel takes the left 34% of the width; the number grid gets the rest after a gap of
  // 10.
  const float L = 0.34f * w;

  // A pause is tested before the announcement, so a claim text does not show while the game is
  // paused. The claim detail, when present, replaces the plain pause word.
  if (phase == "paused" || phase == "housewait") {
    const float z = std::min(0.16f * L, 22.0f);
    GameLabel(g, !m.claimDetail.empty() ? m.claimDetail : gUi.paused, Box {x, y, L, 2.4f * z},
              GameStyle(g, z, gamecol::Gold(), true));
  } else if (!m.announce.empty()) {
    GameLabel(g, m.announce, Box {x, y + 0.2f * h, L, 0.4f * h},
              GameStyle(g, std::min(0.2f * L, 28.0f), gamecol::Gold(), true));
  } else {
    const std::string number = f.gameHeadline.empty() ? "?" : f.gameHeadline;
    // Three or more bytes drop to a fixed 28 so that a longer headline fits the panel. With L =
    // 100, "42" is drawn at 55 and "100" at 28.
    const float size = number.size() >= 3 ? 28.0f : std::min(0.55f * L, 84.0f);
    GameLabel(g, number, Box {x, y + 0.08f * h, L, 0.42f * h}, GameStyle(g, size, gamecol::Gold(), true));
    GameLabel(g, gUi.called, Box {x, y + 0.54f * h, L, 28}, GameStyle(g, 16, gamecol::SoftWhite(), true));
    std::string recent;
    for (const std::string& piece : SplitCommas(m.recent)) {
      // Skipping empty pieces keeps doubled or trailing commas from widening the gaps.
      if (piece.empty()) continue;
      if (!recent.empty()) recent += "   ";
      recent += piece;
    }
    GameLabel(g, recent, Box {x, y + 0.68f * h, L, 0.24f * h}, GameStyle(g, 16, g.look.text, true));
  }

  // The ranges 15, 30 and 75 have their own shapes of 3 by 5, 3 by 10 and 5 by 15 (rows by
  // columns). Any other range uses 9 rows of 10, enough for 90 numbers.
  const int n = BingoRange(common.balls);
  const int cols = n == 15 ? 5 : (n == 30 ? 10 : (n == 75 ? 15 : 10));
  const int rows = n == 15 ? 3 : (n == 30 ? 3 : (n == 75 ? 5 : 9));
  // Slot 0 is unused, so a number is its own index. The range test below must come before the
  // write, because the board text may hold values outside the array.
  bool called[91] = {};
  for (const std::string& piece : SplitCommas(m.board)) {
    const int k = PackedInt(piece);
    if (k >= 1 && k <= n && k <= 90) called[k] = true;
  }
  // The tighter of the two directions sets the side, which keeps cells square, and 2 is taken off
  // for the gap. For n = 90, h = 450 and w = 1000, L is 340, so the limits are 50 and 65 and the
  // side is 48.
  const float c = std::max(std::min(h / static_cast<float>(rows), (w - L - 10) / static_cast<float>(cols)) - 2, 4.0f);
  for (int k = 1; k <= n; ++k) {
    // Numbers start at 1 but columns and rows at 0, hence k - 1. With 15 columns, 17 lands in
    // column 1 of row 1.
    const int col = (k - 1) % cols, row = (k - 1) / cols;
    const Box cell {x + L + 10 + static_cast<float>(col) * (c + 2), y + static_cast<float>(row) * (c + 2), c, c};
    FillRoundExact(ctx, cell, std::min(4.0f, 0.5f * c), called[k] ? gamecol::Gold(220) : gamecol::White(55));
    GameLabel(g, std::to_string(k), cell,
              GameStyle(g, std::min(0.45f * c, 14.0f), called[k] ? ColBytes(20, 20, 24) : g.look.text, false));
  }
}

void PaintBingoResults(const GamePaint& g, const OverlayFrame& f, const MainPass& m) {
  const float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h, bottom = y + h;
  if (w > 0 && h > 0) FillRect(g.ctx, g.box, g.look.fill);
  const float B = Clampf(0.1f * h, 18, 36);
  GameFitLabel(g, "Thanks for playing", Box {x + 8, y + 8, w - 16, B}, GameStyle(g, 12, gamecol::Gold(), false), 12,
               0.72f * B);
  const float T = Clampf(0.16f * h, 28, 64);
  GameFitLabel(g, f.gameTitle.empty() ? "Bingo" : f.gameTitle, Box {x + 8, y + B + 16, w - 16, T},
               GameStyle(g, 16, g.look.text, true), 16, 0.55f * T);
  // Winner rows must end above this line, which leaves a strip at the bottom. For h = 400 it lies
  // 8 + 14 + 16 = 38 above the bottom edge.
  const float limit = bottom - 8 - Clampf(0.035f * h, 8, 14) - 16;
  float Y = y + B + T + 28;
  for (const TextPair& win : m.wins) {
    if (Y + 20 > limit) break;
    // Each row takes 28% of the room still left, so early winners are drawn larger than later
    // ones. With 100 left the first row is 28 high and uses 34 with its gap; the next has 66 left
    // and falls to the minimum of 22. Winners that no longer fit are dropped.
    const float z = Clampf(0.28f * (limit - Y), 22, 48);
    GameFitLabel(g, win.first.empty() ? "Ticket winner" : win.first, Box {x + 8, Y, w - 16, z},
                 GameStyle(g, 14, gamecol::White(), false), 14, 0.62f * z);
    Y += z + 6;
  }
}

void PaintMusicClaim(const GamePaint& g, const OverlayFrame& f, const MainPass& m) {
  const float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h;
  std::string text;
  if (f.gamePhase == "paused" || f.gamePhase == "housewait")
    text = !m.claimDetail.empty() ? m.claimDetail : gUi.paused;
  else
    text = m.announce;
  // The narrowest limit wins: a box of 300 by 200 gives 21 from the width, below 24 from the
  // height and the cap of 28.
  const float mm = std::min({0.07f * w, 0.12f * h, 28.0f});
  GameLabel(g, text, Box {x, y, w, std::min(3.4f * mm, 0.42f * h)}, GameStyle(g, mm, gamecol::Gold(), true));
}

void PaintMusicSong(const GamePaint& g, const OverlayFrame& f, const MainPass& m) {
  // A claim replaces the whole song screen, so this test has to precede all drawing.
  if (!m.announce.empty()) {
    PaintMusicClaim(g, f, m);
    return;
  }
  QPainter* ctx = g.ctx;
  const float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h, bottom = y + h;
  const float P = std::max(24.0f, h);
  // The sleeve is a square limited by both directions, which leaves most of the width to the text
  // column. A box of 1000 by 300 gives min(174, 280) = 174.
  const float D = std::min(0.58f * P, 0.28f * w);

  // Sleeve.
  if (ctx && D > 0) {
    // Save and restore confine the rounded clip to the gradient; otherwise it would also cut the
    // bars and text drawn later.
    ctx->save();
    ClipRound(ctx, Box {x, y, D, D}, 16);
    QLinearGradient grad(QPointF(x, y), QPointF(x, y + D));
    grad.setColorAt(0, QColor(24, 18, 40));
    grad.setColorAt(1, QColor(8, 8, 14));
    ctx->fillRect(QRectF(x, y, D, D), grad);
    ctx->restore();
  }
  if (D >= 1)
    StrokeRoundExact(ctx, Box {x, y, D, D}, std::max(4.0f, std::min(0.45f * D, 16.0f)), gamecol::Gold(),
                     std::max(0.014f * D, 1.6f));

  // Record.
  const double cx = x + 0.5 * D, cy = y + 0.3 * D, r = 0.25 * D;
  // The record's centre sits at 0.3 of the sleeve's height with a radius of a quarter side, so it
  // ends at 0.55 and clears the captions that start at 0.64. For D = 200 the radius is 50 and the
  // lower edge is at 110.
  if (2 * r >= 1) FillDisc(ctx, cx, cy, r, ColBytes(32, 32, 40));
  if (ctx && r > 0) {
    // The pens and the empty brush set here are undone by the restore, so later drawing does not
    // inherit them.
    ctx->save();
    QPen pen(ToQColor(gamecol::Gold()));
    pen.setWidthF(std::max(0.055 * r, 2.0));
    ctx->setPen(pen);
    ctx->setBrush(Qt::NoBrush);
    ctx->drawEllipse(QPointF(cx, cy), r, r);
    QPen groove(ToQColor(gamecol::White(70)));
    groove.setWidthF(std::max(0.018 * r, 1.0));
    ctx->setPen(groove);
    for (double k : {0.84, 0.72, 0.6}) ctx->drawEllipse(QPointF(cx, cy), k * r, k * r);
    ctx->restore();
  }
  if (0.76 * r >= 1) FillDisc(ctx, cx, cy, 0.38 * r, ColBytes(255, 210, 90));
  FillDisc(ctx, cx, cy, std::max(0.09 * r, 2.0), ColBytes(10, 10, 14));

  GameLabel(g, "TAVRO", Box {x, y + 0.64f * D, D, 0.132f * D}, GameStyle(g, 0.12f * D, gamecol::Orange(), true));
  StrokeLine(ctx, x + 0.33 * D, y + 0.8 * D, x + 0.67 * D, y + 0.8 * D, ColBytes(34, 211, 238, 230),
             std::max(0.012 * D, 1.5));
  const float t = 0.078f * D;
  GameLabel(g, "MUSIC BINGO", Box {x, y + 0.82f * D, D, 1.4f * t}, GameStyle(g, t, gamecol::White(), true));

  // Level bars.
  if (D / 22 > 0) {
    const float E = y + D + std::min(0.04f * P, 10.0f);
    // The bars use the room below the sleeve, up to 48. With no room there M is 0, every bar
    // height is 0 and none is filled.
    const float M = std::max(std::min(bottom - E - 4, 48.0f), 0.0f);
    const double s = NowSec() * 6;
    for (int i = 0; i < 18; ++i) {
      // The sine is moved into 0 to 1 and then into 0.25 to 1, so a bar never shrinks away: with M
      // = 40 it swings between 10 and 40. The 0.7 * i offset puts neighbours out of step, which
      // makes a travelling wave.
      const float a = static_cast<float>((0.25 + 0.75 * (0.5 + 0.5 * std::sin(0.7 * i + s))) * M);
      if (a > 0)
        FillRect(ctx, Box {x + static_cast<float>(i) * D / 18, E + (M - a) / 2, D / 22, a}, gamecol::Gold(200));
    }
  }

  // Text column.
  const float tx = x + D + std::min(0.02f * w, 14.0f);
  const float tw = std::max(8.0f, x + w - tx);
  float Y = y;
  // Estimates the font size at which a text fits the column, taking 0.56 of the size as the
  // average character width. A text of 20 bytes in a column of 280 gives 25, then the cap applies,
  // with 6 as the floor. It counts bytes, so text with multibyte UTF-8 characters comes out
  // smaller.
  auto fitSize = [&](const std::string& s, float cap) {
    return std::max(std::min(tw / (std::max(1.0f, static_cast<float>(s.size())) * 0.56f), cap), 6.0f);
  };
  const std::string title = m.nowTitle.empty() ? "Now playing" : m.nowTitle;
  const float u = fitSize(title, std::min(0.08f * tw, 34.0f));
  GameLabel(g, title, Box {tx, Y, tw, 1.25f * u}, GameStyle(g, u, gamecol::White(), false));
  Y += 1.25f * u + 2;
  // Y advances only for parts that are present, so a missing artist, progress or clock leaves no
  // blank line.
  if (!m.nowArtist.empty()) {
    const float v = fitSize(m.nowArtist, std::min(0.8f * u, 24.0f));
    GameLabel(g, m.nowArtist, Box {tx, Y, tw, 1.25f * v}, GameStyle(g, v, gamecol::Gold(230), false));
    Y += 1.25f * v + 4;
  }
  if (!m.progPlayed.empty()) {
    const float p = std::min(0.06f * tw, 16.0f);
    GameLabel(g, "Songs  " + m.progPlayed + " / " + m.progTotal, Box {tx, Y, tw, 1.4f * p},
              GameStyle(g, p, gamecol::SoftWhite(), false));
    Y += 1.5f * p;
  }
  auto secondsText = [](const std::string& s) {
    // Rounding up keeps a countdown at 1 until it truly reaches zero: "3.2" reads 4. The clamp
    // keeps the value within what the integer conversion can hold.
    const double v = std::ceil(PackedReal(s));
    const double lim = 1e9;
    return std::to_string(static_cast<long long>(Clampd(v, -lim, lim)));
  };
  std::string clock;
  if (!m.clipLeft.empty()) clock = "Clip " + secondsText(m.clipLeft) + "s";
  if (!m.breakLeft.empty()) {
    // The separator is added only when a clip time precedes the break time on this shared line.
    if (!clock.empty()) clock += "   \xC2\xB7   ";
    clock += "Break " + secondsText(m.breakLeft) + "s";
  }
  if (!clock.empty()) {
    GameLabel(g, clock, Box {tx, Y, tw, 22}, GameStyle(g, 16, gamecol::Amber(), false));
    Y += 24;
  }
  for (const TextPair& song : m.past) {
    std::string text = song.first;
    if (!song.second.empty()) text += "  \xE2\x80\x94  " + song.second;
    const float q = fitSize(text, std::min(0.045f * tw, 18.0f));
    // The first song that would cross the bottom margin ends the list, even if a later one would
    // need less height.
    if (Y + 1.3f * q > bottom - 4) break;
    GameLabel(g, text, Box {tx, Y, tw, 1.3f * q}, GameStyle(g, q, gamecol::Gold(), false));
    Y += 1.3f * q;
  }
}
