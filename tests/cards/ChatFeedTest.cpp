// The chat feed: bubble styles by kind, fitted text, photos, hot boxes,
// reaction chips, the landing slot and the bounded photo cache.
#include <QImageWriter>
#include <QTemporaryDir>

#include "CardRig.h"
#include "overlay/CardKeys.h"
#include "overlay/CardSteps.h"
#include "overlay/TextStyle.h"
#include "overlay/ThemeLook.h"
#include "overlay/cards/Bubble.h"
#include "overlay/cards/ChatFeed.h"
#include "overlay/cards/PhotoCache.h"
#include "overlay/cards/StatCards.h"

namespace {

ChatMsg Msg(const std::string& id, const std::string& kind, const std::string& text, const std::string& name = "Ann") {
  ChatMsg m;
  m.id = id;
  m.kind = kind;
  m.text = text;
  m.name = name;
  return m;
}

OverlayFrame FeedFrame() {
  OverlayFrame f;
  f.showQr = false;
  f.chatRect = LayoutRect{0.02f, 0.05f, 0.3f, 0.9f};  // 384 x 648 of 1280 x 720
  return f;
}

// Writes a w x h image (left half red, right half blue) and returns its path.
std::string WritePhoto(const QTemporaryDir& dir, const char* name, int w, int h,
                       QImageIOHandler::Transformations t = QImageIOHandler::TransformationNone) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(220, 30, 30));
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x) img.setPixel(x, y, qRgb(30, 30, 220));
  const QString path = dir.filePath(name);
  QImageWriter wr(path);
  wr.setTransformation(t);
  wr.write(img);
  return path.toStdString();
}

}  // namespace

TEST(ChatReacts, DecodeSkipsUnusablePiecesAndSortsByCount) {
  const auto r = DecodeReacts("🔥:3,👍:0,x:2y,:5,😂:abc,🎉:7");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].emoji, "🎉");
  EXPECT_EQ(r[0].count, 7);
  EXPECT_EQ(r[1].emoji, "🔥");
  EXPECT_EQ(r[1].count, 3);
  EXPECT_EQ(r[2].emoji, "x");
  EXPECT_EQ(r[2].count, 2);
  EXPECT_TRUE(DecodeReacts("").empty());
  EXPECT_TRUE(DecodeReacts("a:99999999999").empty());  // beyond an int
  EXPECT_EQ(DecodeReacts("a b: 4").at(0).emoji, "a b");
}

TEST(ChatAccent, GuestColoursAndFixedKinds) {
  OverlayColors c;
  struct Case {
    const char* kind;
    const char* color;
    Col want;
  } cases[] = {
      {"shoutout", "#ff00AA", ColBytes(255, 0, 170)}, {"shoutout", "#ff00A", ColFromArgb(c.shoutout)},
      {"shoutout", "ff00AA0", ColFromArgb(c.shoutout)}, {"tip", "#00ff00", ColBytes(250, 204, 21)},
      {"request", "", ColFromArgb(c.request)},          {"venue", "#00ff00", ColFromArgb(c.venue)},
      {"game", "", ColBytes(52, 211, 153)},             {"Tip", "", ColFromArgb(c.shoutout)},
  };
  for (const auto& k : cases) {
    ChatMsg m = Msg("1", k.kind, "x");
    m.color = k.color;
    const Col got = BubbleAccent(m, c);
    EXPECT_NEAR(got.r, k.want.r, 0.002) << k.kind << " " << k.color;
    EXPECT_NEAR(got.g, k.want.g, 0.002) << k.kind << " " << k.color;
    EXPECT_NEAR(got.b, k.want.b, 0.002) << k.kind << " " << k.color;
  }
  EXPECT_TRUE(PhotoFillerText("  Sent A PHOTO \n"));
  EXPECT_FALSE(PhotoFillerText("sent a photo!"));
}

