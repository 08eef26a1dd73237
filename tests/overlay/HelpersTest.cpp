// Drawing, text and key helpers of the painters.
#include <gtest/gtest.h>

#include <QDir>
#include <QGlyphRun>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <tuple>

#include "overlay/Canvas.h"
#include "overlay/CardKeys.h"
#include "overlay/GpuTex.h"
#include "overlay/PaintHelpers.h"
#include "overlay/TextStyle.h"
#include "overlay/ThemeLook.h"
#include "overlay/UiWords.h"
#include "platform/DataDir.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

// Alpha of a canvas pixel.
int A(const Canvas& c, int x, int y) { return c.px[(static_cast<size_t>(y) * c.w + x) * 4 + 3]; }
// Whole canvas: any painted pixel outside the box?
bool PaintedOutside(const Canvas& c, const Box& b) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (A(c, x, y) && (x < b.x - 1 || x > b.x + b.w || y < b.y - 1 || y > b.y + b.h)) return true;
  return false;
}
int PaintedCount(const Canvas& c) {
  int n = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) n += A(c, x, y) > 0;
  return n;
}

TEST(OverlayLooks, ThemeByNameWithClubDefault) {
  struct Case {
    const char* theme;
    int kind;
  } cases[] = {{"NEON", 5}, {"neon", 5}, {"Neon Party", 0}, {"", 0}, {"club", 0}, {"Wedding", 1},
               {"event", 2}, {"lounge", 3}, {"garden", 4}};
  for (const auto& c : cases) EXPECT_EQ(LookForTheme(c.theme).kind, c.kind) << c.theme;
  const ThemeLook lounge = LookForTheme("lounge");
  EXPECT_STREQ(lounge.font, "Georgia");
  EXPECT_EQ(lounge.border, 1);
  EXPECT_FLOAT_EQ(lounge.barWidth, 4);
  OverlayFrame f;  // default theme "club"
  EXPECT_FLOAT_EQ(LookFor(f).radius, 22);
}

TEST(OverlayLooks, CornerRadiusRule) {
  EXPECT_FLOAT_EQ(RoundRadius(200, 10, 22), 4.5f);
  EXPECT_FLOAT_EQ(RoundRadius(200, 100, 22), 22);
  EXPECT_FLOAT_EQ(RoundRadius(5, 5, 22), 4);
  EXPECT_FLOAT_EQ(RoundRadius(-3, 50, 22), 4);
}

TEST(OverlayLooks, ClubCardBarOrPlainOutline) {
  const ThemeLook club = LookForTheme("club");
  const Box box{10, 10, 100, 60};
  Canvas c;
  ASSERT_TRUE(c.Begin(120, 80, false));
  StrokeThemeCard(c.ctx.get(), box, club, Col{1, 0, 0, 1}, false, false);
  EXPECT_EQ(A(c, 12, 40), 255);  // the 5-pixel accent bar
  EXPECT_EQ(A(c, 16, 40), 0);
  EXPECT_EQ(A(c, 12, 14), 0);    // starts 6 below the top (and is clipped to the corners)
  EXPECT_EQ(A(c, 14, 50), 255);
  EXPECT_EQ(A(c, 12, 65), 0);    // ends 6 above the bottom
  EXPECT_EQ(A(c, 60, 10), 0);    // no outline
  ASSERT_TRUE(c.Begin(120, 80, false));
  StrokeThemeCard(c.ctx.get(), box, club, Col{1, 0, 0, 1}, false, true);
  EXPECT_GT(A(c, 60, 10), 0);    // outline on the top edge
  EXPECT_GT(A(c, 10, 40), 0);    // and the left edge
  EXPECT_EQ(A(c, 13, 40), 0);    // no bar
}

TEST(OverlayText, FitTextShrinksOrKeepsLow) {
  TextStyle st;
  EXPECT_FLOAT_EQ(FitText("Hello", Box{0, 0, 3, 50}, st, 9, 80), 9);
  EXPECT_FLOAT_EQ(FitText("", Box{0, 0, 300, 50}, st, 9, 80), 9);
  const float big = FitText("Hi", Box{0, 0, 300, 60}, st, 4, 200);
  EXPECT_GT(big, 25);
  st.size = big;
  const QSizeF m = MeasureText("Hi", 300, st);
  EXPECT_LE(m.width(), 300.75);
  EXPECT_LE(m.height(), 60.75);
  // A longer text fits smaller.
  const float small = FitText("Hello there everyone at the bar tonight", Box{0, 0, 300, 60}, st, 4, 200);
  EXPECT_LT(small, big);
  // Nothing fits: max(low, 4).
  EXPECT_FLOAT_EQ(FitText(QString(400, QChar('W')), Box{0, 0, 5, 5}, st, 2, 80), 4);
}

