// The frame composer: what it records, in which order, and when it repaints.
#include <gtest/gtest.h>

#include "OverlayRig.h"
#include "overlay/Canvas.h"
#include "overlay/Composer.h"
#include "overlay/GpuTex.h"
#include "overlay/TextStyle.h"
#include "overlay/UiWords.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

// Checks the composer through fake painters that fill cards with one flat colour and count their
// calls. The fixture installs the fakes through a global seam pointer, and its Paint helper
// captures the draw list of a single DrawAll, so tests can compare recorded quads and see from the
// counters whether a card was repainted or reused. Cached keys and clocks live in impl, which
// persists between paints within a test. The later tests call the timer and sizing helpers
// directly, and the last one follows a card to the target's pixels.
int gGamePaints = 0;
bool gGameResult = true;
int gStatPaints = 0;

// Game painter stand-in: a solid card of the size asked for.
bool FakeGame(OverlayMetal::Impl& impl, const OverlayFrame& frame, int w, int h) {
  // Counted before any way to fail, so a failed attempt shows in the counter too.
  ++gGamePaints;
  impl.clockShown = false;
  impl.clockHold = false;
  // Only a raffle gets a clock, with 5 of its 10 seconds left, so its bar should be drawn half
  // full. The rect is in fractions of the card: 0.1 of a 640-pixel card is 64 pixels in.
  if (frame.gameKind == "raffle") {
    impl.clockShown = true;
    impl.clockTotalMs = 10000;
    impl.clockDeadlineMs = EpochMs() + 5000;
    impl.clockRect[0] = 0.1f;
    impl.clockRect[1] = 0.8f;
    impl.clockRect[2] = 0.8f;
    impl.clockRect[3] = 0.05f;
  }
  if (!gGameResult) return false;
  Canvas c;
  if (!c.Begin(w, h, true)) return false;
  c.ctx->fillRect(0, 0, w, h, QColor(255, 0, 0));
  return UploadCanvas(impl.device.get(), impl.gameTex, c, false);
}

// Serves both the reactions and the tippers card; the slot passed in decides which texture is
// filled, and one counter covers both.
bool FakeStat(OverlayMetal::Impl& impl, const OverlayFrame&, int w, int h, bool, GpuTex& slot) {
  ++gStatPaints;
  Canvas c;
  if (!c.Begin(w, h, true)) return false;
  c.ctx->fillRect(0, 0, w, h, QColor(0, 0, 255));
  return UploadCanvas(impl.device.get(), slot, c, false);
}

class ComposerTest : public ::testing::Test {
 protected:
  // The counters and the seam pointer are globals shared by the tests, so each test starts them
  // afresh.
  void SetUp() override {
    seams.paintGame = FakeGame;
    seams.paintStat = FakeStat;
    gComposerSeams = &seams;
    gGamePaints = 0;
    gStatPaints = 0;
    gGameResult = true;
    impl.device = dev;
  }
  // The pointer refers to a fixture member and would dangle once the fixture is destroyed.
  void TearDown() override { gComposerSeams = nullptr; }

  // One composer pass under capture. State left in impl carries over to the next call, which is
  // what the repaint tests rely on.
  DrawList Paint(const OverlayFrame& f, int W = 1280, int H = 720) {
    DrawList cmds;
    CaptureScope capture(cmds);
    DrawAll(impl, W, H, f);
    return cmds;
  }
  // The QR code is off so it adds no quads. At the default 1280 by 720 the featured box is 640 by
  // 360 at (320, 180).
  static OverlayFrame GameFrame(const char* kind, const char* phase) {
    OverlayFrame f;
    f.showQr = false;
    f.gameActive = true;
    f.gameKind = kind;
    f.gamePhase = phase;
    f.heroRect = LayoutRect{0.25f, 0.25f, 0.5f, 0.5f};
    return f;
  }

  ComposerSeams seams;
  std::shared_ptr<mtl::Device> dev = mtl::Device::Create();
  OverlayMetal::Impl impl;
};

TEST_F(ComposerTest, QuietWithoutQrRecordsNothingAndDropsParticles) {
  OverlayFrame f = GameFrame("quiz", "question");
  f.quiet = true;
  f.showQr = false;
  // Filled beforehand so that finding them empty proves the quiet path cleared them.
  impl.fx.resize(3);
  impl.chatHot.resize(2);
  g_tvTextScale = 1.0f;
  f.textScale = 3;
  EXPECT_TRUE(Paint(f).empty());
  EXPECT_TRUE(impl.fx.empty());
  EXPECT_TRUE(impl.chatHot.empty());
  EXPECT_EQ(gGamePaints, 0);
  EXPECT_FLOAT_EQ(g_tvTextScale, 1.0f);  // put back
}

