// The music bingo booth against a recording wall: the ticket form, the build
// phases' bars and texts, the source pop-up, the strip size, the tables
// refilled when what they show changes (marks included), and the Live pane.
#include "GamesSupport.h"
#include "BoothProbe.h"
#include "booth/MacViews.h"
#include "booth/games/GamesMusic.h"

#include <QJsonArray>
#include <QProgressBar>

using namespace linktest;

namespace {

// Leaving out the game gives an empty object, and passing {} as the list gives an empty song list,
// so either half can be tested without the other.
QJsonObject Playlist(const QJsonObject& list, const QJsonObject& game = {}) {
  return {{"musicPlaylist", list}, {"game", game}};
}

// The default of -1 equals no index, so every song is then marked as present. With missingAt 3,
// only "Song 3" carries a true flag.
QJsonArray Songs(int n, int missingAt = -1) {
  QJsonArray a;
  for (int i = 0; i < n; ++i)
    a.append(
        QJsonObject {{"title", QStringLiteral("Song %1").arg(i)}, {"artist", "Band"}, {"missing", i == missingAt}});
  return a;
}

}  // namespace

class GamesMusic : public GamesTest {
 protected:
  // Looked up afresh on each call rather than kept, because a test may reset and rebuild the booth
  // between cases and an old pointer would not outlive that.
  MacMusicBingoPane* Music() { return In(booth)._gamesTab->game<MacMusicBingoPane>(); }
  // Values come in the order of phaseBars(), so the expected lists compare position by position.
  QList<int> Bars() {
    QList<int> out;
    for (QProgressBar* bar : Music()->phaseBars()) out << bar->value();
    return out;
  }
  QString StatusLine() { return Music()->listLine()->text(); }
};

TEST_F(GamesMusic, BuildPhasesTextsAndControlsFollowTheSongList) {
  struct BuildCase {
    const char* name;
    QJsonObject list;
    QString status;
    QList<int> bars;
    bool buildOn, verifyOn;
  };
  // In the first case the first bar reads 35 from pct although p1 is 0, the -1 of p2 reads as 0,
  // p3 gives 50 and the absent fourth phase gives 0. A build without percentages shows 2 on the
  // first bar. A list in use without a count is described with 90 songs, and a used list with 30
  // songs keeps its ready text even though an error came along. Verify is on for "ready" alone,
  // while build is off for "building" and "inuse".
  const BuildCase cases[] = {
      {"building with progress",
       {{"status", "building"},
        {"progress", QJsonObject {{"label", "Reading plays"},
                                  {"current", 3},
                                  {"total", 10},
                                  {"p1", 0},
                                  {"pct", 35},
                                  {"p2", -1},
                                  {"p3", 50}}}},
       "Reading plays  (3 / 10)",
       {35, 0, 50, 0},
       false,
       false},
      {"building, label only",
       {{"status", "building"}, {"progress", QJsonObject {{"label", "Decks"}}}},
       "Decks",
       {2, 0, 0, 0},
       false,
       false},
      {"building, nothing yet", {{"status", "building"}}, "Building song list…", {2, 0, 0, 0}, false, false},
      {"in use without a count",
       {{"status", "inuse"}},
       "List in use for this game (90 songs).",
       {0, 0, 0, 0},
       false,
       false},
      {"used keeps its count over an error",
       {{"status", "used"}, {"count", 30}, {"error", "Decks busy"}},
       "30 songs ready. Refresh a row to swap, or Build list again.",
       {100, 100, 100, 100},
       true,
       false},
      {"failed",
       {{"status", "failed"}, {"error", "VirtualDJ did not answer"}},
       "VirtualDJ did not answer",
       {0, 0, 0, 0},
       true,
       false},
      {"nothing",
       {},
       "Pick Recent, one of your VirtualDJ lists, or a category — then Build list.",
       {0, 0, 0, 0},
       true,
       false},
      {"ready from a list",
       {{"status", "ready"}, {"count", 30}, {"filter", QJsonObject {{"type", "list"}, {"list", "Friday"}}}},
       "30 songs from your list \"Friday\". Refresh a row or Build list again.",
       {100, 100, 100, 100},
       true,
       true},
      {"ready from a category",
       {{"status", "ready"}, {"count", 40}, {"filter", QJsonObject {{"type", "category"}, {"category", "80s"}}}},
       "40 songs from 80s. Refresh a row or Build list again.",
       {100, 100, 100, 100},
       true,
       true},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new booth for each case keeps the texts, bars and pane choice of one status from colouring
    // the next.
    booth.reset();
    Build();
    ASSERT_TRUE(Tap("musicbingo"));
    ASSERT_TRUE(Tap("build"));
    State(Playlist(c.list));
    EXPECT_EQ(StatusLine(), c.status);
    EXPECT_EQ(Music()->songsLine()->text(), c.status);
    EXPECT_EQ(Bars(), c.bars);
    EXPECT_EQ(Btn("music-playlist-build")->isEnabled(), c.buildOn);
    EXPECT_EQ(Btn("music-playlist-verify")->isEnabled(), c.verifyOn);
    // The source pop-up is locked together with the build button, so the source can't be changed
    // while a build is running or the list is in use.
    EXPECT_EQ(Music()->source()->isEnabled(), c.buildOn);
  }
}