TEST(OverlayText, FittedTextNeverBreaksInsideAWord) {
  // A tall narrow box leaves room for many lines, so only the width of the
  // longest word can hold the size down.
  TextStyle st;
  st.bold = true;
  const Box box{0, 0, 120, 400};
  const float size = FitText("Us tonight", box, st, 4, 200);
  st.size = size;
  EXPECT_LE(MeasureText("tonight", 100000, st).width(), box.w + 0.75) << "size " << size;
  // A word that fits at the word floor is still counted whole.
  st.wordFloor = 12;
  const QString word(24, QChar('m'));
  st.size = FitText("Hi " + word + " you", Box{0, 0, 480, 1000}, st, 4, 28);
  EXPECT_GE(st.size, 12);
  EXPECT_LE(MeasureText(word, 100000, st).width(), 480.75) << "size " << st.size;
}

// A word too long for its line even at the word floor breaks across lines,
// between grapheme clusters, and the rest of the text keeps the size it has
// without that word.
TEST(OverlayText, WordLongerThanItsLineAtTheFloorBreaks) {
  const QString pride = QString::fromUtf8("\U0001F3F3\uFE0F\u200D\U0001F308");
  QString flags, accents;
  for (int i = 0; i < 40; ++i) flags += pride + QString::fromUtf8("\U0001F1E9\U0001F1EA");
  for (int i = 0; i < 80; ++i) accents += QString::fromUtf8("e\u0301");
  struct Case {
    const char* what;
    QString word;
    float floor;
  } cases[] = {
      {"110 letters, feed floor", QString(110, QChar('a')), 12},
      {"110 letters, no floor given", QString(110, QChar('W')), 0},
      {"flags", flags, 12},
      {"accented letters", accents, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextStyle st;
    st.bold = true;
    st.lineHeight = 1.05f;
    st.wordFloor = c.floor;
    const Box box{0, 0, 200, 2000};  // room for many lines: only widths hold the size down
    const float plain = FitText("Hey great night", box, st, 4, 28);
    const float withWord = FitText("Hey " + c.word + " great night", box, st, 4, 28);
    EXPECT_FLOAT_EQ(withWord, plain);
    // Drawing keeps that size too: the broken word needs no shrinking.
    st.size = withWord;
    EXPECT_LE(MeasureText("Hey " + c.word + " great night", box.w, st).width(), box.w + 0.75);
    // Every line starts on a grapheme boundary.
    auto setter = MakeSetter(c.word, st);
    const auto lines = setter->LineRanges(box.w);
    EXPECT_GT(lines.size(), 1u);
    QTextBoundaryFinder bf(QTextBoundaryFinder::Grapheme, setter->text);
    for (const auto& [start, len] : lines) {
      bf.setPosition(start);
      EXPECT_TRUE(bf.isAtBoundary()) << "line at " << start;
    }
  }
}

TEST(OverlayText, ScaleMultipliesSize) {
  TextStyle st;
  st.size = 20;
  const QSizeF one = MeasureText("Scale", 1000, st);
  g_tvTextScale = 2;
  const QSizeF two = MeasureText("Scale", 1000, st);
  g_tvTextScale = 1;
  EXPECT_NEAR(two.width() / one.width(), 2.0, 0.25);
}

TEST(OverlayText, DrawTextClipsOrShrinks) {
  TextStyle st;
  st.size = 40;
  st.col = Col{1, 1, 1, 1};
  const Box box{20, 20, 60, 30};
  Canvas c;
  ASSERT_TRUE(c.Begin(200, 120, true));
  DrawText(c.ctx.get(), "Supercalifragilistic expialidocious words", box, st, true);
  EXPECT_GT(PaintedCount(c), 20);
  EXPECT_FALSE(PaintedOutside(c, box));
  // Without wrapping and without the clip a long line may run outside.
  st.wrap = false;
  st.size = 60;
  ASSERT_TRUE(c.Begin(400, 120, true));
  DrawText(c.ctx.get(), "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", Box{20, 20, 20, 40}, st, false);
  EXPECT_TRUE(PaintedOutside(c, Box{20, 20, 20, 40}));
  // Invalid UTF-8 draws nothing.
  ASSERT_TRUE(c.Begin(100, 60, true));
  Label(c.ctx.get(), std::string("ab\xff\xfe"), Box{0, 0, 100, 60}, TextStyle{});
  EXPECT_EQ(PaintedCount(c), 0);
}

// Natural alignment: wrapped text in a right-to-left script keeps its lines
// against the right edge; Latin text and single-line labels stay left.
TEST(OverlayText, RightToLeftParagraphsAlignRight) {
  auto inkSpan = [](const Canvas& c, int* lo, int* hi) {
    *lo = c.w;
    *hi = -1;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        if (A(c, x, y) > 60) {
          *lo = std::min(*lo, x);
          *hi = std::max(*hi, x);
        }
  };
  struct Case {
    const char* text;
    bool wrap;
    bool right;
  } cases[] = {
      {"\u05e9\u05dc\u05d5\u05dd \u05dc\u05db\u05d5\u05dc\u05dd", true, true},  // Hebrew
      {"\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u062c\u0645\u064a\u0639", true, true},  // Arabic
      {"\u0645\u0631\u062d\u0628\u0627 Ann 123", true, true},  // starts right-to-left
      {"Hello \u05e9\u05dc\u05d5\u05dd", true, false},  // starts left-to-right
      {"\u05e9\u05dc\u05d5\u05dd \u05dc\u05db\u05d5\u05dc\u05dd", false, false},  // single-line label
  };
  for (const auto& k : cases) {
    TextStyle st;
    st.size = 20;
    st.wrap = k.wrap;
    st.col = Col{1, 1, 1, 1};
    Canvas c;
    ASSERT_TRUE(c.Begin(600, 60, true));
    DrawText(c.ctx.get(), QString::fromUtf8(k.text), Box{0, 0, 600, 60}, st, true);
    int lo = 0, hi = 0;
    inkSpan(c, &lo, &hi);
    ASSERT_GE(hi, 0) << k.text;
    if (k.right) {
      EXPECT_GT(lo, 300) << k.text;
      EXPECT_GT(hi, 590) << k.text;
    } else {
      EXPECT_LT(lo, 10) << k.text;
      EXPECT_LT(hi, 300) << k.text;
    }
  }
}

// Emoji in ordinary text come in colour, also the faces a text font
// carries as outlines, whatever the look's family.
TEST(OverlayText, EmojiInTextAreInColour) {
  auto colourful = [](const Canvas& c) {
    int n = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const uint8_t* q = c.px.data() + (static_cast<size_t>(y) * c.w + x) * 4;
        if (q[3] < 128) continue;
        const int hi = std::max({q[0], q[1], q[2]}), lo = std::min({q[0], q[1], q[2]});
        n += hi - lo > 80;
      }
    return n;
  };
  for (const char* font : {"Helvetica Neue", "Palatino", "Avenir Next"})
    for (const char* text : {"\U0001F600", "Ann \U0001F602", "\U0001F525"}) {
      TextStyle st;
      st.size = 40;
      st.font = font;
      st.col = Col{1, 1, 1, 1};
      Canvas c;
      ASSERT_TRUE(c.Begin(200, 60, true));
      DrawText(c.ctx.get(), QString::fromUtf8(text), Box{0, 0, 200, 60}, st, true);
      EXPECT_GT(colourful(c), 100) << font << " " << text;
    }
}