TEST_F(ComposerTest, NothingWithoutCaptureOrDevice) {
  OverlayFrame f = GameFrame("quiz", "question");
  DrawAll(impl, 640, 360, f);  // not capturing
  impl.device.reset();
  EXPECT_TRUE(Paint(f).empty());
  EXPECT_EQ(gGamePaints, 0);
}

TEST_F(ComposerTest, UiRecordsReplaceWordsForOnePaint) {
  OverlayFrame f = GameFrame("bingo", "play");
  // Covers a carriage return before the newline, an empty text, a repeated name, a record with no
  // text field and an unknown name.
  f.gamePacked = "UI\tcalled\tGalw\r\nUI\tfrom\t\nUI\twinner\tA\nUI\twinner\tB\nUI\tpause\nUI\tnope\tX\n";
  gUi.called = "left over";
  Paint(f);
  EXPECT_EQ(gUi.called, "Galw");
  EXPECT_EQ(gUi.from, "From");  // empty text ignored
  EXPECT_EQ(gUi.winner, "B");   // later record wins
  EXPECT_EQ(gUi.pause, "Paused");
  f.gamePacked.clear();
  Paint(f);
  EXPECT_EQ(gUi.called, "Called");  // reset every paint
}

TEST_F(ComposerTest, UnchangedGameFrameRepaintsNothing) {
  OverlayFrame f = GameFrame("quiz", "question");
  // Seconds enter the key rounded up: 10.2 and 10.1 both count as 11, so nothing is repainted,
  // while 9.9 counts as 10 and is.
  f.gameRemain = 10.2f;
  Paint(f);
  EXPECT_EQ(gGamePaints, 1);
  Paint(f);
  Paint(f);
  EXPECT_EQ(gGamePaints, 1);
  f.gameRemain = 10.1f;  // same whole second up
  Paint(f);
  EXPECT_EQ(gGamePaints, 1);
  f.gameRemain = 9.9f;
  Paint(f);
  EXPECT_EQ(gGamePaints, 2);
  f.gameHeadline = "Round two";
  Paint(f);
  EXPECT_EQ(gGamePaints, 3);
  f.textScale = 1.5f;
  Paint(f);
  EXPECT_EQ(gGamePaints, 4);
  f.heroRect.w = 0.6f;  // size is in the key
  Paint(f);
  EXPECT_EQ(gGamePaints, 5);
}

TEST_F(ComposerTest, RaffleAndBingoResultsIgnoreSecondsLeft) {
  for (auto kp : {std::pair<const char*, const char*>{"raffle", "draw"}, {"boxes", "play"}, {"bingo", "results"}}) {
    gGamePaints = 0;
    // Without this the key left by the previous kind would still be in place when the next one
    // starts.
    impl.gameTex.key.clear();
    OverlayFrame f = GameFrame(kp.first, kp.second);
    f.gameRemain = 30;
    Paint(f);
    f.gameRemain = 20;
    Paint(f);
    EXPECT_EQ(gGamePaints, 1) << kp.first;
  }
}

TEST_F(ComposerTest, FailedGamePaintIsRetried) {
  gGameResult = false;
  OverlayFrame f = GameFrame("quiz", "question");
  Paint(f);
  Paint(f);
  EXPECT_EQ(gGamePaints, 2);
  // The key stays empty after a failure, so the next paint cannot mistake the card for an
  // up-to-date one.
  EXPECT_TRUE(impl.gameTex.key.empty());
}