TEST_F(GamesMusic, TheSourcePopUpAndTheBuildRequest) {
  Build();
  ASSERT_TRUE(Tap("musicbingo"));
  State(
      Playlist({{"lists", QJsonArray {QJsonObject {{"name", "Friday"}, {"count", 40}}, QJsonObject {{"name", "Mine"}}}},
                {"categories", QJsonArray {QJsonObject {{"name", "80s"}, {"count", 12}}}}}));
  // Recent plays come first, then the lists with their prefix, then the categories without one.
  // The count in brackets is left out for an entry that has none, as with "Mine".
  QStringList titles;
  for (int i = 0; i < Music()->source()->count(); ++i) titles << Music()->source()->itemText(i);
  EXPECT_EQ(titles, (QStringList {"Recent plays", "List · Friday (40)", "List · Mine", "80s (12)"}));
  // Index 1 is the title "List · Friday (40)", yet the request below must carry the bare name
  // "Friday".
  Choose(Music()->source(), "musicType", 1);
  Slide("songCount", 45);
  // Cleared after the pop-up and the slider have been set, so the wait below counts only the
  // request from the press.
  wall.clearLog();
  Press("music-playlist-build");
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
  EXPECT_EQ(
      LastBody("/api/game-action"),
      (QJsonObject {{"action", "music-playlist-build"}, {"type", "list"}, {"songCount", 45}, {"list", "Friday"}}));
}

// The Tickets pane says the strip the wall deals: 15 songs a card, every
// playable song of the list once, 2 to 6 cards.
TEST_F(GamesMusic, TheStripSizeIsTheOneTheWallDeals) {
  Build();
  ASSERT_TRUE(Tap("musicbingo"));
  // No list yet: as many songs as the list will hold.
  for (const auto& [songs, strip] : {std::pair {30, 2}, {31, 3}, {45, 3}, {46, 4}, {75, 5}, {76, 6}, {90, 6}}) {
    SCOPED_TRACE(songs);
    Slide("songCount", songs);
    EXPECT_EQ(Music()->stripLine()->text(), QStringLiteral("strip of %1, covers every song").arg(strip));
  }
  // At 90 the slider alone would give a strip of 6, which no list case expects, so a pane that
  // went on reading the slider would fail each of them.
  Slide("songCount", 90);
  struct ListCase {
    const char* name;
    QJsonObject list;
    int strip;
  };
  // The wall's strip of 4 wins over the 2 that 16 songs would give. A strip of 0 counts as not
  // sent, so 40 songs give 3. Of 31 songs one is missing, which leaves 30 and a strip of 2 instead
  // of 3. With 15 songs, one below the minimum, even the strip of 4 that was sent is passed over
  // for 2.
  const ListCase cases[] = {
      {"the wall's own strip", {{"status", "used"}, {"count", 16}, {"strip", 4}}, 4},
      {"a built list of 40, no strip sent", {{"status", "ready"}, {"count", 40}, {"strip", 0}, {"songs", Songs(40)}}, 3},
      {"missing songs never play", {{"status", "ready"}, {"count", 31}, {"songs", Songs(31, 4)}}, 2},
      {"a list too short to play", {{"status", "used"}, {"count", 15}, {"strip", 4}}, 2},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The booth is shared by these cases, so each state must fully replace what the one before it
    // left on the line.
    State(Playlist(c.list));
    EXPECT_EQ(Music()->stripLine()->text(), QStringLiteral("strip of %1, covers every song").arg(c.strip));
  }
}

// A list the wall built but that holds fewer songs than a game needs says
// the minimum instead of "ready".
TEST_F(GamesMusic, AShortListSaysTheMinimum) {
  Build();
  ASSERT_TRUE(Tap("musicbingo"));
  State(Playlist({{"status", "ready"}, {"count", 12}, {"songs", Songs(12)}}));
  EXPECT_EQ(Music()->listLine()->text(),
            QStringLiteral("A game needs at least 16 songs; this list has 12. Pick a bigger list or category, then "
                           "Build list."));
  // 16 is the lowest count that passes, so this pins the edge of the rule as well as the return to
  // the ordinary text.
  State(Playlist({{"status", "ready"}, {"count", 16}, {"songs", Songs(16)}}));
  EXPECT_EQ(Music()->listLine()->text(), QStringLiteral("16 songs ready. Refresh a row to swap, or Build list again."));
}

