#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "overlay/OverlayImpl.h"
#include "overlay/effects/FxRandom.h"
#include "overlay/effects/ShowFx.h"
#include "overlay/effects/ThemeDraw.h"

namespace {

using Bit = OverlayMetal::Impl::FxBit;

// The kinds that the show effects spawn.
const int kKinds[] = {0,  1,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                      22, 23, 24, 25, 26, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
                      44, 45, 46, 47, 48, 49};

struct Painted {
  QImage img;
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  int count = 0;
  int maxAlpha = 0;
};

// Paints one particle at the centre of an empty layer, as the composer does
// (no antialiasing), and finds the painted pixels.
Painted Paint(const Bit& bit, float alpha = 1.0f, int size = 600) {
  Painted out;
  out.img = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
  out.img.fill(Qt::transparent);
  {
    QPainter p(&out.img);
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawThemeBit(&p, bit, alpha);
  }
  for (int y = 0; y < size; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(out.img.constScanLine(y));
    for (int x = 0; x < size; ++x) {
      int a = qAlpha(row[x]);
      if (a == 0) continue;
      ++out.count;
      out.maxAlpha = std::max(out.maxAlpha, a);
      out.minX = std::min(out.minX, x);
      out.maxX = std::max(out.maxX, x);
      out.minY = std::min(out.minY, y);
      out.maxY = std::max(out.maxY, y);
    }
  }
  return out;
}

Bit Make(int kind, float w, float h, float life = 4.0f, float life0 = 8.0f) {
  Bit b;
  b.x = 300;
  b.y = 300;
  b.vx = 40;
  b.vy = -30;
  b.angle = 0.7f;
  b.spin = 1;
  b.w = w;
  b.h = h;
  b.life = life;
  b.life0 = life0;
  b.r = 200;
  b.g = 120;
  b.b = 60;
  b.kind = kind;
  return b;
}

// One case a kind: each paints a few hundred frames, so the kinds run side by side.
class ThemeBitKind : public ::testing::TestWithParam<int> {};

TEST_P(ThemeBitKind, PaintsInsideItsBoxForItsWholeLife) {
  const int kind = GetParam();
  const float sizes[][2] = {{0.5f, 0.5f}, {6, 4}, {30, 40}, {120, 60}};
  for (const auto& sz : sizes) {
    for (int variant = 0; variant < 4; ++variant) {
      for (float age = 0; age <= 12.0f; age += 1.5f) {
        Bit b = Make(kind, sz[0], sz[1], 12.0f - age, 12.0f);
        b.variant = variant;
        b.spin = variant % 2 ? -1.0f : 1.0f;
        Painted p = Paint(b);
        if (p.count == 0) continue;
        // The widest drawings reach about 1.6 of their unit from the centre
        // (the burst flash), plus fixed pixel parts (tails, strokes).
        double unit = std::max({double(sz[0]), double(sz[1]), 48.0});
        double reach = 1.7 * unit + 24.0;
        EXPECT_GE(p.minX, 300 - reach) << "w " << sz[0] << " v " << variant << " age " << age;
        EXPECT_LE(p.maxX, 300 + reach) << "w " << sz[0] << " v " << variant << " age " << age;
        EXPECT_GE(p.minY, 300 - reach) << "w " << sz[0] << " v " << variant << " age " << age;
        EXPECT_LE(p.maxY, 300 + reach) << "w " << sz[0] << " v " << variant << " age " << age;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ThemeBitKind, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<int>& info) { return "kind" + std::to_string(info.param); });

TEST(ThemeBit, EveryKindDrawsSomethingAtItsUsualSize) {
  for (int kind : kKinds) {
    Bit b = Make(kind, 40, 40);
    if (kind == 24) {  // the banner is wide
      b.w = 300;
      b.h = 60;
    }
    Painted p = Paint(b);
    EXPECT_GT(p.count, 20) << "kind " << kind;
  }
}

TEST(ThemeBit, UnknownKindsDrawAsConfetti) {
  Bit a = Make(0, 30, 20);
  Bit b = Make(3, 30, 20);
  EXPECT_EQ(Paint(a).img, Paint(b).img);
  b.kind = 77;
  EXPECT_EQ(Paint(a).img, Paint(b).img);
}

TEST(ThemeBit, SizeFloorsAndSkippedShapes) {
  EXPECT_EQ(Paint(Make(33, 0, 10)).count, 0);    // a strip without width
  EXPECT_EQ(Paint(Make(38, 10, 0.5f)).count, 0); // an oval under a pixel high
  EXPECT_EQ(Paint(Make(15, 0.9f, 10)).count, 0); // a splash with every oval too narrow

  // A tiny coin still shows its rim.
  Painted coin = Paint(Make(40, 0.8f, 0.8f));
  EXPECT_GT(coin.count, 0);
  // A heart is never drawn smaller than 12 pixels.
  EXPECT_EQ(Paint(Make(1, 5, 5)).img, Paint(Make(1, 12, 12)).img);
  // So is a disco ball's radius.
  EXPECT_EQ(Paint(Make(35, 10, 10)).img, Paint(Make(35, 2, 2)).img);
}

TEST(ThemeBit, AlphaIsQuantisedPerShape) {
  FxPen pen{nullptr, 1.0f, 1.0f};
  EXPECT_EQ(pen.Rgb(1, 2, 3, 140).alpha(), 140);
  pen.A = 0.5f;
  EXPECT_EQ(pen.Rgb(1, 2, 3).alpha(), 127);
  pen.A = 0.003f;
  EXPECT_EQ(pen.Rgb(1, 2, 3).alpha(), 0);
  EXPECT_EQ(Paint(Make(31, 30, 30), 0.003f).count, 0);
  EXPECT_EQ(Paint(Make(31, 30, 30), 0.5f).maxAlpha, 127);
}

TEST(ThemeBit, RainbowGrowsOnTheInsideOfItsEdge) {
  // Bottom edge: the bands rise over the top of the centre.
  Bit bow = Make(45, 200, 200, 10.0f - 2.0f, 10.0f);
  bow.variant = 0;
  Painted up = Paint(bow);
  EXPECT_GT(up.count, 1000);
  EXPECT_LE(up.maxY, 300 + 8);
  EXPECT_LT(up.minY, 300 - 150);
  // Top edge: they hang below it.
  bow.variant = 1;
  Painted down = Paint(bow);
  EXPECT_GE(down.minY, 300 - 8);
  EXPECT_GT(down.maxY, 300 + 150);
  // Left edge: to the right; right edge: to the left.
  bow.variant = 2;
  EXPECT_GE(Paint(bow).minX, 300 - 8);
  bow.variant = 3;
  EXPECT_LE(Paint(bow).maxX, 300 + 8);
  // At age 0 only a sliver (4 % of the half circle) shows.
  Bit young = Make(45, 200, 200, 10.0f, 10.0f);
  EXPECT_LT(Paint(young).count, up.count / 10);
}

TEST(ThemeBit, RiderFacingMirrorsTheDrawing) {
  Bit right = Make(20, 80, 80);
  right.spin = 1;
  Bit left = right;
  left.spin = -1;
  QImage a = Paint(right).img.mirrored(true, false);
  QImage b = Paint(left).img;
  // The mirror lands one pixel over; compare painted columns' span instead
  // of exact pixels.
  int differ = 0, painted = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 1; x < a.width(); ++x) {
      bool pa = qAlpha(a.pixel(x - 1, y)) > 0 || qAlpha(a.pixel(x, y)) > 0;
      bool pb = qAlpha(b.pixel(x, y)) > 0;
      painted += pb;
      differ += pb && !pa;
    }
  EXPECT_GT(painted, 500);
  EXPECT_LT(differ, painted / 50);
}

TEST(ThemeBit, LayerOfAFullShowPaintsAtEveryStep) {
  FxRandSeed();
  OverlayMetal::Impl impl;
  OverlayFrame frame;
  frame.lookWord = "christmas";
  QImage layer(1280, 720, QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < 60; ++i) {
    UpdateShowFx(impl, frame, 1280, 720, 1.0f / 30, Box{}, false);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& bit : impl.fx) DrawThemeBit(&p, bit, FxFade(bit));
  }
  // The trees stand along the bottom.
  int tree = 0;
  for (int x = 0; x < 1280; ++x) tree += qAlpha(layer.pixel(x, static_cast<int>(0.8 * 720))) > 0;
  EXPECT_GT(tree, 100);
}

}  // namespace

