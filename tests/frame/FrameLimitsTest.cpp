// Absurd display replies are cut to what the cards can show before anything
// is laid out: long texts end on a whole character, lists keep what their
// card shows.
#include <gtest/gtest.h>

#include <string>

#include "plugin/frame/DisplayReply.h"
#include "plugin/frame/FrameLimits.h"

namespace {

// Code points of a UTF-8 text; -1 when it does not decode cleanly (a cut in
// the middle of a sequence leaves a lead byte without its continuation).
long CodePoints(const std::string& s) {
  long n = 0;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return -1;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
    i += len;
    ++n;
  }
  return n;
}

std::string Repeat(const std::string& unit, size_t n) {
  std::string out;
  out.reserve(unit.size() * n);
  for (size_t i = 0; i < n; ++i) out += unit;
  return out;
}

struct CutCase {
  const char* name;
  std::string unit;  // repeated to a megabyte or so
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class LongName : public ::testing::TestWithParam<CutCase> {};

// A megabyte-long name, text and vote title, in plain letters, accented
// letters, emoji given raw and emoji given as JSON surrogate escapes, keep
// their first characters whole.
TEST_P(LongName, IsCutToItsCardOnAWholeCharacter) {
  const std::string big = Repeat("a" + GetParam().unit, 1 << 18);
  const std::string body = "{\"name\":\"" + big + "\",\"text\":\"" + big + "\",\"voteTitle\":\"" + big +
                           "\",\"gameHeadline\":\"" + big + "\",\"featuredId\":\"" + big + "\"}";
  const OverlayFrame f = FrameFromDisplayReply(body);
  EXPECT_EQ(CodePoints(f.name), static_cast<long>(FrameLimits::kNameChars));
  EXPECT_EQ(CodePoints(f.text), static_cast<long>(FrameLimits::kTextChars));
  EXPECT_EQ(CodePoints(f.voteTitle), static_cast<long>(FrameLimits::kTextChars));
  EXPECT_EQ(CodePoints(f.gameHeadline), static_cast<long>(FrameLimits::kTextChars));
  EXPECT_EQ(CodePoints(f.featuredId), static_cast<long>(FrameLimits::kWordChars));
  EXPECT_EQ(f.name.substr(0, 1), "a");
}

INSTANTIATE_TEST_SUITE_P(Scripts, LongName,
                         ::testing::Values(CutCase{"Ascii", "b"}, CutCase{"Accented", "\xC3\xA9"},
                                           CutCase{"RawEmoji", "\xF0\x9F\x98\x80"},
                                           CutCase{"EscapedPair", "\\ud83d\\ude00"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLimits, ShortTextsPassUnchanged) {
  const std::string body =
      "{\"name\":\"Ana \xF0\x9F\x98\x80\",\"reactions\":\"\xF0\x9F\x94\xA5:3,\xF0\x9F\x98\x80:2\","
      "\"gamePacked\":\"UI\\tfrom\\tvon\\nTEAM\\tRed\\t3\\t4\\n\"}";
  const OverlayFrame f = FrameFromDisplayReply(body);
  EXPECT_EQ(f.name, "Ana \xF0\x9F\x98\x80");
  EXPECT_EQ(f.reactions, "\xF0\x9F\x94\xA5:3,\xF0\x9F\x98\x80:2");
  EXPECT_EQ(f.gamePacked, "UI\tfrom\tvon\nTEAM\tRed\t3\t4\n");
}

TEST(FrameLimits, HundredThousandVoteBarsGiveTheFourACardShows) {
  std::string bars;
  for (int i = 0; i < 100000; ++i) bars += "o" + std::to_string(i) + "\\tOption " + std::to_string(i) + "\\t1\\t1,2,3\\n";
  const OverlayFrame f = FrameFromDisplayReply("{\"voteBars\":\"" + bars + "\"}");
  ASSERT_EQ(f.voteBars.size(), FrameLimits::kVoteBars);
  EXPECT_EQ(f.voteBars[0].label, "Option 0");
  EXPECT_EQ(f.voteBars[3].label, "Option 3");
}

TEST(FrameLimits, HugeFeedKeepsTheNewestTwelveLinesCut) {
  // Twelve lines of 700 KB each, then more lines: the newest stay.
  const std::string huge = Repeat("\xE2\x82\xAC", 240000);  // about 700 KB of euro signs
  std::string packed;
  for (int i = 0; i < 20; ++i)
    packed += "p" + std::to_string(i) + "\\tshoutout\\t" + huge + "\\t" + huge + "\\t\\t" +
              Repeat("\xF0\x9F\x94\xA5:1,", 50000) + "\\t#ff0000\\t1\\n";
  const OverlayFrame f = FrameFromDisplayReply("{\"feedPacked\":\"" + packed + "\"}");
  ASSERT_EQ(f.feed.size(), FrameLimits::kFeedLines);
  EXPECT_EQ(f.feed.front().id, "p8");
  EXPECT_EQ(f.feed.back().id, "p19");
  for (const ChatMsg& m : f.feed) {
    EXPECT_EQ(CodePoints(m.name), static_cast<long>(FrameLimits::kNameChars));
    EXPECT_EQ(CodePoints(m.text), static_cast<long>(FrameLimits::kTextChars));
    EXPECT_LE(m.reactions.size(), FrameLimits::kReactions * 8);
    EXPECT_TRUE(m.hot);
  }
}

TEST(FrameLimits, FiftyThousandReactionsKeepTheFirstEntries) {
  std::string r;
  for (int i = 0; i < 50000; ++i) r += std::string(i ? "," : "") + "\xF0\x9F\x98\x80:" + std::to_string(i);
  r += "," + Repeat("\xF0\x9F\x98\x80", 100) + ":1";
  const OverlayFrame f = FrameFromDisplayReply("{\"reactions\":\"" + r + "\"}");
  EXPECT_EQ(f.reactions.rfind("\xF0\x9F\x98\x80:0,\xF0\x9F\x98\x80:1,", 0), 0u);
  size_t entries = 1;
  for (char c : f.reactions) entries += c == ',';
  EXPECT_EQ(entries, FrameLimits::kReactions);
  // One long entry on its own is cut on a whole character.
  const std::string one = CapReactions(Repeat("\xF0\x9F\x98\x80", 100) + ":1");
  EXPECT_EQ(CodePoints(one), static_cast<long>(FrameLimits::kReactionChars));
}

TEST(FrameLimits, GameRecordsAreBoundedInCountAndLength) {
  std::string packed;
  for (int i = 0; i < 5000; ++i) packed += "PIN\\t" + std::to_string(i) + "\\n";
  packed += "TEAM\\t" + Repeat("\xC3\xA9", 5000) + "\\n";
  OverlayFrame f = FrameFromDisplayReply("{\"gamePacked\":\"" + packed + "\"}");
  size_t lines = 1;
  for (char c : f.gamePacked) lines += c == '\n';
  EXPECT_EQ(lines, FrameLimits::kGameRecords);
  EXPECT_EQ(f.gamePacked.rfind("PIN\t0\nPIN\t1\n", 0), 0u);

  f = FrameFromDisplayReply("{\"gamePacked\":\"UI\\tx\\nTEAM\\t" + Repeat("\xC3\xA9", 5000) + "\\n\"}");
  const std::string last = f.gamePacked.substr(f.gamePacked.find('\n') + 1);
  EXPECT_LE(last.size(), FrameLimits::kGameRecordBytes);
  EXPECT_GT(last.size(), FrameLimits::kGameRecordBytes - 2);
  EXPECT_GT(CodePoints(last), 0);
}

}  // namespace