TEST_F(GamesMusic, TablesRefillWhenAMarkChangesAndKeepTheirSelection) {
  Build();
  ASSERT_TRUE(Tap("musicbingo"));
  // Ten songs are too few for a game, but the table is still filled from them.
  State(Playlist({{"status", "ready"}, {"count", 10}, {"songs", Songs(10)}}));
  ASSERT_EQ(In(booth)._lists->rows("musicSong").size(), 10);
  // Row 6 is chosen so that it survives a refill of ten rows and falls outside the later one of
  // five.
  Table("musicSong")->selectIndex(6);
  // Song 3 goes missing: shown at once, the selection kept.
  State(Playlist({{"status", "ready"}, {"count", 10}, {"songs", Songs(10, 3)}}));
  EXPECT_EQ(In(booth)._lists->rows("musicSong").at(3).mark, QStringLiteral("missing"));
  EXPECT_EQ(Table("musicSong")->selectedIndex(), 6);
  // Fewer rows than the selected index: nothing selected.
  State(Playlist({{"status", "ready"}, {"count", 5}, {"songs", Songs(5)}}));
  EXPECT_EQ(Table("musicSong")->selectedIndex(), -1);
  // The last played song loses "now" when the game stops.
  const QJsonArray played {QJsonObject {{"title", "A"}}, QJsonObject {{"title", "B"}}, QJsonObject {{"title", "C"}}};
  // The game is paused, not playing, and its last played song must still carry "now". The total in
  // "3 of 30" comes from songTotal, as the list passed with it is empty.
  QJsonObject game {
      {"kind", "musicbingo"}, {"active", true}, {"phase", "paused"}, {"played", played}, {"songTotal", 30}};
  State(Playlist({}, game));
  ASSERT_EQ(In(booth)._lists->rows("musicPlayed").size(), 3);
  EXPECT_EQ(In(booth)._lists->rows("musicPlayed").at(2).mark, QStringLiteral("now"));
  EXPECT_EQ(Music()->playedLine()->text(), QStringLiteral("3 of 30 played"));
  // The active flag stays true, so it is the change of phase alone that must take the mark away.
  game.insert("phase", "results");
  State(Playlist({}, game));
  EXPECT_EQ(In(booth)._lists->rows("musicPlayed").at(2).mark, QString());
  // Players only while the game is music bingo.
  game.insert("roster", QJsonArray {QJsonObject {{"voter", "v1"}, {"name", "Ann"}}});
  State(Playlist({}, game));
  EXPECT_EQ(In(booth)._lists->rows("musicPeople").size(), 1);
  // The roster is left in the game, so the table has to empty because of the kind and not for want
  // of players.
  game.insert("kind", "quiz");
  State(Playlist({}, game));
  EXPECT_TRUE(In(booth)._lists->rows("musicPeople").isEmpty());
}