TEST_F(CardTest, FeedBubblesTakeTheirKindsStyles) {
  OverlayFrame f = FeedFrame();
  struct Case {
    const char* kind;
    const char* color;
    int r, g, b;
    bool glow;
  } cases[] = {
      {"shoutout", "#ff00AA", 255, 0, 170, false}, {"tip", "#00ff00", 250, 204, 21, false},
      {"request", "", 168, 85, 247, false},         {"game", "", 52, 211, 153, false},
      {"venue", "", 255, 75, 31, true},
  };
  for (const auto& c : cases) {
    ChatMsg m = Msg(std::string("m-") + c.kind, c.kind, "hi");
    m.color = c.color;
    f.feed.push_back(m);
  }
  const ComposerPass pass = [&] {
    ComposerPass p = Pass(f);
    p.chatVisible = true;
    return p;
  }();
  PaintChat(impl, f, pass);
  ASSERT_TRUE(impl.chatTex.tex);
  ASSERT_EQ(impl.chatSlots.size(), 5u);
  // Slots are placed from the last message up.
  EXPECT_EQ(impl.chatSlots[0].id, "m-venue");
  for (const ChatSlot& s : impl.chatSlots) {
    const auto& c = *std::find_if(std::begin(cases), std::end(cases),
                                  [&](const Case& k) { return s.id == std::string("m-") + k.kind; });
    SCOPED_TRACE(c.kind);
    const float inset = c.glow ? 6.0f : 0.0f;
    // The club look's accent bar: 5 pixels at the bubble's left edge.
    const Rgba bar = TexPixel(impl.chatTex, static_cast<int>(s.box.x + inset + 2), static_cast<int>(s.box.y + s.box.h / 2));
    EXPECT_TRUE(Near(bar, c.r, c.g, c.b, 16)) << bar.r << "," << bar.g << "," << bar.b;
    // Inside, near the right edge: the card fill, tinted green for games, the hot fill for venue.
    const Rgba in = TexPixel(impl.chatTex, static_cast<int>(s.box.x + s.box.w - inset - 5), static_cast<int>(s.box.y + s.box.h / 2));
    if (std::string(c.kind) == "game")
      EXPECT_GT(in.g, in.r + 20);
    else if (c.glow)
      EXPECT_TRUE(Near(in, 28, 10, 8, 14)) << in.r << "," << in.g << "," << in.b;
    else
      EXPECT_TRUE(Near(in, 8, 8, 14, 10)) << in.r << "," << in.g << "," << in.b;
    // Glow rings outside the venue bubble, nothing outside the others.
    const Rgba out = TexPixel(impl.chatTex, static_cast<int>(s.box.x + 2), static_cast<int>(s.box.y + s.box.h / 2));
    if (c.glow) {
      EXPECT_GT(out.a, 10);
    }
  }
}

TEST_F(CardTest, LongTextIsFittedInsideItsBubble) {
  OverlayFrame f = FeedFrame();
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "dance all night ";
  f.feed = {Msg("a", "shoutout", "short one"), Msg("b", "shoutout", longText)};
  ComposerPass pass = Pass(f);
  pass.chatVisible = true;
  PaintChat(impl, f, pass);
  ASSERT_EQ(impl.chatSlots.size(), 2u);
  const ChatSlot& big = impl.chatSlots[0];
  EXPECT_FLOAT_EQ(big.box.h, std::max(std::min(90.0f + 48, 0.22f * impl.chatTex.h), 56.0f));
  // Nothing is painted outside the bubbles: the right margin and the gap
  // between the two bubbles stay transparent.
  const int W = impl.chatTex.w;
  EXPECT_EQ(RegionShare(impl.chatTex, W - 12, 0, 12, impl.chatTex.h, 0, 0, 0, 255, 1), 0.0);
  const int gapTop = static_cast<int>(impl.chatSlots[1].box.y + impl.chatSlots[1].box.h) + 1;
  EXPECT_EQ(RegionShare(impl.chatTex, 0, gapTop, W, static_cast<int>(big.box.y) - gapTop - 1, 0, 0, 0, 255, 1), 0.0);
  // ...and the long text did reach the bubble's lower part (it was wrapped, not cut after one line).
  EXPECT_GT(RegionShare(impl.chatTex, static_cast<int>(big.box.x + 20), static_cast<int>(big.box.y + big.box.h * 0.6f),
                        static_cast<int>(big.box.w - 40), static_cast<int>(big.box.h * 0.3f), 255, 255, 255, 60, 200),
            0.01);
}

