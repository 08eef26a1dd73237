// The vote card: easing bars, sparks on gains, countdown, winner and
// no-winner results.
#include "CardRig.h"
#include "overlay/CardSteps.h"
#include "overlay/PaintHelpers.h"
#include "overlay/TextStyle.h"
#include "overlay/cards/VoteCard.h"
#include "overlay/effects/FxRandom.h"

namespace {

OverlayFrame VoteFrame(std::vector<int> votes) {
  OverlayFrame f;
  f.showQr = false;
  f.voteActive = true;
  f.voteTitle = "Next song?";
  f.voteRemain = 42.3f;
  f.heroRect = LayoutRect{0.25f, 0.2f, 0.5f, 0.6f};  // 640 x 432
  const uint32_t colours[] = {0xFF3B82F6u, 0xFFEF4444u, 0xFF10B981u, 0xFFA855F7u, 0xFF888888u};
  for (size_t i = 0; i < votes.size(); ++i)
    f.voteBars.push_back(VoteBar{"o" + std::to_string(i), "Option " + std::to_string(i), votes[i], colours[i % 5]});
  return f;
}

}  // namespace

class VoteTest : public CardTest {
 protected:
  void Step(const OverlayFrame& f, float dt = 1.0f / 60) {
    ComposerPass p = Pass(f);
    p.dt = dt;
    VoteStep(impl, f, p);
  }
  void PaintCard(const OverlayFrame& f) {
    ComposerPass p = Pass(f);
    PaintVoteCard(impl, f, p);
  }
};

TEST_F(VoteTest, BarsEaseTowardsTheirShareOfTheMaximum) {
  OverlayFrame f = VoteFrame({2, 4, 1, 0, 8});  // a fifth bar sets the maximum
  Step(f);
  EXPECT_NEAR(impl.voteFill4[1], 0.5f * 7 / 60, 1e-4);
  EXPECT_TRUE(impl.voteAnimating);
  for (int i = 0; i < 240; ++i) Step(f);
  EXPECT_NEAR(impl.voteFill4[0], 0.25f, 0.005f);
  EXPECT_NEAR(impl.voteFill4[1], 0.5f, 0.005f);
  EXPECT_NEAR(impl.voteFill4[2], 0.125f, 0.005f);
  EXPECT_NEAR(impl.voteFill4[3], 0.0f, 0.005f);
  EXPECT_FALSE(impl.voteAnimating);
  // A new identity (another title) starts from empty bars.
  f.voteTitle = "Another";
  Step(f);
  EXPECT_LT(impl.voteFill4[1], 0.1f);
  EXPECT_EQ(impl.voteLast4[0], -1);
  // Vote off clears everything.
  f.voteActive = false;
  Step(f);
  EXPECT_TRUE(impl.voteIdentity.empty());
  EXPECT_FLOAT_EQ(impl.voteFill4[1], 0);
}

TEST_F(VoteTest, GainsThrowSparksButTheFirstFrameOnlyRecords) {
  UnitRandSeed();
  OverlayFrame f = VoteFrame({1, 1});
  Step(f);
  PaintCard(f);
  EXPECT_TRUE(impl.voteSparks.empty());
  EXPECT_EQ(impl.voteLast4[0], 1);
  f.voteBars[0].votes = 6;  // +5: 10 + 18
  f.voteBars[1].votes = 2;  // +1: 10 + 4
  Step(f);
  PaintCard(f);
  EXPECT_EQ(impl.voteSparks.size(), 28u + 14u);
  EXPECT_FLOAT_EQ(impl.voteFlash4[0], 1.0f);
  ASSERT_TRUE(impl.voteSparkTex.tex);  // the spark layer is painted while sparks live
  EXPECT_EQ(impl.voteSparkTex.w, 1280);
  for (const VoteSpark& s : impl.voteSparks) {
    EXPECT_LT(s.vy, -79.0f);
    EXPECT_GE(s.life, 0.28f);
    EXPECT_LE(s.life, 0.56f);
  }
  // Sparks rise, fall and die within 0.56 s.
  for (int i = 0; i < 40; ++i) Step(f);
  EXPECT_TRUE(impl.voteSparks.empty());
  // After the end no bar throws sparks.
  f.voteClosed = true;
  f.voteBars[0].votes = 20;
  Step(f);
  PaintCard(f);
  EXPECT_TRUE(impl.voteSparks.empty());
}

TEST_F(VoteTest, CountdownWinnerAndNoWinnerHeaders) {
  struct Case {
    const char* name;
    std::vector<int> votes;
    bool closed;
    float since;  // seconds since the end (0: running)
    int r, g, b;  // the header's colour
    int winner;
  } cases[] = {
      {"running", {3, 5}, false, 0, 255, 209, 102, 1},
      {"single winner", {3, 5}, true, 2.0f, 250, 204, 21, 1},
      {"tie", {5, 5}, true, 2.0f, 239, 68, 68, -1},
      {"no votes", {0, 0}, true, 2.0f, 239, 68, 68, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayMetal::Impl fresh;
    fresh.device = dev;
    OverlayFrame f = VoteFrame(c.votes);
    f.voteClosed = c.closed;
    f.voteClosedFor = c.since;
    ComposerPass p = Pass(f);
    VoteStep(fresh, f, p);
    EXPECT_EQ(VoteWinner(f), c.winner);
    if (c.closed) {
      EXPECT_NEAR(fresh.voteSinceEnd, c.since, 0.1f);
    }
    PaintVoteCard(fresh, f, p);
    ASSERT_TRUE(fresh.voteTex.tex);
    // The header lies under the title in the upper part of the card.
    const int W = fresh.voteTex.w, H = fresh.voteTex.h;
    const double share = RegionShare(fresh.voteTex, 0, 0, W, H / 2, c.r, c.g, c.b, 14, 200);
    EXPECT_GT(share, 0.0005) << share;
    if (std::string(c.name) == "single winner") {
      // The losing bar has shrunk away; the winner's row turned gold.
      EXPECT_EQ(RegionShare(fresh.voteTex, 0, H / 2, W, H / 2, 0xEF, 0x44, 0x44, 30, 100), 0.0);
    }
  }
  EXPECT_EQ(VoteClock(42.3f), "0:43");
  OverlayFrame f = VoteFrame({1});
  f.voteRemain = 0.05f;
  EXPECT_TRUE(VoteEnded(f));
  f.voteRemain = 0.06f;
  EXPECT_FALSE(VoteEnded(f));
}

TEST_F(VoteTest, CardRepaintsEachSecondOfTheCountdownOnly) {
  OverlayFrame f = VoteFrame({2, 3});
  for (int i = 0; i < 300; ++i) Step(f);  // settled
  int uploads = 0;
  auto frame = [&](const OverlayFrame& fr) {
    const int before = impl.voteTex.next;
    Step(fr);
    PaintCard(fr);
    if (impl.voteTex.next != before) ++uploads;
  };
  frame(f);
  EXPECT_EQ(uploads, 1);
  for (int i = 0; i < 20; ++i) frame(f);
  EXPECT_EQ(uploads, 1);
  f.voteRemain -= 1.0f;
  frame(f);
  EXPECT_EQ(uploads, 2);
}
