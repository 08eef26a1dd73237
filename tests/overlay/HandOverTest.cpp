// OverlayMetal on the render thread: device set-up, posting, replay, Close.
#include <gtest/gtest.h>

#include <atomic>

#include "OverlayRig.h"
#include "overlay/Canvas.h"
#include "overlay/Composer.h"
#include "overlay/GpuTex.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

TEST(OverlayHandOver, NothingForEmptySizeOrMissingEncoder) {
  OverlayMetal r;
  Target t(64, 64);
  OverlayFrame f;
  r.Draw(t.enc.get(), 0, 64, f);
  r.Draw(t.enc.get(), 64, 0, f);
  r.Draw(nullptr, 64, 64, f);
  EXPECT_FALSE(r.State()->ready);
  EXPECT_FALSE(r.State()->painter.joinable());
  // quiet without the QR card: not even set up.
  f.quiet = true;
  f.showQr = false;
  r.Draw(t.enc.get(), 64, 64, f);
  EXPECT_FALSE(r.State()->ready);
}

TEST(OverlayHandOver, PostsAtMostThirtyASecondPerSize) {
  OverlayMetal r;
  Target t(64, 64);
  OverlayFrame f;
  auto* s = r.State();
  r.Draw(t.enc.get(), 64, 64, f);
  ASSERT_TRUE(s->ready);
  double first;
  {
    std::lock_guard<std::mutex> g(s->postLock);
    first = s->postAt;
    // Mark the frame so a later post is visible.
    s->pending.gameTitle = "first";
  }
  f.gameTitle = "second";
  r.Draw(t.enc.get(), 64, 64, f);  // microseconds later: dropped
  {
    std::lock_guard<std::mutex> g(s->postLock);
    EXPECT_EQ(s->postAt, first);
    EXPECT_EQ(s->pending.gameTitle, "first");
  }
  r.Draw(t.enc.get(), 48, 64, f);  // another size gets through at once
  {
    std::lock_guard<std::mutex> g(s->postLock);
    EXPECT_EQ(s->postW, 48);
    EXPECT_EQ(s->pending.gameTitle, "second");
  }
}

TEST(OverlayHandOver, CloseWhileWaitingThenDrawRestarts) {
  OverlayMetal r;
  Target t(64, 64);
  OverlayFrame f;
  r.Draw(t.enc.get(), 64, 64, f);
  ASSERT_TRUE(WaitPublished(r.State()));
  r.Close();  // the painter is waiting for a frame
  EXPECT_FALSE(r.State()->painter.joinable());
  EXPECT_FALSE(r.State()->ready);
  EXPECT_FALSE(r.State()->published);
  r.Draw(t.enc.get(), 64, 64, f);
  EXPECT_TRUE(r.State()->ready);
  EXPECT_TRUE(r.State()->painter.joinable());
}

TEST(OverlayHandOver, FailedDeviceIsNotRetried) {
  OverlayMetal r;
  Target bad(32, 32);
  bad.dev->FailPipelinesForTest(true);
  OverlayFrame f;
  r.Draw(bad.enc.get(), 32, 32, f);
  EXPECT_FALSE(r.State()->ready);
  EXPECT_EQ(r.State()->failedDevice.get(), bad.dev.get());
  bad.dev->FailPipelinesForTest(false);  // would work now, but is not tried again
  r.Draw(bad.enc.get(), 32, 32, f);
  EXPECT_FALSE(r.State()->ready);
  EXPECT_FALSE(r.State()->painter.joinable());
  Target good(32, 32);  // another device is
  r.Draw(good.enc.get(), 32, 32, f);
  EXPECT_TRUE(r.State()->ready);
  EXPECT_FALSE(r.State()->failedDevice);
}

TEST(OverlayHandOver, InitNeedsWholeShaderAndSampler) {
  OverlayMetal r;
  auto dev = mtl::Device::Create();
  dev->FailSamplersForTest(true);
  EXPECT_FALSE(r.Init(dev.get()));
  EXPECT_FALSE(r.State()->library);
  EXPECT_FALSE(r.Init(nullptr));
  auto ok = mtl::Device::Create();
  EXPECT_TRUE(r.Init(ok.get()));
  EXPECT_TRUE(r.Init(ok.get()));  // same device: kept
}