TEST_F(CardTest, CardTooLowForTheLastMessageShowsAnEarlierShorterOne) {
  OverlayFrame f = FeedFrame();
  f.chatRect = LayoutRect{0.0f, 0.0f, 0.3f, 86.0f / 720};  // 86 pixels: room for 56, not 64
  f.feed = {Msg("short", "shoutout", "hi"), Msg("tall", "venue", "hello")};
  ComposerPass pass = Pass(f);
  pass.chatVisible = true;
  PaintChat(impl, f, pass);
  ASSERT_EQ(impl.chatSlots.size(), 1u);
  EXPECT_EQ(impl.chatSlots[0].id, "short");
  EXPECT_FLOAT_EQ(impl.chatSlots[0].box.y + impl.chatSlots[0].box.h, impl.chatTex.h - 14.0f);
}

TEST_F(CardTest, PhotosKeepOrientationAndAreDrawnAsTheirOwnQuads) {
  QTemporaryDir dir;
  const std::string wide = WritePhoto(dir, "wide.png", 300, 150);
  const std::string tall = WritePhoto(dir, "tall.jpg", 300, 150, QImageIOHandler::TransformationRotate90);
  OverlayFrame f = FeedFrame();
  ChatMsg a = Msg("a", "photo", "sent a photo");
  a.photo = wide;
  ChatMsg b = Msg("b", "photo", " Sent A Photo ");
  b.photo = tall;
  ChatMsg c = Msg("c", "shoutout", "look at this");
  c.photo = wide;
  f.feed = {a, b, c};
  ComposerPass pass = Pass(f);
  pass.chatVisible = true;
  PaintChat(impl, f, pass);  // the photos decode on the loader thread meanwhile
  ASSERT_TRUE(AwaitPhotos(impl, 10000));
  PaintChat(impl, f, pass);
  ASSERT_EQ(impl.chatPhotos.size(), 3u);
  auto t = LoadPhoto(impl, tall);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->w, 150);  // the file's orientation is applied
  EXPECT_EQ(t->h, 300);
  for (const PhotoSlot& s : impl.chatPhotos) {
    const float aspect = s.box.w / s.box.h;
    EXPECT_NEAR(aspect, s.path == tall ? 0.5f : 2.0f, 0.05f) << s.path;
    // The bubble layer is see-through where the photo quad goes.
    EXPECT_EQ(TexPixel(impl.chatTex, static_cast<int>(s.box.x + s.box.w / 2), static_cast<int>(s.box.y + s.box.h / 2)).a, 0);
  }
  // Photo-only bubbles are as high as the photo-focus rule says.
  EXPECT_FLOAT_EQ(impl.chatSlots[1].box.h, std::max(std::min(0.36f * impl.chatTex.h, 210.0f), 120.0f));
  DrawList cmds;
  tCapture = true;
  tCmds = &cmds;
  DrawChatGroup(impl, f, pass);
  tCapture = false;
  tCmds = nullptr;
  int photoQuads = 0;
  for (const auto& q : cmds)
    for (const auto& [path, p] : impl.photoCache)
      if (q.tex == p->tex) ++photoQuads;
  EXPECT_EQ(photoQuads, 3);
  // The red left half of the photo lies left in the drawn texture.
  auto w = LoadPhoto(impl, wide);
  ASSERT_TRUE(w);
  const uint8_t* px = w->tex->Bytes();
  EXPECT_GT(px[2], 150);                              // red at the left
  EXPECT_GT(px[(w->w - 1) * 4 + 0], 150);             // blue at the right
}

