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

void Canvas::ClearRect(const InkRect& r) {
  const int x0 = std::max(r.x0, 0), y0 = std::max(r.y0, 0), x1 = std::min(r.x1, w), y1 = std::min(r.y1, h);
  if (x0 >= x1 || y0 >= y1 || px.empty()) return;
  for (int y = y0; y < y1; ++y)
    std::memset(px.data() + (static_cast<size_t>(y) * w + x0) * 4, 0, static_cast<size_t>(x1 - x0) * 4);
}

InkRect Canvas::InkBounds() const {
  InkRect r{w, h, 0, 0};
  if (px.empty() || w < 1 || h < 1) return InkRect{};
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = px.data() + static_cast<size_t>(y) * rowBytes;
    // Thirty-two bytes at a time past the zeros, then eight, then pixel by pixel.
    size_t i = 0;
    for (; i + 32 <= rowBytes; i += 32) {
      uint64_t v[4];
      std::memcpy(v, row + i, 32);
      if (v[0] | v[1] | v[2] | v[3]) break;
    }
    for (; i + 8 <= rowBytes; i += 8) {
      uint64_t v;
      std::memcpy(&v, row + i, 8);
      if (v) break;
    }
    if (i + 8 > rowBytes) {
      bool any = false;
      for (size_t k = i; k < rowBytes; ++k) any = any || row[k];
      if (!any) continue;
    }
    int first = static_cast<int>(i / 4);
    auto zero = [&](int x) {
      uint32_t p;
      std::memcpy(&p, row + static_cast<size_t>(x) * 4, 4);
      return p == 0;
    };
    while (first < w && zero(first)) ++first;
    if (first >= w) continue;
    size_t j = rowBytes;  // from the end, eight bytes at a time to the last non-zero word
    while (j >= i + 16) {
      uint64_t v;
      std::memcpy(&v, row + j - 8, 8);
      if (v) break;
      j -= 8;
    }
    int last = static_cast<int>(j / 4) - 1;
    while (last > first && zero(last)) --last;
    r.x0 = std::min(r.x0, first);
    r.x1 = std::max(r.x1, last + 1);
    r.y0 = std::min(r.y0, y);
    r.y1 = y + 1;
  }
  return r.Empty() ? InkRect{} : r;
}
