// Textured quads drawn again unchanged replay their resolved runs: the target
// must come out byte for byte as the reference path (every draw filtered
// afresh) leaves it, over the same picture, frame after frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "metal/MetalRig.h"
#include "standin/metal/BlendSpan.h"
#include "standin/metal/DrawCache.h"
#include "standin/metal/Metal.h"
#include "standin/metal/PixelOps.h"

namespace {

struct Lcg {
  unsigned s;
  unsigned Next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
};

// Premultiplied texels in stretches: transparent runs, opaque runs and
// translucent ones, so that run splitting, copying and blending all occur.
std::vector<uint8_t> Texels(int w, int h, unsigned seed) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
  Lcg rnd{seed};
  int kind = 0, left = 0;
  for (int i = 0; i < w * h; ++i) {
    if (left-- <= 0) {
      kind = static_cast<int>(rnd.Next() % 3);
      left = 1 + static_cast<int>(rnd.Next() % 11);
    }
    if (kind == 0) continue;
    const uint8_t a = kind == 1 ? 255 : static_cast<uint8_t>(1 + rnd.Next() % 254);
    px[i * 4 + 3] = a;
    for (int k = 0; k < 3; ++k) px[i * 4 + k] = static_cast<uint8_t>(rnd.Next() % (a + 1u));
  }
  return px;
}

std::shared_ptr<mtl::Texture> Tex(mtl::Device& dev, int w, int h, unsigned seed) {
  auto t = dev.NewTexture({mtl::PixelFormat::BGRA8Unorm, w, h, 1, mtl::kUsageShaderRead});
  const auto px = Texels(w, h, seed);
  t->ReplaceRegion({0, 0, w, h}, 0, px.data(), static_cast<size_t>(w) * 4);
  return t;
}

// An opaque moving picture under the overlay.
void Picture(mtl::Texture& target, unsigned seed) {
  Lcg rnd{seed};
  uint8_t* p = target.MutableBytes();
  for (int i = 0; i < target.Width() * target.Height(); ++i) {
    const unsigned v = rnd.Next();
    p[i * 4] = static_cast<uint8_t>(v);
    p[i * 4 + 1] = static_cast<uint8_t>(v >> 8);
    p[i * 4 + 2] = static_cast<uint8_t>(v >> 16);
    p[i * 4 + 3] = 255;
  }
}

struct QuadCase {
  const char* name;
  int tw, th;
  float x, y, w, h, alpha;
  bool linesUp = false;  // every pixel reads one whole texel: blended from the texture itself
};

// Reference and cached rigs side by side: the same textures, the same quads.
struct Pair {
  Rig ref{61, 47}, fast{61, 47};
  // Draws of the cached rig's last frame that filtered texels, and that
  // blended texels straight from their texture.
  int resolves = 0, straight = 0;
  Pair() { ref.dev->SetDrawCache(false); }
  void Frame(unsigned seed, const std::vector<QuadCase>& quads, std::vector<std::shared_ptr<mtl::Texture>> (&tex)[2]) {
    Rig* rigs[2] = {&ref, &fast};
    for (int i = 0; i < 2; ++i) {
      Picture(*rigs[i]->target, seed);
      rigs[i]->enc = rigs[i]->dev->NewRenderCommandEncoder(rigs[i]->target);
      for (size_t q = 0; q < quads.size(); ++q) {
        const float c[4] = {1, 1, 1, quads[q].alpha};
        rigs[i]->Quad(quads[q].x, quads[q].y, quads[q].w, quads[q].h, c, tex[i][q]);
      }
    }
    resolves = fast.enc->ResolveCount();
    straight = fast.enc->StraightCount();
  }
  void ExpectSame(const char* what) const {
    const size_t n = static_cast<size_t>(61) * 47 * 4;
    const uint8_t* a = ref.target->Bytes();
    const uint8_t* b = fast.target->Bytes();
    for (size_t i = 0; i < n; ++i)
      ASSERT_EQ(a[i], b[i]) << what << ": pixel " << (i / 4) % 61 << "," << (i / 4) / 61 << " channel " << i % 4;
  }
};

