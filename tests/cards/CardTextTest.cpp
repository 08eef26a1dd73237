// Message text and reaction chips on the feed and featured cards at 1920 x
// 1080 with the default layout: very long words, joined emoji, many chips.
// With TAVRO_CARD_PNG set to a folder, the painted cards are written there
// as PNG files to look at.
#include <QDir>
#include <QPainter>

#include "CardRig.h"
#include "overlay/CardSteps.h"
#include "overlay/cards/Bubble.h"
#include "overlay/cards/HeroCard.h"

namespace {

constexpr int kW = 1920, kH = 1080;

// The default TV layout's feed and featured rectangles.
OverlayFrame TvFrame() {
  OverlayFrame f;
  f.showQr = false;
  f.chatRect = LayoutRect{0.69153f, 0.02f, 0.30847f, 0.98f};
  f.heroRect = LayoutRect{0.0f, 0.0f, 0.69896f, 0.71203f};
  return f;
}

OverlayFrame Featured(const std::string& text, const std::string& reactions = "") {
  OverlayFrame f = TvFrame();
  f.featuredId = "m1";
  f.type = "shoutout";
  f.name = "Ann";
  f.text = text;
  f.reactions = reactions;
  f.featuredAge = 3;
  f.duration = 7;
  return f;
}

ChatMsg FeedMsg(const std::string& id, const std::string& text, const std::string& reactions = "") {
  ChatMsg m;
  m.id = id;
  m.kind = "shoutout";
  m.name = "Ann";
  m.text = text;
  m.reactions = reactions;
  return m;
}

// Writes the texture as name.png into the folder TAVRO_CARD_PNG names.
void Dump(const GpuTex& slot, const char* name) {
  const QString dir = qEnvironmentVariable("TAVRO_CARD_PNG");
  if (dir.isEmpty() || !slot.tex) return;
  QDir().mkpath(dir);
  TexImage(slot).save(QDir(dir).filePath(QString::fromLatin1(name) + ".png"));
}

// Height of the lowest run of rows in the box that hold pure white pixels:
// the ink of the last text line (0 when there is none). The left part, where
// the sender row's white kind emoji stands, is not looked at.
int LastLineInk(const GpuTex& slot, const Box& box) {
  auto whiteRow = [&](int y) {
    for (int x = static_cast<int>(box.x + 0.15f * box.w); x < static_cast<int>(box.x + box.w) - 8; ++x) {
      const Rgba p = TexPixel(slot, x, y);
      if (p.a >= 245 && p.r >= 245 && p.g >= 245 && p.b >= 245) return true;
    }
    return false;
  };
  int y = static_cast<int>(box.y + box.h) - 1;
  while (y > box.y && !whiteRow(y)) --y;
  const int bottom = y;
  while (y > box.y && whiteRow(y)) --y;
  return bottom - y;
}

const std::string kLongWord(110, 'O');

}  // namespace

// A 110-character word breaks across lines, and the rest of the message
// keeps the size it has without it, in the feed and on the featured card.
TEST_F(CardTest, WordLongerThanItsLineBreaksAndTheTextKeepsItsSize) {
  // The control has the same letters in words of ten, which may wrap.
  std::string tens;
  for (int i = 0; i < 11; ++i) tens += std::string(10, 'O') + (i < 10 ? " " : "");
  const std::string control = "HEY " + tens + " GREAT NIGHT";
  const std::string longText = "HEY " + kLongWord + " GREAT NIGHT";

  OverlayFrame f = TvFrame();
  f.feed = {FeedMsg("control", control), FeedMsg("long", longText)};
  ComposerPass pass = Pass(f, kW, kH);
  pass.chatVisible = true;
  PaintChat(impl, f, pass);
  Dump(impl.chatTex, "feed-long-word");
  ASSERT_EQ(impl.chatSlots.size(), 2u);
  const int feedLong = LastLineInk(impl.chatTex, impl.chatSlots[0].box);
  const int feedControl = LastLineInk(impl.chatTex, impl.chatSlots[1].box);
  EXPECT_GE(feedControl, 8);
  EXPECT_GE(feedLong, 0.85 * feedControl) << feedLong << " vs " << feedControl;

  int heroInk[2] = {0, 0};
  const std::string texts[2] = {control, longText};
  for (int i = 0; i < 2; ++i) {
    OverlayFrame h = Featured(texts[i]);
    PaintHeroCard(impl, h, Pass(h, kW, kH));
    Dump(impl.heroTex, i ? "featured-long-word" : "featured-control");
    heroInk[i] = LastLineInk(impl.heroTex, Box{10, 10, impl.heroTex.w - 20.0f, impl.heroTex.h - 20.0f});
  }
  EXPECT_GE(heroInk[0], 20);
  EXPECT_GE(heroInk[1], 0.85 * heroInk[0]) << heroInk[1] << " vs " << heroInk[0];
}