// A joined emoji (ZWJ sequence, flag, skin tone, keycap, tag sequence) is one
// colour picture as wide as a single emoji, in every look's family: its
// pieces never fall apart into several pictures or text glyphs.
TEST(OverlayText, JoinedEmojiStayOnePicture) {
  // Columns from the first to the last painted one.
  auto inkWidth = [](const Canvas& c) {
    int lo = c.w, hi = -1;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        if (A(c, x, y) > 40) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return hi < lo ? 0 : hi - lo + 1;
  };
  auto draw = [](Canvas& c, const char* font, const char* text) {
    TextStyle st;
    st.size = 60;
    st.bold = true;
    st.font = font;
    ASSERT_TRUE(c.Begin(600, 100, true));
    DrawText(c.ctx.get(), QString::fromUtf8(text), Box{0, 0, 600, 100}, st, true);
    c.ctx->end();
  };
  const char* joined[] = {
      "\U0001F3F3\uFE0F\u200D\U0001F308",                                // rainbow flag
      "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466",       // family
      "\U0001F469\U0001F3FD\u200D\U0001F4BB",                           // woman, skin tone, laptop
      "\U0001F44D\U0001F3FD",                                         // thumbs up, skin tone
      "\U0001F1E9\U0001F1EA",                                         // flag DE
      "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",  // flag of England
      "\u2764\uFE0F",                                                // red heart
      "#\uFE0F\u20E3",                                               // keycap
  };
  for (const char* font : {"Helvetica Neue", "Palatino", "Avenir Next"}) {
    Canvas ref;
    draw(ref, font, "\U0001F600");
    const int one = inkWidth(ref);
    ASSERT_GT(one, 30);
    for (const char* text : joined) {
      SCOPED_TRACE(std::string(font) + " " + text);
      Canvas c;
      draw(c, font, text);
      EXPECT_GT(inkWidth(c), one / 2);
      EXPECT_LE(inkWidth(c), one * 1.3);
    }
  }
}