TEST_F(GamesMusic, TheTicketFormAndTheLiveButtons) {
  Build();
  ASSERT_TRUE(Tap("musicbingo"));
  // Paper only excludes the mixed, pay and count choices, so their rows must disappear as soon as
  // the flag is set, with no state from the wall in between.
  Flag("musicPaper", true);
  EXPECT_TRUE(Music()->mixedRow()->isHidden());
  EXPECT_TRUE(Music()->payRow()->isHidden());
  EXPECT_TRUE(Music()->countRow()->isHidden());
  EXPECT_EQ(MacEnglishKey(Music()->ticketNote(), "macEng"),
            QStringLiteral("Paper tickets only. On Live, call the open prize, then Claim verified or False claim."));
  // Paper is switched off first because it hides the mixed row. The two choices exclude each
  // other: with mixed on, it is the paper row that goes.
  Flag("musicPaper", false);
  Flag("musicMixed", true);
  Flag("musicPay", true);
  EXPECT_TRUE(Music()->paperRow()->isHidden());
  EXPECT_TRUE(Music()->countRow()->isHidden());
  EXPECT_TRUE(Music()->teamRows().at(0)->isHidden());

  const QJsonObject claim {{"voter", "v1"}};
  // An empty openStage means no prize can be called. The button stays in view but is disabled, and
  // its title gives the reason.
  QJsonObject game {
      {"kind", "musicbingo"}, {"active", true}, {"phase", "play"}, {"physicalTickets", true}, {"openStage", ""}};
  State(Playlist({}, game));
  EXPECT_FALSE(Music()->callButton()->isHidden());
  EXPECT_FALSE(Music()->callButton()->isEnabled());
  EXPECT_EQ(Music()->callButton()->title(), QStringLiteral("No prize open"));
  game.insert("openStage", "twoline");
  State(Playlist({}, game));
  EXPECT_EQ(Music()->callButton()->title(), QStringLiteral("Call 2 lines"));
  EXPECT_TRUE(Music()->callButton()->isEnabled());
  // Continue and a waiting claim are set together to check which one wins: the claim pair shows,
  // and both the continue and the call button give way until it is settled.
  game.insert("musicContinue", true);
  game.insert("claimsWaiting", QJsonArray {claim});
  State(Playlist({}, game));
  EXPECT_TRUE(Music()->continueButton()->isHidden());
  EXPECT_FALSE(Music()->claimOkButton()->isHidden());
  EXPECT_TRUE(Music()->claimOkButton()->isEnabled());
  EXPECT_TRUE(Music()->callButton()->isHidden());
  // The sale panel shows only with music bingo chosen.
  game.insert("ticketSale", QJsonObject {{"open", true}, {"code", "EVT-1"}});
  State(Playlist({}, game));
  EXPECT_FALSE(Music()->salePanel()->isHidden());
  EXPECT_EQ(Music()->saleLine()->text(), QStringLiteral("EVT-1"));
  // The state sent next still holds a running music bingo game with its sale open, so the panel
  // must go by the game chosen in the booth and not by the one on the wall.
  ASSERT_TRUE(Tap("quiz"));
  State(Playlist({}, game));
  EXPECT_TRUE(Music()->salePanel()->isHidden());
  // Print Tickets clamps its count.
  ASSERT_TRUE(Tap("musicbingo"));
  // An empty field and a 0 both fall back to 100, 5000 is cut to 1000, and 12 passes unchanged.
  for (const auto& [typed, sent] : {std::pair {"", 100}, {"0", 100}, {"5000", 1000}, {"12", 12}}) {
    Type("musicTicketN", QString::fromLatin1(typed));
    // Cleared in each round, or the request of the round before would satisfy the wait and its
    // body would be read instead.
    wall.clearLog();
    Press("music-tickets-pdf");
    ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
    EXPECT_EQ(LastBody("/api/game-action").value("count").toInt(), sent) << typed;
  }
}

TEST_F(GamesMusic, AFirstBuildSeenSwitchesToTheBuildPaneOnce) {
  Build();
  ASSERT_TRUE(Tap("musicbingo"));
  EXPECT_EQ(In(booth)._gamesTab->pane(), QStringLiteral("play"));
  // The booth has seen no build before this state, so it moves from "play" to "build" by itself.
  State(Playlist({{"status", "building"}, {"songs", Songs(3)}}));
  EXPECT_EQ(In(booth)._gamesTab->pane(), QStringLiteral("build"));
  ASSERT_TRUE(Tap("play"));
  // The same building state again must leave the DJ on the pane just chosen; otherwise each poll
  // during a build would pull the booth back.
  State(Playlist({{"status", "building"}, {"songs", Songs(3)}}));
  EXPECT_EQ(In(booth)._gamesTab->pane(), QStringLiteral("play"));
  State(Playlist({{"status", "ready"}, {"count", 3}, {"songs", Songs(3)}}));
}

// The wall's reason for refusing a build stays on the list's lines after the
// next poll has put the Games status line back to the wall's own text, until
// the list changes.
TEST_F(GamesMusic, ARefusedBuildSaysWhyOnTheListLines) {
  Build();
  ASSERT_TRUE(Tap("musicbingo"));
  ASSERT_TRUE(Tap("build"));
  State(Playlist({}));
  const QString why = QStringLiteral("No songs have played tonight yet.");
  // The refusal has to be in place before the press, since the request goes out at once.
  wall.json("/api/game-action", {{"ok", false}, {"error", why}});
  Press("music-playlist-build");
  // The answer arrives asynchronously. Polling before the status line shows the reason would test
  // nothing, as there would be no refusal to keep yet.
  ASSERT_TRUE(WaitFor([&] { return Status() == why; }));
  PollOnce();
  // Shows that the poll really did overwrite the status line, so the reason found on the list's
  // lines below is held separately.
  EXPECT_EQ(Status(), QStringLiteral("No game running."));
  EXPECT_EQ(StatusLine(), why);
  EXPECT_EQ(Music()->songsLine()->text(), why);
  State(Playlist({{"status", "building"}}));
  EXPECT_EQ(StatusLine(), QStringLiteral("Building song list…"));
  // Going back to the empty list that was refused must bring the idle text. A reason once cleared
  // does not return with the old state.
  State(Playlist({}));
  EXPECT_EQ(StatusLine(), QStringLiteral("Pick Recent, one of your VirtualDJ lists, or a category — then Build list."));
}
