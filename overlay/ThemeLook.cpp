/*
 * Turns a theme name into a table row of colours, radii and border settings, and draws the rounded
 * fills, outlines and progress bars that use it. Rounded boxes get their corners from RoundRadius
 * through RoundPath, so a fill, clip and outline given the same box and radius line up. The
 * drawing functions do nothing on a null painter and restore the painter state they change.
 * ClipRound is the exception: its clip stays until the caller restores, so call it between save
 * and restore.
 */
#include "overlay/ThemeLook.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "plugin/frame/OverlayFrame.h"

namespace {

// Arguments go by position, and the three floats before border would swap without a compile error.
// Only the font pointer is stored, so pass a string that outlives the look, such as a literal.
ThemeLook Row(int kind, Col fill, Col fillAlt, Col text, Col textAlt, Col line, Col lineAlt, float radius,
              float radiusSmall, float bar, int border, const char* font) {
  ThemeLook l;
  l.kind = kind;
  l.fill = fill;
  l.fillAlt = fillAlt;
  l.text = text;
  l.textAlt = textAlt;
  l.line = line;
  l.lineAlt = lineAlt;
  l.radius = radius;
  l.radiusSmall = radiusSmall;
  l.barWidth = bar;
  l.border = border;
  l.font = font;
  return l;
}

QPainterPath RoundPath(const Box& b, float r) {
  QPainterPath p;
  const float w = std::max(b.w, 0.f), h = std::max(b.h, 0.f);
  const float rr = RoundRadius(w, h, r);
  p.addRoundedRect(QRectF(b.x, b.y, w, h), rr, rr);
  return p;
}

// Callers check ctx first. The brush is cleared because drawPath would otherwise also fill the
// shape with whatever brush the painter holds.
void StrokePath(QPainter* ctx, const QPainterPath& path, const Col& col, float lw) {
  QPen pen(ToQColor(col));
  pen.setWidthF(lw);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  ctx->save();
  ctx->setPen(pen);
  ctx->setBrush(Qt::NoBrush);
  ctx->drawPath(path);
  ctx->restore();
}

}  // namespace

QColor ToQColor(const Col& c) {
  return QColor::fromRgbF(std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
                          std::clamp(c.a, 0.f, 1.f));
}

// A 100 by 40 box asked for 26 gets 18, from 40 * 0.45; a 100 by 6 box gets the floor of 4.
float RoundRadius(float w, float h, float r) {
  w = std::max(w, 0.f);
  h = std::max(h, 0.f);
  return std::max(std::min(std::min(w, h) * 0.45f, r), 4.0f);
}

ThemeLook LookForTheme(const std::string& themeIn) {
  std::string t = themeIn;
  // Lowers ASCII letters only, so "Neon" matches "neon" in any locale. Blanks are not trimmed.
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (t == "wedding")
    return Row(1, ColBytes(26, 16, 18, 232), ColBytes(48, 24, 26, 224), ColBytes(255, 244, 230),
               ColBytes(255, 236, 214), ColBytes(214, 176, 118, 235), ColBytes(255, 248, 236, 130), 26, 18, 0, 2,
               "Palatino");
  if (t == "event")
    return Row(2, ColBytes(8, 12, 22, 228), ColBytes(16, 28, 48, 220), ColBytes(236, 244, 255),
               ColBytes(210, 232, 255), ColBytes(168, 210, 230, 210), ColBytes(110, 196, 232, 120), 8, 6, 0, 3,
               "Helvetica Neue");
  if (t == "lounge")
    return Row(3, ColBytes(20, 8, 12, 228), ColBytes(42, 14, 18, 220), ColBytes(255, 236, 220),
               ColBytes(255, 220, 190), ColBytes(201, 162, 74, 200), ColBytes(255, 214, 170, 90), 16, 12, 4, 1,
               "Georgia");
  if (t == "garden")
    return Row(4, ColBytes(12, 20, 16, 216), ColBytes(28, 42, 28, 214), ColBytes(244, 248, 236),
               ColBytes(236, 244, 214), ColBytes(186, 214, 176, 200), ColBytes(230, 236, 210, 90), 20, 14, 0, 1,
               "Avenir Next");
  if (t == "neon")
    return Row(5, ColBytes(6, 10, 28, 220), ColBytes(28, 8, 36, 210), ColBytes(236, 248, 255),
               ColBytes(224, 244, 255), ColBytes(34, 211, 238, 230), ColBytes(232, 121, 249, 180), 18, 14, 6, 4,
               "Helvetica Neue");
  // The line colours can be fully transparent here because border 0 never strokes with them.
  return Row(0, ColBytes(8, 8, 14, 220), ColBytes(28, 10, 8, 200), ColBytes(255, 255, 255), ColBytes(255, 236, 210),
             ColBytes(0, 0, 0, 0), ColBytes(0, 0, 0, 0), 22, 14, 5, 0, "Helvetica Neue");
}

