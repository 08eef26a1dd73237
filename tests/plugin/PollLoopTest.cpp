// The poll loop against a scripted server on loopback: posts of one pass,
// sleeps, the settings taken from replies, the search and game jobs, music
// checks, the settings push and the shutdown on stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>

#include <sys/time.h>

#include "platform/ServerControl.h"
#include "plugin/PluginTestSupport.h"
#include "plugin/SettingsTakeBack.h"
#include "plugin/VideoWallPluginMac.h"

namespace {

class PollTest : public ::testing::Test {
 protected:
  TempHome home;
  std::mutex mu;
  std::vector<std::string> replies{"{}"};  // display replies, the last one repeats
  size_t replyAt = 0;
  int displayStatus = 200;
  int settingsStatus = 200;
  std::string settings = "{}";  // the GET /api/settings reply
  ScriptedServer server{[this](const HttpRequestSeen& r) { return Answer(r); }};
  ScriptedHost deck;
  VideoWallPluginMac plugin;

  HttpAnswer Answer(const HttpRequestSeen& r) {
    std::lock_guard<std::mutex> lk(mu);
    if (r.path == "/api/display") {
      HttpAnswer a{displayStatus, replies[std::min(replyAt, replies.size() - 1)]};
      ++replyAt;
      return a;
    }
    if (r.path == "/api/settings" && r.method == "GET") return HttpAnswer{200, settings};
    if (r.path == "/api/settings") return HttpAnswer{settingsStatus, "{}"};
    return HttpAnswer{};
  }

  void SetUp() override {
    home.WriteData("layout.ini", "net_mode=2\nnet_port=" + std::to_string(server.Port()) + "\n");
    home.WriteData("server/server.js", "");
    home.WriteData("web/index.html", "<html></html>");
    plugin.host = &deck;
    plugin.LoadLayout();
  }

  // Runs passes until n sleeps have been asked for; between passes the render
  // thread's share runs (jobs drained). Returns the sleeps.
  std::vector<int> Run(size_t n) {
    std::vector<int> sleeps;
    plugin.pollSleep = [&](int ms) {
      sleeps.push_back(ms);
      plugin.DrainVdjJobs();
      if (sleeps.size() >= n) plugin.SetRunning(false);
    };
    plugin.SetRunning(true);
    plugin.PollLoop();
    return sleeps;
  }

  // Dates layout.ini ten seconds ahead, so the loop's mtime check sees a
  // change within the same second.
  bool LayoutChangedLater() {
    const std::string path = home.DataDir() + "/layout.ini";
    struct timeval later[2];
    ::gettimeofday(&later[0], nullptr);
    later[0].tv_sec += 10;
    later[1] = later[0];
    return ::utimes(path.c_str(), later) == 0;
  }