// Sizes are remembered per thread: each style change must still give the
// size a fresh setter lays out, never one remembered for another style.
TEST(OverlayText, RememberedSizesFollowEveryStyleChange) {
  const QString text = QStringLiteral("Happy birthday to the best crew in the bar \U0001F525");
  TextStyle base;
  base.size = 30;
  base.wrap = true;
  base.font = "Helvetica Neue";
  struct Change {
    const char* what;
    void (*apply)(TextStyle&, float&);
  } changes[] = {
      {"nothing", [](TextStyle&, float&) {}},
      {"size", [](TextStyle& s, float&) { s.size = 22; }},
      {"bold", [](TextStyle& s, float&) { s.bold = true; }},
      {"no wrap", [](TextStyle& s, float&) { s.wrap = false; }},
      {"family", [](TextStyle& s, float&) { s.font = "Palatino"; }},
      {"line height", [](TextStyle& s, float&) { s.lineHeight = 2.0f; }},
      {"width", [](TextStyle&, float& w) { w = 120; }},
      {"centred", [](TextStyle& s, float&) { s.centred = true; }},
  };
  for (const Change& c : changes) {
    TextStyle st = base;
    float width = 260;
    MeasureText(text, width, base);  // the base size is remembered first
    c.apply(st, width);
    EXPECT_EQ(MeasureText(text, width, st), MakeSetter(text, st)->Suggest(width)) << c.what;
    EXPECT_EQ(MeasureText(text, width, st), MakeSetter(text, st)->Suggest(width)) << c.what << ", again";
  }
  const QSizeF one = MeasureText(text, 260, base);
  g_tvTextScale = 1.5f;
  const QSizeF scaled = MeasureText(text, 260, base);
  const QSizeF fresh = MakeSetter(text, base)->Suggest(260);
  g_tvTextScale = 1;
  EXPECT_EQ(scaled, fresh);
  EXPECT_NE(scaled, one);
}

// A text drawn again (its sizes now remembered) looks exactly as the first time.
TEST(OverlayText, DrawnAgainPaintsTheSamePixels) {
  TextStyle st;
  st.size = 40;
  st.middle = true;
  st.centred = true;
  const QString text = QStringLiteral("A line that has to shrink to fit this box \U0001F389");
  const Box box{10, 10, 280, 60};
  Canvas first, again;
  ASSERT_TRUE(first.Begin(300, 80, true));
  DrawText(first.ctx.get(), text, box, st, true);
  first.Flush();
  ASSERT_TRUE(again.Begin(300, 80, true));
  DrawText(again.ctx.get(), text, box, st, true);
  again.Flush();
  EXPECT_GT(PaintedCount(first), 50);
  EXPECT_TRUE(first.px == again.px);
}

// A text laid out before is drawn from its kept layout: the pixels match a
// fresh layout, for a colour, a scale, a width or a size that changed
// between the two draws (each must reach the kept layout or miss it).
TEST(OverlayText, KeptLayoutsPaintAsAFreshLayout) {
  const QString text = QStringLiteral("Happy birthday Sam \U0001F525 from table six, what a night");
  TextStyle base;
  base.size = 30;
  base.centred = true;
  base.middle = true;
  base.col = Col{1, 1, 1, 1};
  struct Case {
    const char* what;
    Col col;
    float scale;
    float width;
    float size;
  } const cases[] = {
      {"the same", Col{1, 1, 1, 1}, 1.0f, 280, 30},
      {"another colour", Col{1, 0.2f, 0.1f, 0.8f}, 1.0f, 280, 30},
      {"a larger text scale", Col{1, 1, 1, 1}, 1.4f, 280, 30},
      {"a narrower box", Col{1, 1, 1, 1}, 1.0f, 180, 30},
      {"a smaller size", Col{1, 1, 1, 1}, 1.0f, 280, 22},
  };
  auto draw = [&](const Case& c) {
    TextStyle st = base;
    st.col = c.col;
    st.size = c.size;
    g_tvTextScale = c.scale;
    Canvas out;
    EXPECT_TRUE(out.Begin(300, 120, true));
    DrawText(out.ctx.get(), text, Box{10, 10, c.width, 100}, st, true);
    out.Flush();
    g_tvTextScale = 1;
    return out.px;
  };
  for (const Case& c : cases) {
    ForgetLaidTextForTest();
    const std::vector<uint8_t> fresh = draw(c);
    ForgetLaidTextForTest();
    draw(cases[0]);  // the first case's layout is kept
    EXPECT_TRUE(draw(c) == fresh) << c.what;
    EXPECT_TRUE(draw(c) == fresh) << c.what << ", its own layout kept";
  }
}

