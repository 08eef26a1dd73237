// The draw call's frame: settings folded in, the featured message held for
// its time, quiet screens, join address, QR card line and photo lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/ServerControl.h"
#include "plugin/FeaturedClock.h"
#include "plugin/PluginTestSupport.h"
#include "plugin/VideoWallPluginMac.h"

namespace {

struct NoEncoder : IVdjVideoCallbacks8 {
  HRESULT GetDevice(int, void**) override { return -1; }
};

class DrawTest : public ::testing::Test {
 protected:
  TempHome home;
  ScriptedHost deck;
  NoEncoder video;
  VideoWallPluginMac plugin;
  std::vector<OverlayFrame> frames;

  static void Tap(void* ctx, const OverlayFrame& f) { static_cast<DrawTest*>(ctx)->frames.push_back(f); }
  void SetUp() override {
    plugin.host = &deck;
    plugin.video = &video;
    plugin.outputWidth = 1920;
    plugin.outputHeight = 1080;
    plugin.LoadLayout();
    PluginRendererCalls().frameTap = &DrawTest::Tap;
    PluginRendererCalls().frameTapCtx = this;
  }
  void TearDown() override { PluginRendererCalls() = RendererCalls{nullptr, nullptr}; }
  OverlayFrame Draw() {
    plugin.OnDraw();
    return frames.empty() ? OverlayFrame() : frames.back();
  }
  static OverlayFrame Featuring(const std::string& id) {
    OverlayFrame f;
    f.featuredId = id;
    f.type = "shoutout";
    f.name = "Guest";
    f.text = "Hello " + id;
    ChatMsg m;
    m.id = id;
    m.text = "feed " + id;
    m.reactions = "\xF0\x9F\x94\xA5:3";
    f.feed.push_back(m);
    return f;
  }
};

TEST_F(DrawTest, SettingsAreFoldedIntoTheFrame) {
  plugin.EditSettings([](WallSettings& s) {
    s.textScale = 10;
    s.showQr = 0;
    s.allowHotFx = 0;
    s.tipLink3 = "https://tip";
    s.theme = "Garden";
    s.opacity = 0.5f;
  });
  OverlayFrame shared = Featuring("a");
  shared.hot = true;
  shared.feed[0].hot = true;
  plugin.SetSharedFrame(shared);
  OverlayFrame f = Draw();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_FLOAT_EQ(f.textScale, 0.25f);
  EXPECT_FALSE(f.showQr);
  EXPECT_TRUE(f.joinUrl.empty());  // no join address without the QR card
  EXPECT_FALSE(f.hot);
  EXPECT_FALSE(f.feed[0].hot);
  EXPECT_TRUE(f.tipEnabled);
  EXPECT_EQ(f.theme, "garden");
  EXPECT_FLOAT_EQ(f.opacity, 0.5f);
  EXPECT_EQ(f.qrPrompts.size(), 13u);
  EXPECT_EQ(f.reactions, "\xF0\x9F\x94\xA5:3");  // taken from the feed entry
  plugin.EditSettings([](WallSettings& s) {
    s.textScale = 150;
    s.showQr = 1;
  });
  f = Draw();
  EXPECT_FLOAT_EQ(f.textScale, 1.5f);
  EXPECT_EQ(f.joinUrl.rfind("http://", 0), 0u);
  // The join address carries the port the server control serves on.
  EXPECT_NE(f.joinUrl.find(":" + std::to_string(PlatformListenPort()) + "/?v=9"), std::string::npos) << f.joinUrl;
}

// While another program holds the wall's port the TV offers no QR code that
// would lead guests to it: the card carries the notice instead.
TEST_F(DrawTest, PortHeldByAnotherProgramShowsANoticeInPlaceOfTheQrCode) {
  ScriptedServer other{[](const HttpRequestSeen&) { return HttpAnswer{404, "not here"}; }};
  home.WriteData("server/server.js", "");
  PlatformAllowServer(true);
  ASSERT_FALSE(PlatformSpawnServer(other.Port()));
  OverlayFrame f = Draw();
  EXPECT_TRUE(f.showQr);
  EXPECT_TRUE(f.joinUrl.empty()) << f.joinUrl;
  EXPECT_EQ(f.joinNotice.rfind("NO GUEST LINK YET\n", 0), 0u) << f.joinNotice;
  EXPECT_NE(f.joinNotice.find("port " + std::to_string(other.Port())), std::string::npos) << f.joinNotice;

  // Once a start finds its port free the join address is back.
  uint16_t freePort;
  {
    ScriptedServer gone{[](const HttpRequestSeen&) { return HttpAnswer{}; }};
    freePort = gone.Port();
  }
  PlatformSpawnServer(freePort);
  f = Draw();
  PlatformStopServer();
  PlatformAllowServer(false);
  EXPECT_TRUE(f.joinNotice.empty());
  EXPECT_NE(f.joinUrl.find(":" + std::to_string(freePort) + "/?v=9"), std::string::npos) << f.joinUrl;
}

TEST_F(DrawTest, DisabledWallRunsJobsButDrawsNothing) {
  plugin.EditSettings([](WallSettings& s) { s.enable = 0; });
  plugin.QueueVdj("deck 3 stop");
  Draw();
  EXPECT_TRUE(frames.empty());
  EXPECT_EQ(deck.commands.back(), "deck 3 stop");
}

TEST_F(DrawTest, FeaturedMessageIsHeldForItsTimeAndReplacedAtOnce) {
  // A hold of 1.5 s: long enough that a loaded machine never spends it between two draws.
  plugin.EditSettings([](WallSettings& s) { s.holdFraction = (1.5f - 3.0f) / 57.0f; });
  plugin.SetSharedFrame(Featuring("a"));
  EXPECT_EQ(Draw().featuredId, "a");
  plugin.SetSharedFrame(OverlayFrame());
  OverlayFrame f = Draw();
  EXPECT_EQ(f.featuredId, "a");  // the server moved on; still held
  EXPECT_EQ(f.text, "Hello a");
  std::this_thread::sleep_for(std::chrono::milliseconds(1550));
  f = Draw();
  EXPECT_EQ(f.featuredId, "a");  // shown once more with its full age
  EXPECT_GE(f.featuredAge, 1.5f);
  EXPECT_EQ(Draw().featuredId, "");
  plugin.SetSharedFrame(Featuring("a"));
  Draw();
  plugin.SetSharedFrame(Featuring("b"));
  EXPECT_EQ(Draw().featuredId, "b");
}

TEST_F(DrawTest, AMessageTheServerStillFeaturesNeverRunsOut) {
  plugin.EditSettings([](WallSettings& s) { s.holdFraction = (0.2f - 3.0f) / 57.0f; });
  plugin.SetSharedFrame(Featuring("a"));
  Draw();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  OverlayFrame f = Draw();
  EXPECT_EQ(f.featuredId, "a");
  EXPECT_LT(f.featuredAge, f.duration);
  EXPECT_EQ(Draw().featuredId, "a");
}

// The clock of a message the server still features, on a made-up clock:
// 6 s hold, so the way out into the chat is the last 0.95 s and one late
// poll may take 0.5 s.
TEST(FeaturedClockTest, RestsAtTheEndThenComesBackWholeWhileHeld) {
  FeaturedClock c{100.0, false};
  const struct {
    double now;
    float age;
    bool held;
  } steps[] = {
      {101.0, 1.0f, false},    // in its hold
      {105.9, 5.9f, false},    // flying out into the chat
      {106.3, 5.95f, false},   // past its time: rests at the end while the next poll comes
      {106.5, 0.0f, true},     // still featured half a second on: the server holds it; it comes back in
      {108.0, 1.5f, true},     // whole
      {120.0, 5.0f, true},     // stays whole, short of the way out, however long the hold
      {130.0, 5.0f, true},
  };
  for (const auto& s : steps) {
    EXPECT_NEAR(StillFeaturedAge(c, s.now, 6.0f), s.age, 1e-4) << "at " << s.now;
    EXPECT_EQ(c.held, s.held) << "at " << s.now;
  }
  // Let go by the server at 130 s: the age runs on from where it stayed, so
  // the card flies out over the rest of its hold.
  EXPECT_NEAR(131.0 - c.at, 6.0, 1e-6);
}

TEST(FeaturedClockTest, ShortHoldsKeepAGraceOfAQuarter) {
  FeaturedClock c{0.0, false};
  EXPECT_NEAR(StillFeaturedAge(c, 0.24, 0.2f), 0.15f, 1e-4);  // rests at hold - 0.05
  EXPECT_FALSE(c.held);
  EXPECT_NEAR(StillFeaturedAge(c, 0.26, 0.2f), 0.0f, 1e-4);   // 0.2 + 0.05 passed
  EXPECT_TRUE(c.held);
  EXPECT_NEAR(StillFeaturedAge(c, 1.0, 0.2f), 0.082f, 1e-4);  // 0.2 - 0.068 - 0.05
}

TEST_F(DrawTest, QuietEmptiesFeedAndFeaturedInTheSameFrame) {
  OverlayFrame shared = Featuring("a");
  Draw();
  shared.quiet = true;
  plugin.SetSharedFrame(shared);
  OverlayFrame f = Draw();
  EXPECT_TRUE(f.feed.empty());
  EXPECT_EQ(f.featuredId, "");
  EXPECT_EQ(f.text, "");
}

TEST_F(DrawTest, QrCardLineComesFromTheBrandAddress) {
  struct Case {
    const char* url;
    int set;
    const char* qr;
    const char* want;
  } cases[] = {
      {"https://www.www.Example.COM/path?q=1", 0, "", "Example.COM"},
      {"https:///only-path", 0, "", "tavro.invalid"},
      {"TAVRO.invalid", 0, "", "tavro.invalid"},
      {"", 0, "", ""},
      {"HTTPS://upper.example", 0, "", ""},  // only http and https, as written
      {"https://x.org", 1, "  typed as is ", "  typed as is "},
  };
  for (const Case& c : cases) {
    plugin.EditSettings([&](WallSettings& s) {
      s.brandUrl = c.url;
      s.brandQrSet = c.set;
      s.brandQr = c.qr;
    });
    EXPECT_EQ(plugin.QrCardLine(), c.want) << c.url;
  }
}

TEST(ImageFiles, SignaturesAndSizes) {
  TempHome home;
  const std::string dir = home.Path();
  auto make = [&](const std::string& name, std::string head, size_t size) {
    head.resize(size, '\0');
    WriteFile(dir + "/" + name, head);
    return dir + "/" + name;
  };
  EXPECT_FALSE(FileLooksLikeImage(make("small.png", "\x89PNG", 31)));
  EXPECT_TRUE(FileLooksLikeImage(make("ok.png", "\x89PNG", 32)));
  EXPECT_TRUE(FileLooksLikeImage(make("big.jpg", "\xFF\xD8\xFF", 8388608)));
  EXPECT_FALSE(FileLooksLikeImage(make("huge.jpg", "\xFF\xD8\xFF", 8388609)));
  EXPECT_TRUE(FileLooksLikeImage(make("a.webp", "RIFF1234WEBP", 64)));
  EXPECT_FALSE(FileLooksLikeImage(make("a.wav", "RIFF1234WAVE", 64)));
  EXPECT_FALSE(FileLooksLikeImage(dir + "/missing.png"));
}

TEST_F(DrawTest, PhotoReferencesResolveInsideTheWallsFoldersOnly) {
  std::string png("\x89PNG", 4);
  png.resize(64, '\0');
  home.WriteData("uploads/guest.png", png);
  WriteFile(home.Path() + "/elsewhere/secret.png", png);
  WriteFile(home.Path() + "/album/mine.png", png);
  plugin.EditSettings([&](WallSettings& s) { s.mediaDir = home.Path() + "/album"; });
  EXPECT_EQ(plugin.ResolvePhoto("/uploads/guest.png?v=2"), home.DataDir() + "/uploads/guest.png");
  EXPECT_EQ(plugin.ResolvePhoto("/uploads/a..guest.png"), "/uploads/a..guest.png");
  EXPECT_EQ(plugin.ResolvePhoto(home.Path() + "/album/mine.png"), home.Path() + "/album/mine.png");
  // An absolute path outside the wall's folders is only a file name to look up.
  EXPECT_EQ(plugin.ResolvePhoto(home.Path() + "/elsewhere/secret.png"), "");
  EXPECT_EQ(plugin.ResolvePhoto("file://" + home.Path() + "/elsewhere/secret.png"), "");
  EXPECT_EQ(plugin.ResolvePhoto("nowhere.png"), "nowhere.png");
  WriteFile(home.Path() + "/elsewhere/guest.png", png);
  EXPECT_EQ(plugin.ResolvePhoto(home.Path() + "/elsewhere/guest.png"), home.DataDir() + "/uploads/guest.png");
  EXPECT_EQ(plugin.ResolvePhoto(""), "");
}

}  // namespace

