/*
 * Paints the two screens of the touch game: the lead-in with its countdown, and the board with its
 * votes. PaintTouchBoard first hands the newest state to UpdateTouchSlide and then draws the
 * pieces between the positions kept in impl.TouchSlide, so that call has to come before they are
 * read. The layout runs one way: header and score fix the board's top, the board's side fixes the
 * cell size, and the room left beside it fixes the vote tiles.
 */
#include "overlay/games/GameScreens.h"

#include "overlay/UiWords.h"
#include "overlay/games/TouchSlide.h"
#include "plugin/frame/OverlayFrame.h"

#include <algorithm>
#include <cmath>

namespace {

const Col kTextWhite = ColBytes(245, 245, 250);

// The modes pair up as in the pong and brk flags of PaintTouchBoard, and an unknown mode counts as
// Snake in both places.
std::string GameName(const std::string& mode) {
  if (mode == "pong" || mode == "dodge") return "Pong";
  if (mode == "break" || mode == "catch") return "Breakout";
  return "Snake";
}

}  // namespace

void PaintTouchIntro(const GamePaint& g, const OverlayFrame& f, const MainPass& m, const CommonPass& common) {
  const float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h;
  const std::string name = GameName(m.tmode);
  std::string title;
  if (g.paused) {
    title = name + "  \xC2\xB7  " + gUi.pause;
  } else if (common.host) {
    title = name + " is about to start";
  } else {
    // Seconds are rounded up and never fall below 1: 4.3 reads 5, while 0.2 or a negative rest
    // reads 1. The cap of 1e12 keeps the cast to long long in range.
    const double s = std::max(1.0, std::ceil(std::max(0.0, static_cast<double>(f.gameRemain))));
    title = name + " starts in " + std::to_string(static_cast<long long>(std::min(s, 1e12))) + " seconds";
  }
  const float size = std::min(0.075f * w, 28.0f);
  TextStyle ts = GameStyle(g, size, gamecol::Gold(), true);
  ts.middle = false;
  GameLabel(g, title, Box {x, y + 28, w, 2.6f * size}, ts);
  const float top = y + 28 + 2.6f * size;
  Col text = g.look.text;
  text.a = 1;
  TextStyle hs = GameStyle(g, std::min(0.046f * w, 18.0f), text, true);
  hs.middle = false;
  GameLabel(g, "Open live chat with the QR code to play this community game", Box {x, top, w, y + h - top}, hs);
}

