// Rectangles and colours shared by every painter of the overlay.
#pragma once

#include <cstdint>

// A rectangle in canvas (or output) pixels, origin top left, y down.
struct Box {
  float x = 0, y = 0, w = 0, h = 0;
};

// Whole pixels [x0, x1) x [y0, y1) of a canvas; empty when either span is.
struct InkRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// The smallest rectangle holding both (an empty one adds nothing).
inline InkRect Union(const InkRect& a, const InkRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return InkRect{a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1,
                 a.y1 > b.y1 ? a.y1 : b.y1};
}

// A colour with straight (not premultiplied) alpha, each part 0 to 1.
struct Col {
  float r = 0, g = 0, b = 0, a = 0;
};

// Four bytes 0..255 as a colour.
inline Col ColBytes(int r, int g, int b, int a = 255) {
  return Col{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// A packed 0xAARRGGBB value as a colour.
inline Col ColFromArgb(uint32_t argb) {
  return Col{((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
             ((argb >> 24) & 0xFF) / 255.0f};
}
