/*
 * Paints the game card's texts and plain shapes through QPainter. Labels share one route,
 * GameLabel, which chooses the painter and reports to an attached probe. TextLayerScope steers
 * that route through the shared GamePaint: it points textCtx at a layer canvas or sets skipText,
 * so it must be built before the labels it covers and drawn after them. Filled boxes, ellipses and
 * rounded shapes first pass PaintBox, which drops what can't be painted and cuts what reaches too
 * far.
 */
#include "overlay/games/GamePaint.h"

#include "overlay/Canvas.h"
#include "overlay/PaintHelpers.h"
#include "overlay/UiWords.h"
#include "overlay/games/GameProbe.h"
#include "overlay/games/PackedState.h"

#include <QPainterPath>
#include <QPen>
#include <cmath>

Col HexCol(const std::string& text, const Col& fallback) {
  float rgb[3];
  if (!PackedHexRgb(text, rgb)) return fallback;
  return Col {rgb[0], rgb[1], rgb[2], 1.0f};
}

TextStyle GameStyle(const GamePaint& g, float size, const Col& col, bool wrap, bool centred) {
  return FamilyStyle(g.look.font, size, col, wrap, true, centred);
}

std::string ClockText(const GamePaint& g, float secondsLeft) {
  if (g.paused) return gUi.pause;
  // The last twentieth of a second already counts as over, so 0.04 s left gives an empty text.
  return secondsLeft > 0.05f ? VoteClock(secondsLeft) : std::string();
}

void GameLabel(const GamePaint& g, const std::string& text, const Box& box, const TextStyle& style) {
  // A skipped text isn't reported either; TextLayerScope sets no skip while a probe is attached,
  // so the probe still gets it.
  if (text.empty() || g.skipText) return;
  QPainter* ctx = g.textCtx ? g.textCtx : g.ctx;
  // With no painter at all the call is still recorded, with whole false.
  const bool whole = ctx && Label(ctx, text, box, style);
  if (GameProbe* p = CurrentGameProbe())
    p->texts.push_back({text, box, style.col, style.size, style.wrap, style.centred, whole});
}

void GameFitLabel(const GamePaint& g, const std::string& text, const Box& box, TextStyle style, float lo, float hi) {
  // Tested here as well as in GameLabel, so that no fitting is done for a text that won't be set.
  if (text.empty() || g.skipText) return;
  style.size = FitText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), box, style, lo, hi);
  GameLabel(g, text, box, style);
}

namespace {
bool Finite(const Box& b) {
  return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.w) && std::isfinite(b.h);
}

// Shapes sized from sent values (a bar for a huge member count) are cut to a
// range the rasteriser handles; the card never shows past it.
constexpr float kFar = 100000.0f;
// Cuts the two corners, not the width, so an edge within range stays in place: x -10 with w
// 1000000 becomes x -10 with w 100010. A box wholly out of range ends with no width or height, and
// PaintBox then drops it.
Box Tame(Box b) {
  float x0 = Clampf(b.x, -kFar, kFar), y0 = Clampf(b.y, -kFar, kFar);
  float x1 = Clampf(b.x + b.w, -kFar, kFar), y1 = Clampf(b.y + b.h, -kFar, kFar);
  return Box {x0, y0, x1 - x0, y1 - y0};
}

// The box b0 as it is painted (cut to the far range); false when there is
// nothing to paint (no painter, a non-finite or an empty box).
bool PaintBox(QPainter* p, const Box& b0, Box& b) {
  if (!Finite(b0)) return false;
  b = Tame(b0);
  return p && Finite(b) && b.w > 0 && b.h > 0;
}

// Runs draw with the colour as the brush and no pen, the painter's state
// put back afterwards.
template <typename Draw>
void Filled(QPainter* p, const Col& c, Draw draw) {
  p->save();
  p->setPen(Qt::NoPen);
  p->setBrush(ToQColor(c));
  draw();
  p->restore();
}
}  // namespace