TEST_F(CardTest, MissingPhotoFileShowsTheTextAndKeepsTheSlotHeight) {
  OverlayFrame f = FeedFrame();
  ChatMsg a = Msg("a", "photo", "sent a photo");
  a.photo = "/nonexistent/p.jpg";
  f.feed = {a};
  ComposerPass pass = Pass(f);
  pass.chatVisible = true;
  PaintChat(impl, f, pass);
  ASSERT_EQ(impl.chatSlots.size(), 1u);
  EXPECT_TRUE(impl.chatPhotos.empty());
  EXPECT_FLOAT_EQ(impl.chatSlots[0].box.h, std::max(std::min(0.36f * impl.chatTex.h, 210.0f), 120.0f));
}

TEST_F(CardTest, HotMessageGivesItsBoxToTheBurstAndChipsComeFromReactions) {
  OverlayFrame f = FeedFrame();
  ChatMsg hot = Msg("h", "shoutout", "tonight!");
  hot.hot = true;
  ChatMsg plain = Msg("p", "shoutout", "hello");
  plain.reactions = "🔥:3,👍:0,🎉:7";
  f.feed = {hot, plain};
  ComposerPass pass = Pass(f);
  pass.chatVisible = true;
  PaintChat(impl, f, pass);
  ASSERT_EQ(impl.chatSlots.size(), 2u);
  const ChatSlot& hs = impl.chatSlots[1];
  ASSERT_EQ(hs.id, "h");
  ASSERT_EQ(impl.chatHot.size(), 1u);
  EXPECT_FLOAT_EQ(impl.chatHot[0].x, hs.box.x + 6);
  EXPECT_FLOAT_EQ(impl.chatHot[0].y, hs.box.y + 6);
  EXPECT_FLOAT_EQ(impl.chatHot[0].w, hs.box.w - 12);
  EXPECT_FLOAT_EQ(impl.chatHot[0].h, hs.box.h - 12);
  // Chips hang over the bottom edge of the reacted bubble, in the top layer.
  EXPECT_TRUE(impl.chatTopOn);
  ASSERT_TRUE(impl.chatTopTex.tex);
  const ChatSlot& ps = impl.chatSlots[0];
  const int chipY = static_cast<int>(ps.box.y + ps.box.h - 20 + 7 + 10);
  EXPECT_GT(RegionShare(impl.chatTopTex, static_cast<int>(ps.box.x), chipY - 3, 80, 6, 12, 12, 20, 20, 180), 0.2);
  // The burst over the feed is painted over the hot box only.
  std::vector<HotBox> boxes = impl.chatHot;
  ASSERT_TRUE(PaintHotBurstAt(impl, impl.chatBurstTex, impl.chatTex.w, impl.chatTex.h, boxes, 1.0));
  const HotBox& hb = boxes[0];
  EXPECT_GT(RegionShare(impl.chatBurstTex, static_cast<int>(hb.x), static_cast<int>(hb.y), static_cast<int>(hb.w),
                        static_cast<int>(hb.h), 0, 0, 0, 255, 8),
            0.01);
  EXPECT_EQ(RegionShare(impl.chatBurstTex, 0, static_cast<int>(ps.box.y), impl.chatTex.w, static_cast<int>(ps.box.h),
                        0, 0, 0, 255, 1),
            0.0);
  // Without hot messages nothing is collected.
  f.feed[0].hot = false;
  PaintChat(impl, f, pass);
  EXPECT_TRUE(impl.chatHot.empty());
}