ThemeLook LookFor(const OverlayFrame& frame) { return LookForTheme(frame.theme); }

void ClipRound(QPainter* ctx, const Box& box, float r) {
  if (!ctx) return;
  // Intersecting keeps a clip the caller has already set; replacing it would let drawing spill
  // outside.
  ctx->setClipPath(RoundPath(box, r), Qt::IntersectClip);
}

void FillRound(QPainter* ctx, const Box& box, float r, const Col& col) {
  if (!ctx || box.w <= 0 || box.h <= 0) return;
  ctx->save();
  ctx->setPen(Qt::NoPen);
  ctx->setBrush(ToQColor(col));
  ctx->drawPath(RoundPath(box, r));
  ctx->restore();
}

void StrokeRound(QPainter* ctx, const Box& boxIn, float r, const Col& col, float lw, bool inset) {
  if (!ctx || boxIn.w < 1 || boxIn.h < 1 || lw < 0.2f) return;
  Box b = boxIn;
  // The pen straddles its path, so the path moves in by half the width. With lw 4, a 100 wide box
  // at radius 18 becomes 96 wide at 16, and the stroke's outer edge meets the box.
  if (inset) {
    b.x += lw / 2;
    b.y += lw / 2;
    b.w = std::max(b.w - lw, 1.0f);
    b.h = std::max(b.h - lw, 1.0f);
    r = std::max(r - lw / 2, 1.0f);
  }
  StrokePath(ctx, RoundPath(b, r), col, lw);
}

