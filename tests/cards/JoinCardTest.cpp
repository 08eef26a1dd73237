// The join card: a QR code that decodes to the join address from the painted
// pixels, its layouts, the prompt slides and the banner's own repaints.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "CardRig.h"
#include "overlay/CardSteps.h"
#include "overlay/TextStyle.h"
#include "overlay/cards/JoinCard.h"

namespace {

// Runs zbarimg on the image; the decoded text, or "" when nothing was read.
std::string DecodeQr(const QImage& img) {
  QTemporaryDir dir;
  const QString png = dir.filePath("card.png");
  // Over black, as the TV shows it.
  QImage flat(img.size(), QImage::Format_RGB32);
  flat.fill(Qt::black);
  {
    QPainter p(&flat);
    p.drawImage(0, 0, img);
  }
  if (!flat.save(png)) return "";
  QProcess z;
  z.start("zbarimg", {"--quiet", "--raw", png});
  if (!z.waitForFinished(20000)) return "";
  return QString::fromUtf8(z.readAllStandardOutput()).trimmed().toStdString();
}

OverlayFrame JoinFrame(const LayoutRect& r) {
  OverlayFrame f;
  f.joinUrl = "http://192.168.1.23:8080/j?v=club";
  f.qrCardLine = "Send a shout-out!";
  f.qrRect = r;
  f.qrPrompts = {};
  return f;
}

}  // namespace

