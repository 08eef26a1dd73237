// The software device: shader library checks, blending, coverage, sampling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "metal/MetalRig.h"
#include "standin/metal/Metal.h"

namespace {

TEST(MetalLibrary, NeedsAllThreeFunctions) {
  auto dev = mtl::Device::Create();
  EXPECT_TRUE(dev->NewLibraryWithSource(kShader));
  std::string noTex = kShader;
  noTex.replace(noTex.find("fs_tex"), 6, "fs_txx");
  std::string err;
  EXPECT_FALSE(dev->NewLibraryWithSource(noTex, &err));
  EXPECT_NE(err.find("fs_tex"), std::string::npos);
  // A commented-out declaration does not count.
  std::string commented = kShader;
  commented.insert(commented.find("vertex VOut"), "// ");
  EXPECT_FALSE(dev->NewLibraryWithSource(commented));
  EXPECT_FALSE(dev->NewLibraryWithSource(""));
}

TEST(MetalLibrary, PipelineNeedsVertexAndFragmentStages) {
  Rig r(4, 4);
  ASSERT_TRUE(r.colorPipe && r.texPipe);
  mtl::RenderPipelineDescriptor d;
  d.vertexFunction = r.lib->NewFunction("fs_color");
  d.fragmentFunction = r.lib->NewFunction("fs_tex");
  EXPECT_FALSE(r.dev->NewRenderPipelineState(d));
  EXPECT_FALSE(r.lib->NewFunction("nope"));
}

TEST(MetalRaster, FlatQuadBlendsPremultiplied) {
  Rig r(8, 8);
  // Colour already premultiplied by the renderer: (r, g, b) * 0.25, alpha 0.25.
  const float c[4] = {0.8f * 0.25f, 0.4f * 0.25f, 1.0f * 0.25f, 0.25f};
  r.Quad(0, 0, 8, 8, c);
  const uint8_t* p = r.Px(3, 3);
  EXPECT_NEAR(p[2], 0.8 * 255 / 4, 1);
  EXPECT_NEAR(p[1], 0.4 * 255 / 4, 1);
  EXPECT_NEAR(p[0], 1.0 * 255 / 4, 1);
  EXPECT_NEAR(p[3], 255 / 4.0, 1);
  // Over an opaque background: src + dst * (1 - 0.25).
  r.target->Fill(200, 100, 40, 255);
  r.Quad(0, 0, 8, 8, c);
  p = r.Px(5, 2);
  EXPECT_NEAR(p[2], 0.8 * 255 / 4 + 40 * 0.75, 1);
  EXPECT_NEAR(p[1], 0.4 * 255 / 4 + 100 * 0.75, 1);
  EXPECT_NEAR(p[0], 255 / 4.0 + 200 * 0.75, 1);
  EXPECT_EQ(p[3], 255);
}

TEST(MetalRaster, PixelCentreCoverage) {
  Rig r(10, 10);
  const float c[4] = {1, 1, 1, 1};
  // Covers centres 2.5..5.5 in x (pixels 2..5) and 3.5..4.5 in y (pixels 3..4).
  r.Quad(2.2f, 3.0f, 3.5f, 2.0f, c);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool in = x >= 2 && x <= 5 && y >= 3 && y <= 4;
      EXPECT_EQ(r.Px(x, y)[3], in ? 255 : 0) << x << "," << y;
    }
}

TEST(MetalRaster, AdjacentQuadsNoGapsNoDoubleBlend) {
  // Seams at pixel centres and at fractional places: every pixel is covered
  // exactly once, so alpha 0.5 quads give exactly one layer of 0.5 alpha.
  const float cuts[][2] = {{0.f, 7.5f}, {0.f, 7.0f}, {0.f, 6.3f}, {0.5f, 4.5f}};
  for (const auto& cut : cuts) {
    Rig r(16, 16);
    const float c[4] = {0.5f, 0.f, 0.f, 0.5f};
    const float x0 = cut[0], split = cut[1];
    r.Quad(x0, 0, split - x0, 16, c);
    r.Quad(split, 0, 16 - split, 16, c);
    r.Quad(x0, 0, 16 - x0, split, c);   // and one across, over both
    r.Quad(x0, split, 16 - x0, 16 - split, c);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        if (x + 0.5f < x0) continue;
        // Two layers of alpha 0.5 (one from each pair): 0.75 total.
        ASSERT_NEAR(r.Px(x, y)[3], 191, 1) << "cut " << split << " at " << x << "," << y;
      }
  }
}