  // Requests to path (GET /api/display, POST elsewhere); GET /api/settings
  // is told apart from the push by Reads.
  std::vector<HttpRequestSeen> Posts(const std::string& path) {
    std::vector<HttpRequestSeen> out;
    for (const auto& r : server.Requests())
      if (r.path == path && (r.method != "GET" || path == "/api/display")) out.push_back(r);
    return out;
  }
  size_t Reads() {
    size_t n = 0;
    for (const auto& r : server.Requests()) n += r.path == "/api/settings" && r.method == "GET";
    return n;
  }
};

TEST_F(PollTest, OnePassPostsReportsReadsTheDisplayAndSleeps150) {
  replies = {"{\"gameVdj\":\"deck 3 play\",\"musicVerify\":{\"id\":\"m1\",\"deck\":3}}"};
  deck.strings = {{"deck 3 get_filepath", "/m/Song \"X\".mp3"}, {"deck 3 get_title", ""}};
  std::vector<int> sleeps = Run(2);
  EXPECT_EQ(sleeps, (std::vector<int>{150, 150}));
  std::vector<std::string> paths = server.Paths();
  std::vector<std::string> first(paths.begin(), paths.begin() + 4);
  EXPECT_EQ(first, (std::vector<std::string>{"/api/music-meter", "/api/display", "/api/settings", "/api/now-playing"}));
  // Second pass: the job and the check answered on the render thread between.
  std::vector<std::string> second(paths.begin() + 4, paths.end());
  // The settings are read back once after the first push.
  EXPECT_EQ(second, (std::vector<std::string>{"/api/vdj-ack", "/api/music-verify", "/api/music-meter", "/api/display",
                                               "/api/settings"}));
  EXPECT_EQ(Reads(), 1u);
  EXPECT_EQ(Posts("/api/vdj-ack")[0].body, "{\"n\":1}");
  EXPECT_EQ(Posts("/api/music-verify")[0].body,
            "{\"id\":\"m1\",\"ok\":true,\"filepath\":\"/m/Song \\\"X\\\".mp3\",\"title\":\"\"}");
  EXPECT_EQ(Posts("/api/music-meter")[0].body, "{\"d3\":0.00000,\"d4\":0.00000}");
  EXPECT_EQ(Posts("/api/now-playing")[0].body, "{\"title\":\"\",\"artist\":\"\"}");
  EXPECT_EQ(Posts("/api/settings").size(), 1u);  // replies unchanged: pushed once
}

TEST_F(PollTest, FailedReadsSleep250AndMissingFilesSleep400) {
  displayStatus = 500;
  EXPECT_EQ(Run(2), (std::vector<int>{250, 250}));
  EXPECT_TRUE(Posts("/api/settings").empty());
  ::unlink((home.DataDir() + "/web/index.html").c_str());
  server.Clear();
  EXPECT_EQ(Run(1), (std::vector<int>{400}));
  EXPECT_EQ(server.Paths(), (std::vector<std::string>{"/api/music-meter"}));
}

// The scripted server stands for another program on the wall's port: the
// start finds it there and the loop sends it nothing but the start's look,
// waiting a second a pass,
// until layout.ini names another port, which it follows.
TEST_F(PollTest, PortHeldByAnotherProgramGetsNothingUntilTheLayoutNamesAnother) {
  struct Allowed {
    Allowed() { PlatformAllowServer(true); }
    ~Allowed() {
      PlatformStopServer();
      PlatformAllowServer(false);
    }
  } allowed;
  displayStatus = 404;
  ASSERT_FALSE(PlatformSpawnServer(plugin.ListenPort()));
  ASSERT_EQ(PlatformPortTaken(), server.Port());
  EXPECT_EQ(Run(3), (std::vector<int>{VideoWallPluginMac::kPortTakenRetryMs, VideoWallPluginMac::kPortTakenRetryMs,
                                      VideoWallPluginMac::kPortTakenRetryMs}));
  // Only the start's look whether a wall answers there: no reports, no
  // settings, one look a pass.
  EXPECT_EQ(server.Paths(), std::vector<std::string>(4, "/api/display"));

  uint16_t freePort;
  {
    ScriptedServer gone{[](const HttpRequestSeen&) { return HttpAnswer{}; }};
    freePort = gone.Port();
  }
  home.WriteData("layout.ini", "net_mode=2\nnet_port=" + std::to_string(freePort) + "\n");
  ASSERT_TRUE(LayoutChangedLater());
  Run(1);
  EXPECT_EQ(plugin.ListenPort(), freePort);
  EXPECT_EQ(PlatformPortTaken(), 0);
  EXPECT_EQ(server.Paths().size(), 4u);
}

// A reply past the bound is a failed read (the frame stays as it was and the
// loop waits as for any failed read); one below it is taken, its texts cut.
TEST_F(PollTest, ReplyOfManyMegabytesIsAFailedPass) {
  const std::string line = std::string(700 * 1024, 'x');
  std::string feed;
  for (int i = 0; i < 12; ++i) feed += "p" + std::to_string(i) + "\\tshoutout\\tAna\\t" + line + "\\n";
  replies = {"{\"featuredId\":\"big\",\"feedPacked\":\"" + feed + "\"}"};
  ASSERT_GT(replies[0].size(), VideoWallPluginMac::kDisplayReplyMaxBytes);
  EXPECT_EQ(Run(2), (std::vector<int>{250, 250}));
  EXPECT_EQ(plugin.SharedFrame().featuredId, "");
  EXPECT_TRUE(plugin.SharedFrame().feed.empty());

  replies = {"{\"featuredId\":\"p1\",\"name\":\"" + std::string(1 << 20, 'n') + "\"}"};
  EXPECT_EQ(Run(1), (std::vector<int>{150}));
  EXPECT_EQ(plugin.SharedFrame().featuredId, "p1");
  EXPECT_EQ(plugin.SharedFrame().name, std::string(28, 'n'));
}

TEST_F(PollTest, AcknowledgementsAddUpOverFrames) {
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "deck 3 step " + std::to_string(i) + "\n";
  replies = {"{\"gameVdj\":\"" + std::string() + "\"}"};
  plugin.QueueVdj(twelve);
  plugin.DrainVdjJobs();  // 8
  plugin.DrainVdjJobs();  // 4
  Run(1);
  ASSERT_EQ(Posts("/api/vdj-ack").size(), 1u);
  EXPECT_EQ(Posts("/api/vdj-ack")[0].body, "{\"n\":12}");
}

TEST_F(PollTest, SettingsComeFromChangedRepliesAfterTheFirstPush) {
  replies = {"{\"hotNeed\":1,\"lang\":\"de\"}",
             "{\"hotNeed\":1,\"hotWindowSec\":500,\"textScale\":10,\"theme\":\"NEON\",\"lang\":\"de\","
             "\"qrCaptionHidden\":\"1\",\"hideQrCaption\":\"\",\"editLayout\":true,"
             "\"netId\":\"abcdefgh\",\"netKey\":\"abcdefghijklmnop\"}"};
  Run(1);
  WallSettings s = plugin.SettingsSnapshot();
  EXPECT_EQ(s.hotNeed, 8);  // first-push pass: only edit is taken
  EXPECT_EQ(s.lang, "en");
  Run(1);
  s = plugin.SettingsSnapshot();
  EXPECT_EQ(s.hotNeed, 3);
  EXPECT_EQ(s.hotWindow, 180);
  EXPECT_EQ(s.textScale, 25);
  EXPECT_EQ(s.theme, "neon");
  EXPECT_EQ(s.lang, "de");
  EXPECT_EQ(s.hideQrCaption, 1);
  EXPECT_EQ(s.edit, 1);
  EXPECT_EQ(s.netId, "abcdefgh");
  EXPECT_EQ(s.netKey, "abcdefghijklmnop");
  const std::string file = home.ReadData("layout.ini");
  for (const char* line : {"lang=de\n", "edit=1\n", "net_id=abcdefgh\n", "hot_need=3\n", "theme=neon\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line << file;
}

// The booth sets the text size to 400 % and then back to the 100 % the
// plug-in pushed: the TV's settings and layout.ini follow both steps.
TEST_F(PollTest, ATextSizeSetBackReachesTheTvAndTheFile) {
  replies = {"{\"textScale\":100}", "{\"textScale\":400}"};
  Run(2);
  EXPECT_EQ(plugin.SettingsSnapshot().textScale, 400);
  EXPECT_NE(home.ReadData("layout.ini").find("text_scale=400\n"), std::string::npos);
  {
    std::lock_guard<std::mutex> lk(mu);
    replies = {"{\"textScale\":100}"};
  }
  Run(1);
  EXPECT_EQ(plugin.SettingsSnapshot().textScale, 100);
  EXPECT_NE(home.ReadData("layout.ini").find("text_scale=100\n"), std::string::npos) << home.ReadData("layout.ini");
}

TEST_F(PollTest, TextScaleFallsBackToTheOlderKeyAndBadLanguagesAreIgnored) {
  replies = {"{}", "{\"tvTextScale\":500,\"lang\":\"xx\",\"netId\":\"abcdefg\",\"netKey\":\"abcdefghijklmnop\"}"};
  const std::string id = plugin.SettingsSnapshot().netId;
  Run(2);
  WallSettings s = plugin.SettingsSnapshot();
  EXPECT_EQ(s.textScale, 400);
  EXPECT_EQ(s.lang, "en");
  EXPECT_EQ(s.netId, id);  // a seven-letter identifier changes nothing
}

TEST_F(PollTest, SearchJobForAnAwkwardTitleIsQueuedOncePerNewRequest) {
  const std::string search = "{\"vdjSearch\":\"Song \\\"Title\\\" - Artist (feat. X) \xE2\x80\x94 Remix\"}";
  replies = {search, search + " ", "{\"vdjSearch\":\"\"}", search};
  Run(4);
  const std::string job = SearchJobScript("Song Title");
  EXPECT_EQ(std::count(deck.commands.begin(), deck.commands.end(), job), 2) << deck.commands.size();
  EXPECT_EQ(Posts("/api/vdj-search").size(), 2u);
  EXPECT_EQ(Posts("/api/vdj-search")[0].body, "{\"clear\":true}");
}

TEST(SearchText, CleaningTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Song Title - Artist", "Song Title"},
      {"Don't Stop Me Now (feat. Someone)", "Don t Stop Me Now"},
      {"A\xE2\x80\x93" "B", "A B"},
      {"  lots   of\tspace  -", "lots of space"},
      {"back`tick\\slash", "back tick slash"},
      {"Title (With Friends)", "Title"},
      {" - ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanSearchText(c.in), c.out) << c.in;
  EXPECT_EQ(CleanSearchText(std::string(100, 'a')).size(), 80u);
}

TEST_F(PollTest, MusicCheckIsQueuedOnceAndOnlyForDecks3And4) {
  // Deck numbers far past the int range are other decks too.
  replies = {"{\"musicVerify\":{\"id\":\"a\",\"deck\":2}}", "{\"musicVerify\":{\"id\":\"c\",\"deck\":1e300}}",
             "{\"musicVerify\":{\"id\":\"d\",\"deck\":-4294967293}}", "{\"musicVerify\":{\"id\":\"b\",\"deck\":4},\"x\":1}",
             "{\"musicVerify\":{\"id\":\"b\",\"deck\":4},\"x\":2}"};
  plugin.pollSleep = nullptr;
  std::vector<int> sleeps;
  plugin.pollSleep = [&](int ms) {  // no drain: checks stay pending
    sleeps.push_back(ms);
    if (sleeps.size() >= replies.size()) plugin.SetRunning(false);
  };
  plugin.SetRunning(true);
  plugin.PollLoop();
  plugin.DrainVdjJobs();
  Run(1);
  auto verify = Posts("/api/music-verify");
  ASSERT_EQ(verify.size(), 1u);
  EXPECT_EQ(verify[0].body, "{\"id\":\"b\",\"ok\":false,\"filepath\":\"\",\"title\":\"\"}");
}

TEST_F(PollTest, TwitchDecksArePostedOnlyWhileTheCheckIsOn) {
  replies = {"{}", "{\"twitchSafeCheck\":true}"};
  plugin.SetDeckTexts(1, "T \"1\"", "A\n1");
  Run(1);
  EXPECT_TRUE(Posts("/api/twitch-decks").empty());
  Run(1);
  auto decks = Posts("/api/twitch-decks");
  ASSERT_EQ(decks.size(), 1u);
  EXPECT_EQ(decks[0].body,
            "{\"decks\":[{\"deck\":1,\"title\":\"T \\\"1\\\"\",\"artist\":\"A1\"},{\"deck\":2,\"title\":\"\","
            "\"artist\":\"\"},{\"deck\":3,\"title\":\"\",\"artist\":\"\"},{\"deck\":4,\"title\":\"\",\"artist\":\"\"}]}");
}

TEST_F(PollTest, SettingsPushIsSentOnceUntilAFailure) {
  plugin.PushSettings();
  plugin.PushSettings();
  EXPECT_EQ(Posts("/api/settings").size(), 1u);
  settingsStatus = 500;
  plugin.EditSettings([](WallSettings& s) { s.allowWordFx = 1; });
  plugin.PushSettings();
  plugin.PushSettings();
  EXPECT_EQ(Posts("/api/settings").size(), 3u);  // refused: every call posts again
  const std::string body = Posts("/api/settings").back().body;
  EXPECT_NE(body.find("\"allowWordFx\":true,\"allowTipFx\":false,\"allowVenueFx\":false,\"allowBackgroundFx\":true"),
            std::string::npos)
      << body;
}

// Whatever clears the last accepted body sends the settings again on the
// next pass, not at the 900 s re-post: a reloaded layout.ini (a hand edit)
// and a language taken from the server.
TEST_F(PollTest, ClearedSettingsGoOutOnTheNextPass) {
  Run(1);
  Run(2);
  ASSERT_EQ(Posts("/api/settings").size(), 1u);  // nothing changed: no post

  home.WriteData("layout.ini", "net_mode=2\nnet_port=" + std::to_string(server.Port()) + "\nallow_photos=1\n");
  ASSERT_TRUE(LayoutChangedLater());
  Run(1);
  ASSERT_EQ(Posts("/api/settings").size(), 2u);
  EXPECT_NE(Posts("/api/settings").back().body.find("\"allowPhotos\":true"), std::string::npos);

  {
    std::lock_guard<std::mutex> lk(mu);
    replies = {"{\"lang\":\"de\",\"allowPhotos\":true}"};
  }
  Run(1);
  ASSERT_EQ(Posts("/api/settings").size(), 3u);
  EXPECT_NE(Posts("/api/settings").back().body.find("\"lang\":\"de\""), std::string::npos);
  Run(2);
  EXPECT_EQ(Posts("/api/settings").size(), 3u);  // accepted: quiet again
}

// A refused post makes every later pass post again until one is accepted.
TEST_F(PollTest, RefusedSettingsArePostedAgainEveryPass) {
  settingsStatus = 500;
  Run(1);
  const size_t firstPass = Posts("/api/settings").size();
  Run(2);
  EXPECT_EQ(Posts("/api/settings").size(), firstPass + 2);
  {
    std::lock_guard<std::mutex> lk(mu);
    settingsStatus = 200;
  }
  Run(3);
  EXPECT_EQ(Posts("/api/settings").size(), firstPass + 3);
}

// Settings changed on the server during the night (the booth) land in
// layout.ini, so the next start pushes the night's values.
TEST_F(PollTest, SettingsTheBoothChangedSurviveARestart) {
  Run(1);  // first push: layout.ini's values
  ASSERT_EQ(Posts("/api/settings").size(), 1u);
  {
    std::lock_guard<std::mutex> lk(mu);
    settings = "{\"ok\":true,\"settingsRev\":7,\"settings\":{\"autoApprove\":true,\"repeatMessages\":true,"
            "\"allowPhotos\":true,\"showTipsOnWall\":true,\"tipLinks\":[\"https://tip.example/a\\\"b\",\"\",\"\"],"
            "\"duration\":12,\"hotNeed\":12,\"tvTextScale\":150,\"lang\":\"fr\",\"mediaDir\":\"\",\"brandUrl\":\"\"}}";
  }
  Run(2);
  const std::string ini = home.ReadData("layout.ini");
  for (const char* line : {"auto_approve=1", "allow_photos=1", "show_tips=1", "tip_link=https://tip.example/a\"b",
                           "highlight_sec=12", "hot_need=12", "text_scale=150", "lang=fr"})
    EXPECT_NE(ini.find(std::string(line) + "\n"), std::string::npos) << line << " in\n" << ini;
  EXPECT_NE(ini.find("net_port=" + std::to_string(server.Port())), std::string::npos);  // other lines kept

  // The next start pushes them.
  server.Clear();
  VideoWallPluginMac next;
  next.host = &deck;
  next.LoadLayout();
  next.pollSleep = [&](int) { next.SetRunning(false); };
  next.SetRunning(true);
  next.PollLoop();
  ASSERT_FALSE(Posts("/api/settings").empty());
  const std::string body = Posts("/api/settings").front().body;
  for (const char* part : {"\"autoApprove\":true", "\"allowPhotos\":true", "\"showTipsOnWall\":true",
                           "\"tipLinks\":[\"https://tip.example/a\\\"b\",\"\",\"\"]", "\"duration\":12.0",
                           "\"hotNeed\":12", "\"textScale\":150", "\"lang\":\"fr\""})
    EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
}

// The settings are read back only when the display's settingsRev moved:
// once after the first push, then exactly once per change, never while it
// stands still; a failed read is tried again after a pause.
TEST_F(PollTest, AChangedSettingsRevTriggersExactlyOneRead) {
  // The display reports rev; GET /api/settings answers reply.
  const auto serve = [&](int rev, const std::string& reply) {
    std::lock_guard<std::mutex> lk(mu);
    replies = {"{\"settingsRev\":" + std::to_string(rev) + "}"};
    replyAt = 0;
    settings = reply;
  };
  const auto answer = [](int rev, const std::string& values) {
    return "{\"ok\":true,\"settingsRev\":" + std::to_string(rev) + ",\"settings\":{" + values + "}}";
  };
  serve(100, answer(100, ""));
  Run(6);
  EXPECT_EQ(Reads(), 1u) << "once at start";
  serve(101, answer(101, "\"autoApprove\":true"));
  Run(6);
  EXPECT_EQ(Reads(), 2u) << "one read for one change";
  EXPECT_NE(home.ReadData("layout.ini").find("auto_approve=1\n"), std::string::npos);
  serve(5000, answer(5000, ""));  // a restarted wall starts at another number
  Run(6);
  EXPECT_EQ(Reads(), 3u);
  serve(5001, "not json");  // a failed read is tried again after a pause, not on every pass
  Run(6);
  EXPECT_GE(Reads(), 4u);
  EXPECT_LE(Reads(), 5u) << "not on every pass";
}

// Which reported values are taken: only those the server changed since the
// last accepted push, within the plug-in's own ranges.
struct TakeCase {
  const char* name;
  std::string server;
  std::string lastAccepted;
  std::vector<std::string> iniKeys;
};
void PrintTo(const TakeCase& c, std::ostream* os) { *os << c.name; }

class TakeBack : public ::testing::TestWithParam<TakeCase> {};

TEST_P(TakeBack, TakesWhatTheServerChanged) {
  WallSettings s;
  std::string pushed = GetParam().lastAccepted == "body" ? SettingsBody(s) : GetParam().lastAccepted;
  EXPECT_EQ(TakeServerSettings(GetParam().server, pushed, s, false).iniKeys, GetParam().iniKeys);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeBack,
    ::testing::Values(
        TakeCase{"SameAsPushedIsLeft", "{\"autoApprove\":false,\"hotNeed\":8,\"duration\":7}", "body", {}},
        TakeCase{"ChangedIsTaken", "{\"autoApprove\":true,\"hotNeed\":99,\"reqArt\":false}", "body",
                 {"auto_approve", "req_art", "hot_need"}},
        // A hand edit waiting to be pushed: the server still holds the old
        // pushed value, so the edit stays.
        TakeCase{"PushedValueNeverUndoesALocalChange", "{\"allowPhotos\":false}",
                 "{\"allowPhotos\":false}", {}},
        TakeCase{"NothingAcceptedYetTakesAsRead", "{\"allowPhotos\":true,\"lang\":\"de\"}", "",
                 {"allow_photos", "lang"}},
        TakeCase{"UnknownLanguageAndMissingKeysChangeNothing", "{\"lang\":\"xx\",\"theme\":\"\"}", "body", {}},
        TakeCase{"BackgroundFxFollowsWordFx", "{\"allowBackgroundFx\":true}", "body", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every key the server reports, set on the booth and then set back to the
// value the plug-in last pushed: both steps reach the plug-in (and so
// layout.ini), and a third report of the same value is no change.
struct RoundTrip {
  const char* key;  // as the server reports it
  const char* ini;
  const char* pushed;  // the value the plug-in starts with and pushes
  const char* other;   // the booth's value
  bool inDisplay;
};
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.key; }

class SetBack : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(SetBack, ASettingSetBackIsTakenToo) {
  const RoundTrip& c = GetParam();
  for (const bool displayOnly : {false, true}) {
    if (displayOnly && !c.inDisplay) continue;
    SCOPED_TRACE(displayOnly ? "from /api/display" : "from /api/settings");
    WallSettings s;
    s.mediaDir = "/albums/pushed";
    const std::string start = SettingsBody(s);
    std::string accepted = start;
    const auto report = [&](const char* v) { return "{\"" + std::string(c.key) + "\":" + v + "}"; };
    const std::vector<std::string> ini =
        std::string(c.ini) == "tip_link" ? std::vector<std::string>{"tip_link", "tip_link2", "tip_link3"}
                                         : std::vector<std::string>{c.ini};
    EXPECT_EQ(TakeServerSettings(report(c.other), accepted, s, displayOnly).iniKeys, ini);
    EXPECT_NE(SettingsBody(s), start);
    EXPECT_EQ(TakeServerSettings(report(c.other), accepted, s, displayOnly).iniKeys, std::vector<std::string>{});
    EXPECT_EQ(TakeServerSettings(report(c.pushed), accepted, s, displayOnly).iniKeys, ini) << "set back";
    EXPECT_EQ(SettingsBody(s), start);
    EXPECT_EQ(TakeServerSettings(report(c.pushed), accepted, s, displayOnly).iniKeys, std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKey, SetBack,
    ::testing::Values(
        RoundTrip{"autoApprove", "auto_approve", "false", "true", false},
        RoundTrip{"repeatMessages", "repeat", "true", "false", false},
        RoundTrip{"allowMessages", "allow_messages", "true", "false", true},
        RoundTrip{"gameChat", "game_chat", "false", "true", false},
        RoundTrip{"allowRequests", "allow_requests", "true", "false", true},
        RoundTrip{"allowPhotos", "allow_photos", "false", "true", true},
        RoundTrip{"typedRequests", "req_typed", "false", "true", true},
        RoundTrip{"reqMusic", "req_music", "true", "false", false},
        RoundTrip{"reqVideo", "req_video", "true", "false", false},
        RoundTrip{"reqKaraoke", "req_karaoke", "true", "false", false},
        RoundTrip{"reqStyles", "req_styles", "true", "false", false},
        RoundTrip{"reqDecades", "req_decades", "true", "false", false},
        RoundTrip{"reqArt", "req_art", "true", "false", false},
        RoundTrip{"allowAllEmojis", "allow_all_emojis", "false", "true", false},
        RoundTrip{"allowMultipleEmojis", "allow_multiple_emojis", "false", "true", false},
        RoundTrip{"allowUnlimitedVoting", "allow_unlimited_voting", "false", "true", false},
        RoundTrip{"allowGuestColors", "allow_guest_colors", "false", "true", false},
        RoundTrip{"allowReactions", "allow_reactions", "true", "false", true},
        RoundTrip{"allowWordFx", "allow_word_fx", "false", "true", true},
        RoundTrip{"allowTipFx", "allow_tip_fx", "false", "true", true},
        RoundTrip{"allowVenueFx", "allow_venue_fx", "false", "true", true},
        RoundTrip{"allowHotFx", "allow_hot_fx", "true", "false", true},
        RoundTrip{"hotNeed", "hot_need", "8", "20", true},
        RoundTrip{"hotWindowSec", "hot_window", "60", "120", true},
        RoundTrip{"showTipsOnWall", "show_tips", "false", "true", false},
        RoundTrip{"tipLinks", "tip_link", "[\"\",\"\",\"\"]", "[\"https://tip.example/a\",\"\",\"\"]", false},
        RoundTrip{"duration", "highlight_sec", "7.0", "30", false},
        RoundTrip{"theme", "theme", "\"club\"", "\"neon\"", true},
        RoundTrip{"mediaDir", "media_dir", "\"/albums/pushed\"", "\"/albums/booth\"", false},
        RoundTrip{"brandUrl", "brand_url", "\"\"", "\"https://venue.example\"", false},
        RoundTrip{"textScale", "text_scale", "100", "400", true},
        RoundTrip{"tvTextScale", "text_scale", "100", "400", true},
        RoundTrip{"hideQrCaption", "hide_qr_caption", "false", "true", true},
        RoundTrip{"qrCaptionHidden", "hide_qr_caption", "false", "true", true},
        RoundTrip{"lang", "lang", "\"en\"", "\"ar\"", true}),
    [](const auto& info) { return std::string(info.param.key); });

// A value taken from the server moves the comparison for that key only: a
// hand edit of another key still waits for its push.
TEST(SetBackOthers, AHandEditOfAnotherKeyStays) {
  WallSettings s;
  std::string accepted = SettingsBody(s);
  s.hotNeed = 12;  // edited by hand, not pushed yet
  EXPECT_EQ(TakeServerSettings("{\"textScale\":400,\"hotNeed\":8}", accepted, s, true).iniKeys,
            std::vector<std::string>{"text_scale"});
  EXPECT_EQ(TakeServerSettings("{\"textScale\":100,\"hotNeed\":8}", accepted, s, true).iniKeys,
            std::vector<std::string>{"text_scale"});
  EXPECT_EQ(s.hotNeed, 12);
  EXPECT_EQ(s.textScale, 100);
}

TEST(SettingsBodyText, KeysInOrderWithEscapedTexts) {
  WallSettings s;
  s.tipLink2 = "https://tip.example/\"me\"";
  s.mediaDir = "/albums";
  s.holdFraction = (12.5f - 3.0f) / 57.0f;
  const std::string b = SettingsBody(s);
  EXPECT_EQ(b.rfind("{\"autoApprove\":false,\"repeatMessages\":true,\"allowMessages\":true,", 0), 0u);
  EXPECT_NE(b.find("\"hotNeed\":8,\"hotWindowSec\":60,\"showTipsOnWall\":false,"
                   "\"tipLinks\":[\"\",\"https://tip.example/\\\"me\\\"\",\"\"],\"duration\":12.5,"
                   "\"theme\":\"club\",\"mediaDir\":\"/albums\",\"brandUrl\":\"\",\"textScale\":100,"
                   "\"hideQrCaption\":false,\"lang\":\"en\"}"),
            std::string::npos)
      << b;
  s.holdFraction = 4.0f / 57.0f;
  EXPECT_NE(SettingsBody(s).find("\"duration\":7.0,"), std::string::npos);
}

TEST_F(PollTest, StopEndsTheThreadWithAShutdownRequest) {
  plugin.pollSleep = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
  plugin.StartServerAndPoll();
  plugin.StartServerAndPoll();  // a second start while running starts nothing
  WaitUntil([&] { return !Posts("/api/display").empty(); });
  plugin.OnStop();
  WaitUntil([&] { return plugin.Ended(); });
  ASSERT_TRUE(plugin.Ended());
  auto shutdown = Posts("/api/shutdown");
  ASSERT_EQ(shutdown.size(), 1u);
  EXPECT_EQ(shutdown[0].body, "{}");
}

// A setting changed on the server just before a stop is taken back before
// the server is shut down.
TEST_F(PollTest, StopTakesTheServersSettingsBeforeTheShutdown) {
  plugin.pollSleep = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
  plugin.StartServerAndPoll();
  WaitUntil([&] { return !Posts("/api/settings").empty(); });
  {
    std::lock_guard<std::mutex> lk(mu);
    settings = "{\"ok\":true,\"settingsRev\":3,\"settings\":{\"autoApprove\":true}}";
  }
  plugin.OnStop();
  WaitUntil([&] { return plugin.Ended(); });
  ASSERT_TRUE(plugin.Ended());
  const std::vector<std::string> paths = server.Paths();
  ASSERT_GE(paths.size(), 2u);
  EXPECT_EQ(paths[paths.size() - 2], "/api/settings");
  EXPECT_EQ(server.Requests()[paths.size() - 2].method, "GET");
  EXPECT_EQ(paths.back(), "/api/shutdown");
  EXPECT_NE(home.ReadData("layout.ini").find("auto_approve=1\n"), std::string::npos) << home.ReadData("layout.ini");
}

TEST_F(PollTest, StopFollowedAtOnceByStartKeepsTheSameThreadAndServer) {
  std::mutex gate;
  std::condition_variable cv;
  bool inSleep = false, release = false;
  plugin.pollSleep = [&](int) {
    std::unique_lock<std::mutex> lk(gate);
    inSleep = true;
    cv.notify_all();
    cv.wait(lk, [&] { return release; });
    release = false;
    inSleep = false;
  };
  plugin.StartServerAndPoll();
  {
    std::unique_lock<std::mutex> lk(gate);
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(10), [&] { return inSleep; }));
  }
  plugin.OnStop();
  plugin.StartServerAndPoll();  // before the thread has seen the cleared flag
  EXPECT_FALSE(plugin.Ended());
  {
    std::lock_guard<std::mutex> lk(gate);
    release = true;
  }
  cv.notify_all();
  {
    std::unique_lock<std::mutex> lk(gate);
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(10), [&] { return inSleep; }));  // a second pass
  }
  EXPECT_TRUE(Posts("/api/shutdown").empty());
  EXPECT_FALSE(plugin.Ended());
  plugin.OnStop();
  {
    std::lock_guard<std::mutex> lk(gate);
    release = true;
  }
  cv.notify_all();
  WaitUntil([&] { return plugin.Ended(); });
  EXPECT_TRUE(plugin.Ended());
  EXPECT_EQ(Posts("/api/shutdown").size(), 1u);
}

}  // namespace
