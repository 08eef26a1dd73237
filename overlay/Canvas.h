// The bitmap a card is painted into: 8-bit BGRA, premultiplied alpha, rows
// of exactly 4 * w bytes, top-left origin with y growing downward. `ctx` is
// a QPainter over a QImage (Format_ARGB32_Premultiplied) that shares `px`.
#pragma once

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <vector>

#include "overlay/DrawTypes.h"

struct Canvas {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> px;
  std::unique_ptr<QImage> img;     // over px
  std::unique_ptr<QPainter> ctx;   // over img; null when not begun

  Canvas() = default;
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  Canvas(Canvas&&) noexcept = default;
  Canvas& operator=(Canvas&&) noexcept = default;

  // (Re)creates the bitmap cleared to transparent; `smooth` switches
  // antialiasing (and smooth image scaling) on. False for a size below 1 or
  // when no painter could be opened.
  bool Begin(int w, int h, bool smooth);
  // Clears every pixel to transparent, keeping the context and its state.
  void Clear();
  // Clears the pixels of the rectangle (clipped to the canvas) to transparent.
  void ClearRect(const InkRect& r);
  // The smallest rectangle holding every pixel that is not fully zero
  // (empty for a clear canvas).
  InkRect InkBounds() const;
  // Ends painting so that px holds every stroke (the context is kept).
  void Flush();
  // Releases the context (px is kept).
  void End();
};
