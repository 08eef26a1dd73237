// The featured message card: hold time with its intro and outro, flights to
// and from the feed, replacement by a new id, the timer bar and the burst.
#include "CardRig.h"
#include "overlay/CardSteps.h"
#include "overlay/TextStyle.h"
#include "overlay/cards/HeroCard.h"

namespace {

OverlayFrame HeroFrame(float age, float duration = 7) {
  OverlayFrame f;
  f.showQr = false;
  f.featuredId = "m1";
  f.type = "shoutout";
  f.name = "Ann";
  f.text = "Happy birthday Tom!";
  f.featuredAge = age;
  f.duration = duration;
  f.heroRect = LayoutRect{0.3f, 0.1f, 0.4f, 0.5f};     // 512 x 360 of 1280 x 720
  f.chatRect = LayoutRect{0.02f, 0.05f, 0.25f, 0.9f};  // 320 x 648
  return f;
}

// The flat quads recorded for the timer bar (shadow, track, fill).
std::vector<DrawCmd> FlatQuads(const DrawList& cmds) {
  std::vector<DrawCmd> out;
  for (const auto& c : cmds)
    if (!c.textured) out.push_back(c);
  return out;
}

}  // namespace

class HeroTest : public CardTest {
 protected:
  DrawList Group(const OverlayFrame& f, const ComposerPass& p) {
    DrawList cmds;
    tCapture = true;
    tCmds = &cmds;
    DrawHeroGroup(impl, f, p);
    tCapture = false;
    tCmds = nullptr;
    return cmds;
  }
};