void PaintTouchBoard(GamePaint& g, OverlayMetal::Impl& impl, const OverlayFrame& f, const MainPass& m) {
  QPainter* ctx = g.ctx;
  const float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h;
  const std::string& mode = m.tmode;
  const bool pong = mode == "pong" || mode == "dodge";
  const bool brk = mode == "break" || mode == "catch";

  // The key joins the state that the labels show with the card size and text scale. Piece
  // positions are left out, as no label is drawn from them.
  std::string key = f.gameSub + "|" + f.gameTitle + "|" + std::to_string(f.gameNumber) + "|" + f.gamePhase + "|" +
                    mode + "|" + m.tscore + "|" + (m.running ? "r" : "s") + (m.lastRound ? "l" : "-") +
                    (m.wallDown ? "w" : "-") + "|" + std::to_string(g.w) + "x" + std::to_string(g.h) + "|" +
                    std::to_string(g_tvTextScale) + "|" + std::to_string(g.look.kind);
  for (int v : m.votes) key += "," + std::to_string(v);
  thread_local TextLayer layer;
  TextLayerScope texts(g, layer, key);

  const float H = std::min(0.05f * w, 18.0f);
  const std::string header =
      !f.gameSub.empty() ? f.gameSub : f.gameTitle + "  \xC2\xB7  Game " + std::to_string(f.gameNumber);
  GameLabel(g, header, Box {x, y, w, 1.35f * H}, GameStyle(g, H, g.look.text, false));
  const std::string score = "Score " + (m.tscore.empty() ? std::string("0") : m.tscore);
  GameLabel(g, score, Box {x, y + 1.35f * H, w, 22}, GameStyle(g, 15, gamecol::Gold(), true));

  const float bx = x + 8, by = y + 1.35f * H + 26;
  const float aw = std::max(w - 8, 40.0f), ah = std::max(y + h - by - 4, 40.0f);
  // The votes need 36 beside the board after a gap of 12, so a board that leaves less gives way.
  // With aw 100 and ah 200 the side drops from 68 to 52, which leaves exactly 36.
  float S = std::min(0.68f * aw, ah);
  if (aw - S - 12 < 36) S = std::max(aw - 48, 24.0f);
  const Box board {bx, by, S, S};
  const float boardR = Clampf(0.45f * S, 4, 8);
  if (S >= 1) {
    FillRoundExact(ctx, board, boardR, ColBytes(10, 14, 24));
    StrokeRoundExact(ctx, board, boardR, gamecol::Gold(), 1.5);
  }
  const int N = m.grid;
  const float c = S / static_cast<float>(std::max(N, 1));

  UpdateTouchSlide(impl.TouchSlide, m, g.nowMs);
  const TouchSlideState& s = impl.TouchSlide;
  // At 1 the pieces stand on their target cells. They glide only while a round is running and a
  // slide has started; UpdateTouchSlide marks the lack of one with start 0.
  double t = 1;
  if (f.gamePhase == "play" && m.running && s.start > 1 && s.duration >= 1)
    t = Clampd((g.nowMs - s.start) / s.duration, 0, 1);
  auto at = [t](float from, float to) { return static_cast<float>(from + (to - from) * t); };

  // A piece fills 76% of its cell: a cell of 20 gives an inset of 2.4 and a piece of 15.2.
  const float inset = 0.12f * c, p = std::max(0.76f * c, 2.0f);
  auto cellBox = [&](float col, float row) { return Box {bx + col * c + inset, by + row * c + inset, p, p}; };
  // Pieces far off the board show nothing: they are not drawn.
  auto onCard = [&](const Box& b) {
    return b.x < static_cast<float>(g.w) + 64 && b.y < static_cast<float>(g.h) + 64 && b.x + b.w > -64 &&
           b.y + b.h > -64;
  };
  if (pong) {
    const float left = at(s.leftFrom, s.leftTo);
    // The bars stand one column in from either edge and lose a pixel at each end. The left length
    // follows leftLen, the right one is fixed at three cells.
    const float lw = 0.7f * c, lh = static_cast<float>(m.leftLen) * c - 2;
    if (lw > 0 && lh > 0) FillRect(ctx, Box {bx + c + 0.15f * c, by + left * c + 1, lw, lh}, gamecol::Gold());
    const float right = at(s.rightFrom, s.rightTo);
    if (lw > 0 && 3 * c - 2 > 0)
      FillRect(ctx, Box {bx + static_cast<float>(N - 2) * c + 0.15f * c, by + right * c + 1, lw, 3 * c - 2},
               ColBytes(248, 113, 113));
    FillEllipse(ctx, cellBox(at(s.ballXFrom, s.ballXTo), at(s.ballYFrom, s.ballYTo)), kTextWhite);
  } else if (brk) {
    for (const TouchBrick& b : ReadTouchBricks(m.bricks)) {
      const Box bb = cellBox(static_cast<float>(b.col), static_cast<float>(b.row));
      if (!onCard(bb)) continue;
      const Col col = b.hits <= 1 ? gamecol::Gold() : (b.hits == 2 ? ColBytes(244, 114, 182) : ColBytes(56, 189, 248));
      FillRect(ctx, bb, col);
    }
    const float pad = at(s.padFrom, s.padTo);
    const float pw = static_cast<float>(m.padLen) * c - 2, ph = 0.42f * c;
    if (pw > 0 && ph > 0)
      FillRect(ctx, Box {bx + pad * c + 1, by + static_cast<float>(N - 1) * c + 0.28f * c, pw, ph}, gamecol::Gold());
    FillEllipse(ctx, cellBox(at(s.ballXFrom, s.ballXTo), at(s.ballYFrom, s.ballYTo)), kTextWhite);
  } else {
    FillEllipse(ctx, cellBox(at(s.foodXFrom, s.foodXTo), at(s.foodYFrom, s.foodYTo)), ColBytes(244, 63, 94));
    // UpdateTouchSlide leaves both lists equally long; the test keeps the index into fromCells
    // valid should that ever change.
    const bool same = s.fromCells.size() == s.toCells.size();
    for (size_t i = 0; i < s.toCells.size(); ++i) {
      float cx = s.toCells[i].first, cy = s.toCells[i].second;
      if (same) {
        cx = at(s.fromCells[i].first, cx);
        cy = at(s.fromCells[i].second, cy);
      }
      const Box cb = cellBox(cx, cy);
      if (onCard(cb)) FillRect(ctx, cb, i == 0 ? gamecol::Gold() : ColBytes(34, 197, 94));
    }
  }

  // The veil covers the pieces, so this block has to follow them. A board that is not running gets
  // it in any phase.
  if (f.gamePhase == "score" || f.gamePhase == "results" || !m.running) {
    if (S >= 1) FillRoundExact(ctx, board, boardR, ColBytes(8, 10, 18, 170));
    const float F = std::min(0.16f * S, 26.0f);
    GameLabel(g, score, Box {bx, by + 0.34f * S, S, 1.3f * F}, GameStyle(g, F, gamecol::Gold(), true));
    std::string second = "Next round";
    if (m.lastRound || f.gamePhase == "results")
      second = "Last round";
    else if (m.wallDown)
      second = "Wall down";
    const float G = std::min(0.09f * S, 14.0f);
    GameLabel(g, second, Box {bx, by + 0.34f * S + 1.6f * F, S, 1.4f * G}, GameStyle(g, G, kTextWhite, true));
  }

  // Vote tiles.
  const int rows = brk ? 1 : (pong ? 2 : 3);
  const float lx = bx + S + 12;
  const float rw = std::max(x + w - lx - 8, 36.0f);
  // The side is the smallest of what the rows allow, what three tiles across allow, and 34. With S
  // 200, three rows and rw 100 these are 63.3, 30 and 34, so the tiles are 30.
  const float T = std::max(
      std::min({(S - 5 * static_cast<float>(rows - 1)) / static_cast<float>(rows), (rw - 10) / 3, 34.0f}), 8.0f);
  // Starting at 1 avoids a division by zero in the bars and keeps a tile without votes from being
  // outlined as the leader.
  int most = 1;
  for (int v : m.votes) most = std::max(most, v);
  auto tile = [&](float tx, float ty, int count, const char* glyph) {
    const Box b {tx, ty, T, T};
    const float rad = Clampf(0.45f * T, 4, 8);
    FillRoundExact(ctx, b, rad, ColBytes(28, 32, 48));
    if (count > 0) {
      // The bar is measured against the leader: 2 votes against 4 fill half the tile. Tied leaders
      // all get the bold outline below.
      const float bh = T * static_cast<float>(count) / static_cast<float>(most);
      if (bh > 0) FillRect(ctx, Box {tx, ty + T - bh, T, bh}, gamecol::Gold(148));
    }
    if (count == most)
      StrokeRoundExact(ctx, b, rad, gamecol::Gold(), 2.2);
    else
      StrokeRoundExact(ctx, b, rad, ColBytes(80, 86, 110, 180), 1.2);
    GameLabel(g, glyph, b, GameStyle(g, std::min(0.42f * T, 13.0f), kTextWhite, false));
    if (count > 0) {
      const float K = std::min(0.28f * T, 11.0f);
      GameLabel(g, std::to_string(count), Box {tx, ty + T - 1.2f * K, T, 1.15f * K},
                GameStyle(g, K, kTextWhite, false));
    }
  };
  // The vote slots run up, left, down, right, centre. Breakout shows slots 1 and 3, Pong 0 and 2,
  // Snake all five.
  const char* up = "\xE2\x96\xB2";
  const char* down = "\xE2\x96\xBC";
  const char* leftG = "\xE2\x97\x80";
  const char* rightG = "\xE2\x96\xB6";
  const char* centre = "\xE2\x97\x8F";
  if (brk) {
    const float left = lx + std::max((rw - (2 * T + 5)) / 2, 0.0f);
    tile(left, by, m.votes[1], leftG);
    tile(left + T + 5, by, m.votes[3], rightG);
  } else if (pong) {
    const float left = lx + std::max((rw - T) / 2, 0.0f);
    tile(left, by, m.votes[0], up);
    tile(left, by + T + 5, m.votes[2], down);
  } else {
    // The cross spans three tiles and two gaps of 5, so 100 for tiles of 30, and cx is the middle
    // of its centre column.
    const float B = 3 * T + 10;
    const float cx = lx + std::max((rw - B) / 2, 0.0f) + B / 2;
    tile(cx - T / 2, by, m.votes[0], up);
    tile(cx - T / 2 - T - 5, by + T + 5, m.votes[1], leftG);
    tile(cx - T / 2, by + T + 5, m.votes[4], centre);
    tile(cx + T / 2 + 5, by + T + 5, m.votes[3], rightG);
    tile(cx - T / 2, by + 2 * (T + 5), m.votes[2], down);
  }
}