// A layer kept between paints clears only its last ink and uploads only the
// ink of now and of the ring texture written: frame after frame (ink that
// moves, grows, vanishes, touches the edges) the texture equals a fresh
// canvas uploaded whole, and the ink bounds are the painted pixels' bounds.
TEST(OverlayUpload, InkUploadsMatchWholeUploads) {
  auto dev = mtl::Device::Create();
  const int w = 97, h = 61;
  struct Spot {
    float x, y, r;
  };
  const std::vector<std::vector<Spot>> frames = {
      {{20, 20, 6}},
      {{22.5f, 21, 6}, {80, 50, 9}},
      {},
      {{0, 0, 5}, {w, h, 5}},
      {{48, 30, 40}},
      {{10, 50, 3}},
      {{60, 5, 2}, {61, 55, 2}},
  };
  auto paint = [&](Canvas& c, const std::vector<Spot>& spots) {
    c.ctx->setPen(Qt::NoPen);
    c.ctx->setBrush(QColor(255, 120, 30, 160));
    for (const Spot& s : spots) c.ctx->drawEllipse(QPointF(s.x, s.y), s.r, s.r);
  };
  Canvas kept;
  ASSERT_TRUE(kept.Begin(w, h, true));
  InkRect ink;
  GpuTex inkSlot, wholeSlot;
  int i = 0;
  for (const auto& spots : frames) {
    kept.ClearRect(ink);
    paint(kept, spots);
    ink = kept.InkBounds();
    InkRect want;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t v;
        std::memcpy(&v, &kept.px[(static_cast<size_t>(y) * w + x) * 4], 4);
        if (v) want = Union(want, InkRect{x, y, x + 1, y + 1});
      }
    EXPECT_EQ(std::tie(ink.x0, ink.y0, ink.x1, ink.y1), std::tie(want.x0, want.y0, want.x1, want.y1)) << "frame " << i;
    ASSERT_TRUE(UploadCanvasInk(dev.get(), inkSlot, kept, ink));
    Canvas fresh;
    ASSERT_TRUE(fresh.Begin(w, h, true));
    paint(fresh, spots);
    ASSERT_TRUE(fresh.px == kept.px) << "frame " << i;
    ASSERT_TRUE(UploadCanvas(dev.get(), wholeSlot, fresh, false));
    EXPECT_EQ(std::memcmp(inkSlot.tex->Bytes(), wholeSlot.tex->Bytes(), static_cast<size_t>(w) * h * 4), 0)
        << "frame " << i;
    EXPECT_EQ(inkSlot.tex->NonZeroRuns()->runs, wholeSlot.tex->NonZeroRuns()->runs) << "frame " << i;
    ++i;
  }
}

