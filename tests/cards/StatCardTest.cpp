// Stat cards, fire bursts, and repaints over a run of identical frames.
#include <cstring>

#include "CardRig.h"
#include "overlay/CardSteps.h"
#include "overlay/cards/StatCards.h"

namespace {

ChatMsg M(const std::string& id, const std::string& kind, const std::string& name, const std::string& text,
          const std::string& reactions = "") {
  ChatMsg m;
  m.id = id;
  m.kind = kind;
  m.name = name;
  m.text = text;
  m.reactions = reactions;
  return m;
}

}  // namespace

TEST(StatRowsTest, ReactionsSumPerEmojiAndStopAtBrokenPieces) {
  OverlayFrame f;
  f.feed = {M("1", "shoutout", "a", "x", "🔥:3,👍:2"), M("2", "shoutout", "b", "y", "🔥:4"),
            M("3", "shoutout", "c", "z", "👍:0,:5"), M("4", "shoutout", "d", "w", "👍:2,broken")};
  const auto rows = StatRows(f, true);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], std::make_pair(std::string("🔥"), 7));
  EXPECT_EQ(rows[1], std::make_pair(std::string("👍"), 4));
  f.feed.clear();
  for (int i = 0; i < 8; ++i) f.feed.push_back(M(std::to_string(i), "x", "n", "t", "e" + std::to_string(i) + ":" + std::to_string(i + 1)));
  const auto six = StatRows(f, true);
  ASSERT_EQ(six.size(), 6u);
  EXPECT_EQ(six.front().second, 8);
  EXPECT_EQ(six.back().second, 3);
}

TEST(StatRowsTest, TipsTakeTheWholeAmountFromTheFirstDigit) {
  OverlayFrame f;
  f.feed = {M("1", "tip", "Ann", "£5"), M("2", "tip", "Ann", "tip 3.99"), M("3", "tip", "", "£10"),
            M("4", "tip", "Bob", "thanks!"), M("5", "shoutout", "Cy", "£50"), M("6", "tip", "Di", "£0.50")};
  const auto rows = StatRows(f, false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].first, "Guest   £10");
  EXPECT_EQ(rows[0].second, 10);
  EXPECT_EQ(rows[1].first, "Ann   £8");
}

TEST_F(CardTest, StatCardsPaintTitleBarsAndEmptyText) {
  struct Case {
    const char* theme;
    bool reactions;
    bool empty;
    int r, g, b;  // the title and bar accent
  } cases[] = {
      {"club", true, false, 250, 204, 21}, {"neon", true, false, 34, 211, 238}, {"club", false, true, 250, 204, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.theme) + (c.reactions ? " reactions" : " tippers"));
    OverlayFrame f;
    f.theme = c.theme;
    if (!c.empty) f.feed = {M("1", "shoutout", "a", "x", "🔥:3,👍:2")};
    GpuTex slot;
    ASSERT_TRUE(PaintStatCard(impl, f, 320, 300, c.reactions, slot));
    ASSERT_TRUE(slot.tex);
    // Title in the accent colour in the top band.
    EXPECT_GT(RegionShare(slot, 20, 12, 280, 30, c.r, c.g, c.b, 30, 200), 0.02);
    // Gold at 200/255 over the white track over the card: about (213, 176, 30).
    const double bars = RegionShare(slot, 18, 60, 280, 60, 213, 176, 30, 25, 150);
    if (c.empty) {
      EXPECT_EQ(bars, 0.0);
    } else if (std::string(c.theme) == "club") {
      EXPECT_GT(bars, 0.1);
    }
  }
  GpuTex tiny;
  EXPECT_FALSE(PaintStatCard(impl, OverlayFrame{}, 7, 100, true, tiny));
}