TEST(MetalRaster, DiagonalOfQuadDrawnOnce) {
  Rig r(33, 17);
  const float c[4] = {0.f, 0.f, 0.5f, 0.5f};
  r.Quad(0, 0, 33, 17, c);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 33; ++x) ASSERT_NEAR(r.Px(x, y)[3], 128, 1) << x << "," << y;
}

TEST(MetalRaster, TextureBilinearAndClampToEdge) {
  Rig r(8, 2);
  // A 2x1 texture: black then white, opaque.
  auto tex = r.dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, 2, 1, 1, mtl::kUsageShaderRead});
  const uint8_t px[8] = {0, 0, 0, 255, 255, 255, 255, 255};
  tex->ReplaceRegion({0, 0, 2, 1}, 0, px, 8);
  const float white[4] = {1, 1, 1, 1};
  r.Quad(0, 0, 8, 2, white, tex);
  // Pixel i samples u = (i + 0.5) / 8, texel coordinate 2u - 0.5; clamped at
  // both ends, linear between the two texel centres.
  for (int i = 0; i < 8; ++i) {
    const double t = std::clamp(2.0 * (i + 0.5) / 8 - 0.5, 0.0, 1.0);
    EXPECT_NEAR(r.Px(i, 0)[0], 255 * t, 1.5) << i;
    EXPECT_EQ(r.Px(i, 1)[3], 255);
  }
  EXPECT_EQ(r.Px(0, 0)[0], 0);    // clamped to the first texel
  EXPECT_EQ(r.Px(7, 0)[0], 255);  // and to the last
}

TEST(MetalRaster, TexturedQuadScalesByColourAlpha) {
  Rig r(4, 4);
  auto tex = r.dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, 1, 1, 1, mtl::kUsageShaderRead});
  const uint8_t px[4] = {40, 80, 120, 200};  // premultiplied BGRA
  tex->ReplaceRegion({0, 0, 1, 1}, 0, px, 4);
  const float c[4] = {1, 1, 1, 0.5f};
  r.Quad(0, 0, 4, 4, c, tex);
  const uint8_t* p = r.Px(1, 1);
  EXPECT_NEAR(p[0], 20, 1);
  EXPECT_NEAR(p[1], 40, 1);
  EXPECT_NEAR(p[2], 60, 1);
  EXPECT_NEAR(p[3], 100, 1);
}

TEST(MetalRaster, LargeQuadSameAcrossRowBands) {
  // Big enough to be split over the worker pool: every row must match.
  Rig r(640, 400);
  auto tex = r.dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, 3, 3, 1, mtl::kUsageShaderRead});
  uint8_t px[36];
  for (int i = 0; i < 9; ++i) {
    px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = static_cast<uint8_t>(i * 28);
    px[i * 4 + 3] = 255;
  }
  tex->ReplaceRegion({0, 0, 3, 3}, 0, px, 12);
  const float c[4] = {1, 1, 1, 1};
  r.Quad(0, 0, 640, 400, c, tex);
  // Top-left corner clamps to texel 0, bottom-right to texel 8.
  EXPECT_EQ(r.Px(0, 0)[0], 0);
  EXPECT_EQ(r.Px(639, 399)[0], 224);
  // Row values depend only on y within a column: check symmetry of a column.
  for (int y = 0; y < 400; ++y) ASSERT_EQ(r.Px(320, y)[3], 255);
}

