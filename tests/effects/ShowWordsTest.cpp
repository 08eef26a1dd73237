#include <gtest/gtest.h>

#include <set>
#include <string>

#include "overlay/effects/ShowWords.h"

namespace {

struct MatchCase {
  const char* text;
  int look;
};

TEST(ShowWords, MatcherPicksTheEarliestWholeWord) {
  const MatchCase cases[] = {
      {"", 0},
      {"fireworks tonight", 25},
      {"firework", 25},
      {"fire", 9},
      {"bonfire", 0},          // a letter before the word
      {"fire2", 9},            // a digit ends the word
      {"2fire", 9},            // and starts one
      {"hometown", 17},        // "home" does not count inside it
      {"snowman", 0},
      {"lovely", 0},
      {"i love fireworks", 2},
      {"party time, happy days", 4},
      {"wow what a party", 13},
      {"we got engaged!", 8},
      {"miss you already", 12},
      {"missyou", 0},
      {"cafe\xc3\xa9party", 4},  // a non-ASCII byte is a boundary
      {"xoxo", 7},
      {"shots shots shots", 15},
      {"new year", 36},
      {"newyear", 36},
      {"new  year", 0},        // two-word phrases have exactly one space
  };
  for (const MatchCase& c : cases) EXPECT_EQ(MatchLookPhrase(c.text), c.look) << c.text;
}

TEST(ShowWords, HappyYieldsToTheHolidayAfterIt) {
  const MatchCase cases[] = {
      {"happy christmas", 30},
      {"happy halloween", 31},
      {"happy birthday", 1},
      {"happy  birthday", 1},     // any number of spaces
      {"happybirthday", 0},       // neither word stands alone
      {"happy new year", 36},
      {"happy newyear", 36},
      {"happy birthdays", 11},    // "birthday" followed by a letter
      {"happy, birthday", 11},    // only spaces may stand between
      {"happy  new  year", 11},
      {"happy birthday2u", 1},
      {"happy birthday, and happy days", 1},
      {"so happy", 11},
  };
  for (const MatchCase& c : cases) EXPECT_EQ(MatchLookPhrase(c.text), c.look) << c.text;
}

TEST(ShowWords, EveryLookHasKeywordsThatReachIt) {
  std::set<int> looks;
  for (const LookPhrase& row : kLookPhrases) {
    EXPECT_EQ(MatchLookPhrase(row.phrase), row.look) << row.phrase;
    EXPECT_EQ(MatchLookPhrase(std::string("we say ") + row.phrase + "!"), row.look) << row.phrase;
    EXPECT_GE(row.look, 1);
    EXPECT_LE(row.look, kLookCount);
    looks.insert(row.look);
  }
  EXPECT_EQ(looks.size(), static_cast<size_t>(kLookCount));
}

TEST(ShowWords, KeywordTableSpotChecks) {
  // Order matters: the longer "fireworks" sits before "firework", "fire" after both.
  EXPECT_STREQ(kLookPhrases[0].phrase, "christmas");
  EXPECT_EQ(kLookPhrases[0].look, 30);
  EXPECT_STREQ(kLookPhrases[4].phrase, "fireworks");
  EXPECT_STREQ(kLookPhrases[5].phrase, "firework");
  EXPECT_STREQ(kLookPhrases[9].phrase, "new year");
  EXPECT_STREQ(kLookPhrases[42].phrase, "happy");
  EXPECT_EQ(kLookPhrases[42].look, 11);
  EXPECT_STREQ(kLookPhrases[53].phrase, "fire");
  EXPECT_STREQ(kLookPhrases[61].phrase, "wow");
  EXPECT_EQ(kLookPhrases[61].look, 13);
}

TEST(ShowWords, LowerAsciiTouchesOnlyAToZ) {
  EXPECT_EQ(LowerAscii("HOT Snow"), "hot snow");
  EXPECT_EQ(LowerAscii("\xc3\x89T\xc3\x89"), "\xc3\x89t\xc3\x89");
  EXPECT_EQ(LowerAscii("A-Z[@]"), "a-z[@]");
}

struct WordsCase {
  const char* lookWord;
  bool wordFx;
  const char* type;
  const char* text;
  const char* name;
  int look;
};

TEST(ShowWords, LookWordFirstThenFeaturedWords) {
  const WordsCase cases[] = {
      {"snow", true, "shoutout", "happy birthday", "Ann", 18},  // the look word goes first
      {"", true, "shoutout", "happy birthday", "Ann", 1},
      {"", true, "tip", "happy birthday", "Ann", 0},
      {"", true, "vote", "happy birthday", "Ann", 0},
      {"", true, "request", "happy birthday", "Ann", 0},
      {"", true, "venue", "happy birthday", "Ann", 0},
      {"", true, "photo", "happy birthday", "Ann", 1},
      {"", false, "shoutout", "happy birthday", "Ann", 0},
      {"HOT", false, "", "", "", 9},
      {"Snow", false, "tip", "birthday", "", 18},
      {"nothing here", true, "shoutout", "birthday", "", 1},  // an unknown look word falls through
      {"", true, "shoutout", "hello", "Santa", 30},             // the sender name counts
      {"", true, "shoutout", "so happy", "Birthday Girl", 1},   // text and name joined by one space
      {"", true, "shoutout", "fire", "work", 9},
      {"", true, "Tip", "lucky", "", 14},                       // kinds compare exactly
  };
  for (const WordsCase& c : cases)
    EXPECT_EQ(LookFromWords(c.lookWord, c.wordFx, c.type, c.text, c.name), c.look)
        << c.lookWord << " / " << c.type << " / " << c.text << " / " << c.name;
}

}  // namespace
