/*
 * Paints a race in two views: lanes with running faces during the race and its results, and an
 * odds board with bet bars in other phases. PaintRace turns the race time into a position per
 * lane, draws lanes and texts, then lets DrawRaceFace put the faces on top. FaceImage renders the
 * emoji and caches it per thread, since the same faces return from frame to frame. Texts go
 * through thread-local layers keyed by LayerKey, so a new cause for a text to change must also
 * enter that key. The bet bars ease towards their targets through state kept in impl.
 */
#include "overlay/games/GameScreens.h"

#include "overlay/Canvas.h"
#include "overlay/PaintHelpers.h"
#include "overlay/games/GameMotion.h"
#include "plugin/frame/OverlayFrame.h"

#include <QImage>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {
const Col kRunnerDefault = ColBytes(225, 29, 72);

// Clamps first, so out-of-range channels give 0 or 255, then rounds: 0.5 becomes 128.
int Chan(float v) { return static_cast<int>(std::lround(Clampf(v, 0, 1) * 255)); }

// The emoji of a face drawn at cw x ch, recoloured to the disc colour when
// tinted. Faces repeat on every frame of a race, so they are kept (per
// painter thread) until the cache grows past a few dozen.
QImage FaceImage(const std::string& e, int cw, int ch, const Col& colour, bool tint) {
  thread_local std::unordered_map<std::string, QImage> cache;
  // The key holds what shapes the picture: emoji, size, text scale and tint. Untinted faces use a
  // dash instead of a colour, so runners with different disc colours share one image.
  const std::string key = e + "|" + std::to_string(cw) + "x" + std::to_string(ch) + "|" +
                          std::to_string(g_tvTextScale) + "|" +
                          (tint ? std::to_string(Chan(colour.r)) + "," + std::to_string(Chan(colour.g)) + "," +
                                      std::to_string(Chan(colour.b))
                                : std::string("-"));
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  Canvas face;
  // A failed canvas gives a null image and is not cached, so the next call tries again.
  if (!face.Begin(cw, ch, true)) return {};
  TextStyle st;
  // The divisor is clamped, so a text scale of zero cannot divide by zero.
  st.size = 0.9f * static_cast<float>(ch) / Clampf(g_tvTextScale, 0.25f, 4.0f);
  st.lineHeight = 1.2f;
  st.bold = false;
  st.wrap = false;
  st.centred = true;
  st.middle = true;
  st.font = "Apple Color Emoji";
  st.col = gamecol::White();
  DrawText(face.ctx.get(), QString::fromUtf8(e.data(), static_cast<qsizetype>(e.size())),
           Box {0, 0, static_cast<float>(cw), static_cast<float>(ch)}, st, false);
  // Must come before the loop below, which reads the pixel bytes directly.
  face.Flush();
  if (tint) {
    const int cr = Chan(colour.r), cg = Chan(colour.g), cb = Chan(colour.b);
    for (int yy = 0; yy < ch; ++yy) {
      uint8_t* row = face.px.data() + static_cast<size_t>(yy) * static_cast<size_t>(cw) * 4;
      for (int xx = 0; xx < cw; ++xx) {
        uint8_t* p = row + xx * 4;  // B, G, R, A premultiplied
        const int a = p[3];
        // Nearly transparent pixels are cleared: dividing by such a small alpha would magnify
        // rounding errors into stray colours.
        if (a <= 15) {
          p[0] = p[1] = p[2] = p[3] = 0;
          continue;
        }
        // Undoes the premultiplication to get the true colour: a stored 100 at alpha 200 becomes
        // 127. The cap at 255 holds if a channel exceeds its alpha.
        const int r = std::min(255, p[2] * 255 / a), gg = std::min(255, p[1] * 255 / a),
                  bb = std::min(255, p[0] * 255 / a);
        // The weights add up to 256, so white stays at 255. The floor of 48 keeps dark details
        // such as eyes and outlines tinted rather than black.
        const int Y = std::max(48, (54 * r + 183 * gg + 19 * bb) / 256);
        // Scales the tint by the brightness and premultiplies again. A tint of 225 at full
        // brightness and alpha 128 is stored as 112. The result cannot exceed alpha, as the
        // premultiplied format requires.
        p[2] = static_cast<uint8_t>(a * (cr * Y / 255) / 255);
        p[1] = static_cast<uint8_t>(a * (cg * Y / 255) / 255);
        p[0] = static_cast<uint8_t>(a * (cb * Y / 255) / 255);
      }
    }
  }
  // The deep copy gives the image its own pixels, so it outlives the canvas that ends on the next
  // line.
  QImage img = face.img ? face.img->copy() : QImage();
  face.End();
  // Drops the whole cache at 64 entries rather than tracking use; img has its own reference and
  // stays valid.
  if (cache.size() >= 64) cache.clear();
  cache.emplace(key, img);
  return img;
}