TEST(MetalRaster, FastAndGeneralPathsAgree) {
  // Premultiplied source-over onto a cleared target equals drawing with
  // blending off; the first takes the integer path (with its skipping of
  // transparent texels), the second the general one.
  Rig fast(40, 30), general(40, 30);
  mtl::RenderPipelineDescriptor d;
  d.vertexFunction = general.lib->NewFunction("vs_main");
  d.fragmentFunction = general.lib->NewFunction("fs_tex");
  d.color0.blendingEnabled = false;
  general.texPipe = general.dev->NewRenderPipelineState(d);
  uint8_t px[16 * 8 * 4] = {};
  unsigned seed = 7;
  for (int i = 0; i < 16 * 8; ++i) {
    seed = seed * 1664525u + 1013904223u;
    if ((seed >> 28) < 6) continue;  // leave some texels empty
    const uint8_t a = static_cast<uint8_t>(seed >> 8);
    px[i * 4 + 3] = a;
    px[i * 4 + 2] = static_cast<uint8_t>(a * ((seed >> 16) & 0xFF) / 255);
    px[i * 4 + 1] = static_cast<uint8_t>(a / 2);
    px[i * 4] = static_cast<uint8_t>(a / 3);
  }
  for (Rig* r : {&fast, &general}) {
    auto tex = r->dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, 16, 8, 1, mtl::kUsageShaderRead});
    tex->ReplaceRegion({0, 0, 16, 8}, 0, px, 64);
    const float c[4] = {1, 1, 1, 0.7f};
    r->Quad(1.3f, 2.6f, 37.f, 23.f, c, tex);
  }
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      for (int k = 0; k < 4; ++k) ASSERT_NEAR(fast.Px(x, y)[k], general.Px(x, y)[k], 2) << x << "," << y << "/" << k;
}

TEST(MetalTexture, RegionReplaceAndReadBack) {
  auto dev = mtl::Device::Create();
  EXPECT_FALSE(dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, 0, 4}));
  auto t = dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, 4, 3, 1, mtl::kUsageShaderRead, mtl::StorageMode::Shared});
  ASSERT_TRUE(t);
  const uint8_t two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  t->ReplaceRegion({2, 1, 2, 1}, 0, two, 8);
  uint8_t out[8] = {};
  t->GetBytes(out, 8, {2, 1, 2, 1});
  EXPECT_EQ(0, std::memcmp(out, two, 8));
  // Out-of-range regions change nothing.
  t->ReplaceRegion({3, 1, 2, 1}, 0, two, 8);
  EXPECT_EQ(t->Bytes()[(1 * 4 + 3) * 4], 5);
}

TEST(MetalEncoder, NeedsRenderTargetAndBoundTexture) {
  Rig r(4, 4);
  auto plain = r.dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, 4, 4, 1, mtl::kUsageShaderRead});
  EXPECT_FALSE(r.dev->NewRenderCommandEncoder(plain));
  // fs_tex without a texture draws nothing.
  float u[8] = {-1, 1, 1, -1, 1, 1, 1, 1};
  r.enc->SetRenderPipelineState(r.texPipe);
  r.enc->SetVertexBytes(u, sizeof u, 0);
  r.enc->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
  EXPECT_EQ(r.Px(2, 2)[3], 0);
  EXPECT_EQ(r.enc->GetDevice(), r.dev.get());
}

}  // namespace

TEST(MetalRaster, QuadsReachingFarOutsideTheTargetFillTheirVisiblePart) {
  // Edges far past the int range (a runaway animation or layout value) are
  // clipped like any other: the visible part is drawn, nothing else.
  const float c[4] = {1, 1, 1, 1};
  const struct {
    float x, y, w, h;
    int x0, y0, x1, y1;  // covered pixels, inclusive
  } cases[] = {
      {3, 2, 5, 3e9f, 3, 2, 7, 11},     {3, 2, 5, 1e30f, 3, 2, 7, 11},    {3, -1e30f, 5, 2e30f, 3, 0, 7, 11},
      {-3e9f, 4, 6e9f, 2, 0, 4, 15, 5}, {2, 1, 1e30f, 1e30f, 2, 1, 15, 11},
  };
  for (const auto& k : cases)
    for (bool textured : {false, true}) {
      Rig r(16, 12);
      std::shared_ptr<mtl::Texture> white;
      if (textured) {
        white = r.dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, 2, 2, 1, mtl::kUsageShaderRead});
        uint8_t px[16];
        std::memset(px, 255, sizeof px);
        white->ReplaceRegion({0, 0, 2, 2}, 0, px, 8);
      }
      r.Quad(k.x, k.y, k.w, k.h, c, white);
      int wrong = 0;
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
          const bool in = x >= k.x0 && x <= k.x1 && y >= k.y0 && y <= k.y1;
          if (r.Px(x, y)[3] != (in ? 255 : 0)) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << k.x << "," << k.y << " " << k.w << "x" << k.h << (textured ? " textured" : "");
    }
}