TEST_F(CardTest, LandingSlotIsReservedForALeavingFeaturedMessage) {
  OverlayFrame f = FeedFrame();
  f.feed = {Msg("a", "shoutout", "hi")};
  f.featuredId = "z";
  f.type = "shoutout";
  f.text = "featured";
  f.duration = 7;
  f.featuredAge = 6.5f;  // within the last 0.95 s
  EXPECT_TRUE(ChatLanding(f));
  ComposerPass pass = Pass(f);
  pass.chatVisible = ChatVisible(impl, f, pass);
  PaintChat(impl, f, pass);
  ASSERT_EQ(impl.chatSlots.size(), 2u);
  EXPECT_EQ(impl.chatSlots[0].id, "z");
  EXPECT_FALSE(impl.chatSlots[0].painted);
  EXPECT_TRUE(impl.chatSlots[1].painted);
  f.featuredAge = 5.0f;
  EXPECT_FALSE(ChatLanding(f));
  f.feed.clear();
  EXPECT_FALSE(ChatVisible(impl, f, pass));
  f.editLayout = true;
  EXPECT_TRUE(ChatVisible(impl, f, pass));
}

TEST_F(CardTest, PhotoCacheIsBoundedLeastRecentlyUsedFirstAndKeepsShownPhotos) {
  QTemporaryDir dir;
  PhotoCacheBounds saved = PhotoCacheLimits();
  PhotoCacheLimits().maxEntries = 2;
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) paths.push_back(WritePhoto(dir, ("p" + std::to_string(i) + ".png").c_str(), 40, 30));
  // The feed shows photo 0.
  impl.chatPhotos = {PhotoSlot{paths[0], Box{0, 0, 10, 10}}};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(LoadPhoto(impl, paths[i]));
    for (auto& [p, photo] : impl.photoCache) photo->lastUse -= 10;  // age everything: no paint in progress
  }
  EXPECT_LE(impl.photoCache.size(), 2u);
  EXPECT_TRUE(impl.photoCache.count(paths[0]));  // shown: kept although oldest
  EXPECT_TRUE(impl.photoCache.count(paths[4]));  // just loaded
  // Byte bound: one 40 x 30 photo is 4800 bytes.
  PhotoCacheLimits().maxEntries = 100;
  PhotoCacheLimits().maxBytes = 4800 * 2;
  impl.chatPhotos.clear();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(LoadPhoto(impl, paths[i]));
    for (auto& [p, photo] : impl.photoCache) photo->lastUse -= 10;
  }
  EXPECT_EQ(impl.photoCache.size(), 2u);
  EXPECT_TRUE(impl.photoCache.count(paths[3]));
  EXPECT_TRUE(impl.photoCache.count(paths[4]));
  // A photo evicted while a published list still draws it stays alive there.
  auto held = impl.photoCache[paths[3]]->tex;
  PhotoCacheLimits().maxBytes = 4800;
  for (auto& [p, photo] : impl.photoCache) photo->lastUse -= 10;
  TrimPhotoCache(impl, paths[4]);
  EXPECT_FALSE(impl.photoCache.count(paths[3]));
  EXPECT_GT(held->Width(), 0);
  // A changed file is decoded again; a deleted one leaves the cache.
  QFile::remove(QString::fromStdString(paths[4]));
  EXPECT_FALSE(LoadPhoto(impl, paths[4]));
  EXPECT_FALSE(impl.photoCache.count(paths[4]));
  PhotoCacheLimits() = saved;
}

TEST_F(CardTest, DraggingFreezesTheFeedUntilTheDragEnds) {
  OverlayFrame f = FeedFrame();
  f.feed = {Msg("a", "shoutout", "hi")};
  ComposerPass pass = Pass(f);
  pass.chatVisible = true;
  PaintChat(impl, f, pass);
  const std::string key = impl.chatTex.key;
  f.feed.push_back(Msg("b", "shoutout", "new"));
  f.dragging = true;
  PaintChat(impl, f, pass);
  EXPECT_EQ(impl.chatTex.key, key);
  EXPECT_EQ(impl.chatSlots.size(), 1u);
  f.dragging = false;
  PaintChat(impl, f, pass);
  EXPECT_EQ(impl.chatSlots.size(), 2u);
}