// A card canvas handed over to its texture (no copy) gives the texture, and
// the runs, that copying it gives: through the ring's reuse, a size change
// and a texture still held by a drawn list (then a new one is made).
TEST(OverlayUpload, HandedOverCanvasesMatchCopiedOnes) {
  auto dev = mtl::Device::Create();
  struct Step {
    int w, h;
    unsigned rgba;
  } const steps[] = {{64, 40, 0x80FF2010}, {64, 40, 0xFF0080FF}, {64, 40, 0x40404040},
                     {64, 40, 0x20FFFFFF}, {50, 40, 0xC0102030}, {50, 40, 0x00000000}};
  auto paint = [](Canvas& c, const Step& st) {
    const QColor col((st.rgba >> 16) & 0xFF, (st.rgba >> 8) & 0xFF, st.rgba & 0xFF, st.rgba >> 24);
    c.ctx->setPen(Qt::NoPen);
    c.ctx->setBrush(col);
    c.ctx->drawRoundedRect(QRectF(3.5, 2.25, st.w - 9, st.h - 6), 6, 6);
  };
  GpuTex taken, copied;
  std::shared_ptr<mtl::Texture> held;  // as a drawn list would hold it
  std::vector<uint8_t> heldBytes;
  int i = 0;
  for (const Step& st : steps) {
    Canvas a, b;
    ASSERT_TRUE(a.Begin(st.w, st.h, true) && b.Begin(st.w, st.h, true));
    paint(a, st);
    paint(b, st);
    ASSERT_TRUE(UploadCanvasTaking(dev.get(), taken, a)) << "step " << i;
    EXPECT_FALSE(a.ctx) << "step " << i;
    ASSERT_TRUE(UploadCanvas(dev.get(), copied, b, false)) << "step " << i;
    ASSERT_EQ(taken.tex->Width(), st.w);
    EXPECT_EQ(std::memcmp(taken.tex->Bytes(), copied.tex->Bytes(), static_cast<size_t>(st.w) * st.h * 4), 0)
        << "step " << i;
    EXPECT_EQ(taken.tex->NonZeroRuns()->runs, copied.tex->NonZeroRuns()->runs) << "step " << i;
    if (i == 0) {  // the ring comes back to it, at the same size, at step 3
      held = taken.tex;
      heldBytes.assign(held->Bytes(), held->Bytes() + static_cast<size_t>(st.w) * st.h * 4);
    }
    ++i;
  }
  EXPECT_NE(taken.ring[0], held) << "a held texture is never painted over";
  EXPECT_TRUE(std::equal(heldBytes.begin(), heldBytes.end(), held->Bytes()));
}

TEST(OverlayText, FamiliesMapToInstalledFonts) {
  for (const char* f : {"Helvetica Neue", "Palatino", "Georgia", "Avenir Next", "Apple Color Emoji", "No Such Font"})
    EXPECT_FALSE(TvFontFamily(f).isEmpty()) << f;
  EXPECT_EQ(TvFontFamily("No Such Font"), TvFontFamily(nullptr));
}

TEST(OverlayHelpers, AccentsAreCaseSensitive) {
  OverlayColors c;
  const Col tip = AccentFor("tip", c);
  EXPECT_NEAR(tip.r, 250 / 255.0, 1e-6);
  const Col Tip = AccentFor("Tip", c);
  EXPECT_NEAR(Tip.r, 1.0, 1e-6);
  EXPECT_NEAR(Tip.g, 122 / 255.0, 1e-6);
  EXPECT_NEAR(AccentFor("request", c).b, 247 / 255.0, 1e-6);
}

TEST(OverlayHelpers, VoteClock) {
  EXPECT_EQ(VoteClock(59.2f), "1:00");
  EXPECT_EQ(VoteClock(3599.5f), "1:00:00");
  EXPECT_EQ(VoteClock(-3), "0:00");
  EXPECT_EQ(VoteClock(0), "0:00");
  EXPECT_EQ(VoteClock(3725), "1:02:05");
}

TEST(OverlayHelpers, FilePathRules) {
  const QString uploads = QString::fromStdString(PlatformDataDir()) + "/uploads/";
  EXPECT_EQ(FilePath("/uploads/../../x.jpg"), uploads + "x.jpg");
  EXPECT_EQ(FilePath("uploads/a.jpg"), uploads + "a.jpg");
  EXPECT_EQ(FilePath("uploads/a..b.jpg"), "uploads/a..b.jpg");
  EXPECT_TRUE(FilePath("").isNull() || FilePath("").isEmpty());
  EXPECT_EQ(FilePath("file:///tmp/p%20q.png"), "/tmp/p q.png");
  EXPECT_EQ(FilePath("/abs/pic.jpg"), "/abs/pic.jpg");
  EXPECT_TRUE(FilePath(std::string("\xff")).isEmpty());
  EXPECT_EQ(NsW(std::wstring{L'A', static_cast<wchar_t>(0x1F525), 0, static_cast<wchar_t>(0x110000)}),
            QString::fromUtf8("A\xF0\x9F\x94\xA5"));
}

TEST(OverlayHelpers, PanoramaFitsCentralRegion) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/pano.png";
  QImage img(4000, 1000, QImage::Format_ARGB32);
  img.fill(QColor(0, 0, 255));
  ASSERT_TRUE(img.save(path));
  Canvas c;
  ASSERT_TRUE(c.Begin(420, 320, true));
  DrawFitImage(c.ctx.get(), path.toStdString(), Box{10, 10, 400, 300}, true, 0);
  // Central 1000 x 500 drawn at 400 x 200, 50 pixels below the box top.
  EXPECT_EQ(A(c, 210, 58), 0);
  EXPECT_EQ(A(c, 210, 62), 255);
  EXPECT_EQ(A(c, 210, 258), 255);
  EXPECT_EQ(A(c, 210, 262), 0);
  EXPECT_EQ(A(c, 12, 160), 255);
  // A missing file draws nothing.
  ASSERT_TRUE(c.Begin(50, 50, true));
  DrawFitImage(c.ctx.get(), (dir.path() + "/none.png").toStdString(), Box{0, 0, 50, 50}, false, 4);
  EXPECT_EQ(PaintedCount(c), 0);
}

