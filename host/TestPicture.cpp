/*
 * Builds one row of colour bars, copies it into each line at an offset that depends on the time,
 * and lays a white box on top. The picture follows from the size and the seconds alone, so nothing
 * is kept between frames.
 */
#include "host/TestPicture.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

void PaintTestPicture(uint8_t* bgra, int width, int height, double seconds) {
  if (!bgra || width <= 0 || height <= 0) return;
  static const uint8_t kBars[8][3] = {{192, 192, 192}, {0, 192, 192}, {192, 192, 0}, {0, 192, 0},
                                      {192, 0, 192},   {0, 0, 192},   {192, 0, 0},   {24, 24, 24}};
  // One row of bars, twice as wide, so a shifted copy scrolls without seams;
  // a darker copy for the lower third, where a lower-third graphic would sit.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 8), dark(row.size());
  for (int x = 0; x < 2 * width; ++x) {
    // At width 1920 a bar is 240 pixels wide: x = 500 gives 4000 / 1920 = 2, the third bar.
    const uint8_t* c = kBars[(x % width) * 8 / width];
    uint8_t* p = &row[static_cast<size_t>(x) * 4];
    uint8_t* d = &dark[static_cast<size_t>(x) * 4];
    for (int k = 0; k < 3; ++k) {
      p[k] = c[k];
      d[k] = static_cast<uint8_t>(c[k] / 2);
    }
    p[3] = d[3] = 255;
  }
  // 120 pixels a second. The remainder stays below width, so a copy of width pixels starting there
  // still ends inside the doubled row.
  const int shift = static_cast<int>(std::fmod(seconds * 120.0, static_cast<double>(width)));
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    const std::vector<uint8_t>& src = y > height * 2 / 3 ? dark : row;
    std::memcpy(bgra + static_cast<size_t>(y) * stride, &src[static_cast<size_t>(shift) * 4], stride);
  }
  // The bouncing box.
  const int box = std::max(8, height / 8);
  // A triangle wave between 0 and 1: it starts at 1, falls to 0 and climbs back. The two rates
  // differ, so the box does not keep to one diagonal.
  const double fx = std::fabs(std::fmod(seconds * 0.31, 2.0) - 1.0);
  const double fy = std::fabs(std::fmod(seconds * 0.47, 2.0) - 1.0);
  const int bx = static_cast<int>(fx * (width - box)), by = static_cast<int>(fy * (height - box));
  for (int y = by; y < by + box && y < height; ++y)
    std::memset(bgra + static_cast<size_t>(y) * stride + static_cast<size_t>(bx) * 4, 255,
                static_cast<size_t>(std::min(box, width - bx)) * 4);
}