const std::vector<QuadCase> kCases = {
    {"one to one", 17, 9, 3, 4, 17, 9, 1.0f, true},
    {"one to one, odd widths", 7, 5, 40, 30, 7, 5, 1.0f, true},
    {"one to one, one pixel wide", 1, 20, 50, 2, 1.5f, 20, 1.0f},
    {"one to one with alpha", 13, 11, 20, 20, 13, 11, 0.7f, true},
    {"magnified, fractional edges", 16, 8, 1.3f, 2.6f, 37.f, 23.f, 1.0f},
    {"magnified with alpha", 9, 9, 10.5f, 0.25f, 31.f, 29.75f, 0.35f},
    {"minified", 64, 40, 5.2f, 7.7f, 21.f, 13.f, 1.0f},
    {"half off the target", 30, 30, -11.4f, -9.6f, 45.f, 40.f, 0.9f},
    {"past the right and bottom edges", 12, 12, 50.5f, 40.5f, 19.f, 13.f, 1.0f},
    {"one row of texels", 5, 1, 2, 44, 57, 3, 1.0f},
    {"same size, fractional offset", 41, 23, 3.4f, 5.6f, 41.f, 23.f, 1.0f},
    {"same size, fractional offset, alpha", 37, 19, 10.7f, 20.3f, 37.f, 19.f, 0.55f},
    {"same size, one row fractional", 29, 21, 6.6f, 4.f, 29.f, 21.f, 0.8f},
    {"one to one, reaching past the left and top edges", 15, 12, -6, -4, 15, 12, 0.9f, true},
    {"squeezed to about half across", 80, 20, 3.3f, 10.2f, 41.f, 20.f, 1.0f},
    {"stretched a little across and down", 40, 30, 2.6f, 1.4f, 53.f, 41.f, 0.8f},
};

TEST(ResolvedDraw, EachQuadMatchesTheReferenceFrameAfterFrame) {
  for (const QuadCase& c : kCases) {
    Pair p;
    std::vector<std::shared_ptr<mtl::Texture>> tex[2];
    tex[0].push_back(Tex(*p.ref.dev, c.tw, c.th, 11));
    tex[1].push_back(Tex(*p.fast.dev, c.tw, c.th, 11));
    for (unsigned frame = 0; frame < 3; ++frame) {
      p.Frame(100 + frame, {c}, tex);
      p.ExpectSame(c.name);
      // Texels that line up are never filtered; others only in the first
      // frame: the later frames blend the resolved runs.
      EXPECT_EQ(p.straight, c.linesUp ? 1 : 0) << c.name << ", frame " << frame;
      EXPECT_EQ(p.resolves, c.linesUp || frame > 0 ? 0 : 1) << c.name << ", frame " << frame;
    }
    EXPECT_EQ(p.fast.dev->Cache().Hits(), c.linesUp ? 0u : 2u) << c.name;
    EXPECT_EQ(p.ref.dev->Cache().Hits(), 0u) << c.name;
  }
}

// A card fading in or out is filtered once: its runs are scaled by the
// quad's alpha as they blend, equal to filtering at that alpha.
TEST(ResolvedDraw, AQuadWhoseAlphaChangesIsNotFilteredAgain) {
  for (const QuadCase& c : kCases) {
    Pair p;
    std::vector<std::shared_ptr<mtl::Texture>> tex[2];
    tex[0].push_back(Tex(*p.ref.dev, c.tw, c.th, 13));
    tex[1].push_back(Tex(*p.fast.dev, c.tw, c.th, 13));
    const float alphas[] = {1.0f, 0.62f, 0.004f, 0.5f, 0.99f, 1.0f};
    int resolves = 0;
    for (unsigned frame = 0; frame < std::size(alphas); ++frame) {
      QuadCase q = c;
      q.alpha = alphas[frame];
      p.Frame(300 + frame, {q}, tex);
      p.ExpectSame(c.name);
      resolves += p.resolves;
    }
    EXPECT_EQ(resolves, c.linesUp ? 0 : 1) << c.name;
  }
}