TEST(OverlayHelpers, ImageFileIsUpright) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/turned.jpg";
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::green);
  QImageWriter w(path, "jpg");
  w.setTransformation(QImageIOHandler::TransformationRotate90);
  ASSERT_TRUE(w.write(img));
  const QImage back = ImageFile(path.toStdString());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.width(), 20);
  EXPECT_EQ(back.height(), 40);
  EXPECT_TRUE(ImageFile((dir.path() + "/none.jpg").toStdString()).isNull());
}

TEST(OverlayKeys, FileStampSizeKeyUiKey) {
  const std::string data = PlatformDataDir();
  QDir().mkpath(QString::fromStdString(data + "/uploads"));
  const std::string file = data + "/uploads/a.jpg";
  {
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("123456789012");
  }
  struct timespec ts[2] = {{0, 750000000}, {0, 750000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), ts, 0), 0);
  EXPECT_EQ(FileStamp("uploads/a.jpg"), "uploads/a.jpg#12#750");
  EXPECT_EQ(FileStamp("uploads/none.jpg"), "uploads/none.jpg#missing");
  EXPECT_EQ(FileStamp(""), "");
  EXPECT_EQ(SizeKey(Box{0, 0, 639.5f, 360.4f}), "640x360");
  gUi = UiWords{};
  EXPECT_EQ(UiKey(), "From|Called|WINNER|WINNERS|ROUND WINNERS|Paused|Paused for Claim Check");
}

TEST(OverlayKeys, WordmarkFallsBackToDataFolder) {
  const std::string data = PlatformDataDir();
  QDir().mkpath(QString::fromStdString(data + "/brand"));
  SetWordmarkBundleDirsForTest("", "");
  EXPECT_EQ(WordmarkFile("/no/such/logo.png"), "");
  const std::string mark = data + "/brand/tavro-logo-wordmark.png";
  {
    QFile f(QString::fromStdString(mark));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("png");
  }
  EXPECT_EQ(WordmarkFile("/no/such/logo.png"), mark);
  EXPECT_EQ(WordmarkFile(mark), mark);
  QFile::remove(QString::fromStdString(mark));
}

TEST(OverlayKeys, NowSecStartsAtZeroAndRuns) {
  const double a = NowSec();
  const double b = NowSec();
  EXPECT_GE(a, 0);
  EXPECT_GE(b, a);
}

}  // namespace

namespace {

// A line that puts a name among the system's words keeps every field in its
// place, each read in its own direction: a right-to-left name never carries
// the whole line over to the other side.
TEST(OverlayText, NamesKeepTheirPlaceInMixedLines) {
  const QString nur = QString::fromUtf8("\u0646\u0648\u0631");                  // نور
  const QString muhammad = QString::fromUtf8("\u0645\u062d\u0645\u062f");        // محمد
  const QString line = QString::fromUtf8("\u0633\u0637\u0631");                  // سطر
  const QString dot = QString::fromUtf8(" \u00b7 ");
  const QString alex = QString::fromUtf8("\u0627\u0644\u0625\u0633\u0643\u0646\u062f\u0631\u064a\u0629");  // الإسكندرية
  struct Case {
    QString text;
    std::vector<QString> leftToRight;  // the fields as they stand on screen, from the left
  } cases[] = {
      {muhammad + dot + "a line" + dot + "card checked", {muhammad, "a line", "card checked"}},
      {nur + QString::fromUtf8(" \u2014 ") + "Amira", {nur, "Amira"}},
      {"1  " + nur, {"1", nur}},
      {"Amira  \u00b7  " + nur + "  \u00b7  3/4", {"Amira", nur, "3/4"}},
      // A field that starts left to right and ends right to left keeps its
      // count after it: a quiz answer and its votes, a box title and number.
      {"Alexandria " + alex + "   \u00b7   1", {"Alexandria", alex, "1"}},
      {"Team " + nur + "   \u00b7   3/4", {"Team", nur, "3/4"}},
      {"Alexandria " + alex + "  12", {"Alexandria", alex, "12"}},
      // Right-to-left throughout: the line reads from the right.
      {muhammad + dot + line, {line, muhammad}},
      // One field: the bidirectional order of the text itself.
      {"Hello " + nur, {"Hello", nur}},
  };
  for (const Case& c : cases) {
    for (bool wrap : {false, true}) {
      TextStyle st;
      st.size = 20;
      st.wrap = wrap;
      auto s = MakeSetter(c.text, st);
      double last = -1;
      for (const QString& field : c.leftToRight) {
        const int at = static_cast<int>(s->text.indexOf(field));
        ASSERT_GE(at, 0) << c.text.toStdString();
        const int end = at + static_cast<int>(field.size());
        const double mid = (s->CursorX(at, 900) + s->CursorX(end, 900)) / 2;
        EXPECT_GT(mid, last) << c.text.toStdString() << " field " << field.toStdString() << (wrap ? " wrapped" : "");
        last = mid;
      }
    }
  }
  // A text in one script comes back as it is.
  Qt::LayoutDirection d = Qt::LeftToRight;
  EXPECT_EQ(IsolateFields("Ann  \u00b7  1 line", &d), "Ann  \u00b7  1 line");
  EXPECT_EQ(d, Qt::LayoutDirectionAuto);
}

}  // namespace