// Draws the border chosen by look.border, then, unless plain, the accent bar and the kind 4
// diamond. col colours the bar and stands in where the look gives no line colour.
void StrokeThemeCard(QPainter* ctx, const Box& box, const ThemeLook& look, const Col& col, bool compact,
                     bool plain) {
  if (!ctx) return;
  const float r = compact ? look.radiusSmall : look.radius;
  const bool sized = box.w >= 1 && box.h >= 1;
  switch (look.border) {
    case 1:
      if (sized) StrokePath(ctx, RoundPath(box, r), look.line.a > 0 ? look.line : col, compact ? 1.5f : 2.0f);
      break;
    case 2: {
      if (sized) StrokePath(ctx, RoundPath(box, r), look.line, compact ? 1.8f : 2.4f);
      // The second outline runs 4 inside the first, its radius reduced by 4 but kept at 4 or more:
      // radius 8 gives 4.
      Box in{box.x + 4, box.y + 4, std::max(box.w - 8, 8.f), std::max(box.h - 8, 8.f)};
      const float ir = std::max(std::min(std::min(in.w, in.h) * 0.45f, std::max(r - 4, 4.f)), 4.f);
      QPainterPath p;
      p.addRoundedRect(QRectF(in.x, in.y, in.w, in.h), ir, ir);
      StrokePath(ctx, p, look.lineAlt, compact ? 1.0f : 1.2f);
      break;
    }
    case 3: {
      // Length of each corner arm; two arms meet at every corner and the sides stay open.
      const float K = compact ? 10 : 16;
      const float x0 = box.x, y0 = box.y, x1 = box.x + box.w, y1 = box.y + box.h;
      QPainterPath p;
      auto seg = [&](float ax, float ay, float bx, float by) {
        p.moveTo(ax, ay);
        p.lineTo(bx, by);
      };
      seg(x0, y0, x0, y0 + K);
      seg(x0, y0, x0 + K, y0);
      seg(x1, y0, x1, y0 + K);
      seg(x1, y0, x1 - K, y0);
      seg(x0, y1, x0, y1 - K);
      seg(x0, y1, x0 + K, y1);
      seg(x1, y1, x1, y1 - K);
      seg(x1, y1, x1 - K, y1);
      StrokePath(ctx, p, look.line, compact ? 2.0f : 2.6f);
      break;
    }
    case 4:
      if (sized) {
        // Both strokes follow one path, wide first, so the narrow one leaves 0.6 of the wide
        // showing on each side at full size.
        StrokePath(ctx, RoundPath(box, r), look.line, compact ? 2.0f : 2.6f);
        StrokePath(ctx, RoundPath(box, r), look.lineAlt, compact ? 1.0f : 1.4f);
      }
      break;
    default:
      // A plain card without a border style still gets an outline in col; otherwise it goes on to
      // the bar without one.
      if (plain) {
        StrokePath(ctx, RoundPath(box, r), col, compact ? 1.6f : 3.0f);
        return;
      }
      break;
  }
  if (plain) return;
  if (look.barWidth > 0.5f) {
    ctx->save();
    // The bar is a square-ended rectangle, so the clip keeps it within the card's rounded corners.
    ClipRound(ctx, box, r);
    ctx->fillRect(QRectF(box.x, box.y + 6, look.barWidth, std::max(box.h - 12, 4.f)), ToQColor(col));
    ctx->restore();
  }
  if (look.kind == 4) {
    const float cx = box.x + 11, cy = box.y + box.h / 2;
    QPainterPath d;
    d.moveTo(cx, cy - 8);
    d.lineTo(cx + 6, cy);
    d.lineTo(cx, cy + 8);
    d.lineTo(cx - 6, cy);
    d.closeSubpath();
    ctx->save();
    ctx->setPen(Qt::NoPen);
    ctx->setBrush(ToQColor(look.line));
    ctx->drawPath(d);
    ctx->restore();
  }
}

void FillAmount(QPainter* ctx, const Box& box, float fw, float r, bool gradient, const Col& col) {
  if (!ctx || fw < 2 || box.h < 2) return;
  // An amount beyond the box draws as a full bar.
  fw = std::min(fw, box.w);
  if (!gradient) {
    if (fw < 1 || box.h < 1) return;
    FillRound(ctx, Box{box.x, box.y, fw, box.h}, r, col);
    return;
  }
  ctx->save();
  ClipRound(ctx, Box{box.x, box.y, fw, box.h}, r);
  // The gradient spans the whole box, not fw, so colours stay in place as the bar grows and a
  // half-full bar ends midway between them. Only col's alpha is used.
  QLinearGradient g(box.x, box.y, box.x + std::max(box.w, 8.f), box.y);
  g.setColorAt(0, QColor::fromRgbF(34 / 255.0, 211 / 255.0, 238 / 255.0, std::clamp(col.a, 0.f, 1.f)));
  g.setColorAt(1, QColor::fromRgbF(232 / 255.0, 121 / 255.0, 249 / 255.0, std::clamp(col.a, 0.f, 1.f)));
  ctx->fillRect(QRectF(box.x, box.y, fw, box.h), g);
  // The white tip is 22 percent of the filled width, at most 8: 4.4 for a width of 20.
  const float u = std::min(0.22f * fw, 8.f);
  const int a = static_cast<int>(std::lround(std::clamp(col.a, 0.f, 1.f) * 255));
  ctx->fillRect(QRectF(box.x + fw - u, box.y, u, box.h), QColor(255, 255, 255, a));
  ctx->restore();
}