// Part of a card repainted: the next frame shows the new texels and none of
// the old ones, whether the card blends its texels straight or resolved runs.
TEST(ResolvedDraw, APartRepaintedShowsNoStalePixel) {
  const QuadCase cases[] = {kCases[0], kCases[13], kCases[4], kCases[10]};
  for (const QuadCase& c : cases) {
    Pair p;
    std::vector<std::shared_ptr<mtl::Texture>> tex[2];
    tex[0].push_back(Tex(*p.ref.dev, c.tw, c.th, 31));
    tex[1].push_back(Tex(*p.fast.dev, c.tw, c.th, 31));
    p.Frame(1, {c}, tex);
    p.Frame(2, {c}, tex);
    p.ExpectSame(c.name);
    // A patch of other texels, then a patch of nothing where there was ink.
    const mtl::Region patches[] = {{1, 1, c.tw / 2, c.th / 2}, {0, c.th / 2, c.tw, c.th - c.th / 2}};
    unsigned seed = 40;
    for (const mtl::Region& r : patches) {
      std::vector<uint8_t> px = seed == 40 ? Texels(r.w, r.h, seed) : std::vector<uint8_t>(r.w * r.h * 4, 0);
      for (int i = 0; i < 2; ++i) tex[i][0]->ReplaceRegion(r, 0, px.data(), static_cast<size_t>(r.w) * 4);
      p.Frame(seed, {c}, tex);
      p.ExpectSame(c.name);
      // The picture really changed where the patch went (a stale card would
      // still equal the first frames).
      Pair old;
      std::vector<std::shared_ptr<mtl::Texture>> before[2];
      before[0].push_back(Tex(*old.ref.dev, c.tw, c.th, 31));
      before[1].push_back(Tex(*old.fast.dev, c.tw, c.th, 31));
      old.Frame(seed, {c}, before);
      EXPECT_NE(std::memcmp(old.ref.target->Bytes(), p.fast.target->Bytes(), 61u * 47u * 4u), 0) << c.name;
      ++seed;
    }
  }
}

TEST(ResolvedDraw, StackedQuadsAndChangedTexturesMatchTheReference) {
  Pair p;
  std::vector<QuadCase> quads(kCases.begin(), kCases.end());
  std::vector<std::shared_ptr<mtl::Texture>> tex[2];
  for (int i = 0; i < 2; ++i)
    for (size_t q = 0; q < quads.size(); ++q)
      tex[i].push_back(Tex(*(i ? p.fast.dev : p.ref.dev), quads[q].tw, quads[q].th, 20 + static_cast<unsigned>(q)));
  p.Frame(1, quads, tex);
  p.ExpectSame("first frame");
  p.Frame(2, quads, tex);
  p.ExpectSame("unchanged frame");
  // A card repainted in place: its old runs must not be replayed.
  const auto fresh = Texels(quads[4].tw, quads[4].th, 99);
  for (int i = 0; i < 2; ++i) tex[i][4]->ReplaceRegion({0, 0, quads[4].tw, quads[4].th}, 0, fresh.data(), quads[4].tw * 4);
  const uint64_t misses = p.fast.dev->Cache().Misses();
  p.Frame(3, quads, tex);
  p.ExpectSame("after a texture changed");
  EXPECT_EQ(p.fast.dev->Cache().Misses(), misses + 1);
  // A quad moved by a fraction of a pixel is resolved again.
  quads[5].x += 0.25f;
  p.Frame(4, quads, tex);
  p.ExpectSame("after a quad moved");
  EXPECT_EQ(p.fast.dev->Cache().Misses(), misses + 2);
}

TEST(ResolvedDraw, LargeQuadsSplitOverThePoolMatchOneThread) {
  // Big enough to resolve on the pool; the result may not depend on it.
  Rig pooled(1600, 900, mtl::SamplerFilter::Linear, mtl::Device::CreateWithThreads(3));
  Rig single(1600, 900, mtl::SamplerFilter::Linear, mtl::Device::CreateWithThreads(0));
  single.dev->SetDrawCache(false);
  // Every texel inked: the draw is big enough for the pool by its texels too.
  std::vector<uint8_t> px = Texels(301, 203, 5);
  for (size_t i = 0; i + 3 < px.size(); i += 4)
    if (!(px[i] | px[i + 1] | px[i + 2] | px[i + 3])) px[i + 3] = 255;
  for (Rig* r : {&pooled, &single}) {
    auto t = r->dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, 301, 203, 1, mtl::kUsageShaderRead});
    t->ReplaceRegion({0, 0, 301, 203}, 0, px.data(), 301 * 4);
    Picture(*r->target, 3);
    const float c[4] = {1, 1, 1, 0.8f};
    for (int frame = 0; frame < 2; ++frame) r->Quad(0.4f, 0.6f, 1599.f, 898.f, c, t);
  }
  ASSERT_EQ(std::memcmp(pooled.target->Bytes(), single.target->Bytes(), 1600u * 900u * 4u), 0);
  EXPECT_EQ(pooled.dev->Cache().Hits(), 1u);
}