TEST_F(CardTest, FireBurstFollowsItsSevenSecondCycle) {
  const std::vector<HotBox> box{HotBox{10, 10, 300, 150}};
  GpuTex slot;
  EXPECT_FALSE(PaintHotBurstAt(impl, slot, 400, 200, box, 5.0));  // off phase
  EXPECT_FALSE(PaintHotBurstAt(impl, slot, 400, 200, {}, 1.0));
  // A box under 12 pixels wide gets no fire (the empty layer is still uploaded).
  ASSERT_TRUE(PaintHotBurstAt(impl, slot, 400, 200, {HotBox{10, 10, 11, 150}}, 1.0));
  EXPECT_EQ(RegionShare(slot, 0, 0, 400, 200, 0, 0, 0, 255, 1), 0.0);
  ASSERT_TRUE(PaintHotBurstAt(impl, slot, 400, 200, box, 2.0));
  auto painted = [&] { return RegionShare(slot, 10, 10, 300, 150, 0, 0, 0, 255, 8); };
  const double full = painted();
  EXPECT_GT(full, 0.01);
  EXPECT_EQ(RegionShare(slot, 320, 0, 80, 200, 0, 0, 0, 255, 1), 0.0);  // only inside the box
  ASSERT_TRUE(PaintHotBurstAt(impl, slot, 400, 200, box, 0.0));  // faded in from nothing
  EXPECT_EQ(painted(), 0.0);
}

// The feed's and the featured card's bursts keep their canvas and upload only
// the hot boxes: step after step (boxes that move, vanish or change, a
// canvas that changes size, an off phase) the texture equals a burst
// painted afresh on a new canvas and uploaded whole.
TEST_F(CardTest, KeptBurstCanvasesUploadWhatAFreshPaintWould) {
  struct Step {
    int w, h;
    std::vector<HotBox> boxes;
    double t;
  } const steps[] = {
      {400, 300, {HotBox{10, 10, 300, 150}}, 1.0},
      {400, 300, {HotBox{10, 10, 300, 150}, HotBox{20.5f, 180.25f, 200, 90}}, 1.3},
      {400, 300, {HotBox{20.5f, 180.25f, 200, 90}}, 1.6},
      {400, 300, {HotBox{20.5f, 180.25f, 200, 90}}, 5.0},  // off phase: nothing painted
      {400, 300, {HotBox{60, 30, 120, 60}}, 2.2},
      {400, 300, {HotBox{0, 0, 400, 300}}, 3.9},
      {420, 300, {HotBox{5, 5, 100, 100}}, 2.0},
      {420, 300, {HotBox{300, 190, 110, 100}}, 2.1},
  };
  for (GpuTex* kept : {&impl.chatBurstTex, &impl.heroBurstTex}) {
    int i = 0;
    for (const Step& st : steps) {
      GpuTex fresh;
      const bool painted = PaintHotBurstAt(impl, *kept, st.w, st.h, st.boxes, st.t);
      ASSERT_EQ(PaintHotBurstAt(impl, fresh, st.w, st.h, st.boxes, st.t), painted) << "step " << i;
      if (painted) {
        ASSERT_TRUE(kept->tex && fresh.tex) << "step " << i;
        ASSERT_EQ(kept->tex->Width(), st.w);
        EXPECT_EQ(std::memcmp(kept->tex->Bytes(), fresh.tex->Bytes(), static_cast<size_t>(st.w) * st.h * 4), 0)
            << "step " << i;
      }
      ++i;
    }
  }
}