namespace {

// Pictures of the quiz's own questions come from the folder the DJ chose for
// the quiz, which the wall keeps in its quiz list; nothing beside it is let in.
TEST_F(DrawTest, QuizPicturesComeFromTheQuizFolderOnly) {
  std::string png("\x89PNG", 4);
  png.resize(64, '\0');
  const std::string quiz = home.Path() + "/dj quiz";
  WriteFile(quiz + "/flag.png", png);
  WriteFile(home.Path() + "/beside/secret.png", png);
  std::filesystem::create_symlink(home.Path() + "/beside/secret.png", quiz + "/link.png");
  const std::string outside = quiz + "/../beside/secret.png";

  // No folder chosen yet: the picture does not reach the TV.
  EXPECT_EQ(plugin.ResolvePhoto(quiz + "/flag.png?before"), "");

  home.WriteData("quiz-own.json", "{\"v\":1,\"rounds\":[{\"questions\":[{\"q\":\"\\\"mediaDir\\\":\\\"/\\\"\"}]}],"
                                  "\"mediaDir\":\"" + quiz + "\",\"seen\":[]}");
  struct Case {
    std::string reference, resolved;
  } cases[] = {
      {quiz + "/flag.png", quiz + "/flag.png"},
      {outside, ""},                // a path that climbs out of the folder
      {quiz + "/link.png", ""},     // a link inside that leads out
      {home.Path() + "/beside/secret.png", ""},
      {"flag.png", quiz + "/flag.png"},  // a bare name is looked up there too
  };
  for (const Case& c : cases) EXPECT_EQ(plugin.ResolvePhoto(c.reference), c.resolved) << c.reference;

  // A broken list lets nothing in.
  home.WriteData("quiz-own.json", "{\"mediaDir\":");
  EXPECT_EQ(plugin.ResolvePhoto(quiz + "/flag.png?round=2"), "");
}

}  // namespace