TEST(TexelRuns, RunsAndRowExtentsFollowEveryKindOfUpdate) {
  auto dev = mtl::Device::Create();
  const int w = 37, h = 9;
  auto t = dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, w, h, 1, mtl::kUsageShaderRead});
  std::vector<uint8_t> px = Texels(w, h, 77);
  // Rows that are empty, full, or non-zero only at one end.
  std::fill(px.begin(), px.begin() + w * 4, 0);
  std::fill(px.begin() + w * 4, px.begin() + 2 * w * 4, 0x40);
  std::fill(px.begin() + 2 * w * 4, px.begin() + 3 * w * 4, 0);
  px[(3 * w - 1) * 4 + 3] = 9;
  auto check = [&](const char* what) {
    auto runs = t->NonZeroRuns();
    ASSERT_TRUE(runs && t->RowFirst() && t->RowLast()) << what;
    for (int y = 0; y < h; ++y) {
      int first = w, last = -1;
      std::vector<bool> in(static_cast<size_t>(w), false);
      for (uint32_t k = runs->rowBegin[y]; k < runs->rowBegin[y + 1]; ++k)
        for (int x = runs->runs[k].first; x <= runs->runs[k].second; ++x) in[static_cast<size_t>(x)] = true;
      for (int x = 0; x < w; ++x) {
        uint32_t v;
        std::memcpy(&v, t->Bytes() + (static_cast<size_t>(y) * w + x) * 4, 4);
        if (v) {
          first = std::min(first, x);
          last = x;
          ASSERT_TRUE(in[static_cast<size_t>(x)]) << what << ": texel " << x << "," << y << " outside every run";
        }
      }
      EXPECT_EQ(t->RowFirst()[y], first) << what << " row " << y;
      EXPECT_EQ(t->RowLast()[y], last) << what << " row " << y;
    }
  };
  t->ReplaceRegion({0, 0, w, h}, 0, px.data(), w * 4);
  check("whole upload");
  const std::vector<uint8_t> patch(5 * 2 * 4, 0);
  t->ReplaceRegion({30, 3, 5, 2}, 0, patch.data(), 5 * 4);
  check("part replaced");
  t->Fill(0, 0, 0, 0);
  t->ReplaceRegion({0, 0, w, h}, 0, px.data(), w * 4);
  check("after a fill");
}

// A texture updated in parts keeps its runs by scanning the replaced rows
// only: after every step they equal the runs of a whole scan of the same
// texels, from a new texture and from an uploaded one, with runs asked for
// between the steps or not.
TEST(TexelRuns, PartsReplacedGiveTheRunsOfAWholeScan) {
  auto dev = mtl::Device::Create();
  const int w = 41, h = 13;
  struct Step {
    mtl::Region r;
    unsigned seed;  // 0: zeros
  } const steps[] = {
      {{0, 0, w, 2}, 5},   {{3, 4, 9, 3}, 6},  {{0, h - 1, w, 1}, 7}, {{20, 5, 1, 1}, 8},
      {{3, 4, 9, 3}, 0},   {{0, 0, w, h}, 9},  {{10, 0, 30, h}, 0},   {{0, 6, 2, 7}, 11},
  };
  for (bool uploadedFirst : {false, true}) {
    for (bool askBetween : {false, true}) {
      auto t = dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, w, h, 1, mtl::kUsageShaderRead});
      if (uploadedFirst) {
        const auto px = Texels(w, h, 3);
        t->ReplaceRegion({0, 0, w, h}, 0, px.data(), static_cast<size_t>(w) * 4);
      }
      int i = 0;
      for (const Step& st : steps) {
        std::vector<uint8_t> patch(static_cast<size_t>(st.r.w) * st.r.h * 4, 0);
        if (st.seed) patch = Texels(st.r.w, st.r.h, st.seed);
        t->ReplaceRegion(st.r, 0, patch.data(), static_cast<size_t>(st.r.w) * 4);
        if (!askBetween && i + 1 < static_cast<int>(std::size(steps))) {
          ++i;
          continue;
        }
        auto whole = dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, w, h, 1, mtl::kUsageShaderRead});
        whole->ReplaceRegion({0, 0, w, h}, 0, t->Bytes(), static_cast<size_t>(w) * 4);
        const auto got = t->NonZeroRuns();
        const auto want = whole->NonZeroRuns();
        EXPECT_EQ(got->rowBegin, want->rowBegin) << "step " << i << (uploadedFirst ? ", uploaded first" : "");
        EXPECT_EQ(got->runs, want->runs) << "step " << i << (uploadedFirst ? ", uploaded first" : "");
        ++i;
      }
    }
  }
}