// Over identical frames every card is painted once; the timer bar quads
// still move every frame.
TEST_F(CardTest, IdenticalFramesRepaintNothing) {
  OverlayFrame f;
  f.joinUrl = "http://10.0.0.2:8080/j";
  f.qrRect = LayoutRect{0.76f, 0.52f, 0.22f, 0.45f};
  f.qrPrompts = {{L"ONE", L"1", 0, true}};
  f.chatRect = LayoutRect{0.02f, 0.05f, 0.3f, 0.9f};
  f.heroRect = LayoutRect{0.36f, 0.1f, 0.38f, 0.45f};
  f.showReactCard = true;
  f.reactRect = LayoutRect{0.76f, 0.05f, 0.22f, 0.4f};
  f.showTippersCard = true;
  f.tippersRect = LayoutRect{0.36f, 0.6f, 0.3f, 0.35f};
  f.feed = {M("1", "shoutout", "Ann", "hello", "🔥:2"), M("2", "tip", "Bob", "£5")};
  f.featuredId = "9";
  f.type = "shoutout";
  f.text = "Featured";
  f.featuredAge = 2;
  f.duration = 60;
  f.heroZoom = false;
  f.voteActive = true;
  f.voteTitle = "Pick";
  f.voteRemain = 30.4f;
  f.voteBars = {VoteBar{"a", "A", 3, 0xFF3B82F6u}, VoteBar{"b", "B", 1, 0xFFEF4444u}};
  struct Slot {
    const char* name;
    GpuTex* tex;
    int uploads = 0;
    int next = 0;
    std::string key;  // a repaint takes a new key even when its pixels equal the shown ones
  } cards[] = {{"chat", &impl.chatTex}, {"hero", &impl.heroTex}, {"join", &impl.qrTex}, {"vote", &impl.voteTex},
               {"react", &impl.reactTex}, {"tippers", &impl.tippersTex}};
  // Let the split and the bars settle (steps of 50 ms), then watch.
  for (int i = 0; i < 200; ++i) {
    impl.lastStep = 0.5;
    Compose(f);
  }
  for (auto& s : cards) {
    s.next = s.tex->next;
    s.key = s.tex->key;
  }
  std::vector<float> fills;
  for (int i = 0; i < 30; ++i) {
    f.featuredAge += 0.033f;  // the hold runs on
    const DrawList cmds = Compose(f);
    for (auto& s : cards) {
      if (s.tex->next != s.next || s.tex->key != s.key) ++s.uploads;
      s.next = s.tex->next;
      s.key = s.tex->key;
    }
    float w = -1;
    for (const auto& c : cmds)
      if (!c.textured && c.col.a > 0.9f && c.col.g > 0.5f) {
        w = c.w;
        break;
      }
    fills.push_back(w);
  }
  for (const auto& s : cards) {
    EXPECT_TRUE(s.tex->tex) << s.name;
    EXPECT_EQ(s.uploads, 0) << s.name;
  }
  ASSERT_GT(fills.front(), 0);
  EXPECT_LT(fills.back(), fills.front());  // the featured timer bar runs down without repaints
  // One changed input repaints only its cards.
  f.feed[0].reactions = "🔥:3";
  Compose(f);
  for (auto& s : cards) {
    const bool moved = s.tex->next != s.next || s.tex->key != s.key;
    const std::string n = s.name;
    EXPECT_EQ(moved, n == "chat" || n == "react") << n;
  }
}

// A tipper's name in a right-to-left script still reads name first, amount
// after: the row's start shows the same name whatever the amount.
TEST_F(CardTest, TipperRowsKeepTheNameFirstInEveryScript) {
  auto rowInk = [&](const std::string& name, const std::string& amount) {
    OverlayFrame f;
    f.feed = {M("1", "tip", name, amount)};
    GpuTex slot;
    EXPECT_TRUE(PaintStatCard(impl, f, 320, 300, false, slot));
    std::vector<bool> ink;
    for (int y = 50; y < 110; ++y)
      for (int x = 28; x < 60; ++x) {
        const Rgba p = TexPixel(slot, x, y);
        ink.push_back(p.a > 200 && p.r > 235 && p.g > 235 && p.b > 235);
      }
    return ink;
  };
  for (const char* name : {"\u0645\u062d\u0645\u062f \u0639\u0644\u064a", "\u05e9\u05e8\u05d4 \u05db\u05d4\u05df", "Bob Ray"}) {
    SCOPED_TRACE(name);
    const auto a = rowInk(name, "tip 7"), b = rowInk(name, "tip 1111111");
    EXPECT_GT(std::count(a.begin(), a.end(), true), 10);
    EXPECT_EQ(a, b);
  }
}
