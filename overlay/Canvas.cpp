#include "overlay/Canvas.h"

#include <algorithm>
#include <cstring>

Canvas::~Canvas() { End(); }

void Canvas::End() {
  if (ctx) {
    if (ctx->isActive()) ctx->end();
    ctx.reset();
  }
  img.reset();
}

bool Canvas::Begin(int nw, int nh, bool smooth) {
  End();
  w = nw;
  h = nh;
  if (nw < 1 || nh < 1) return false;
  px.assign(static_cast<size_t>(nw) * nh * 4, 0);
  // BGRA in memory, premultiplied: Qt's ARGB32 premultiplied on a
  // little-endian machine, over our own bytes.
  img = std::make_unique<QImage>(px.data(), nw, nh, nw * 4, QImage::Format_ARGB32_Premultiplied);
  if (img->isNull()) {
    img.reset();
    return false;
  }
  // 72 dots an inch: a font point is one pixel.
  img->setDotsPerMeterX(2835);
  img->setDotsPerMeterY(2835);
  ctx = std::make_unique<QPainter>();
  if (!ctx->begin(img.get())) {
    ctx.reset();
    img.reset();
    return false;
  }
  ctx->setRenderHint(QPainter::Antialiasing, smooth);
  ctx->setRenderHint(QPainter::TextAntialiasing, true);
  ctx->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  QPen pen = ctx->pen();
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  ctx->setPen(pen);
  return true;
}

void Canvas::Clear() {
  std::fill(px.begin(), px.end(), 0);
}

void Canvas::Flush() {
  // QPainter on a QImage writes straight into the bytes; nothing is queued.
}
