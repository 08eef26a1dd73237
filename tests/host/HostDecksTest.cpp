// The host program's simulated decks answer the script texts the plug-in
// sends and log every command.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/HostDecks.h"
#include "host/PluginModule.h"

namespace {

// Checks the simulated decks by sending them script text and reading back answers, deck and mixer
// snapshots, and the command log. Queries go through two helpers that turn a negative result into
// a marker, so a refused query stays distinct from an empty or zero answer. Tests that load songs
// first create a real file and delete its folder at the end.
std::string Text(HostDecks& d, const char* q) {
  char buf[512] = {0};
  return d.GetStringInfo(q, buf, sizeof buf) >= 0 ? std::string(buf) : std::string("<fail>");
}

// A refused query gives -99, so an empty deck's 0 differs from deck 9, which is refused.
double Number(HostDecks& d, const char* q) {
  double v = -99;
  return d.GetInfo(q, &v) >= 0 ? v : -99;
}

TEST(HostDecks, AnswersDeckQueriesOfThePlugin) {
  HostDecks d;
  EXPECT_EQ(Text(d, "get_title"), "Night Drive");
  EXPECT_EQ(Text(d, "get_artist"), "Demo Artist");
  EXPECT_EQ(Text(d, "deck left get_loaded_song 'title'"), "Night Drive");
  EXPECT_EQ(Text(d, "deck 2 get_title_artist"), "Second Artist - Sunrise");
  EXPECT_EQ(Text(d, "deck 2 get_filepath"), "/music/Second Artist - Sunrise.mp3");
  EXPECT_EQ(Text(d, "deck 3 get_loaded_song 'filepath'"), "");
  EXPECT_EQ(Number(d, "deck 3 loaded"), 0);
  EXPECT_EQ(Number(d, "deck 1 play"), 1);
  EXPECT_EQ(Number(d, "dualdeckmode"), 1);
  EXPECT_EQ(Number(d, "video_crossfader"), 0.5);
  EXPECT_EQ(Number(d, "deck 9 play"), -99);
  EXPECT_EQ(Text(d, "nonsense"), "<fail>");
}

// A song file in a fresh folder (the decks load only files that exist).
std::string SongFile(const std::string& name) {
  // The process id keeps test processes running at the same time out of each other's folder. Calls
  // within one process share it, so removing it deletes every song made there.
  const auto dir = std::filesystem::temp_directory_path() / ("host-decks-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / name;
  // The temporary stream closes at the end of this statement, so the bytes are written before a
  // deck looks for the file.
  std::ofstream(file) << "tone";
  return file.string();
}

TEST(HostDecks, RunsMixerStepsAndLogsEveryCommand) {
  HostDecks d;
  const std::string song = SongFile("Game Tune.mp3");
  d.SendCommand(("deck 3 load \"" + song + "\" & deck 3 play & deck 3 level 40% & deck 3 video_level 100%").c_str());
  SimDeck three = d.Deck(3);
  EXPECT_TRUE(three.playing);
  EXPECT_EQ(three.title, "Game Tune");
  EXPECT_DOUBLE_EQ(three.level, 0.4);
  EXPECT_FALSE(d.Deck(1).playing);  // dual-deck mode: deck 3 took deck 1's place
  d.SendCommand("dualdeckmode off & video_crossfader_link off & video_crossfader 42% & video_fadetoblack on");
  SimMixer m = d.Mixer();
  EXPECT_FALSE(m.dualDeck);
  EXPECT_FALSE(m.link);
  EXPECT_DOUBLE_EQ(m.crossfader, 0.42);
  EXPECT_TRUE(m.fadeToBlack);
  d.SendCommand("deck 1 goto 25.00% & deck 1 play");
  EXPECT_TRUE(d.Deck(1).playing);
  EXPECT_DOUBLE_EQ(d.Deck(1).position, 0.25);
  // The log counts SendCommand calls, not steps: the first call held four steps and added one
  // entry. The failing command below is logged too.
  EXPECT_EQ(d.Commands().size(), 3u);
  EXPECT_LT(d.SendCommand("deck 1 explode"), 0);
  EXPECT_EQ(d.Commands().size(), 4u);
  std::filesystem::remove_all(std::filesystem::path(song).parent_path());
}

TEST(HostDecks, ConditionalsSetScriptVariables) {
  HostDecks d;
  EXPECT_EQ(d.SendCommand("video_crossfader_link ? set '$tavro_vflag' 1 : set '$tavro_vflag' 0"), 0);
  EXPECT_EQ(Number(d, "get_var '$tavro_vflag'"), 1);
  // Fade to black starts off, so the branch after the colon runs and overwrites the 1 stored
  // above.
  d.SendCommand("video_fadetoblack ? set '$tavro_vflag' 1 : set '$tavro_vflag' 0");
  EXPECT_EQ(Number(d, "var '$tavro_vflag'"), 0);
  EXPECT_EQ(Text(d, "get_var '$tavro_vflag'"), "0");
}

TEST(HostDecks, SearchScriptLooksUpTheCleanedTitle) {
  HostDecks d;
  d.SendCommand(
      "set $tavroCats `setting 'OnlineCatalogs'` & setting 'searchInDB' 1 & get_text 'Song Title' & param_cast text & "
      "search & wait 800ms & setting 'OnlineCatalogs' `$tavroCats`");
  EXPECT_EQ(d.LastSearch(), "Song Title");
  // Only an & outside quotes and backticks separates steps. This text has four of them but gives
  // three pieces, where a plain split would give five.
  EXPECT_EQ(SplitScript("a & 'x & y' & `b & c`").size(), 3u);
}

TEST(HostDecks, TimeMovesThePlayingDeck) {
  HostDecks d;
  const double before = d.SongPosBeats();
  d.Tick(2.0);
  // Tick takes seconds, so 2.0 x 120 / 60 is 4 beats, without waiting in real time.
  EXPECT_NEAR(d.SongPosBeats() - before, 4.0, 1e-9);  // 120 beats a minute
}

TEST(PluginModule, BundleExecutablePaths) {
  // The executable carries the bundle's name without its extension, and a trailing slash on the
  // path makes no difference.
  EXPECT_EQ(BundleExecutable("/x/Tavro Video Wall.bundle"), "/x/Tavro Video Wall.bundle/Contents/MacOS/Tavro Video Wall");
  EXPECT_EQ(BundleExecutable("/x/A.app/"), "/x/A.app/Contents/MacOS/A");
  PluginModule m;
  std::string error;
  EXPECT_FALSE(OpenPluginModule("/nonexistent/None.bundle", m, error));
  EXPECT_NE(error.find("cannot load"), std::string::npos);
}

TEST(HostDecks, AFileThatIsNotThereDoesNotLoad) {
  HostDecks d;
  const std::string song = SongFile("Clip - Tune's \"Best\".flac");
  // Backticks enclose the path because it holds both an apostrophe and double quotes. The freshly
  // loaded song has no cue 1, so the goto after the colon runs, and the play step still follows.
  EXPECT_EQ(d.SendCommand(("deck 4 load `" + song + "` & deck 4 has_cue 1 ? deck 4 goto_cue 1 : deck 4 goto 60000ms & deck 4 play").c_str()), 0);
  EXPECT_EQ(Text(d, "deck 4 get_filepath"), song);
  EXPECT_TRUE(d.Deck(4).playing);
  // Position is a fraction of the length in seconds: 60000 ms into a 240 second song would be
  // 0.25.
  EXPECT_DOUBLE_EQ(d.Deck(4).position, 60.0 / d.Deck(4).length);
  // A failed load also empties the deck, so the earlier song is gone and the play step leaves it
  // stopped.
  EXPECT_LT(d.SendCommand("deck 4 load '/no/such/song.flac' & deck 4 play"), 0);
  EXPECT_EQ(Text(d, "deck 4 get_filepath"), "");
  EXPECT_EQ(Text(d, "deck 4 get_title"), "");
  EXPECT_FALSE(d.Deck(4).playing);
  EXPECT_EQ(Number(d, "deck 4 loaded"), 0);
  std::filesystem::remove_all(std::filesystem::path(song).parent_path());
}

}  // namespace