namespace {

using Rgb = std::array<int, 3>;

struct ColourCase {
  int kind;
  std::vector<Rgb> colours;  // the opaque colours of the drawing's table
};

// Every opaque colour that a drawing's table names shows up in its pixels
// (the particle's own colour is (201, 101, 51); the rider's dark parts are
// (161, 71, 31)).
TEST(ThemeBit, DrawingsUseTheirTablesColours) {
  const Rgb bit{201, 101, 51};
  const Rgb white{255, 255, 255};
  const ColourCase cases[] = {
      {5, {{120, 72, 36}, {22, 130, 58}, {16, 100, 48}, {250, 204, 21}, {220, 38, 38}, {37, 99, 235}}},
      {6, {{200, 32, 40}, {24, 24, 28}, {250, 204, 21}, {244, 196, 160}, white, {20, 20, 24}}},
      {7, {{248, 250, 252}, {24, 24, 28}, {249, 115, 22}, {220, 38, 38}, {120, 72, 36}}},
      {8, {{220, 38, 38}, white}},
      {9, {bit, {250, 204, 21}}},
      {10, {{30, 30, 40}}},
      {11, {{230, 110, 18}, {190, 78, 12}, {34, 120, 40}, {40, 16, 8}}},
      {12, {{12, 12, 16}, {230, 214, 200}, {0, 0, 0}, {210, 214, 220}}},
      {13, {{12, 12, 16}, {210, 200, 180}, {0, 0, 0}, {210, 214, 220}}},
      {14, {{168, 16, 28}, {90, 0, 10}}},
      {15, {{150, 12, 22}}},
      {16, {{24, 24, 32}}},
      {17, {{250, 170, 30}, {250, 204, 21}, {255, 244, 180}}},
      {18, {{214, 176, 110}, {90, 60, 30}, bit, white, {40, 40, 48}}},
      {20, {bit, {161, 71, 31}, {60, 36, 18}, {40, 24, 14}, {37, 99, 180}, {214, 170, 130}, {20, 16, 14},
            {40, 40, 44}}},
      {21, {{255, 220, 80}, {255, 255, 220}}},
      {22, {bit, white, {250, 204, 21}}},
      {23, {{16, 18, 28}, {250, 204, 21}, {226, 232, 240}, white, {220, 38, 38}}},
      {26, {white}},
      {32, {bit, {226, 232, 240}}},
      {35, {{210, 220, 235}, white}},
      {39, {white}},
      {40, {bit, {161, 98, 7}}},
      {41, {{226, 232, 240}}},
      {42, {bit}},
      {43, {bit}},
      {44, {bit, {185, 28, 28}, {69, 26, 3}}},
      {45, {{220, 38, 38}, {249, 115, 22}, {250, 204, 21}, {34, 197, 94}, {37, 99, 235}, {79, 70, 229},
            {147, 51, 234}}},
      {46, {bit, {30, 32, 40}, {255, 244, 200}}},
      {47, {white}},
      {48, {{255, 146, 72}, {214, 92, 48}, {90, 70, 40}, {46, 168, 72}}},
      {49, {{108, 36, 148}, {42, 142, 62}}},
  };
  for (const ColourCase& c : cases) {
    Bit b = Make(c.kind, 200, 200, 7.9f, 8.0f);
    b.angle = 0;
    b.vx = 0;
    b.vy = 0;
    b.r = static_cast<uint8_t>(bit[0]);
    b.g = static_cast<uint8_t>(bit[1]);
    b.b = static_cast<uint8_t>(bit[2]);
    if (c.kind == 21) b.vx = 100;
    if (c.kind == 46) {
      b.w = 30;
      b.h = 80;
    }
    if (c.kind == 47) b.w = b.h = 4;
    if (c.kind == 45) b.life = 1.0f;  // a full half circle
    Painted p = Paint(b);
    std::set<Rgb> seen;
    for (int y = 0; y < p.img.height(); ++y)
      for (int x = 0; x < p.img.width(); ++x) {
        QRgb px = p.img.pixel(x, y);
        if (qAlpha(px) == 255) seen.insert({qRed(px), qGreen(px), qBlue(px)});
      }
    for (const Rgb& want : c.colours)
      EXPECT_TRUE(seen.count(want)) << "kind " << c.kind << " misses " << want[0] << "," << want[1] << ","
                                    << want[2];
  }
}

TEST(ThemeBit, UnitFloorsOfThePictures) {
  // A house uses a unit of at least 18 pixels, a goblet 14.
  EXPECT_EQ(Paint(Make(44, 10, 10)).img, Paint(Make(44, 18, 18)).img);
  EXPECT_EQ(Paint(Make(32, 6, 9)).img, Paint(Make(32, 14, 14)).img);
  // A drop's shading is at least 4 pixels high.
  Bit drop = Make(14, 20, 10);
  Painted p = Paint(drop);
  int shade = 0;
  for (int y = 0; y < p.img.height(); ++y) shade += p.img.pixel(300, y) == qRgba(90, 0, 10, 255);
  EXPECT_EQ(shade, 4);
}

}  // namespace