void FillRect(QPainter* p, const Box& b0, const Col& c) {
  Box b;
  if (!PaintBox(p, b0, b)) return;
  p->fillRect(QRectF(b.x, b.y, b.w, b.h), ToQColor(c));
}

void FillEllipse(QPainter* p, const Box& b0, const Col& c) {
  Box b;
  if (!PaintBox(p, b0, b)) return;
  Filled(p, c, [&] { p->drawEllipse(QRectF(b.x, b.y, b.w, b.h)); });
}

void FillDisc(QPainter* p, double cx, double cy, double r, const Col& c) {
  // A radius of zero or less makes an empty box, which PaintBox drops.
  FillEllipse(p,
              Box {static_cast<float>(cx - r), static_cast<float>(cy - r), static_cast<float>(2 * r),
                   static_cast<float>(2 * r)},
              c);
}

void StrokeLine(QPainter* p, double x0, double y0, double x1, double y1, const Col& c, double width) {
  // One infinite or NaN coordinate makes the whole sum non-finite, so a single test covers all
  // four.
  if (!p || !std::isfinite(x0 + y0 + x1 + y1)) return;
  p->save();
  QPen pen(ToQColor(c));
  pen.setWidthF(width);
  pen.setCapStyle(Qt::RoundCap);
  p->setPen(pen);
  p->drawLine(QPointF(x0, y0), QPointF(x1, y1));
  p->restore();
}

void FillPolygon(QPainter* p, const std::vector<QPointF>& pts, const Col& c) {
  if (!p || pts.size() < 3) return;
  Filled(p, c, [&] { p->drawPolygon(pts.data(), static_cast<int>(pts.size())); });
}

void FillRoundExact(QPainter* p, const Box& b0, double r, const Col& c) {
  Box b;
  if (!PaintBox(p, b0, b)) return;
  Filled(p, c, [&] { p->drawRoundedRect(QRectF(b.x, b.y, b.w, b.h), r, r); });
}

// The pen runs centred on the box's edge, so half of width falls outside the box.
void StrokeRoundExact(QPainter* p, const Box& b0, double r, const Col& c, double width) {
  Box b;
  if (!PaintBox(p, b0, b)) return;
  p->save();
  QPen pen(ToQColor(c));
  pen.setWidthF(width);
  pen.setJoinStyle(Qt::RoundJoin);
  p->setPen(pen);
  // Without this the painter's current brush would fill the inside.
  p->setBrush(Qt::NoBrush);
  p->drawRoundedRect(QRectF(b.x, b.y, b.w, b.h), r, r);
  p->restore();
}

TextLayerScope::TextLayerScope(GamePaint& g, TextLayer& layer, const std::string& key) : g_(g), layer_(layer) {
  if (!g.ctx) return;
  // An attached probe forces the texts to be set again even when the kept layer matches, else it
  // would hear none of them.
  if (CurrentGameProbe() || layer.key != key || layer.image.isNull()) {
    canvas_ = std::make_unique<Canvas>();
    if (canvas_->Begin(g.w, g.h, true)) {
      g.textCtx = canvas_->ctx.get();
      layer.key = key;
    } else {
      canvas_.reset();
      layer.key.clear();
    }
  } else {
    g.skipText = true;
  }
}

void TextLayerScope::Draw() {
  if (drawn_ || !g_.ctx) return;
  // Lets the destructor follow an explicit call without painting the layer twice.
  drawn_ = true;
  if (canvas_) {
    canvas_->Flush();
    // A deep copy, taken before the canvas is released, so the layer can outlive it into later
    // paints.
    layer_.image = canvas_->img ? canvas_->img->copy() : QImage();
    canvas_->End();
    canvas_.reset();
    // The key was stored before there was an image; clearing it makes the next paint set the texts
    // again.
    if (layer_.image.isNull()) layer_.key.clear();
  }
  // The layer canvas is gone by now; labels set after this go straight to the card.
  g_.textCtx = nullptr;
  g_.skipText = false;
  if (!layer_.image.isNull()) g_.ctx->drawImage(QPointF(0, 0), layer_.image);
}

TextLayerScope::~TextLayerScope() { Draw(); }
