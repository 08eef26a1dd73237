/*
 * Checks how one flat JSON reply becomes an OverlayFrame, and how the tab-separated feed and vote
 * strings inside it become rows. The DisplayReply tests go through FrameFromDisplayReply and cover
 * defaults, type conversion and range limits. The tests of the two packed formats call
 * ParseFeedPacked and ParseVoteBars directly, partly as parameterised tables with one line of
 * input per case. The last tests work on a filled frame: the lookup of reactions by message id,
 * then assignment by copy and by move.
 */
#include <gtest/gtest.h>

#include "plugin/frame/DisplayReply.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

TEST(DisplayReply, EmptyReplyGivesTheDefaultFrame) {
  const OverlayFrame f = FrameFromDisplayReply("{}");
  EXPECT_EQ(f.theme, "club");
  EXPECT_TRUE(f.showQr);
  EXPECT_FLOAT_EQ(f.duration, 7);
  EXPECT_FLOAT_EQ(f.voteDuration, 60);
  EXPECT_FLOAT_EQ(f.gameDuration, 20);
  EXPECT_FLOAT_EQ(f.textScale, 1);
  EXPECT_FLOAT_EQ(f.opacity, 1);
  EXPECT_TRUE(f.allowMessages && f.allowRequests && f.allowPhotos && f.allowReactions);
  EXPECT_TRUE(f.heroZoom && f.photoFocus && f.heroTimer && f.tipFx && f.venueFx);
  // The flags are joined with "or", so this passes only when every one of them is false; a failure
  // does not tell which one was set.
  EXPECT_FALSE(f.wordFx || f.hot || f.quiet || f.voteActive || f.gameActive || f.tipEnabled);
  EXPECT_TRUE(f.feed.empty() && f.voteBars.empty() && f.qrPrompts.empty());
  EXPECT_FLOAT_EQ(f.chatRect.w, 1);
  EXPECT_FLOAT_EQ(f.tippersRect.h, 1);
  EXPECT_EQ(f.colors.shoutout, 0xFFFF7A18u);
  EXPECT_EQ(f.colors.request, 0xFFA855F7u);
  EXPECT_EQ(f.colors.photo, 0xFFF472B6u);
  EXPECT_EQ(f.colors.venue, 0xFFFF4B1Fu);
}

TEST(DisplayReply, ReadsEveryKey) {
  // In a raw string the backslashes reach the parser unchanged, so \t and \n here are JSON
  // escapes. They have to be decoded to real tabs and newlines before the packed rows can be
  // split.
  const std::string body =
      R"({"featuredId":"m7","type":"shoutout","name":"Ana","text":"Hi \"all\"","photo":"p.jpg",)"
      R"("color":"#ff0000","reactions":"🔥:3","joinUrl":"http://10.0.0.2:8787/?v=9","hot":true,)"
      R"("feedPacked":"a1\tshoutout\tBo\thello\t\t\t#00ff00\t1\n",)"
      R"("voteActive":true,"voteClosed":false,"voteTitle":"Next?","votePhoto":"v.jpg",)"
      R"("voteRemain":12.5,"voteClosedFor":1.5,"voteDuration":90,)"
      R"("voteBars":"o1\tRock\t4\t10,20,30\n",)"
      R"("gameActive":true,"gameKind":"quiz","gamePhase":"ask","gameNumber":3.9,)"
      R"("gameTitle":"Quiz","gameHeadline":"Q1","gameSub":"go","gameRemain":8,"gameDuration":30,)"
      R"("gamePacked":"UI\tx","gamePhoto":"g.jpg","gamePlayers":-2.7,"lookWord":"party",)"
      R"("quiet":false,"showQr":false,"tipEnabled":1,"showReactCard":true,"showTippersCard":"true"})";
  const OverlayFrame f = FrameFromDisplayReply(body);
  EXPECT_EQ(f.featuredId, "m7");
  EXPECT_EQ(f.type, "shoutout");
  EXPECT_EQ(f.name, "Ana");
  EXPECT_EQ(f.text, "Hi \"all\"");
  EXPECT_EQ(f.photo, "p.jpg");
  EXPECT_EQ(f.color, "#ff0000");
  EXPECT_EQ(f.reactions, "🔥:3");
  EXPECT_EQ(f.joinUrl, "http://10.0.0.2:8787/?v=9");
  EXPECT_TRUE(f.hot);
  ASSERT_EQ(f.feed.size(), 1u);
  EXPECT_EQ(f.feed[0].name, "Bo");
  EXPECT_TRUE(f.feed[0].hot);
  EXPECT_TRUE(f.voteActive);
  EXPECT_FALSE(f.voteClosed);
  EXPECT_EQ(f.voteTitle, "Next?");
  EXPECT_EQ(f.votePhoto, "v.jpg");
  EXPECT_FLOAT_EQ(f.voteRemain, 12.5);
  EXPECT_FLOAT_EQ(f.voteClosedFor, 1.5);
  EXPECT_FLOAT_EQ(f.voteDuration, 90);
  ASSERT_EQ(f.voteBars.size(), 1u);
  // The decimal channels 10,20,30 become 0A, 14, 1E behind a full alpha byte FF.
  EXPECT_EQ(f.voteBars[0].argb, 0xFF0A141Eu);
  EXPECT_TRUE(f.gameActive);
  EXPECT_EQ(f.gameKind, "quiz");
  EXPECT_EQ(f.gamePhase, "ask");
  EXPECT_EQ(f.gameNumber, 3) << "truncated toward zero";
  // Truncation gives -2 for -2.7, where rounding down would give -3.
  EXPECT_EQ(f.gamePlayers, -2);
  EXPECT_EQ(f.gameTitle, "Quiz");
  EXPECT_EQ(f.gameHeadline, "Q1");
  EXPECT_EQ(f.gameSub, "go");
  EXPECT_FLOAT_EQ(f.gameRemain, 8);
  EXPECT_FLOAT_EQ(f.gameDuration, 30);
  EXPECT_EQ(f.gamePacked, "UI\tx");
  EXPECT_EQ(f.gamePhoto, "g.jpg");
  EXPECT_EQ(f.lookWord, "party");
  EXPECT_FALSE(f.quiet);
  EXPECT_FALSE(f.showQr);
  // Flags at the top level are lenient: the number 1 and, for showTippersCard, the string "true"
  // both count as true. The hot field of a packed feed row is stricter.
  EXPECT_TRUE(f.tipEnabled);
  EXPECT_TRUE(f.showReactCard);
  EXPECT_TRUE(f.showTippersCard);
  // Members the render thread fills keep their defaults.
  EXPECT_EQ(f.theme, "club");
  EXPECT_EQ(f.qrCardLine, "");
}