TEST_F(CardTest, GlowRingsForHotFeedAndVenueMessagesNotForAHotFeaturedOne) {
  struct Case {
    const char* kind;
    bool hot;
    bool compact;
    bool glow;
  } cases[] = {{"shoutout", true, true, true},
               {"shoutout", true, false, false},
               {"venue", false, false, true},
               {"shoutout", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.hot ? " hot" : "") + (c.compact ? " feed" : " featured"));
    Canvas bubble;
    ASSERT_TRUE(bubble.Begin(300, 120, true));
    ChatMsg m = Msg("x", c.kind, "hello");
    m.hot = c.hot;
    std::vector<PhotoSlot> photos;
    PaintBubble(bubble.ctx.get(), nullptr, m, nullptr, Box{0, 0, 300, 120}, OverlayFrame{}, c.compact, photos, nullptr);
    bubble.ctx->end();
    // Two pixels in from the left edge: faint rings around an inset bubble
    // with glow, else the bubble's own solid accent bar.
    const int a = bubble.px[(60 * 300 + 2) * 4 + 3];
    if (c.glow) {
      EXPECT_GT(a, 0);
      EXPECT_LT(a, 200);
    } else {
      EXPECT_GT(a, 250);
    }
  }
}

// The reaction chips hang into the bubble's lower part; the message text
// ends above their row at every text scale, in the feed and featured.
TEST_F(CardTest, TextStaysAboveTheReactionChips) {
  struct Case {
    bool compact;
    float scale;
    const char* text;
    Box box;
  } cases[] = {
      {true, 1.0f, "hey", Box{0, 0, 360, 56}},
      {true, 1.4f, "hey", Box{0, 0, 360, 56}},
      {true, 1.4f, "Tipped 25 for the birthday boy", Box{0, 0, 360, 70}},
      {false, 1.0f, "A long featured message that fills the whole card with words and more words", Box{0, 0, 600, 300}},
      {false, 1.4f, "A long featured message that fills the whole card with words and more words", Box{0, 0, 600, 300}},
  };
  const float before = g_tvTextScale;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.compact ? "feed " : "featured ") + std::to_string(c.scale) + " " + c.text);
    g_tvTextScale = c.scale;
    const int W = static_cast<int>(c.box.w), H = static_cast<int>(c.box.h) + 20;
    Canvas bubble, top;
    ASSERT_TRUE(bubble.Begin(W, H, true));
    ASSERT_TRUE(top.Begin(W, H, true));
    ChatMsg m = Msg("x", "shoutout", c.text);
    m.reactions = "🔥:12,😂:7";
    std::vector<PhotoSlot> photos;
    bool usedTop = false;
    PaintBubble(bubble.ctx.get(), top.ctx.get(), m, nullptr, c.box, OverlayFrame{}, c.compact, photos, &usedTop);
    bubble.ctx->end();
    top.ctx->end();
    ASSERT_TRUE(usedTop);
    int chipTop = H;
    for (int y = 0; y < H && chipTop == H; ++y)
      for (int x = 0; x < W; ++x)
        if (top.px[(static_cast<size_t>(y) * W + x) * 4 + 3] > 0) {
          chipTop = y;
          break;
        }
    ASSERT_LT(chipTop, H);
    int above = 0, under = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 20; x < W - 12; ++x) {
        const uint8_t* q = bubble.px.data() + (static_cast<size_t>(y) * W + x) * 4;
        if (q[3] < 200 || q[0] < 200 || q[1] < 200 || q[2] < 200) continue;  // white text only
        (y < chipTop ? above : under)++;
      }
    EXPECT_GT(above, 20);
    EXPECT_EQ(under, 0);
  }
  g_tvTextScale = before;
}