// What the race's texts depend on besides the lanes' state.
std::string LayerKey(const GamePaint& g, const OverlayFrame& f, const MainPass& m, const std::string& extra) {
  (void)m;
  // The extra part is the row of arrival flags while racing and the clock text on the odds board.
  return f.gamePacked + "|" + f.gamePhase + "|" + std::to_string(g.w) + "x" + std::to_string(g.h) + "|" +
         std::to_string(g_tvTextScale) + "|" + std::to_string(g.look.kind) + "|" + extra;
}

}  // namespace

// Draws from back to front: shadow, disc, highlight, ring, then the emoji. Boxes under 8 px or
// over 4096 px on a side are skipped, which also bounds the size of the cached images. If the
// emoji cannot be rendered, the disc remains without it.
void DrawRaceFace(QPainter* ctx, const std::string& emoji, const Box& b, const Col& colour, bool tint) {
  if (!ctx || b.w < 8 || b.h < 8 || b.w > 4096 || b.h > 4096) return;
  FillEllipse(ctx, Box {b.x + 2, b.y + 3, b.w, b.h}, ColBytes(0, 0, 0, 90));
  FillEllipse(ctx, b, colour);
  FillEllipse(ctx, Box {b.x + 0.18f * b.w, b.y + 0.08f * b.h, 0.64f * b.w, 0.36f * b.h}, gamecol::White(80));
  ctx->save();
  QPen pen(ToQColor(gamecol::White(230)));
  pen.setWidthF(2);
  ctx->setPen(pen);
  ctx->setBrush(Qt::NoBrush);
  ctx->drawEllipse(QRectF(b.x, b.y, b.w, b.h));
  ctx->restore();

  // Rounding up to whole pixels lets nearly equal boxes share a cached image: 47.3 and 47.8 both
  // use 48.
  const int cw = std::max(8, static_cast<int>(std::ceil(b.w)));
  const int ch = std::max(8, static_cast<int>(std::ceil(b.h)));
  const std::string e = emoji.empty() ? std::string(kHorseFace) : emoji;
  const QImage img = FaceImage(e, cw, ch, colour, tint);
  if (img.isNull()) return;
  const float inset = std::max(2.0f, 0.08f * b.w);
  const float iw = std::max(8.0f, b.w - 2 * inset), ih = std::max(8.0f, b.h - 2 * inset);
  ctx->save();
  ctx->setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Mirrored left to right: the runner faces the finish line.
  ctx->translate(b.x + inset + iw, b.y + inset);
  // The origin was just moved to the right edge of the image area, so the negative scale makes the
  // picture run leftwards from there and fill the same area mirrored.
  ctx->scale(-1, 1);
  ctx->drawImage(QRectF(0, 0, iw, ih), img);
  ctx->restore();
}