TEST_F(HeroTest, FadeAndGrowOverTheEdgesOfTheHoldWithoutZoom) {
  struct Case {
    float age;
    float alpha;
    float scale;
  } cases[] = {
      {0.11f, 0.5f, 0.98f},  // half-way through min(0.1 x 7, 0.22) s
      {3.0f, 1.0f, 1.0f},
      {6.89f, 0.5f, 0.98f},
      {0.0f, 0.0f, 0.96f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    OverlayFrame f = HeroFrame(c.age);
    f.heroZoom = false;
    const ComposerPass p = Pass(f);
    const HeroPlacement pl = HeroPlace(impl, f, p);
    EXPECT_NEAR(pl.alpha, c.alpha, 0.01f);
    EXPECT_NEAR(pl.q.w, p.heroBox.w * c.scale, 0.5f);
    EXPECT_NEAR(pl.q.x + pl.q.w / 2, p.heroBox.x + p.heroBox.w / 2, 0.01f);  // about its centre
  }
}

TEST_F(HeroTest, FliesOutOfItsFeedBubbleAndBackWithZoom) {
  OverlayFrame f = HeroFrame(0.0f);
  f.feed.push_back(ChatMsg{});
  f.feed.back().id = "m1";
  f.feed.back().kind = "shoutout";
  f.feed.back().text = "Happy birthday Tom!";
  ComposerPass p = Pass(f);
  p.chatVisible = true;
  PaintChat(impl, f, p);
  ASSERT_EQ(impl.chatSlots.size(), 1u);
  const ChatSlot& s = impl.chatSlots[0];
  const float kx = p.chatBox.w / impl.chatTex.w;
  HeroPlacement pl = HeroPlace(impl, f, p);
  EXPECT_NEAR(pl.q.x, p.chatBox.x + s.box.x * kx, 0.5f);  // starts on the bubble
  EXPECT_NEAR(pl.alpha, 0.35f, 0.001f);                     // never fainter than 35 %
  f.featuredAge = 3;
  pl = HeroPlace(impl, f, p);
  EXPECT_NEAR(pl.q.x, p.heroBox.x, 0.01f);
  EXPECT_FLOAT_EQ(pl.alpha, 1.0f);
  f.featuredAge = 7;  // the end of the hold: back in the feed at 12 %
  pl = HeroPlace(impl, f, p);
  EXPECT_NEAR(pl.q.y, p.chatBox.y + s.box.y * p.chatBox.h / impl.chatTex.h, 0.5f);
  EXPECT_NEAR(pl.alpha, 0.12f, 0.001f);
  // Not in the feed: it zooms in from 78 %.
  impl.chatSlots.clear();
  f.featuredAge = 0.0f;
  pl = HeroPlace(impl, f, p);
  EXPECT_NEAR(pl.q.w, 0.78f * p.heroBox.w, 0.5f);
  EXPECT_NEAR(pl.alpha, 0.0f, 0.001f);
}

TEST_F(HeroTest, RepaintsForANewIdOnlyAndHidesAtTheEndOfTheHold) {
  OverlayFrame f = HeroFrame(1.0f);
  int uploads = 0;
  auto paint = [&](const OverlayFrame& fr) {
    const int before = impl.heroTex.next;
    PaintHeroCard(impl, fr, Pass(fr));
    if (impl.heroTex.next != before) ++uploads;
  };
  paint(f);
  for (float age = 1.1f; age < 6.5f; age += 0.5f) {
    f.featuredAge = age;  // the hold runs on: quads move, the card is not repainted
    paint(f);
  }
  EXPECT_EQ(uploads, 1);
  f.featuredId = "m2";
  f.text = "Next one";
  f.featuredAge = 0.2f;
  paint(f);
  EXPECT_EQ(uploads, 2);
  // The composer stops drawing it once the age reaches the duration.
  f.featuredAge = 7.0f;
  int heroQuads = 0;
  for (const auto& c : Compose(f))
    if (c.textured && c.tex == impl.heroTex.tex) ++heroQuads;
  EXPECT_EQ(heroQuads, 0);
  f.featuredAge = 3.0f;
  for (const auto& c : Compose(f))
    if (c.textured && c.tex == impl.heroTex.tex) ++heroQuads;
  EXPECT_EQ(heroQuads, 1);
}

TEST_F(HeroTest, TimerBarRunsThroughItsColourStops) {
  struct Case {
    float left;  // fraction of the hold left
    int r, g, b;
  } cases[] = {{0.97f, 52, 195, 86}, {0.66f, 234, 179, 8}, {0.33f, 249, 115, 22}, {0.02f, 239, 68, 68}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    OverlayFrame f = HeroFrame((1 - c.left) * 10, 10);
    f.heroZoom = false;
    const ComposerPass p = Pass(f);
    PaintHeroCard(impl, f, p);
    const auto flat = FlatQuads(Group(f, p));
    ASSERT_GE(flat.size(), 3u);
    // shadow, track, then the fill's underlay in the stop colour.
    EXPECT_NEAR(flat[0].col.a, 100 / 255.0f, 0.01f);
    EXPECT_NEAR(flat[1].col.r, 8 / 255.0f, 0.01f);
    if (c.left > 0.05f) {
      ASSERT_GE(flat.size(), 3u + 6);
      EXPECT_NEAR(flat[2].col.r * 255, c.r, 8);
      EXPECT_NEAR(flat[2].col.g * 255, c.g, 8);
      EXPECT_NEAR(flat[2].col.b * 255, c.b, 8);
      // The fill's width follows the time left.
      EXPECT_NEAR(flat[2].w / flat[1].w, c.left, 0.01f);
    }
  }
  // A request shows no timer bar.
  OverlayFrame f = HeroFrame(3);
  f.type = "request";
  const ComposerPass p = Pass(f);
  PaintHeroCard(impl, f, p);
  EXPECT_TRUE(FlatQuads(Group(f, p)).empty());
}

TEST_F(HeroTest, EditPlaceholderSaysHighlightWithTheOrangeOutline) {
  OverlayFrame f;
  f.showQr = false;
  f.editLayout = true;
  f.heroRect = LayoutRect{0.3f, 0.1f, 0.4f, 0.5f};
  const ComposerPass p = Pass(f);
  PaintHeroCard(impl, f, p);
  ASSERT_TRUE(impl.heroTex.tex);
  const int W = impl.heroTex.w, H = impl.heroTex.h;
  EXPECT_TRUE(Near(TexPixel(impl.heroTex, 13, H / 2), 255, 122, 24, 20));
  // The word in the shout-out accent in the middle.
  EXPECT_GT(RegionShare(impl.heroTex, W / 4, H / 3, W / 2, H / 3, 255, 122, 24, 30, 200), 0.01);
  EXPECT_TRUE(FlatQuads(Group(f, p)).empty());  // no timer in edit mode
}

// A larger TV text size never sets the featured post's sender or its words
// smaller than a smaller text size does: the header grows and the body keeps
// at least the size it had, within the card. (Reaction chips grow with the
// text size and take their room from the words; they are left out here.)
TEST_F(HeroTest, NoLineIsSmallerAtALargerTextSize) {
  struct Case {
    const char* text;
    LayoutRect rect;
  } cases[] = {
      {"Happy birthday Tom!", LayoutRect{0.3f, 0.1f, 0.4f, 0.5f}},
      {"Happy birthday Tom! Have the best night of your life, from all of table six",
       LayoutRect{0.3f, 0.1f, 0.4f, 0.5f}},
      {"Happy birthday Tom! Have the best night of your life, from all of table six",
       LayoutRect{0.0f, 0.0f, 0.69896f, 0.71203f}},
      {"Play something we can all dance to please, the floor is waiting and so are we",
       LayoutRect{0.3f, 0.1f, 0.3f, 0.3f}},
  };
  const float saved = g_tvTextScale;
  std::vector<DrawnText> drawn;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float name = 0, body = 0, lastScale = 0;
    for (float scale : {1.0f, 1.5f, 2.0f, 3.0f, 4.0f}) {
      OverlayFrame f = HeroFrame(3.0f);
      f.text = c.text;
      f.heroRect = c.rect;
      f.textScale = scale;
      g_tvTextScale = scale;
      drawn.clear();
      SetDrawnTextLog(&drawn);
      PaintHeroCard(impl, f, Pass(f));
      SetDrawnTextLog(nullptr);
      g_tvTextScale = saved;
      float nameNow = 0, bodyNow = 0;
      for (const DrawnText& d : drawn) {
        if (d.text == QStringLiteral("Ann")) nameNow = d.px;
        if (d.text == QString::fromUtf8(c.text)) {
          bodyNow = d.px;
          EXPECT_TRUE(d.whole) << "at " << scale * 100 << " %";
        }
      }
      ASSERT_GT(nameNow, 0) << "at " << scale * 100 << " %";
      ASSERT_GT(bodyNow, 0) << "at " << scale * 100 << " %";
      EXPECT_GE(nameNow, 0.98f * name) << "sender at " << scale * 100 << " % against " << lastScale * 100 << " %";
      EXPECT_GE(bodyNow, 0.98f * body) << "words at " << scale * 100 << " % against " << lastScale * 100 << " %";
      name = nameNow;
      body = bodyNow;
      lastScale = scale;
    }
  }
}