// Chips never overlap: each keeps a gap to the next, and a row that is full
// wraps (featured) or leaves the rest out (feed); none passes the row's end.
TEST(ChipLayout, ChipsNeverOverlapAndStayInTheirRows) {
  struct Case {
    const char* what;
    std::vector<float> widths;
    int rows;
    size_t shown;
  } cases[] = {
      {"all fit one row", {60, 50, 40}, 1, 3},
      {"the row is full", {200, 200, 200}, 1, 2},
      {"wraps to a second row", {200, 200, 200, 150}, 2, 4},
      {"second row full too", {200, 200, 200, 200, 200}, 2, 4},
      {"a chip wider than the row", {60, 600}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float left = 10, right = 450, bottom = 300, chipH = 28, gap = 6;
    const auto chips = LayoutChips(c.widths, left, right, bottom, chipH, gap, c.rows);
    ASSERT_EQ(chips.size(), c.shown);
    for (size_t i = 0; i < chips.size(); ++i) {
      const Box& a = chips[i].box;
      EXPECT_EQ(chips[i].item, i);
      EXPECT_FLOAT_EQ(a.w, c.widths[i]);
      EXPECT_GE(a.x, left);
      EXPECT_LE(a.x + a.w, right + 0.5f);
      EXPECT_LE(a.y + a.h, bottom);
      EXPECT_GE(a.y, bottom - c.rows * chipH - (c.rows - 1) * gap);
      for (size_t j = i + 1; j < chips.size(); ++j) {
        const Box& b = chips[j].box;
        const bool apart = a.x + a.w + gap <= b.x + 0.01f || b.x + b.w + gap <= a.x + 0.01f ||
                           a.y + a.h + gap <= b.y + 0.01f || b.y + b.h + gap <= a.y + 0.01f;
        EXPECT_TRUE(apart) << i << " and " << j;
      }
    }
  }
}

// On the featured card at 1920 x 1080 the chips stand apart from each other
// and clear of the timer bar drawn over the card; in the feed they stand
// apart too. Joined emoji in chips are one picture each.
TEST_F(CardTest, ReactionChipsStandApartAndClearOfTheTimerBar) {
  const std::string reactions =
      "\U0001F525:12,\U0001F602:9,\U0001F44D\U0001F3FD:7,\U0001F3F3\uFE0F\u200D\U0001F308:6,\U0001F389:5,"
      "\u2764\uFE0F:4,\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466:3,\U0001F1E9\U0001F1EA:2";
  // Separate painted runs along a row of the top layer.
  auto runsAlong = [](const GpuTex& slot, int y, int x0, int x1) {
    int runs = 0;
    bool in = false;
    for (int x = x0; x < x1; ++x) {
      const bool painted = TexPixel(slot, x, y).a > 0;
      if (painted && !in) ++runs;
      in = painted;
    }
    return runs;
  };

  OverlayFrame h = Featured("Happy birthday Tom! \U0001F382", reactions);
  const ComposerPass pass = Pass(h, kW, kH);
  PaintHeroCard(impl, h, pass);
  Dump(impl.heroTex, "featured-chips");
  Dump(impl.heroTopTex, "featured-chips-top");
  ASSERT_TRUE(impl.heroTopOn);
  const GpuTex& top = impl.heroTopTex;
  if (!qEnvironmentVariable("TAVRO_CARD_PNG").isEmpty()) {
    // The card as the TV shows it: bubble, chips, then the timer bar.
    QImage img = TexImage(impl.heroTex);
    QPainter p(&img);
    p.drawImage(0, 0, TexImage(top));
    const Box bar = HeroTimerBar(Box{0, 0, pass.heroBox.w, pass.heroBox.h});
    const float sx = top.w / pass.heroBox.w, sy = top.h / pass.heroBox.h;
    p.fillRect(QRectF(bar.x * sx, bar.y * sy, bar.w * sx, bar.h * sy), QColor(52, 211, 153));
    p.end();
    img.save(QDir(qEnvironmentVariable("TAVRO_CARD_PNG")).filePath("featured-chips-shown.png"));
  }
  // The timer bar as drawn over the whole featured box, in canvas pixels,
  // for the card at rest and breathing 4 % either way.
  for (float k : {0.96f, 1.0f, 1.04f}) {
    SCOPED_TRACE(k);
    const Box q{0, 0, pass.heroBox.w * k, pass.heroBox.h * k};
    const Box bar = HeroTimerBar(q);
    const float sx = top.w / q.w, sy = top.h / q.h;
    const int y0 = static_cast<int>(std::floor((bar.y - 1) * sy)), y1 = static_cast<int>(std::ceil((bar.y + bar.h + 1) * sy));
    EXPECT_EQ(RegionShare(top, static_cast<int>(bar.x * sx), y0, static_cast<int>(bar.w * sx), y1 - y0, 0, 0, 0, 255, 1),
              0.0);
  }
  // The lowest chip row: its middle line crosses one separate run per chip.
  int rowBottom = top.h - 1;
  while (rowBottom > 0 && RegionShare(top, 0, rowBottom, top.w, 1, 0, 0, 0, 255, 1) == 0) --rowBottom;
  int rowTop = rowBottom;
  while (rowTop > 0 && RegionShare(top, 0, rowTop - 1, top.w, 1, 0, 0, 0, 255, 1) > 0) --rowTop;
  const int mid = (rowTop + rowBottom) / 2;
  EXPECT_GE(runsAlong(top, mid, 0, top.w), 5);

  OverlayFrame f = TvFrame();
  f.feed = {FeedMsg("a", "What a night", reactions)};
  ComposerPass feed = Pass(f, kW, kH);
  feed.chatVisible = true;
  PaintChat(impl, f, feed);
  Dump(impl.chatTex, "feed-chips");
  Dump(impl.chatTopTex, "feed-chips-top");
  ASSERT_TRUE(impl.chatTopOn);
  ASSERT_EQ(impl.chatSlots.size(), 1u);
  const Box& s = impl.chatSlots[0].box;
  int y = static_cast<int>(s.y + s.h) + 6;
  while (y > s.y && RegionShare(impl.chatTopTex, 0, y, impl.chatTopTex.w, 1, 0, 0, 0, 255, 1) == 0) --y;
  EXPECT_GE(runsAlong(impl.chatTopTex, y - 10, 0, impl.chatTopTex.w), 3);
}
