#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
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

TEST(ThemeBit, EveryKindPaintsInsideItsBoxForItsWholeLife) {
  const float sizes[][2] = {{0.5f, 0.5f}, {6, 4}, {30, 40}, {120, 60}};
  for (int kind : kKinds) {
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
          EXPECT_GE(p.minX, 300 - reach) << "kind " << kind << " w " << sz[0] << " v " << variant;
          EXPECT_LE(p.maxX, 300 + reach) << "kind " << kind << " w " << sz[0] << " v " << variant;
          EXPECT_GE(p.minY, 300 - reach) << "kind " << kind << " w " << sz[0] << " v " << variant;
          EXPECT_LE(p.maxY, 300 + reach) << "kind " << kind << " w " << sz[0] << " v " << variant;
        }
      }
    }
  }
}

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
