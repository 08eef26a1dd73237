/*
 * Paints the place game under a common header in one of three layouts: a text for teams and
 * loading, the photo with a prompt while guessing, or the world map with pins and a ranking. The
 * first two return early, so the pins ease only on map frames. Eased pin positions and the time of
 * the last map frame live in impl between calls, while the decoded map is cached per thread.
 */
#include "overlay/games/GameScreens.h"

#include "overlay/PaintHelpers.h"
#include "overlay/games/GameMotion.h"
#include "platform/DataDir.h"
#include "plugin/frame/OverlayFrame.h"

#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace {

const Col kCreditGrey = ColBytes(180, 186, 198);
const Col kMapGround = ColBytes(12, 24, 40);
const Col kGuessLine = ColBytes(255, 255, 255, 170);
const Col kPinOrange = ColBytes(255, 122, 24);
const Col kTruthGreen = ColBytes(34, 197, 94);
const Col kTagGround = ColBytes(12, 16, 24, 170);
const Col kTagText = ColBytes(255, 244, 230);

// The world image, decoded once per file version (kept per painter thread).
struct WorldCache {
  QString path;
  qint64 size = -1;
  qint64 mtime = 0;
  QImage image;
};

// Takes the first file that exists and decodes, and gives a null image when there is none. Path,
// size and modification time must all match for a cache hit, so a replaced file is decoded again.
// A failed decode isn't remembered and is tried again on the next call.
QImage WorldImage() {
  thread_local WorldCache cache;
  const std::string dir = PlatformDataDir();
  if (dir.empty()) return {};
  for (const char* name : {"/web/world-low.jpg", "/web/world-map.jpg"}) {
    const std::string path = dir + name;
    QFileInfo info(QString::fromStdString(path));
    if (!info.exists()) continue;
    const qint64 mtime = info.lastModified().toMSecsSinceEpoch();
    if (cache.path == info.filePath() && cache.size == info.size() && cache.mtime == mtime && !cache.image.isNull())
      return cache.image;
    QImage img = ImageFile(path);
    if (img.isNull()) continue;
    cache = {info.filePath(), info.size(), mtime, img};
    return img;
  }
  return {};
}

// The tip sits exactly on (x, y) and the pin is s high: for s = 50 the head has radius 17 and its
// centre 33 above the tip. The triangle's upper corners lie inside the head, which hides them.
void DrawMapPin(QPainter* ctx, double x, double y, double s, const Col& c) {
  const double m = 0.34 * s;
  const double hx = x, hy = y - s + m;
  FillPolygon(ctx, {QPointF(x - 0.62 * m, hy + 0.2 * m), QPointF(x + 0.62 * m, hy + 0.2 * m), QPointF(x, y)}, c);
  if (2 * m >= 1) FillDisc(ctx, hx, hy, m, c);
  if (0.76 * m >= 1) FillDisc(ctx, hx, hy, 0.38 * m, gamecol::White());
}

}  // namespace

