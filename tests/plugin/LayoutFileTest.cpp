// layout.ini: values read from a table of files, the rewritten text, and
// saves from several threads at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "plugin/PluginTestSupport.h"
#include "plugin/VideoWallPluginMac.h"
#include "plugin/WallSettings.h"

namespace {

// Parses into fresh settings, so a key that is missing or refused shows up as its default. Pass
// keysOut to see which keys count as loaded.
WallSettings Parse(const std::string& text, LoadedKeys* keysOut = nullptr) {
  WallSettings s;
  s.mediaDir = "/albums";  // keeps the default folder out of the way
  LoadedKeys keys;
  ParseLayoutText(text, s, keys);
  if (keysOut) *keysOut = keys;
  return s;
}

struct RectCase {
  const char* line;
  LayoutRect want;
};

// Size is limited first and position then follows from it: a width of 0.9 leaves room for x up to
// 0.1, so 0.5 becomes 0.1. Sizes stay between 0.06 and 0.98. A nan position ends at the far limit,
// 1 - 0.5 = 0.5, not at 0. The line with three numbers leaves chat at its default.
TEST(LayoutFile, RectanglesAreClampedInsideTheOutput) {
  const RectCase cases[] = {
      {"chat=0.5,0.5,0.9,0.9\n", {0.1f, 0.1f, 0.9f, 0.9f}},
      {"chat=0,0,0.01,2\n", {0.0f, 0.0f, 0.06f, 0.98f}},
      {"chat=-1, -1, 0.5, 0.5\n", {0.0f, 0.0f, 0.5f, 0.5f}},
      {"chat=nan,0,0.5,0.5\n", {0.5f, 0.0f, 0.5f, 0.5f}},
      {"chat=0.1,0.1,0.5\n", {0.69153f, 0.02f, 0.30847f, 0.98f}},  // three numbers: ignored
  };
  for (const RectCase& c : cases) {
    WallSettings s = Parse(c.line);
    EXPECT_NEAR(s.chat.x, c.want.x, 1e-5) << c.line;
    EXPECT_NEAR(s.chat.y, c.want.y, 1e-5) << c.line;
    EXPECT_NEAR(s.chat.w, c.want.w, 1e-5) << c.line;
    EXPECT_NEAR(s.chat.h, c.want.h, 1e-5) << c.line;
  }
}

// A port out of range falls back to 8787, while modes, counts and scales stop at the nearest
// limit. Colour parts are not limited but keep their low eight bits: 256 gives 00, 300 gives 2C
// and -1 gives FF, with the first number in the highest byte. When edit appears twice the last
// line counts, yet highlight_sec wins over duration even when duration comes later.
TEST(LayoutFile, NumbersAndSwitchesFollowTheirRanges) {
  struct Case {
    const char* text;
    // Reads the field that the key should land in, which lets old and new spellings such as
    // tv_text_scale and text_scale be checked against the same field. Hold times are rounded to
    // whole seconds to compare as int.
    std::function<int(const WallSettings&)> get;
    int want;
  } cases[] = {
      {"net_port=0\n", [](const WallSettings& s) { return s.netPort; }, 8787},
      {"net_port=70000\n", [](const WallSettings& s) { return s.netPort; }, 8787},
      {"net_port=9000\n", [](const WallSettings& s) { return s.netPort; }, 9000},
      {"net_mode=-3\n", [](const WallSettings& s) { return s.netMode; }, 0},
      {"net_mode=9\n", [](const WallSettings& s) { return s.netMode; }, 2},
      {"hot_need=1\n", [](const WallSettings& s) { return s.hotNeed; }, 3},
      {"hot_window=999\n", [](const WallSettings& s) { return s.hotWindow; }, 180},
      {"enable=7\n", [](const WallSettings& s) { return s.enable; }, 1},
      {"enable=0\n", [](const WallSettings& s) { return s.enable; }, 0},
      {" enable=0\n", [](const WallSettings& s) { return s.enable; }, 1},  // blank before the key
      {"tv_text_scale=500\n", [](const WallSettings& s) { return s.textScale; }, 400},
      {"text_scale=10\n", [](const WallSettings& s) { return s.textScale; }, 25},
      {"qr_caption_hidden=1\n", [](const WallSettings& s) { return s.hideQrCaption; }, 1},
      {"allow_background_fx=1\n", [](const WallSettings& s) { return s.allowWordFx + s.allowTipFx + s.allowVenueFx; }, 3},
      {"highlight_sec=2\n", [](const WallSettings& s) { return static_cast<int>(std::lround(s.HoldSeconds())); }, 3},
      {"duration=1\n", [](const WallSettings& s) { return static_cast<int>(std::lround(s.HoldSeconds())); }, 15},
      {"highlight_sec=20\nduration=1\n", [](const WallSettings& s) { return static_cast<int>(std::lround(s.HoldSeconds())); }, 20},
      {"edit=1\nedit=0\n", [](const WallSettings& s) { return s.edit; }, 0},
      {"color_photo=256,300,-1\n", [](const WallSettings& s) { return static_cast<int>(s.colors.photo & 0xFFFFFF); }, 0x002CFF},
      {"qr_on_3= 1 \n", [](const WallSettings& s) { return s.qrOn[3]; }, 1},
      {"qr_on_5=1\n", [](const WallSettings& s) { return s.qrOn[4]; }, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.get(Parse(c.text)), c.want) << c.text;
}

TEST(LayoutFile, TextsAreTrimmedCheckedAndSanitised) {
  WallSettings s = Parse(
      "lang=de  \ntheme=Neon\nbrand_url=  example.org\\bar \nnet_id=ABCDEFGHI\n"
      "live_about=\t hello\tthere\r\nqr_ba_2=Hallo Welt \xC3\xA9  \nbrand_qr_set=1x\n");
  EXPECT_EQ(s.lang, "de");
  EXPECT_EQ(s.theme, "neon");
  EXPECT_EQ(s.brandUrl, "https://example.org/bar");
  EXPECT_EQ(s.netId.size(), 12u);  // capitals refused: a fresh identifier
  EXPECT_EQ(s.liveAbout, "hello there");
  // The two UTF-8 bytes C3 A9 have to arrive as one wide character, with the trailing blanks gone.
  EXPECT_EQ(s.qrBa[2], L"Hallo Welt \u00e9");
  EXPECT_EQ(s.brandQrSet, 1);
  EXPECT_EQ(Parse("lang=DE\n").lang, "en");
  EXPECT_EQ(Parse("lang=xx\n").lang, "en");
  EXPECT_EQ(Parse("theme=disco\n").theme, "club");
  EXPECT_EQ(SanitizeBrandUrl("ftp://example.org"), "");
  EXPECT_EQ(SanitizeBrandUrl(" \t\r\n"), "");
}

TEST(LayoutFile, MissingCredentialsAreGeneratedFromTheLinkAlphabet) {
  LoadedKeys keys;
  WallSettings s = Parse("net_id=abcdefgh\n", &keys);
  EXPECT_EQ(s.netId, "abcdefgh");
  ASSERT_EQ(s.netKey.size(), 32u);
  for (char c : s.netKey) {
    // Letters without l and o, and digits without 0 and 1, leave 24 + 8 = 32 possible characters.
    EXPECT_TRUE((c >= 'a' && c <= 'z' && c != 'l' && c != 'o') || (c >= '2' && c <= '9')) << c;
  }
  EXPECT_TRUE(keys.count("net_id"));
  // The file had no net_key, yet the generated one is marked as loaded. A rewrite leaves out
  // optional keys that are not marked, so the mark is what gets the new key saved.
  EXPECT_TRUE(keys.count("net_key"));
}

TEST(LayoutFile, ALongLineIsReadWholeAndNeverAsSettings) {
  // A value long enough to be cut in pieces by a fixed line buffer, whose
  // tail looks like a setting.
  std::string text = "brand_qr=" + std::string(1014, 'x') + "enable=0\n";
  // The key with its equals sign is 9 characters, and 9 + 1014 = 1023 fills a 1024-byte buffer
  // with its terminator. Read in such pieces, the next one would begin exactly at enable=0.
  WallSettings s = Parse(text);
  EXPECT_EQ(s.enable, 1);
  // The value is cut to 64 characters, and the rest of the line is dropped with it.
  EXPECT_EQ(s.brandQr, std::string(64, 'x'));
}

// One pass through parse, change and compose. The change function stands for what the running
// plug-in does to the settings and the loaded keys between reading and writing; the two lists are
// pieces of text looked for in the result.
struct RewriteCase {
  const char* name;
  std::string file;
  std::function<void(WallSettings&, LoadedKeys&)> change;
  std::vector<std::string> mustContain;
  std::vector<std::string> mustNotContain;
};

TEST(LayoutFile, RewriteKeepsUnknownLinesAndWritesOnlyLoadedKeys) {
  const RewriteCase cases[] = {
      {"unknown lines kept in place",
       "booth_zoom=3\nchat=0.1,0.1,0.2,0.2\nmystery line\n",
       [](WallSettings&, LoadedKeys&) {},
       {"booth_zoom=3\nchat=0.10000,0.10000,0.20000,0.20000\nmystery line\n", "qr=", "hero=", "edit=0\n"},
       {"react=", "enable="}},
      {"missing final line feed",
       "enable=0",
       [](WallSettings&, LoadedKeys&) {},
       {"enable=0\nchat="},
       {}},
      {"legacy hold time rewritten and new key appended",
       "duration=1\n",
       [](WallSettings&, LoadedKeys&) {},
       {"duration=0.21053\n", "highlight_sec=15\n"},
       {}},
      {"older keys stay, new keys appended",
       "tv_text_scale=150\nqr_caption_hidden=1\n",
       [](WallSettings&, LoadedKeys&) {},
       {"tv_text_scale=150\n", "qr_caption_hidden=1\n", "text_scale=150\n", "hide_qr_caption=1\n"},
       {}},
      {"second edit line untouched",
       "edit=1\nedit=0\n",
       [](WallSettings& s, LoadedKeys&) { s.edit = 1; },
       {"edit=1\nedit=0\n"},
       {}},
      {"react appears once marked",
       "",
       [](WallSettings& s, LoadedKeys& k) {
         s.react = LayoutRect{0.5f, 0.5f, 0.25f, 0.25f};
         // Setting the rectangle alone would not write it; the key must also be in the set.
         k.insert("react");
       },
       {"react=0.50000,0.50000,0.25000,0.25000\n"},
       {"tippers="}},
      {"line breaks in values become spaces",
       "tip_link=x\n",
       [](WallSettings& s, LoadedKeys&) { s.tipLink = "a\nb\rc"; },
       {"tip_link=a b c\n"},
       {}},
  };
  for (const RewriteCase& c : cases) {
    WallSettings s;
    s.mediaDir = "/albums";
    LoadedKeys keys;
    ParseLayoutText(c.file, s, keys);
    c.change(s, keys);
    // ComposeLayoutText edits the text it is given, so it starts from the original file. That is
    // how unknown lines keep their place.
    std::string text = c.file;
    ComposeLayoutText(text, s, keys);
    for (const std::string& want : c.mustContain) EXPECT_NE(text.find(want), std::string::npos) << c.name << "\n" << text;
    for (const std::string& bad : c.mustNotContain) EXPECT_EQ(text.find(bad), std::string::npos) << c.name << "\n" << text;
  }
}

// The key has to match up to the equals sign, so a does not touch ab=2. Only the first a line
// changes, and the later a=3 stays.
TEST(LayoutFile, WriteLayoutLineReplacesTheFirstLineOrAppends) {
  std::string t = "a=1\nab=2\na=3";
  WriteLayoutLine(t, "a", "9");
  EXPECT_EQ(t, "a=9\nab=2\na=3");
  // An appended line first closes an unfinished last line and then ends with its own line feed; a
  // replacement leaves the end of the text as it was.
  WriteLayoutLine(t, "b", "5");
  EXPECT_EQ(t, "a=9\nab=2\na=3\nb=5\n");
  std::string e;
  WriteLayoutLine(e, "k", "v");
  EXPECT_EQ(e, "k=v\n");
}

TEST(LayoutFile, FirstLoadCreatesAPrivateFileInTheStatedOrder) {
  TempHome home;
  VideoWallPluginMac plugin;
  plugin.LoadLayout();
  const std::string path = home.DataDir() + "/layout.ini";
  std::string text = ReadFile(path);
  std::vector<std::string> order = {"chat=", "qr=", "hero=", "edit=", "media_dir=", "net_id=", "net_key="};
  size_t at = 0;
  for (const std::string& k : order) {
    // Each search begins at the previous hit, so a key that is present but too early in the file
    // fails as well.
    size_t found = text.find(k, at);
    ASSERT_NE(found, std::string::npos) << k << "\n" << text;
    at = found;
  }
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Only the owner may read or write the file, which holds the generated net_key.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(plugin.SettingsSnapshot().mediaDir, home.Path() + "/Pictures/TAVRO");
  struct stat dir;
  EXPECT_EQ(::stat((home.DataDir() + "/tv-profiles").c_str(), &dir), 0);
  // A second load keeps what the first one generated.
  std::string id = plugin.SettingsSnapshot().netId;
  plugin.LoadLayout();
  EXPECT_EQ(plugin.SettingsSnapshot().netId, id);
}

// A folder where the layout file should be is a file that cannot be read:
// the plug-in loads its defaults and nothing throws out of it.
TEST(LayoutFile, AFolderInThePlaceOfTheFileIsUnreadableNotAnException) {
  TempHome home;
  const std::string path = home.DataDir() + "/layout.ini";
  std::filesystem::create_directories(path);
  // Filled beforehand to show that a failed read empties the text and does not leave old content
  // behind.
  std::string text = "old";
  EXPECT_FALSE(ReadWholeFile(path, text));
  EXPECT_TRUE(text.empty());
  VideoWallPluginMac plugin;
  EXPECT_NO_THROW(plugin.LoadLayout());
  EXPECT_EQ(plugin.SettingsSnapshot().mediaDir, home.Path() + "/Pictures/TAVRO");
}

TEST(LayoutFile, ConcurrentSavesNeverLeaveABrokenFile) {
  TempHome home;
  home.WriteData("layout.ini", "booth_only=keep me\nenable=1\n");
  VideoWallPluginMac plugin;
  // The first load has to finish before the reader starts, because it adds the net_key line that
  // the reader expects in every read.
  plugin.LoadLayout();
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop) {
      std::string t = ReadFile(home.DataDir() + "/layout.ini");
      // A file caught while truncated or half written would lack one of these two lines. One is
      // unknown to the plug-in and the other is generated by it, so both kinds must survive each
      // save.
      if (t.find("booth_only=keep me\n") == std::string::npos || t.find("net_key=") == std::string::npos) ++bad;
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 40; ++i) {
        // x runs through 0.00 to 0.29, so successive saves write different text. Together the four
        // threads make 160 saves.
        plugin.EditSettings([&](WallSettings& s) { s.chat.x = 0.01f * static_cast<float>((w * 40 + i) % 30); });
        plugin.SaveDraggedLayout();
      }
    });
  }
  for (auto& t : writers) t.join();
  // Set only after all writers have joined, so the reader keeps checking for as long as saves are
  // going on.
  stop = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
  std::string text = ReadFile(home.DataDir() + "/layout.ini");
  // A second chat line would mean that a save appended where it should have replaced.
  size_t first = text.find("chat="), second = text.find("chat=", first + 1);
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(second, std::string::npos) << text;
}

}  // namespace