// Converting a double outside the int range is undefined in C++, so the limit has to be applied
// before the cast.
TEST(DisplayReply, HugeGameNumbersStayInRange) {
  const OverlayFrame f = FrameFromDisplayReply(R"({"gameNumber":1e300,"gamePlayers":-1e300})");
  EXPECT_EQ(f.gameNumber, 2147483647);
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so its negation would
  // have a wider type.
  EXPECT_EQ(f.gamePlayers, -2147483647 - 1);
}

// The limit is one million seconds either way, about 11.6 days. 1e39 is beyond the largest float,
// so the clamp must come before the narrowing. 999999 lies just inside and passes unchanged;
// floats hold both numbers exactly, which allows exact comparison.
TEST(DisplayReply, ClockSecondsStayWithinElevenDays) {
  const OverlayFrame f = FrameFromDisplayReply(
      R"({"voteRemain":1e300,"voteClosedFor":4294967296,"voteDuration":1e39,"gameRemain":-1e300,"gameDuration":999999})");
  EXPECT_EQ(f.voteRemain, 1e6f);
  EXPECT_EQ(f.voteClosedFor, 1e6f);
  EXPECT_EQ(f.voteDuration, 1e6f);
  EXPECT_EQ(f.gameRemain, -1e6f);
  EXPECT_EQ(f.gameDuration, 999999.f);
}

// A row's fields are id, kind, name, text, photo, reactions, colour and hot, in that order.
TEST(FeedPacked, SkipsEmptyLinesAndDropsLinesWithoutId) {
  const auto feed = ParseFeedPacked(
      "m1\tshoutout\tAna\thi\tup/1.jpg\t🔥:2\t#aabbcc\t1\r\n"
      "\n"
      "\tphoto\tNo id\tdropped\t\t\t\t1\n");
  ASSERT_EQ(feed.size(), 1u);
  const ChatMsg& m = feed[0];
  EXPECT_EQ(m.id, "m1");
  EXPECT_EQ(m.kind, "shoutout");
  EXPECT_EQ(m.name, "Ana");
  EXPECT_EQ(m.text, "hi");
  EXPECT_EQ(m.photo, "up/1.jpg");
  EXPECT_EQ(m.reactions, "🔥:2");
  EXPECT_EQ(m.color, "#aabbcc");
  EXPECT_TRUE(m.hot) << "the CR was removed before the hot field was read";
}

struct HotCase {
  const char* name;
  std::string line;
  bool hot;
  std::string color;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of HotCase.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const HotCase& c, std::ostream* os) { *os << c.name; }

class FeedHotField : public ::testing::TestWithParam<HotCase> {};

TEST_P(FeedHotField, OnlyExactlyOneIsHot) {
  const auto feed = ParseFeedPacked(GetParam().line);
  // Stops the case here if no row came back, since the next lines index feed[0].
  ASSERT_EQ(feed.size(), 1u);
  EXPECT_EQ(feed[0].hot, GetParam().hot);
  EXPECT_EQ(feed[0].color, GetParam().color);
}