TEST_F(ComposerTest, AnimatedGamesRepaintEveryCall) {
  OverlayFrame race = GameFrame("horserace", "bets");
  Paint(race);
  Paint(race);
  Paint(race);
  EXPECT_EQ(gGamePaints, 3);
  gGamePaints = 0;
  OverlayFrame box = GameFrame("boxes", "play");
  box.gamePacked = "BOXPHASE\toffer\n";
  Paint(box);
  Paint(box);
  EXPECT_EQ(gGamePaints, 2);
  // A box opened long ago does not animate.
  gGamePaints = 0;
  box.gamePacked = "BOXPHASE\tplay\nBOX\t3\t1\tx\ty\t1000\n";
  // Wipes what the offer phase above left behind, so that it cannot keep this card animating.
  impl.boxPhase.clear();
  impl.boxPhaseAtMs = 0;
  Paint(box);
  Paint(box);
  EXPECT_EQ(gGamePaints, 1);
  // One opened just now does.
  box.gamePacked = "BOX\t3\t1\tx\ty\t" + std::to_string(static_cast<long long>(EpochMs())) + "\n";
  Paint(box);
  Paint(box);
  // The counter was not reset: one paint from the old box plus two from the new one.
  EXPECT_EQ(gGamePaints, 3);
}

TEST_F(ComposerTest, HiddenGameForgetsKeyAndClock) {
  OverlayFrame f = GameFrame("raffle", "draw");
  Paint(f);
  EXPECT_TRUE(impl.clockShown);
  EXPECT_FALSE(impl.gameTex.key.empty());
  // A non-zero value, so that the zero checked below must come from the reset.
  impl.betBars[3] = 0.7f;
  f.editLayout = true;  // no game card while editing
  Paint(f);
  EXPECT_TRUE(impl.gameTex.key.empty());
  EXPECT_FALSE(impl.clockShown);
  EXPECT_FLOAT_EQ(impl.bingoRemain, -1);
  EXPECT_FLOAT_EQ(impl.betBars[3], 0);  // not "bets": race state zeroed
  f.editLayout = false;
  Paint(f);
  EXPECT_EQ(gGamePaints, 2);  // comes back with a repaint
}

TEST_F(ComposerTest, DrawOrderAndTimerBars) {
  OverlayFrame f = GameFrame("raffle", "draw");
  f.showReactCard = true;
  f.showTippersCard = true;
  f.reactRect = LayoutRect{0.0f, 0.0f, 0.2f, 0.2f};
  f.tippersRect = LayoutRect{0.8f, 0.0f, 0.2f, 0.2f};
  f.opacity = 0.8f;
  const DrawList cmds = Paint(f);
  ASSERT_GE(cmds.size(), 3u);
  // Reactions, tippers, then the game card in the featured box.
  EXPECT_TRUE(cmds[0].textured);
  EXPECT_FLOAT_EQ(cmds[0].x, 0);
  EXPECT_FLOAT_EQ(cmds[1].x, 0.8f * 1280);
  EXPECT_FLOAT_EQ(cmds[2].x, 320);
  EXPECT_FLOAT_EQ(cmds[2].w, 640);
  EXPECT_FLOAT_EQ(cmds[2].alpha, 0.8f);
  // Then the clock bar fill: seven flat quads inside the card.
  ASSERT_EQ(cmds.size(), 3u + 7u);
  for (size_t i = 3; i < cmds.size(); ++i) {
    EXPECT_FALSE(cmds[i].textured);
    EXPECT_GE(cmds[i].x, 320 + 0.1f * 640 - 0.01f);
  }
  // Half the time left: amber-to-orange fill, half the bar.
  EXPECT_NEAR(cmds[3].w, 0.8f * 640 * 0.5f, 0.8f * 640 * 0.02f);
  // Stat cards are painted once for unchanged content.
  EXPECT_EQ(gStatPaints, 2);
  Paint(f);
  EXPECT_EQ(gStatPaints, 2);
  f.feed.push_back(ChatMsg{});
  f.feed.back().id = "m1";
  f.feed.back().reactions = "\xF0\x9F\x94\xA5:2";
  Paint(f);
  EXPECT_EQ(gStatPaints, 3);  // reactions changed; the tippers key did not
}

TEST_F(ComposerTest, BingoResultsBarRunsOnLocalClock) {
  OverlayFrame f = GameFrame("bingo", "results");
  // Remaining time equals the duration, so the bar starts full and its first fill quad is green.
  f.gameDuration = 10;
  f.gameRemain = 10;
  const DrawList cmds = Paint(f);
  // Card, shadow, track, seven fill quads.
  ASSERT_EQ(cmds.size(), 10u);
  EXPECT_NEAR(cmds[1].col.a, 100 / 255.0, 1e-4);
  EXPECT_NEAR(cmds[2].col.r, 8 / 255.0, 1e-4);
  // Looser than the colour checks above because a little time may pass before the paint, moving
  // the colour slightly off pure green.
  EXPECT_NEAR(cmds[3].col.g, 197 / 255.0, 0.01);  // full: green underlay
  EXPECT_GT(impl.bingoDeadlineMs, 0);
}