TEST(OverlayHandOver, ReplayScalesPaintedListToView) {
  OverlayMetal r;
  Target t(1280, 720);
  auto* s = r.State();
  ASSERT_TRUE(r.Init(t.dev.get()));
  {
    // Keep the painter idle: every post counts as too soon.
    std::lock_guard<std::mutex> g(s->postLock);
    s->postW = 1280;
    s->postH = 720;
    s->postAt = 1e18;
  }
  auto list = std::make_shared<DrawList>();
  DrawCmd c;
  c.x = 300;
  c.y = 150;
  c.w = 600;
  c.h = 300;
  c.col = Col{0, 1, 0, 1};
  list->push_back(c);
  {
    std::lock_guard<std::mutex> g(s->publishLock);
    s->published = list;
    s->paintedW = 1920;
    s->paintedH = 1080;
  }
  OverlayFrame f;
  r.Draw(t.enc.get(), 1280, 720, f);
  // Two thirds: (200, 100, 400, 200).
  EXPECT_EQ(t.Px(201, 101)[1], 255);
  EXPECT_EQ(t.Px(598, 298)[1], 255);
  EXPECT_EQ(t.Px(199, 150)[3], 0);
  EXPECT_EQ(t.Px(601, 150)[3], 0);
  EXPECT_EQ(t.Px(300, 99)[3], 0);
  EXPECT_EQ(t.Px(300, 301)[3], 0);
}

TEST(OverlayQuad, FlatQuadIsPremultipliedAndTinyOnesSkipped) {
  OverlayMetal r;
  Target t(16, 16);
  ASSERT_TRUE(r.Init(t.dev.get()));
  auto* s = r.State();
  DrawQuad(*s, t.enc.get(), false, nullptr, 0, 0, 16, 16, 16, 16, Col{0.8f, 0.4f, 1.0f, 0.5f}, 0.5f);
  EXPECT_NEAR(t.Px(8, 8)[2], 0.8 * 255 / 4, 1);
  EXPECT_NEAR(t.Px(8, 8)[1], 0.4 * 255 / 4, 1);
  EXPECT_NEAR(t.Px(8, 8)[0], 255 / 4.0, 1);
  EXPECT_NEAR(t.Px(8, 8)[3], 255 / 4.0, 1);
  t.Fresh();
  DrawQuad(*s, t.enc.get(), false, nullptr, 0, 0, 16, 16, 16, 16, Col{1, 1, 1, 1}, 0.003f);
  DrawQuad(*s, t.enc.get(), false, nullptr, 4, 0, 1, 16, 16, 16, Col{1, 1, 1, 1}, 1);
  EXPECT_EQ(t.enc->DrawCount(), 0);

  // Capture mode applies the same refusals.
  DrawList cmds;
  {
    CaptureScope capture(cmds);
    DrawQuad(*s, nullptr, false, nullptr, 0, 0, 16, 16, 16, 16, Col{1, 1, 1, 1}, 0.003f);
    DrawQuad(*s, nullptr, false, nullptr, 0, 0, 1, 16, 16, 16, Col{1, 1, 1, 1}, 1);
    DrawQuad(*s, nullptr, true, nullptr, 0, 0, 16, 16, 16, 16, Col{1, 1, 1, 1}, 1);
    DrawQuad(*s, nullptr, false, nullptr, 0, 0, 2, 2, 16, 16, Col{1, 1, 1, 1}, 0.004f);
  }
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].w, 2);
}

TEST(OverlayTextures, RingRewritesFirstTextureOnFourthUpload) {
  auto dev = mtl::Device::Create();
  GpuTex slot;
  Canvas c;
  // Addresses only: a texture still held elsewhere would not be rewritten.
  const mtl::Texture* seen[4];
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(c.Begin(8, 4, true));
    c.ctx->fillRect(0, 0, 8, 4, QColor(10 * (i + 1), 0, 0));
    ASSERT_TRUE(UploadCanvas(dev.get(), slot, c, false));
    seen[i] = slot.tex.get();
  }
  EXPECT_EQ(dev->TexturesMade(), 3);
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  EXPECT_EQ(seen[3], seen[0]);
  EXPECT_EQ(slot.tex->Bytes()[2], 40);  // rewritten in place with the fourth paint
  EXPECT_EQ(slot.next, 1);
  // A size change makes a new texture in the next ring place.
  ASSERT_TRUE(c.Begin(4, 4, true));
  ASSERT_TRUE(UploadCanvas(dev.get(), slot, c, false));
  EXPECT_EQ(dev->TexturesMade(), 4);
  EXPECT_EQ(slot.w, 4);
  // A failed texture leaves the slot as it was.
  dev->FailTexturesForTest(true);
  ASSERT_TRUE(c.Begin(5, 5, true));
  const auto before = slot.tex;
  EXPECT_FALSE(UploadCanvas(dev.get(), slot, c, false));
  EXPECT_EQ(slot.tex, before);
  ClearTex(slot);
  EXPECT_FALSE(slot.tex);
  EXPECT_EQ(slot.next, 0);
  EXPECT_TRUE(slot.key.empty());
}