// The whole field must equal "1", so "11" and "true" fail. Only one trailing CR is removed: with
// two, the field is still "1" plus a CR and is not hot. Fields missing from a short line stay
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedHotField,
    ::testing::Values(HotCase{"One", "a\tk\tn\tt\tp\tr\tc\t1", true, "c"},
                      HotCase{"SpelledTrue", "a\tk\tn\tt\tp\tr\tc\ttrue", false, "c"},
                      HotCase{"Eleven", "a\tk\tn\tt\tp\tr\tc\t11", false, "c"},
                      HotCase{"NinthFieldIgnored", "a\tk\tn\tt\tp\tr\tc\t1\textra", true, "c"},
                      HotCase{"ShortLine", "a\tk", false, ""},
                      HotCase{"TwoCrsKeepOne", "a\tk\tn\tt\tp\tr\tc\t1\r\r", false, "c"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BarCase {
  const char* name;
  std::string line;
  int votes;
  uint32_t argb;
};
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class VoteBarLine : public ::testing::TestWithParam<BarCase> {};

TEST_P(VoteBarLine, ReadsVotesAndColour) {
  const auto bars = ParseVoteBars(GetParam().line);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].votes, GetParam().votes);
  EXPECT_EQ(bars[0].argb, GetParam().argb);
}

// Votes are read from the leading number; negative, non-numeric and too large values all give 0. A
// channel keeps its low eight bits, so 300 becomes 44 (2C). Channels not read keep their part of
// the default FF7A18, and reading stops at the first bad one: "5,x,9" gives 05 7A 18, and the 9 is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoteBarLine,
    ::testing::Values(BarCase{"Plain", "o\tRock\t12\t1,2,3", 12, 0xFF010203u},
                      BarCase{"NegativeAndShortColour", "o\tRock\t-3\t300,20", 0, 0xFF2C1418u},
                      BarCase{"LettersAndNoColour", "o\tRock\tabc\t", 0, 0xFFFF7A18u},
                      BarCase{"BlanksAndTrailingText", "o\tRock\t  7 votes\t 9, 8, 7x", 7, 0xFF090807u},
                      BarCase{"BeyondInt32", "o\tRock\t99999999999\t", 0, 0xFFFF7A18u},
                      BarCase{"BadSecondChannel", "o\tRock\t1\t5,x,9", 1, 0xFF057A18u},
                      BarCase{"EmptyIdAllowed", "\tRock\t2\t0,0,0", 2, 0xFF000000u}),
    [](const auto& info) { return std::string(info.param.name); });

// Row b has votes and a colour but no label, so it is dropped and c moves up to index 1. An empty
// id, by contrast, does not drop a bar.
TEST(VoteBars, KeepsOrderAndDropsEmptyLabels) {
  const auto bars = ParseVoteBars("a\tOne\t1\t\nb\t\t5\t1,2,3\r\nc\tTwo\t2\t\n");
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].label, "One");
  EXPECT_EQ(bars[1].id, "c");
}

// All three rows share the id x. The first has an empty reactions field and is passed over, the
// second supplies the result, and the third is not reached. An empty or unknown id gives an empty
// string.
TEST(OverlayFrame, ReactsFromFeedTakesTheFirstNonEmpty) {
  OverlayFrame f;
  f.feed = ParseFeedPacked("x\tk\tn\tt\tp\t\n"
                           "x\tk\tn\tt\tp\t👏:1\n"
                           "x\tk\tn\tt\tp\t🔥:9\n");
  EXPECT_EQ(ReactsFromFeed(f, "x"), "👏:1");
  EXPECT_EQ(ReactsFromFeed(f, ""), "");
  EXPECT_EQ(ReactsFromFeed(f, "y"), "");
}

TEST(OverlayFrame, SelfCopyKeepsAndMoveEmpties) {
  OverlayFrame f = FrameFromDisplayReply(
      R"({"text":"t","feedPacked":"a\tk\n","voteBars":"o\tL\t1\t\n"})");
  // Added by hand because the reply above fills only the feed and the vote bars; all three lists
  // need an entry for the checks below to mean anything.
  f.qrPrompts.push_back({L"Scan", L"me", 0, true});
  // Assigning through a reference avoids the warning some compilers give for a plain f = f. An
  // assignment that cleared its target before copying would lose the lists here.
  const OverlayFrame& same = f;
  f = same;
  EXPECT_EQ(f.feed.size(), 1u);
  EXPECT_EQ(f.voteBars.size(), 1u);
  EXPECT_EQ(f.qrPrompts.size(), 1u);
  EXPECT_EQ(f.text, "t");

  OverlayFrame shared;
  shared = std::move(f);
  EXPECT_EQ(shared.feed.size(), 1u);
  EXPECT_EQ(shared.text, "t");
  // Reading f after the move is deliberate. The standard leaves a moved-from string valid but with
  // unspecified content, so an empty source is a stricter rule that the frame itself has to keep.
  EXPECT_TRUE(f.feed.empty() && f.voteBars.empty() && f.qrPrompts.empty());  // NOLINT
  EXPECT_TRUE(f.text.empty());                                                 // NOLINT
}

}  // namespace