namespace {

// The font pixels (alpha over half) of a text drawn white into a w x h canvas.
int InkOf(const QString& text, const TextStyle& style, int w, int h, int fromX = 0, int toX = -1) {
  Canvas c;
  if (!c.Begin(w, h, true)) return -1;
  DrawText(c.ctx.get(), text, Box{0, 0, static_cast<float>(w), static_cast<float>(h)}, style, true);
  c.ctx->end();
  if (toX < 0) toX = w;
  int ink = 0;
  for (int y = 0; y < h; ++y)
    for (int x = fromX; x < toX; ++x) ink += c.px[(static_cast<size_t>(y) * w + x) * 4 + 3] > 128;
  return ink;
}

// A title in Japanese, Chinese or Korean shows on the TV in every look: each
// letter the look's font lacks comes from a face that has it (the CJK face
// installed with the others), never from the missing-letter box or nothing.
TEST(OverlayText, CjkTitlesAreSetInAFaceThatHasTheirLetters) {
  const QString titles[] = {QString::fromUtf8("千と千尋の神隠し — Kiko"), QString::fromUtf8("夜に駆ける"),
                            QString::fromUtf8("月亮代表我的心"), QString::fromUtf8("강남스타일")};
  for (const char* family : {"Helvetica Neue", "Palatino", "Georgia", "Avenir Next"}) {
    for (const bool bold : {false, true}) {
      TextStyle st = FamilyStyle(family, 30, Col{1, 1, 1, 1}, false, bold, false);
      for (const QString& title : titles) {
        SCOPED_TRACE(std::string(family) + (bold ? " bold: " : ": ") + title.toStdString());
        auto s = MakeSetter(title, st);
        QTextLayout layout(s->text, s->font);
        layout.setFormats(s->formats);
        layout.beginLayout();
        layout.createLine().setLineWidth(4000);
        layout.endLayout();
        int letters = 0, missing = 0;
        for (const QGlyphRun& run : layout.glyphRuns())
          for (const quint32 glyph : run.glyphIndexes()) {
            ++letters;
            missing += glyph == 0;
          }
        EXPECT_GT(letters, 0);
        EXPECT_EQ(missing, 0);
      }
      // Drawn, the letters fill about as much of their line as Latin ones do.
      const int cjk = InkOf(QString::fromUtf8("千と千尋"), st, 400, 60);
      const int latin = InkOf(QStringLiteral("MMMM"), st, 400, 60);
      EXPECT_GT(cjk, latin / 3) << family << (bold ? " bold" : "");
    }
  }
}

// A letter that no installed face has leaves the rest of the title as it is.
TEST(OverlayText, ALetterNoFaceHasBlanksOnlyItself) {
  const TextStyle st = FamilyStyle("Helvetica Neue", 30, Col{1, 1, 1, 1}, false, true, false);
  const QString plain = QStringLiteral("Kiko Live");
  const QString odd = QStringLiteral("Kiko ") + QChar(0xE000) + QStringLiteral(" Live");
  const int inkPlain = InkOf(plain, st, 600, 60);
  EXPECT_GT(inkPlain, 200);
  EXPECT_GE(InkOf(odd, st, 600, 60), inkPlain * 9 / 10);
  EXPECT_GT(InkOf(QString::fromUtf8("千と千尋 ") + QChar(0xE000), st, 600, 60), 600);
}

}  // namespace