// Several regions of one picture as one change: the texels of each region
// come from the picture, the rest stay, the version steps once, and the
// runs equal a whole scan of the result.
TEST(TexelRuns, SeveralRegionsOfOnePictureAsOneChange) {
  auto dev = mtl::Device::Create();
  const int w = 33, h = 17;
  auto t = dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, w, h, 1, mtl::kUsageShaderRead});
  const auto before = Texels(w, h, 21), picture = Texels(w, h, 22);
  t->ReplaceRegion({0, 0, w, h}, 0, before.data(), static_cast<size_t>(w) * 4);
  t->NonZeroRuns();
  const mtl::Region regions[] = {{2, 1, 5, 4}, {4, 3, 20, 2}, {30, 10, 3, 7}, {30, 10, 4, 1} /* past the edge */};
  const uint64_t version = t->Version();
  t->ReplaceRegions(regions, std::size(regions), picture.data(), static_cast<size_t>(w) * 4);
  EXPECT_EQ(t->Version(), version + 1);
  std::vector<uint8_t> want = before;
  for (int k = 0; k < 3; ++k)
    for (int y = regions[k].y; y < regions[k].y + regions[k].h; ++y)
      for (int x = regions[k].x; x < regions[k].x + regions[k].w; ++x)
        std::memcpy(&want[(static_cast<size_t>(y) * w + x) * 4], &picture[(static_cast<size_t>(y) * w + x) * 4], 4);
  ASSERT_EQ(std::memcmp(t->Bytes(), want.data(), want.size()), 0);
  auto whole = dev->NewTexture({mtl::PixelFormat::BGRA8Unorm, w, h, 1, mtl::kUsageShaderRead});
  whole->ReplaceRegion({0, 0, w, h}, 0, want.data(), static_cast<size_t>(w) * 4);
  EXPECT_EQ(t->NonZeroRuns()->rowBegin, whole->NonZeroRuns()->rowBegin);
  EXPECT_EQ(t->NonZeroRuns()->runs, whole->NonZeroRuns()->runs);
  for (int y = 0; y < h; ++y) {
    EXPECT_EQ(t->RowFirst()[y], whole->RowFirst()[y]) << "row " << y;
    EXPECT_EQ(t->RowLast()[y], whole->RowLast()[y]) << "row " << y;
  }
}

TEST(BlendSpan, ScaledKernelsEqualThePixelSteps) {
  Lcg rnd{7};
  for (uint32_t a256 : {0u, 1u, 77u, 128u, 255u, 256u}) {
    for (int n = 0; n <= 37; n += 3) {
      std::vector<uint32_t> s(static_cast<size_t>(n));
      for (auto& px : s) {
        const uint32_t a = rnd.Next() % 3 == 0 ? 255 : rnd.Next() % 256;
        px = a << 24;
        for (int k = 0; k < 3; ++k) px |= (rnd.Next() % (a + 1)) << (8 * k);
      }
      std::vector<uint8_t> d(static_cast<size_t>(n) * 4);
      for (auto& b : d) b = static_cast<uint8_t>(rnd.Next());
      std::vector<uint8_t> want = d;
      for (int i = 0; i < n; ++i) {
        const uint32_t sc = a256 >= 256 ? s[i] : mtl::Scale256(s[i], a256);
        mtl::Over(want.data() + i * 4, sc);
      }
      mtl::OverSpanScaled(d.data(), s.data(), n, a256);
      ASSERT_EQ(d, want) << "alpha " << a256 << ", length " << n << ", " << mtl::OverSpanKernel();
    }
  }
}

TEST(BlendSpan, VectorKernelsEqualThePixelSteps) {
  Lcg rnd{42};
  for (int n = 0; n <= 37; ++n) {
    std::vector<uint32_t> s(static_cast<size_t>(n));
    std::vector<uint8_t> d(static_cast<size_t>(n) * 4), want;
    for (int i = 0; i < n; ++i) {
      const unsigned cls = rnd.Next() % 4;  // transparent, opaque, translucent, odd
      const uint32_t a = cls == 0 ? 0 : cls == 1 ? 255 : rnd.Next() % 256;
      uint32_t px = a << 24;
      for (int k = 0; k < 3; ++k) px |= (rnd.Next() % (a + 1)) << (8 * k);
      if (cls == 3) px = rnd.Next() | (rnd.Next() << 24);  // not premultiplied: saturates
      s[static_cast<size_t>(i)] = px;
    }
    for (auto& b : d) b = static_cast<uint8_t>(rnd.Next());
    want = d;
    mtl::OverSpanScalar(want.data(), s.data(), n);
    mtl::OverSpan(d.data(), s.data(), n);
    ASSERT_EQ(d, want) << "length " << n << " with the " << mtl::OverSpanKernel() << " kernel";
  }
}

}  // namespace
