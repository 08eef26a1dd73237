// QR caption lines: built-in captions by language and network mode, the
// booth's stored texts, custom captions and the phrase packs of lang.json.
#include <gtest/gtest.h>

#include "plugin/PluginTestSupport.h"
#include "plugin/QrPrompts.h"
#include "plugin/VideoWallPluginMac.h"

namespace {

const char* kLangJson = R"({
  "other": {"en": {"SEND A SHOUTOUT": "wrong"}},
  "booth": {
    "en": {"SEND A SHOUTOUT": "SEND A SHOUT-OUT", "Scan this code": "Scan this code"},
    "de": {"SEND A SHOUTOUT": "SENDE EINEN GRUSS", "SCAN THIS CODE": "CODE SCANNEN",
           "It opens on your phone": "", "Caf\u00e9": "Kaf\u00e9 \"ok\"",
           "skip": {"nested": "x"}, "after": "taken as the translation of skip"},
    "fr": {"Scan this code": "Scannez ce code", "n": 3, "JOIN THE VENUE WI-FI AND SCAN THIS CODE": "WIFI FR"}
  }
})";

class QrTest : public ::testing::Test {
 protected:
  TempHome home;
  void SetUp() override {
    home.WriteData("web/lang.json", kLangJson);
    ResetPhrasesForTest();
  }
  void TearDown() override { ResetPhrasesForTest(); }
  // Returns both lines as one pair, so a test can compare them together; out starts empty.
  static std::pair<std::wstring, std::wstring> Line(const WallSettings& s, int i) {
    std::pair<std::wstring, std::wstring> out;
    QrShownLineFor(s, i, out.first, out.second);
    return out;
  }
};

TEST_F(QrTest, PhrasesFallBackToEnglishPackThenThePhrase) {
  EXPECT_EQ(PhraseFor("de", L"SEND A SHOUTOUT"), L"SENDE EINEN GRUSS");
  EXPECT_EQ(PhraseFor("cy", L"SEND A SHOUTOUT"), L"SEND A SHOUT-OUT");  // copy of "en"
  EXPECT_EQ(PhraseFor("de", L"It opens on your phone"), L"It opens on your phone");  // empty entry
  EXPECT_EQ(PhraseFor("xx", L"REQUEST A SONG"), L"REQUEST A SONG");
  EXPECT_EQ(PhraseFor("de", L"Caf\u00e9"), L"Kaf\u00e9 \"ok\"");
  // Strings are paired in order: the nested object drops out, so "skip" is followed by "after",
  // which becomes its value.
  EXPECT_EQ(PhraseFor("de", L"skip"), L"after");  // values that are not strings are not counted
  // No language is passed, so a translation has to be recognised from any pack, here the French
  // one.
  EXPECT_TRUE(SamePhrase(L"Scannez ce code", L"Scan this code"));
  EXPECT_FALSE(SamePhrase(L"", L"Scan this code"));
}

TEST_F(QrTest, BuiltInCaptionsFollowModeAndLanguage) {
  WallSettings s;
  s.netMode = 1;
  EXPECT_EQ(Line(s, 0), std::make_pair(std::wstring(L"SCAN THIS CODE"), std::wstring(L"It opens on your phone")));
  s.netMode = 0;
  // The Wi-Fi hint sits in the first line of caption 0 but in the second line of caption 1.
  EXPECT_EQ(Line(s, 0).first, L"JOIN THE VENUE WI-FI AND SCAN THIS CODE");
  EXPECT_EQ(Line(s, 1).second, L"Join the venue Wi-Fi and scan this code");
  s.lang = "de";
  s.netMode = 1;
  EXPECT_EQ(Line(s, 0).first, L"CODE SCANNEN");
  EXPECT_EQ(Line(s, 1).first, L"SENDE EINEN GRUSS");
  EXPECT_EQ(Line(s, 9), std::make_pair(std::wstring(), std::wstring()));
}

TEST_F(QrTest, StoredDefaultsFollowTheModeWhileTypedCaptionsStay) {
  WallSettings s;
  s.qrPromptsSet = 1;
  s.netMode = 1;
  // This is the wording for mode 0 while the mode is 1. It is recognised as a default, so the
  // German text for mode 1 is shown instead.
  s.qrBa[0] = L"JOIN THE VENUE WI-FI AND SCAN THIS CODE";
  s.qrBb[0] = L"It opens on your phone";
  s.qrBa[1] = L"Our own slogan";
  s.qrBb[1] = L"Scannez ce code";  // the French translation of a default
  s.lang = "de";
  EXPECT_EQ(Line(s, 0).first, L"CODE SCANNEN");
  EXPECT_EQ(Line(s, 1).first, L"Our own slogan");
  // The German pack has this phrase in capitals alone, and keys are matched with their case.
  EXPECT_EQ(Line(s, 1).second, L"Scan this code");  // German has none: English
  s.qrBa[2].clear();
  EXPECT_EQ(Line(s, 2).first, L"");
}

TEST_F(QrTest, FrameGetsEightBuiltInAndFiveCustomCaptions) {
  WallSettings s;
  s.qrEa[2] = L"Happy hour";
  s.qrEb[2] = L"til 8";
  s.qrOn[2] = 1;
  OverlayFrame f;
  // Three entries are there beforehand; the result must be 13, not 16, so filling replaces them.
  f.qrPrompts.resize(3);
  FillQrPromptsFor(s, f);
  ASSERT_EQ(f.qrPrompts.size(), 13u);
  const int masks[8] = {0, 1, 2, 4, 0, 0, 8, 16};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(f.qrPrompts[i].featureMask, masks[i]);
    EXPECT_TRUE(f.qrPrompts[i].on);
  }
  EXPECT_EQ(f.qrPrompts[7].lineA, L"REACT LIVE WITH EMOJIS \U0001F44D \u2764\uFE0F \U0001F602 \U0001F525");
  // Custom captions follow the eight built-in ones, so slot 2 lands at 8 + 2 = 10.
  EXPECT_EQ(f.qrPrompts[10].lineA, L"Happy hour");
  EXPECT_TRUE(f.qrPrompts[10].on);
  EXPECT_FALSE(f.qrPrompts[11].on);
}

TEST(JsonSlice, ObjectAfterKeyWithBracesInStrings) {
  // Counting the braces inside "}{" would end the slice too early.
  EXPECT_EQ(JsonSliceObject(R"({"a": {"b": "}{", "c": {}}, "d": 1})", "a"), R"({"b": "}{", "c": {}})");
  EXPECT_EQ(JsonSliceObject(R"({"a": 1, "b": {}})", "a"), "");  // brace too far from the key
  // The inner object is not closed, so the result is empty rather than a partial slice.
  EXPECT_EQ(JsonSliceObject(R"({"a": {"b": 1)", "a"), "");
}

}  // namespace