// A card painted again with the same pixels keeps the texture it shows (so
// the render thread's resolved draw of it stays good); one pixel different
// is a new upload that shows that pixel.
TEST(OverlayTextures, SamePixelsKeepTheTextureAndOnePixelMore) {
  auto dev = mtl::Device::Create();
  for (bool taking : {false, true}) {
    GpuTex slot;
    auto paint = [&](bool dot) {
      Canvas c;
      EXPECT_TRUE(c.Begin(12, 6, true));
      c.ctx->fillRect(1, 1, 9, 4, QColor(200, 40, 10, 180));
      if (dot) c.ctx->fillRect(11, 5, 1, 1, QColor(255, 255, 255));
      return taking ? UploadCanvasTaking(dev.get(), slot, c) : UploadCanvas(dev.get(), slot, c, false);
    };
    ASSERT_TRUE(paint(false));
    const auto first = slot.tex;
    const uint64_t version = first->Version();
    ASSERT_TRUE(paint(false));
    EXPECT_EQ(slot.tex, first) << (taking ? "taking" : "copying");
    EXPECT_EQ(slot.tex->Version(), version);
    EXPECT_EQ(slot.next, 1);
    ASSERT_TRUE(paint(true));
    EXPECT_NE(slot.tex, first);
    const uint8_t* px = slot.tex->Bytes() + (5 * 12 + 11) * 4;
    EXPECT_EQ(px[0], 255) << "the changed pixel shows";
    EXPECT_EQ(px[3], 255);
  }
}

TEST(OverlayTextures, CanvasBeginRefusesEmptySize) {
  Canvas c;
  EXPECT_FALSE(c.Begin(0, 5, true));
  EXPECT_FALSE(c.ctx);
  auto dev = mtl::Device::Create();
  GpuTex slot;
  EXPECT_FALSE(UploadCanvas(dev.get(), slot, c, false));
  ASSERT_TRUE(c.Begin(3, 2, false));
  EXPECT_EQ(c.px.size(), 24u);
}

}  // namespace

namespace {

std::atomic<int> gTicks{0};
bool CountingGame(OverlayMetal::Impl& impl, const OverlayFrame& frame, int, int) {
  ++gTicks;
  if (frame.gameKind == "touch") impl.animating = true;  // an animated screen
  return false;
}

// Paints counted with no new frames posted: waits until `want` paints
// happened (at most 2 s), or for `ms` when none are expected.
int PaintsWithoutPosts(const char* kind, const char* phase, int want, int ms) {
  ComposerSeams seams;
  seams.paintGame = CountingGame;
  gComposerSeams = &seams;
  OverlayMetal r;
  Target t(64, 64);
  OverlayFrame f;
  f.showQr = false;
  f.gameActive = true;
  f.gameKind = kind;
  f.gamePhase = phase;
  r.Draw(t.enc.get(), 64, 64, f);
  WaitPublished(r.State());
  gTicks = 0;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms) && (want == 0 || gTicks < want))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const int n = gTicks;
  r.Close();
  gComposerSeams = nullptr;
  return n;
}

TEST(OverlayPainter, RepaintsOnItsOwnWhileAnimating) {
  // Horse race: about every 16 ms; an animating screen: about every 33 ms;
  // a still card: never.
  EXPECT_GE(PaintsWithoutPosts("horserace", "race", 5, 2000), 5);
  EXPECT_GE(PaintsWithoutPosts("touch", "intro", 3, 2000), 3);
  EXPECT_EQ(PaintsWithoutPosts("quiz", "question", 0, 200), 0);
}

}  // namespace