TEST_F(CardTest, JoinCardQrDecodesToJoinAddressInEveryLayout) {
  struct Case {
    const char* name;
    LayoutRect rect;
    bool hidden;
    bool wide;
  };
  const Case cases[] = {
      {"stacked", {0.78f, 0.45f, 0.2f, 0.5f}, false, false},
      {"wide", {0.6f, 0.7f, 0.38f, 0.28f}, false, true},
      {"caption hidden", {0.8f, 0.6f, 0.18f, 0.32f}, true, false},
      {"small", {0.85f, 0.7f, 0.12f, 0.25f}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayMetal::Impl fresh;
    fresh.device = dev;
    OverlayFrame f = JoinFrame(c.rect);
    f.qrCaptionHidden = c.hidden;
    const ComposerPass pass = Pass(f);
    PaintJoinCard(fresh, f, pass);
    ASSERT_TRUE(fresh.qrTex.tex);
    EXPECT_EQ(DecodeQr(TexImage(fresh.qrTex)), f.joinUrl);
    const JoinLayout L = JoinCardLayout(fresh.qrTex.w, fresh.qrTex.h, c.hidden);
    EXPECT_EQ(L.wide, c.wide);
    if (c.wide) {
      EXPECT_LT(L.qr.x + L.qr.w, L.column.x);  // code left, text right
    } else if (!c.hidden) {
      EXPECT_GT(L.column.y, L.qr.y + L.qr.w - 1);  // text under the code
    }
    if (c.hidden) {
      EXPECT_NEAR(L.qr.x + L.qr.w / 2, fresh.qrTex.w / 2.0f, 1.0f);  // centred
      EXPECT_NEAR(L.qr.y + L.qr.h / 2, fresh.qrTex.h / 2.0f, 1.0f);
      EXPECT_FALSE(fresh.wifiBox.w > 8);  // no banner area
    } else {
      EXPECT_GT(fresh.wifiBox.w, 8);
      EXPECT_GT(fresh.wifiBox.h, 8);
    }
    // The square is white with dark modules; the card around it is the club fill.
    const int qx = static_cast<int>(L.qr.x), qy = static_cast<int>(L.qr.y), side = static_cast<int>(L.qr.w);
    EXPECT_GT(RegionShare(fresh.qrTex, qx + 1, qy + 1, side - 2, side / 20, 255, 255, 255, 10, 250), 0.95);
    const double dark = RegionShare(fresh.qrTex, qx + side / 10, qy + side / 10, side * 8 / 10, side * 8 / 10, 12, 12, 16, 16, 250);
    EXPECT_GT(dark, 0.25);
    EXPECT_LT(dark, 0.75);
    const Rgba fill = TexPixel(fresh.qrTex, 14, fresh.qrTex.h / 2);
    if (!c.wide) {
      EXPECT_TRUE(Near(fill, 8, 8, 14, 12));
      EXPECT_NEAR(fill.a, 220, 12);
    }
  }
}

TEST_F(CardTest, JoinCardTooLongForQrKeepsWhiteSquareAndUploads) {
  OverlayFrame f = JoinFrame({0.7f, 0.4f, 0.28f, 0.55f});
  f.joinUrl = "http://x/" + std::string(5000, 'a');
  PaintJoinCard(impl, f, Pass(f));
  ASSERT_TRUE(impl.qrTex.tex);
  EXPECT_FALSE(impl.qrTex.key.empty());
  const JoinLayout L = JoinCardLayout(impl.qrTex.w, impl.qrTex.h, false);
  EXPECT_GT(RegionShare(impl.qrTex, static_cast<int>(L.qr.x) + 2, static_cast<int>(L.qr.y) + 2,
                        static_cast<int>(L.qr.w) - 4, static_cast<int>(L.qr.w) - 4, 255, 255, 255, 8, 250),
            0.99);
}

TEST_F(CardTest, JoinCardEditOutlineIsOrange) {
  OverlayFrame f = JoinFrame({0.7f, 0.4f, 0.28f, 0.55f});
  f.editLayout = true;
  PaintJoinCard(impl, f, Pass(f));
  ASSERT_TRUE(impl.qrTex.tex);
  // Inside the card's left edge, half-way down: the 6-pixel outline.
  EXPECT_TRUE(Near(TexPixel(impl.qrTex, 11, impl.qrTex.h / 2), 255, 122, 24, 20));
}

TEST_F(CardTest, JoinCardRepaintsOnlyWhenItsKeyChanges) {
  OverlayFrame f = JoinFrame({0.7f, 0.4f, 0.28f, 0.55f});
  f.qrPrompts = {{L"ONE", L"a", 0, true}};
  const ComposerPass pass = Pass(f);
  // A repaint takes the new key (an upload of pixels equal to the shown
  // ones keeps the texture, so the key tells the repaints).
  int uploads = 0;
  auto paint = [&](const OverlayFrame& fr) {
    const int before = impl.qrTex.next;
    auto tex = impl.qrTex.tex;
    const std::string key = impl.qrTex.key;
    PaintJoinCard(impl, fr, pass);
    if (impl.qrTex.next != before || impl.qrTex.tex != tex || impl.qrTex.key != key) ++uploads;
  };
  for (int i = 0; i < 20; ++i) paint(f);
  EXPECT_EQ(uploads, 1);
  OverlayFrame g = f;
  g.qrPrompts[0].lineB = L"b";  // prompt text is part of the key
  paint(g);
  EXPECT_EQ(uploads, 2);
  g.dragging = true;  // no repaint while a box is dragged
  g.joinUrl += "x";
  paint(g);
  EXPECT_EQ(uploads, 2);
  g.dragging = false;
  g.allowPhotos = false;
  paint(g);
  EXPECT_EQ(uploads, 3);
  g.allowReactions = false;  // not part of the key
  paint(g);
  EXPECT_EQ(uploads, 3);
}

TEST(JoinSlides, SlidesCycleEveryPeriodWithFades) {
  OverlayFrame f;
  f.qrPrompts = {{L"A1", L"A2", 0, true}, {L"B1", L"B2", 0, true}, {L"C1", L"", 0, true}};
  struct Case {
    double t;
    int index;
    float alpha;
  };
  const Case cases[] = {
      {0.0, 0, 0.0f},     {0.35, 0, 0.5f},   {2.0, 0, 1.0f},     {5.35, 0, 0.5f}, {5.8, 1, 0.0554f},
      {8.0, 1, 1.0f},     {12.0, 2, 0.9446f}, {17.2, 0, 0.0554f}, {-4.0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const QrSlideNow s = QrSlideAt(f, c.t);
    EXPECT_EQ(s.index, c.index);
    EXPECT_NEAR(s.alpha, c.alpha, 0.02f);
  }
  EXPECT_EQ(QrSlideAt(f, 6.0).lineA, L"B1");
  EXPECT_EQ(QrSlideAt(f, 12.0).lineB, L"");
}

TEST(JoinSlides, FeatureMasksDefaultSlideAndAllFilteredOut) {
  OverlayFrame f;
  f.joinUrl = "https://relay.example.net/j/abc";
  // No prompt on: the default slide, Wi-Fi wording while no relay host is set.
  f.qrPrompts = {{L"OFF", L"x", 0, false}};
  EXPECT_EQ(QrSlideAt(f, 1).lineA, L"JOIN THE VENUE WI-FI AND SCAN THIS CODE");
  EXPECT_EQ(QrSlideAt(f, 1).lineB, L"It opens on your phone");
  JoinRelayHost() = "relay.example.net";
  EXPECT_EQ(QrSlideAt(f, 1).lineA, L"SCAN THIS CODE");
  JoinRelayHost().clear();

  // Tips off: the tip slide (mask 8) is skipped; photos slide (4) stays.
  f.tipEnabled = false;
  f.qrPrompts = {{L"TIP", L"t", 8, true}, {L"PHOTO", L"p", 4, true}, {L"", L"", 0, true}};
  EXPECT_EQ(QrSlideAt(f, 1).lineA, L"PHOTO");
  EXPECT_EQ(QrSlideAt(f, 7).lineA, L"PHOTO");  // only one passes: index stays 0
  EXPECT_EQ(QrSlideAt(f, 7).index, 0);
  EXPECT_LT(QrSlideAt(f, 5.6).alpha, 0.1f);  // ...but it still fades out

  // Everything filtered: the first switched-on prompt at full alpha.
  f.allowPhotos = false;
  const QrSlideNow s = QrSlideAt(f, 5.6);
  EXPECT_EQ(s.lineA, L"TIP");
  EXPECT_FLOAT_EQ(s.alpha, 1.0f);
  EXPECT_EQ(s.index, 0);
}

TEST_F(CardTest, BannerRepaintsOnSlideChangeNotTheJoinCard) {
  OverlayFrame f = JoinFrame({0.7f, 0.4f, 0.28f, 0.55f});
  f.qrPrompts = {{L"FIRST SLIDE", L"one", 0, true}, {L"SECOND SLIDE", L"two", 0, true}};
  const ComposerPass pass = Pass(f);
  PaintJoinCard(impl, f, pass);
  ASSERT_GT(impl.wifiBox.w, 8);
  const std::string cardKey = impl.qrTex.key;
  const int cardNext = impl.qrTex.next;
  int bannerUploads = 0;
  for (int slide : {0, 0, 0, 1, 1, 0}) {
    const QrSlideNow s = QrSlideAt(f, slide * 5.7 + 2);
    impl.qrSlide = s.index;
    impl.qrLineA = s.lineA;
    impl.qrLineB = s.lineB;
    const int before = impl.wifiTex.next;
    PaintJoinCard(impl, f, pass);
    PaintWifiBanner(impl, f, pass);
    if (impl.wifiTex.next != before) ++bannerUploads;
  }
  EXPECT_EQ(bannerUploads, 3);
  EXPECT_EQ(impl.qrTex.key, cardKey);
  EXPECT_EQ(impl.qrTex.next, cardNext);
  // The banner texture carries white bold text in its middle rows.
  ASSERT_TRUE(impl.wifiTex.tex);
  EXPECT_GT(RegionShare(impl.wifiTex, 0, 0, impl.wifiTex.w, impl.wifiTex.h, 255, 255, 255, 40, 200), 0.01);
  // Caption hidden: no banner repaint.
  OverlayFrame h = f;
  h.qrCaptionHidden = true;
  impl.qrSlide = 1;
  const int before = impl.wifiTex.next;
  PaintWifiBanner(impl, h, pass);
  EXPECT_EQ(impl.wifiTex.next, before);
}

TEST_F(CardTest, ComposerDrawsJoinCardAndBannerOnlyWithAJoinAddress) {
  OverlayFrame f = JoinFrame({0.7f, 0.4f, 0.28f, 0.55f});
  f.feed.clear();
  DrawList cmds = Compose(f);
  int textured = 0;
  for (const auto& c : cmds) textured += c.textured;
  // The card, and the banner unless its slide is faded out at this instant.
  EXPECT_EQ(textured, impl.qrSlideAlpha >= 0.004f ? 2 : 1);
  EXPECT_TRUE(impl.wifiTex.tex);
  f.joinUrl.clear();
  OverlayMetal::Impl fresh;
  fresh.device = dev;
  DrawList none;
  tCapture = true;
  tCmds = &none;
  DrawAll(fresh, 1280, 720, f);
  tCapture = false;
  tCmds = nullptr;
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(fresh.qrTex.tex);
}