TEST(ComposerTimer, FillColoursAndTinyFill) {
  // Scales 0-to-1 channels to 0-to-255 and allows just over half a step for rounding.
  auto near = [](Col c, int r, int g, int b) {
    return std::abs(c.r * 255 - r) < 0.6 && std::abs(c.g * 255 - g) < 0.6 && std::abs(c.b * 255 - b) < 0.6;
  };
  EXPECT_TRUE(near(HeroTimerColor(1.0f), 34, 197, 94));
  EXPECT_TRUE(near(HeroTimerColor(0.66f), 234, 179, 8));
  EXPECT_TRUE(near(HeroTimerColor(0.33f), 249, 115, 22));
  EXPECT_TRUE(near(HeroTimerColor(0.0001f), 239, 68, 68));
  EXPECT_TRUE(near(HeroTimerColor(0.0f), 239, 68, 68));
  OverlayMetal::Impl impl;
  DrawList cmds;
  {
    // The fill is recorded only while this scope is alive; the size is checked after it closes.
    CaptureScope capture(cmds);
    DrawTimerFill(impl, 0, 0, 100, 8, 200, 100, 0.015f, 1);  // 1.5 px: nothing
    EXPECT_TRUE(cmds.empty());
    DrawTimerFill(impl, 0, 0, 100, 8, 200, 100, 0.5f, 1);
  }
  ASSERT_EQ(cmds.size(), 7u);
  EXPECT_FLOAT_EQ(cmds[0].y, 1);
  // Half of the 100-pixel bar.
  EXPECT_FLOAT_EQ(cmds[0].w, 50);
  EXPECT_NEAR(cmds[6].col.a, 140 / 255.0, 1e-4);
}

TEST(ComposerSizes, CanvasCaps) {
  int w = 0, h = 0;
  // Over the cap, both sides shrink by the same factor: 1920 to 1280 is two thirds, and 1080
  // becomes 720.
  CardCanvasSize(Box{0, 0, 1920, 1080}, 120, 80, 1280, &w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  CardCanvasSize(Box{0, 0, 20, 10}, 120, 80, 1280, &w, &h);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 80);
  // The minimum applies before the cap: height 10 is raised to 64, then scaled by 640 / 5000 to
  // 8.19, giving 8. The result can therefore end up below the minimum.
  CardCanvasSize(Box{0, 0, 5000, 10}, 64, 64, 640, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(RoundHalfAway(2.5), 3);
  // Halves go away from zero on the negative side too; floor(x + 0.5) would give -2.
  EXPECT_EQ(RoundHalfAway(-2.5), -3);
}

// End to end: posted frame, painter, published list, software device.
TEST(ComposerPixels, GameCardReachesTheTarget) {
  // No fixture here, so the test installs the seam itself. The inner block destroys the overlay
  // before the pointer is cleared and seams goes out of scope.
  ComposerSeams seams;
  seams.paintGame = FakeGame;
  gComposerSeams = &seams;
  gGameResult = true;
  {
    OverlayMetal r;
    Target t(320, 180);
    OverlayFrame f;
    f.showQr = false;
    f.gameActive = true;
    f.gameKind = "quiz";
    f.gamePhase = "question";
    f.heroRect = LayoutRect{0.25f, 0.25f, 0.5f, 0.5f};
    // The first draw hands over the frame; the pixels checked come from the second, made once a
    // list has been published.
    r.Draw(t.enc.get(), 320, 180, f);
    ASSERT_TRUE(WaitPublished(r.State(), 1));
    t.Fresh();
    r.Draw(t.enc.get(), 320, 180, f);
    // The card covers x 80 to 240 and y 45 to 135, so this is its centre. Index 2 is red in BGRA
    // order.
    const uint8_t* in = t.Px(160, 90);
    EXPECT_NEAR(in[2], 255, 2);
    EXPECT_NEAR(in[1], 0, 2);
    EXPECT_NEAR(in[3], 255, 2);
    EXPECT_EQ(t.Px(70, 40)[3], 0);   // outside the featured box
    EXPECT_EQ(t.Px(250, 140)[3], 0);
    r.Close();
  }
  gComposerSeams = nullptr;
}

}  // namespace