// Chooses the view from the phase, with the one in the race data taking precedence over the
// frame's. Both views divide the card height among the runners and stop at its foot.
void PaintRace(GamePaint& g, OverlayMetal::Impl& impl, const OverlayFrame& f, const MainPass& m) {
  QPainter* ctx = g.ctx;
  const float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h, bottom = y + h;
  const std::string q = m.racePhase.empty() ? f.gamePhase : m.racePhase;
  const double t = RaceTime(g.nowMs, m.raceStart, m.raceLength, q);
  const int n = static_cast<int>(std::min<size_t>(m.horses.size(), 100000));
  const float np = static_cast<float>(std::max(1, n));
  std::unordered_map<std::string, int> faces;
  // Counts how many runners share a face. Two or more get it tinted in their own colour so that
  // they can be told apart; a missing face counts as the default horse.
  for (const Horse& hs : m.horses) ++faces[hs.face.empty() ? std::string(kHorseFace) : hs.face];
  auto countFace = [&](const std::string& e) { return faces[e.empty() ? std::string(kHorseFace) : e]; };

  if (q == "race" || q == "results") {
    const float N = std::min(180.0f, 0.28f * w);
    const float X0 = x + N + 6, X1 = x + w - 10;
    const float Lw = std::max(24.0f, X1 - X0);
    const float A = std::max(8.0f, h - 4);
    const float gap = std::min(4.0f, A / (6 * np));
    // With h = 204 and 8 runners, A is 200, the gap is 4 and each lane is (200 - 28) / 8 = 21.5 px
    // high.
    const float l = std::max(8.0f, (A - gap * (np - 1)) / np);
    StrokeLine(ctx, X1, y, X1, y + np * (l + gap) - gap, gamecol::White(230), 3);
    // Lanes past the card's foot show nothing.
    const int shown = std::min(n, static_cast<int>(std::max(0.0f, (static_cast<float>(g.h) - y) / (l + gap))) + 1);
    std::vector<double> pos(static_cast<size_t>(std::max(shown, 0)));
    std::string arrived;
    for (int i = 0; i < shown; ++i) {
      const Horse& hs = m.horses[static_cast<size_t>(i)];
      pos[static_cast<size_t>(i)] = RunnerPosition(t, hs.position, n, hs.seed);
      // One flag per lane. A lane's name colour and place text change on arrival, so a flipped
      // flag changes the layer key at that moment, while mere movement leaves the key alone.
      arrived += pos[static_cast<size_t>(i)] >= 0.995 ? '1' : '0';
    }
    thread_local TextLayer layer;
    TextLayerScope texts(g, layer, LayerKey(g, f, m, arrived));
    for (int i = 0; i < shown; ++i) {
      const float top = y + static_cast<float>(i) * (l + gap);
      const Horse& hs = m.horses[static_cast<size_t>(i)];
      const float bh = std::max(4.0f, 0.36f * l);
      const double p = pos[static_cast<size_t>(i)];
      // Position 0 is first place. The gold look waits for the arrival, so the winner is not given
      // away while still running.
      const bool won = hs.position == 0 && p >= 0.995;
      if (won && w - 8 >= 1) {
        const float lh = std::max(4.0f, l - 2);
        const Box lane {x + 4, top + 1, std::max(0.0f, w - 8), lh};
        const float rad = std::max(4.0f, std::min(8.0f, 0.45f * std::min(lh, w - 8)));
        FillRoundExact(ctx, lane, rad, gamecol::Gold(70));
        StrokeRoundExact(ctx, lane, rad, gamecol::Gold(230), 2);
      }
      const Col colour = HexCol(hs.colour, kRunnerDefault);
      GameLabel(g, std::to_string(hs.lane) + "  " + hs.name, Box {x + 8, top, N, 0.62f * l},
                GameStyle(g, std::min(22.0f, 0.42f * l), won ? gamecol::Gold() : colour, false, false));
      GameLabel(g, hs.odds, Box {x + 8, top + 0.48f * l, N, 0.45f * l},
                GameStyle(g, std::min(16.0f, 0.32f * l), gamecol::Gold(), false, false));
      const Box bar {X0, top + 0.28f * l, Lw, bh};
      if (Lw >= 1 && bh >= 1) {
        Col fill = gamecol::White(36);
        // Gold marks the winner, the runner's own colour another arrival, and faint white a lane
        // still in play.
        if (won)
          fill = gamecol::Gold(150);
        else if (p >= 0.995)
          fill = Col {colour.r, colour.g, colour.b, 150 / 255.0f};
        FillRoundExact(ctx, bar, std::max(4.0f, std::min(0.45f * std::min(bh, Lw), 0.5f * bh)), fill);
      }
      if (p >= 0.995)
        GameLabel(g, RacePlaceText(hs.position), bar,
                  GameStyle(g, std::min(22.0f, 0.9f * bh), gamecol::White(), false));
    }
    // The faces run over the lanes' texts.
    texts.Draw();
    for (int i = 0; i < shown; ++i) {
      const float top = y + static_cast<float>(i) * (l + gap);
      const Horse& hs = m.horses[static_cast<size_t>(i)];
      // Lanes lower than 10 px leave a face under 8 px, which DrawRaceFace skips.
      const float fs = std::min(l - 2, 0.92f * l);
      // The face's width is taken off the track, so position 1 puts its right edge, not its left,
      // at the end of the lane.
      const float travel = std::max(0.0f, Lw - fs);
      DrawRaceFace(ctx, hs.face,
                   Box {X0 + static_cast<float>(pos[static_cast<size_t>(i)]) * travel, top + (l - fs) / 2, fs, fs},
                   HexCol(hs.colour, kRunnerDefault), countFace(hs.face) >= 2);
    }
    return;
  }

  // Odds board.
  thread_local TextLayer oddsLayer;
  const std::string clock = ClockText(g, f.gameRemain);
  TextLayerScope texts(g, oddsLayer, LayerKey(g, f, m, clock));
  const float F = Clampf(0.04f * w, 12, 22);
  const float E = std::max(26.0f, 1.35f * F);
  GameLabel(g, "ODDS", Box {x, y, 0.62f * w, E}, GameStyle(g, F, gamecol::Gold(), false));
  if (!clock.empty())
    GameLabel(g, clock, Box {x + 0.62f * w, y, 0.38f * w, E}, GameStyle(g, 0.72f * E, gamecol::Amber(), false));
  if (n == 0) return;
  int most = 0;
  for (const Horse& hs : m.horses) most = std::max(most, hs.bets);
  // The step is the time since the last board frame, or 0.016 s on the first. The 0.05 s cap stops
  // the bars from jumping after a pause in painting.
  const double dt = impl.betClockMs > 0 ? std::min(0.05, (g.nowMs - impl.betClockMs) / 1000) : 0.016;
  impl.betClockMs = g.nowMs;
  // The share of the remaining distance covered per frame. At 0.016 s it is 0.112, so a bar
  // heading for 1 goes from 0 to 0.112 and then to about 0.211. Time running backwards gives 0.
  const float e = static_cast<float>(std::min(1.0, 7 * std::max(0.0, dt)));
  const float y0 = y + E + 4;
  const float A = std::max(8.0f, bottom - y0 - 4);
  const float gap = std::min(6.0f, A / (5 * np));
  const float r = std::max(8.0f, (A - gap * (np - 1)) / np);
  const float beta = std::min(6.0f, 0.12f * r);
  const float fs = std::max(8.0f, r - 2 * beta);
  const float R = x + w - 8;
  const float o = 0.16f * (w - 16);
  const float fx = x + 8 + beta;
  const float T = fx + fs + 4;
  const float rad = std::max(4.0f, std::min(0.45f * std::min(r, w - 16), std::min(12.0f, 0.35f * r)));
  float top = y0;
  for (const Horse& hs : m.horses) {
    const Box card {x + 8, top, w - 16, r};
    const bool cardOk = r >= 1 && w - 16 >= 1;
    const Col colour = HexCol(hs.colour, kRunnerDefault);
    if (cardOk) FillRoundExact(ctx, card, rad, gamecol::White(50));
    const float target = most > 0 && hs.bets > 0 ? static_cast<float>(hs.bets) / static_cast<float>(most) : 0.0f;
    // Lanes count from 1, so lane 1 uses slot 0, and the clamp keeps the index within 0 to 7. The
    // reference writes the eased value back for the next frame.
    float& v = impl.betBars[std::clamp(hs.lane - 1, 0, 7)];
    v = Clampf(v + (target - v) * e, 0, 1);
    if (v > 0.01f) {
      const float S = fx + fs + beta;
      const float Wb = std::max(fs, R - beta - S);
      // A visible bar is at least 0.85 of the card height wide, so a small share can still be
      // seen. It is drawn before the outline and the face, which lie over it.
      FillRect(ctx, Box {S, top, std::max(0.85f * r, Wb * v), r}, Col {colour.r, colour.g, colour.b, 235 / 255.0f});
    }
    if (cardOk) {
      // Runners tied for the most bets all get the gold outline; without bets nobody does.
      if (hs.bets > 0 && hs.bets == most)
        StrokeRoundExact(ctx, card, rad, gamecol::Gold(), 2.5);
      else
        StrokeRoundExact(ctx, card, rad, HexCol(hs.colour, gamecol::Gold()), 1.5);
    }
    DrawRaceFace(ctx, hs.face, Box {fx, top + (r - fs) / 2, fs, fs}, colour, countFace(hs.face) >= 2);
    // The bet sentence replaces lane and name once someone has bet, provided more than 8 px remain
    // between the face and the odds.
    if (hs.bets > 0 && R - o > T + 8) {
      const std::string text =
          std::to_string(hs.bets) + (hs.bets == 1 ? " Person places their bet here" : " People place their bet here");
      GameLabel(g, text, Box {T, top, R - o - T, r}, GameStyle(g, std::min(22.0f, 0.46f * r), gamecol::White(), false));
    } else {
      GameLabel(g, std::to_string(hs.lane) + "  " + hs.name, Box {T, top, std::max(8.0f, R - o - T), r},
                GameStyle(g, std::min(22.0f, 0.4f * r), g.look.text, false, false));
    }
    GameLabel(g, hs.odds, Box {R - o, top, o - 6, r}, GameStyle(g, std::min(22.0f, 0.4f * r), gamecol::Gold(), false));
    top += r + gap;
    if (top > static_cast<float>(g.h)) break;
  }
}
