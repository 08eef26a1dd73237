// The host script bridge: queue limits, the deck guard around jobs on decks
// 3 and 4, the video mixer memory, music checks and the loaded-deck reading.
#include <gtest/gtest.h>

#include <algorithm>

#include "plugin/PluginTestSupport.h"
#include "plugin/VideoWallPluginMac.h"

namespace {

// Members are destroyed in reverse order, so deck outlives the plugin that holds a pointer to it.
class BridgeTest : public ::testing::Test {
 protected:
  TempHome home;
  ScriptedHost deck;
  VideoWallPluginMac plugin;
  void SetUp() override { plugin.host = &deck; }
};

TEST_F(BridgeTest, QueueKeepsAtMost32TrimmedJobs) {
  // Forty jobs in one text against a limit of 32: the eight beyond it are dropped.
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "job " + std::to_string(i) + "\n";
  plugin.QueueVdj(forty);
  EXPECT_EQ(plugin.QueuedJobs(), 32u);

  VideoWallPluginMac other;
  other.host = &deck;
  // The carriage return and trailing spaces are cut off, and the empty and blank lines make no
  // job.
  other.QueueVdj("first\r\n\n  \nsecond   ");
  EXPECT_EQ(other.QueuedJobs(), 2u);
  other.DrainVdjJobs();
  EXPECT_EQ(deck.commands, (std::vector<std::string>{"first", "second"}));
}

TEST_F(BridgeTest, AtMostEightJobsRunPerFrame) {
  // Twelve jobs need two drains, 8 and then 4, and keep their order across them.
  for (int i = 0; i < 12; ++i) plugin.QueueVdj("step " + std::to_string(i));
  plugin.DrainVdjJobs();
  EXPECT_EQ(deck.commands.size(), 8u);
  EXPECT_EQ(deck.commands.front(), "step 0");
  plugin.DrainVdjJobs();
  ASSERT_EQ(deck.commands.size(), 12u);
  EXPECT_EQ(deck.commands.back(), "step 11");
}

TEST_F(BridgeTest, JobOnDeck3PutsAStoppedDeck1BackWhereItWas) {
  // The state of decks 1 and 2 before the job: the position 0.4213 comes back as "goto 42.13%".
  // Deck 2 is not playing, so no command is expected for it.
  deck.numbers = {{"dualdeckmode", 1}, {"deck 1 play", 1}, {"deck 1 song_pos", 0.4213}, {"deck 2 play", 0}};
  deck.strings = {{"deck 1 get_filepath", "/Music/A.mp3"}, {"deck 2 get_filepath", ""}};
  deck.onCommand = [&](const std::string& c) {
    if (c == "deck 3 play") deck.numbers["deck 1 play"] = 0;  // the host stops deck 1
  };
  plugin.QueueVdj("deck 3 play");
  plugin.DrainVdjJobs();
  EXPECT_EQ(deck.commands,
            (std::vector<std::string>{"dualdeckmode off", "deck 3 play", "deck 1 goto 42.13% & deck 1 play"}));
}

TEST_F(BridgeTest, JobOnDeck4ThatReplacedDeck2sTrackReloadsIt) {
  deck.numbers = {{"dualdeckmode", 0}, {"deck 1 play", 0}, {"deck 2 play", 1}, {"deck 2 song_pos", 0.5}};
  deck.strings = {{"deck 1 get_filepath", ""}, {"deck 2 get_filepath", "/Music/Say \"Hi\".mp3"}};
  // Swaps deck 2's file while the job runs. A changed path means that seeking alone would land in
  // the wrong track, so the load has to come before the goto and play.
  deck.onCommand = [&](const std::string& c) {
    if (c.rfind("deck 4 load", 0) == 0) deck.strings["deck 2 get_filepath"] = "/Music/Other.mp3";
  };
  plugin.QueueVdj("deck 4 load 'x'");
  plugin.DrainVdjJobs();
  ASSERT_EQ(deck.commands.size(), 2u);  // dual-deck mode was already off
  EXPECT_EQ(deck.commands[1], "deck 2 load \"/Music/Say Hi.mp3\" & deck 2 goto 50.00% & deck 2 play");
}

TEST_F(BridgeTest, LinkOffJobRemembersTheMixerAndRestoreSendsItBackTwice) {
  // The scripted host answers 1 for the flag whichever probe set it, so link, auto and fade to
  // black are all remembered as on.
  deck.numbers = {{"get_var '$tavro_vflag'", 1}, {"video_crossfader", 0.42}};
  plugin.QueueVdj("video_crossfader_link off & deck 3 video_level 100%\ntavro-video-restore");
  plugin.DrainVdjJobs();
  const auto& c = deck.commands;
  ASSERT_GE(c.size(), 5u);
  // Each probe copies a mixer state into the variable, which is then read back. All three must run
  // before the job, since the job itself switches the link off.
  EXPECT_EQ(c[0], "video_crossfader_link ? set '$tavro_vflag' 1 : set '$tavro_vflag' 0");
  EXPECT_EQ(c[1], "video_crossfader_auto ? set '$tavro_vflag' 1 : set '$tavro_vflag' 0");
  EXPECT_EQ(c[2], "video_fadetoblack ? set '$tavro_vflag' 1 : set '$tavro_vflag' 0");
  EXPECT_EQ(c[3], "video_crossfader_link off & deck 3 video_level 100%");
  // The restore word is not sent to the host as it stands; this script takes its place, with the
  // remembered position 0.42.
  const std::string restore = VideoRestoreScript(true, true, true, 0.42);
  EXPECT_EQ(std::count(c.begin(), c.end(), restore), 2);
}

TEST(VideoRestore, CrossfaderPositionsBecomePercentages) {
  EXPECT_NE(VideoRestoreScript(false, false, false, 0.42).find("video_crossfader_link off & video_crossfader 42%"),
            std::string::npos);
  // Values such as 0.42 are taken as fractions and become 42%, while 75 is already a percentage;
  // negative ones are raised to 0.
  EXPECT_NE(VideoRestoreScript(false, false, false, 75).find("video_crossfader 75%"), std::string::npos);
  EXPECT_NE(VideoRestoreScript(false, false, false, -3).find("video_crossfader 0%"), std::string::npos);
  const std::string linked = VideoRestoreScript(true, false, true, 0.3);
  // With the link on, no position is sent. The trailing space in the search text keeps
  // video_crossfader_link and video_crossfader_auto from matching.
  EXPECT_EQ(linked.find("video_crossfader "), std::string::npos);
  EXPECT_NE(linked.find(" & video_crossfader_auto off & video_fadetoblack on"), std::string::npos);
  // rfind from position 0 tests the start of the script: deck 3 is silenced before it is stopped.
  EXPECT_EQ(linked.rfind("deck 3 level 0% & deck 3 stop", 0), 0u);
}

TEST_F(BridgeTest, LoadedDecksFallBackThroughTheQueriesWhileTheCheckIsOn) {
  deck.strings = {
      {"deck 1 get_loaded_song 'title'", "0"},  // "0" counts as none
      {"deck 1 get_loaded_song 'artist'", "false"},
      {"deck 1 get_title", "Song One  "},
      {"deck 1 get_artist", "Artist One"},
      {"deck 2 get_loaded_song 'filepath'", "C:\\Music\\Track Two.flac"},
      {"deck 3 get_filepath", "/m/.hidden"},
  };
  deck.numbers = {{"deck 4 loaded", 0}};
  // Leftover texts, to show that a deck reported as not loaded has them cleared rather than kept.
  plugin.SetDeckTexts(4, "Old", "Old");
  plugin.SetTwitchCheck(true);
  WaitClockPast(0.6);
  plugin.ReadTwitchDecks();
  std::string t, a;
  plugin.DeckTexts(1, t, a);
  EXPECT_EQ(t, "Song One");
  EXPECT_EQ(a, "Artist One");
  plugin.DeckTexts(2, t, a);
  // Deck 2 answers with a file path alone, so the title is the file name without folder and
  // extension, split at backslashes too, and the artist stays empty.
  EXPECT_EQ(t, "Track Two");
  EXPECT_EQ(a, "");
  plugin.DeckTexts(3, t, a);
  EXPECT_EQ(t, ".hidden");  // a leading dot is no extension
  plugin.DeckTexts(4, t, a);
  EXPECT_EQ(t, "");  // nothing loaded
}

TEST_F(BridgeTest, DeckTextsAreClearedWhileTheCheckIsOff) {
  plugin.SetDeckTexts(2, "Title", "Artist");
  WaitClockPast(1.1);
  plugin.ReadTwitchDecks();
  std::string t, a;
  plugin.DeckTexts(2, t, a);
  EXPECT_EQ(t + a, "");
  // With the check off, the texts are cleared without a single query to the host.
  EXPECT_TRUE(deck.asked.empty());
}

}  // namespace