void PaintPlace(GamePaint& g, OverlayMetal::Impl& impl, const OverlayFrame& f, const MainPass& m) {
  QPainter* ctx = g.ctx;
  // Set before the early returns, so it holds for each layout.
  impl.animating = true;
  const float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h, bottom = y + h;
  const double shown = PlaceCountdown(impl.clockDeadlineMs, impl.clockAnchorSec, f.gameRemain, g.nowMs);

  const bool paused = f.gamePhase == "paused";
  // A paused game keeps the layout of the phase it stopped in, and only the title changes. Without
  // a known phase p stays "paused" and the map layout is used, without guess lines.
  const std::string p = (paused && !m.placePhase.empty()) ? m.placePhase : f.gamePhase;
  const bool guess = p == "guess", reveal = p == "reveal", results = p == "results";

  // Header.
  const float T = Clampf(0.08f * h, 22, 42);
  std::string title = "Where is this?";
  if (p == "teams")
    title = "Make your teams";
  else if (p == "loading")
    title = "Finding places";
  else if (reveal)
    title = "How far away";
  else if (results)
    title = "Closest overall";
  if (paused) title = "Paused";
  // The clock gets a column only while more than 0.05 is left; otherwise the title has the full
  // width. With w = 400 and T = 30 the clock takes 96 and the title 296.
  const float c = shown > 0.05 ? std::min(3.2f * T, 0.28f * w) : 0.0f;
  GameFitLabel(g, title, Box {x, y, std::max(8.0f, w - c - 8), T}, GameStyle(g, 11, g.look.text, false), 11, 0.62f * T);
  if (c > 0)
    GameFitLabel(g, VoteClock(static_cast<float>(shown)), Box {x + w - c, y, c, T},
                 GameStyle(g, 10, gamecol::Amber(), false), 10, 0.62f * T);
  std::string sub = "Players - " + m.players;
  if ((guess || reveal || results) && !m.roundOf.empty())
    sub += "    Place " + (m.roundNo.empty() ? std::string("1") : m.roundNo) + " of " + m.roundOf;
  if (guess && !m.pinnedOf.empty())
    sub += "    Pins " + (m.pinnedNow.empty() ? std::string("0") : m.pinnedNow) + " / " + m.pinnedOf;
  const float S = std::max(12.0f, 0.42f * T);
  GameLabel(g, sub, Box {x, y + T + 4, w, 1.4f * S}, GameStyle(g, S, gamecol::Gold(), false));
  const float Y = y + T + 4 + 1.5f * S;

  if (p == "teams" || p == "loading") {
    const float R = bottom - Y;
    GameLabel(
        g,
        p == "teams" ? "Create a team or join one. One pin per team. Drag the map, zoom in, and tap to drop the pin."
                     : "Finding places. This Mac needs the internet.",
        Box {x + 8, Y, w - 16, std::max(20.0f, R - 8)}, GameStyle(g, Clampf(0.12f * R, 14, 28), g.look.text, true));
    return;
  }

  const bool wide = w > 1.05f * h;
  if (guess) {
    const float R = std::max(24.0f, bottom - Y);
    // A wide card puts the prompt beside the photo, a tall one below it.
    const Box photo = wide ? Box {x, Y, 0.62f * w, R} : Box {x, Y, w, 0.72f * R};
    if (!f.gamePhoto.empty())
      DrawFitImage(ctx, f.gamePhoto, photo, f.gamePhoto.find("-pano.") != std::string::npos, 14);
    else
      GameLabel(g, "Photo loading", photo, GameStyle(g, 18, g.look.text, true));
    const Box prompt = wide ? Box {x + photo.w + 8, Y, std::max(8.0f, w - photo.w - 8), 0.45f * R}
                            : Box {x, Y + photo.h + 6, w, std::max(18.0f, bottom - (Y + photo.h) - 8)};
    GameLabel(g, "Drop a pin on your phone", prompt, GameStyle(g, std::max(13.0f, 0.4f * T), g.look.text, true));
    // Painted after the photo, because on a wide card this line lies over the photo's foot.
    if (!m.credit.empty())
      GameLabel(g, "Photo: " + m.credit, Box {x, bottom - 20, w, 18}, GameStyle(g, 12, kCreditGrey, true, false));
    return;
  }

  // Map screen.
  const size_t k = std::min<size_t>(8, m.ranks.size());
  // The height left for map and ranking together; the floor of 40 keeps the sizes below positive
  // on a very flat card.
  const float R = std::max(40.0f, bottom - Y);
  float a, b;
  if (wide) {
    a = 0.56f * w;
    b = 0.92f * R;
  } else {
    // On a tall card the ranking reserves 18 per row, at least 36 and at most 48% of R: 5 rows in
    // 400 take 90 and leave 310 for the map.
    const float L = std::min(std::max(36.0f, 18.0f * static_cast<float>(std::max<size_t>(1, k))), 0.48f * R);
    a = w;
    b = std::max(36.0f, R - L);
  }
  // Fits a 2:1 map into a by b: 560 by 400 gives 560 by 280.
  const float mh = std::min(b, 0.5f * a);
  const float mw = std::min(a, 2 * b);
  const Box map = wide ? Box {x, Y, mw, mh} : Box {x + (w - mw) / 2, Y, mw, mh};
  if (mw > 0 && mh > 0) FillRect(ctx, map, kMapGround);
  // Pins are projected into P. It shrinks to the drawn image below, so that they stay on the
  // picture when its proportions aren't 2:1.
  Box P = map;
  const QImage world = WorldImage();
  if (!world.isNull() && ctx) {
    const double iw = std::max(1, world.width()), ih = std::max(1, world.height());
    double fw, fh;
    if (map.w / map.h > iw / ih) {
      fh = map.h;
      fw = fh * iw / ih;
    } else {
      fw = map.w;
      fh = fw * ih / iw;
    }
    const Box fit {static_cast<float>(map.x + (map.w - fw) / 2), static_cast<float>(map.y + (map.h - fh) / 2),
                   static_cast<float>(fw), static_cast<float>(fh)};
    if (fit.w >= 1 && fit.h >= 1) {
      ctx->save();
      ctx->setRenderHint(QPainter::SmoothPixmapTransform, true);
      ctx->drawImage(QRectF(fit.x, fit.y, fit.w, fit.h), world);
      ctx->restore();
    }
    P = fit;
  }
  // Longitude and latitude map linearly to x and y, with north at the top: latitude 45, longitude
  // 90 lands at 3/4 of the width and 1/4 of the height. A non-finite latitude counts as 0.
  auto project = [&](double lat, double lon) {
    lon = WrapLongitude(lon);
    lat = Clampd(std::isfinite(lat) ? lat : 0, -90, 90);
    return QPointF(P.x + (lon + 180) / 360 * P.w, P.y + (90 - lat) / 180 * P.h);
  };

  // The first map frame assumes 33 ms. Later gaps are capped at 80 ms, so pins don't jump after a
  // break in painting.
  const double dt = impl.pinClockMs > 0 ? std::min(0.08, (g.nowMs - impl.pinClockMs) / 1000) : 0.033;
  impl.pinClockMs = g.nowMs;
  // The share of the remaining way a pin covers in this frame: 50 ms gives 0.4. A clock that steps
  // back gives 0 and not a negative step.
  const double fstep = std::min(1.0, 8 * std::max(0.0, dt));
  const std::vector<EasedPin> pins = EasePins(impl.pinEases, m.pins, fstep);

  const double s = std::max(16.0, 0.055 * std::min(P.w, P.h));
  const QPointF truth = project(m.truthLat, m.truthLon);
  // Lines come before the pins so that the pins cover their ends.
  if ((reveal || results) && m.truthKnown) {
    for (const EasedPin& pin : pins) {
      const QPointF pt = project(pin.lat, pin.lon);
      StrokeLine(ctx, pt.x(), pt.y(), truth.x(), truth.y(), kGuessLine, 1.4);
    }
  }
  for (const EasedPin& pin : pins) {
    const QPointF pt = project(pin.lat, pin.lon);
    DrawMapPin(ctx, pt.x(), pt.y(), s, kPinOrange);
  }
  // Painted after the guesses, so the true place stays visible under a cluster of pins.
  if (m.truthKnown) DrawMapPin(ctx, truth.x(), truth.y(), s, kTruthGreen);

  // Only the name tags are clipped to the map; pin heads may rise above its edge.
  if (ctx) {
    ctx->save();
    ctx->setClipRect(QRectF(P.x, P.y, P.w, P.h), Qt::IntersectClip);
  }
  for (const EasedPin& pin : pins) {
    if (pin.owner.empty()) continue;
    const QPointF pt = project(pin.lat, pin.lon);
    const float t = Clampf(0.06f * P.h, 12, 18);
    const float Wt = std::min(160.0f, 0.36f * P.w);
    float tx = static_cast<float>(pt.x() + 0.45 * s);
    // Moves the tag to the pin's left when it would cross the right edge. On a map 500 wide
    // starting at 0, a pin at 400 with a 160 wide tag puts it at 236.
    if (tx + Wt > P.x + P.w - 2) tx = std::max(static_cast<float>(pt.x()) - Wt - 4, P.x + 2);
    const float tagW = std::min(std::max(8.0f, P.x + P.w - tx - 2), Wt);
    float ty = static_cast<float>(pt.y()) - t - 2;
    // With no room above the pin point the tag goes below it, held inside the map's bottom edge.
    if (ty < P.y + 2) ty = std::min(static_cast<float>(pt.y()) + 4, P.y + P.h - t - 2);
    const Box tag {tx, ty, tagW, t};
    if (tagW >= 1 && t >= 1) FillRoundExact(ctx, tag, 4, kTagGround);
    GameFitLabel(g, pin.owner, tag, GameStyle(g, 8, kTagText, false), 8, 0.8f * t);
  }
  if (ctx) ctx->restore();

  // Ranking panel.
  const Box panel = wide ? Box {x + mw + 10, Y, std::max(8.0f, x + w - (x + mw + 10)), 0} : Box {x, Y + mh + 6, w, 0};
  const float B = bottom - 2;
  // Keeps a strip for the photo credit, so rows must end at E rather than B.
  const float cr = !m.credit.empty() ? std::min(16.0f, 0.14f * std::max(0.0f, B - panel.y)) : 0.0f;
  const float E = B - cr;
  // With 8 rows in 200 and a credit strip of 16, each row gets 23. No ranks would divide by zero,
  // hence the fixed 30.
  const float pitch = k > 0 ? std::min(30.0f, (B - panel.y - cr) / static_cast<float>(k)) : 30.0f;
  if (ctx) {
    ctx->save();
    ctx->setClipRect(QRectF(panel.x, panel.y, panel.w, std::max(1.0f, B - panel.y)), Qt::IntersectClip);
  }
  const float d = std::min(0.48f * panel.w, std::max(48.0f, 0.42f * panel.w));
  const float nameW = std::max(8.0f, panel.w - d - 4);
  float top = panel.y;
  for (size_t i = 0; i < k; ++i) {
    // Stops when fewer than 8 units remain, rather than squeezing in an unreadable row.
    if (top + 8 > E) break;
    const Rank& rk = m.ranks[i];
    const float ri = std::min(std::max(8.0f, E - top), pitch);
    const Col col = i == 0 ? gamecol::Amber() : g.look.text;
    const std::string label = std::to_string(i + 1) + "  " + rk.name;
    std::string dist = PlaceDistanceText(rk.km);
    if (rk.hasSecond) {
      // Only the first distance turns into "No pin"; the second is appended either way.
      if (rk.km >= 20000) dist = "No pin";
      dist += "  " + PlaceDistanceText(rk.km2);
    }
    const Box lb {panel.x, top, nameW, ri};
    TextStyle ls = GameStyle(g, 8, col, false);
    // The name's fitted size is also the upper limit for the distance, so the distance isn't set
    // larger than its name.
    ls.size = FitText(QString::fromStdString(label), lb, ls, 8, std::min(20.0f, 0.72f * ri));
    GameLabel(g, label, lb, ls);
    GameFitLabel(g, dist, Box {panel.x + nameW, top, d, ri}, GameStyle(g, 8, col, false), 8, ls.size);
    top += ri;
  }
  // Follows directly below the last painted row, not at the panel's foot.
  if (!m.credit.empty() && top + 8 < B)
    GameFitLabel(g, "Photo: " + m.credit, Box {panel.x, top, panel.w, std::max(8.0f, B - top)},
                 GameStyle(g, 8, kCreditGrey, false, false), 8, 12);
  if (ctx) ctx->restore();
}
