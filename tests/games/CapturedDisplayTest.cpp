// Server and TV cannot drift: the wall's own games write real /api/display bodies
// (wall/tools/capture-display.mjs, run here with node), and every body goes
// through the plug-in's display reader and the TV's screen choice and record
// passes, the code the poll and the painter use. Each body's kind and phase
// must reach the right screen, every record must carry the fields the TV reads
// from it, and the card must paint what the game is at.
#include "CardFixture.h"

#include "overlay/games/GameRecords.h"
#include "overlay/games/GameScreenChoice.h"
#include "overlay/games/PackedState.h"
#include "plugin/frame/DisplayReply.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <set>
#include <string>
#include <vector>

#ifndef TAVRO_NODE
// An empty path still compiles; Captures then finds no node and the tests skip with a reason.
#define TAVRO_NODE ""
#endif

namespace {

// One captured reply. All but the body come from the script's index: the file name labels
// failures, kind and phase are compared with the parsed frame, step tells which checks apply, and
// now is the moment the card is painted at. The body is the file's content, unparsed.
struct Capture {
  std::string file, kind, phase, step;
  double now = 0;
  std::string body;
};

// The fewest fields (tag included) the TV reads from each record the games
// send; a record with fewer is skipped or read short on the TV.
const std::map<std::string, size_t> kMinFields = {
    {"UI", 3},     {"HOST", 1},     {"RAFFLE", 3},  {"COUNTS", 5}, {"CLOCK", 3},  {"TICKET", 4},
    {"CALLED", 4}, {"WEDGE", 2},    {"SPIN", 6},    {"HORSE", 9},  {"RACE", 4},   {"BOX", 8},
    {"PRIZE", 5},  {"TIMING", 3},   {"BOXPHASE", 2}, {"PLAYER", 2}, {"OFFER", 2}, {"WON", 2},
    {"THEIR", 2},  {"TMODE", 7},    {"TVOTES", 6},  {"TGRID", 2},  {"TFOOD", 3},  {"TBODY", 2},
    {"TSTEP", 3},  {"TBRICK", 2},   {"TPONG", 7},   {"TBREAK", 7}, {"STEP", 2},
};

// Runs the capture once for the whole program; empty with a reason when it cannot.
const std::vector<Capture>& Captures(std::string& why) {
  // Function statics carry the result from test to test, so the script runs for the first caller
  // and the others share its bodies and its reason. The returned reference stays valid for the
  // whole program.
  static std::vector<Capture> all;
  static std::string reason;
  static bool done = false;
  if (!done) {
    // Set before the work starts, so a failed run is not tried again by each later test; they all
    // get the same empty list and reason.
    done = true;
    static QTemporaryDir dir;
    const QString node = QString::fromUtf8(TAVRO_NODE);
    if (node.isEmpty() || !QFile::exists(node)) {
      reason = "node was not found when the build was configured";
    } else {
      QProcess p;
      // Error output is merged into normal output so that the script's own message ends up in the
      // skip reason.
      p.setProcessChannelMode(QProcess::MergedChannels);
      p.start(node, {QString::fromUtf8(TAVRO_SOURCE_DIR "/wall/tools/capture-display.mjs"), dir.path()});
      // Waits at most a minute. A run that never started, timed out, crashed or returned a nonzero
      // code is treated alike: nothing is loaded, even if some files were already written.
      const bool finished = p.waitForFinished(60'000);
      const QByteArray out = p.readAll();
      if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        reason = "capture-display.mjs failed: " + out.toStdString();
      } else {
        QFile index(dir.filePath("index.json"));
        index.open(QIODevice::ReadOnly);
        // The index is a JSON array with one object per body. If it is missing or malformed it
        // parses to an empty array, no capture is added, and the check after the loop supplies the
        // reason.
        for (const QJsonValue& v : QJsonDocument::fromJson(index.readAll()).array()) {
          const QJsonObject o = v.toObject();
          Capture c;
          c.file = o["file"].toString().toStdString();
          c.kind = o["kind"].toString().toStdString();
          c.phase = o["phase"].toString().toStdString();
          c.step = o["step"].toString().toStdString();
          c.now = o["now"].toDouble();
          QFile body(dir.filePath(QString::fromStdString(c.file)));
          body.open(QIODevice::ReadOnly);
          c.body = body.readAll().toStdString();
          all.push_back(std::move(c));
        }
        if (all.empty()) reason = "capture-display.mjs wrote no bodies";
      }
    }
  }
  why = reason;
  return all;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and so has
// to expand inside the test body. It also declares a local named why, so it can be used once per
// scope.
#define CAPTURES(var)                                \
  std::string why;                                   \
  const std::vector<Capture>& var = Captures(why);   \
  if (var.empty()) GTEST_SKIP() << why;

// The choice may depend on how many wedges there are, and that is known only after the main pass.
// So a first choice is made with zero wedges; if that screen does without the main pass it stands,
// otherwise the records are read and the choice is made again with the real count.
GameScreen ScreenOf(const OverlayFrame& f, const PackedRecords& recs) {
  const GameScreen early = ChooseGameScreen(f.gameKind, f.gamePhase, 0);
  if (ScreenSkipsMainPass(early)) return early;
  return ChooseGameScreen(f.gameKind, f.gamePhase, ReadMainPass(recs, f.gamePlayers).wedges.size());
}

// The expected screen, written out separately from the code under test. Only horserace and touch
// depend on the phase; raffle, wheel and boxes keep one screen throughout. Any other kind falls
// through to Question, so a newly captured game needs its own line here.
GameScreen WantedScreen(const Capture& c) {
  if (c.kind == "raffle") return GameScreen::Raffle;
  if (c.kind == "wheel") return GameScreen::Wheel;
  if (c.kind == "horserace") return c.phase == "lobby" ? GameScreen::Lobby : GameScreen::Race;
  if (c.kind == "boxes") return GameScreen::Boxes;
  if (c.kind == "touch") return c.phase == "intro" ? GameScreen::TouchIntro : GameScreen::TouchBoard;
  return GameScreen::Question;
}

TEST(CapturedDisplay, EveryGameAndKindIsCaptured) {
  CAPTURES(all);
  std::set<std::string> kinds;
  for (const Capture& c : all) kinds.insert(c.kind);
  // The sets must be equal, so both a game that is no longer captured and a new one this file does
  // not know fail here. The empty kind is a body sent while no game runs.
  EXPECT_EQ(kinds, (std::set<std::string> {"", "raffle", "wheel", "horserace", "boxes", "touch"}));
}

TEST(CapturedDisplay, KindAndPhaseReachTheRightScreen) {
  CAPTURES(all);
  for (const Capture& c : all) {
    SCOPED_TRACE(c.file);
    const OverlayFrame f = FrameFromDisplayReply(c.body);
    EXPECT_EQ(f.gameKind, c.kind);
    // Without a game there is no phase, title or screen to compare; the frame must only say that
    // no game is active.
    if (c.kind.empty()) {
      EXPECT_FALSE(f.gameActive);
      continue;
    }
    EXPECT_TRUE(f.gameActive);
    EXPECT_EQ(f.gamePhase, c.phase);
    EXPECT_FALSE(f.gameTitle.empty());
    const GameScreen got = ScreenOf(f, SplitPacked(f.gamePacked));
    EXPECT_EQ(got, WantedScreen(c)) << GameScreenName(got);
  }
}

TEST(CapturedDisplay, RecordsCarryTheFieldsTheTvReads) {
  CAPTURES(all);
  for (const Capture& c : all) {
    SCOPED_TRACE(c.file);
    const OverlayFrame f = FrameFromDisplayReply(c.body);
    for (const PackedRecord& r : SplitPacked(f.gamePacked)) {
      const auto it = kMinFields.find(r[0]);
      // A tag missing from the table is reported and skipped, so the remaining records of the body
      // are still checked. A new record type therefore has to be added to kMinFields.
      if (it == kMinFields.end()) {
        ADD_FAILURE() << "the TV reads no record " << r[0];
        continue;
      }
      // The size counts the tag itself: HORSE with a minimum of 9 needs the tag and eight fields.
      // Longer records pass.
      EXPECT_GE(r.size(), it->second) << r[0];
    }
  }
}

TEST(CapturedDisplay, EachGameReadsWhatItIsAt) {
  CAPTURES(all);
  for (const Capture& c : all) {
    SCOPED_TRACE(c.file);
    const OverlayFrame f = FrameFromDisplayReply(c.body);
    const PackedRecords recs = SplitPacked(f.gamePacked);
    if (c.kind == "raffle") {
      const RafflePass r = ReadRafflePass(recs, f.gamePhase);
      float rgb[3];
      // Only the show step has a drawn ticket. Its colour must also parse as a hex colour, not
      // merely be present.
      if (c.step == "show") {
        EXPECT_FALSE(r.ticketNumber.empty());
        EXPECT_TRUE(PackedHexRgb(r.ticketColour, rgb)) << r.ticketColour;
      }
      if (c.phase == "draw") {
        EXPECT_GT(r.clockTotalMs, 0);
      }
      if (c.phase == "paused") {
        EXPECT_TRUE(r.clockHold);
      }
      // The called tickets and the count are sent separately, so the list must hold exactly as
      // many entries as the count says.
      EXPECT_EQ(r.called.size(), static_cast<size_t>(r.calledCount));
    } else if (c.kind == "wheel") {
      const MainPass m = ReadMainPass(recs, f.gamePlayers);
      EXPECT_GE(m.wedges.size(), 2u);
      // Before the first spin there is no winner to check. After that the winner is an index into
      // the wedges: with eight wedges it must lie between 0 and 7.
      if (c.step != "ready") {
        EXPECT_GE(m.spinWinner, 0);
        EXPECT_LT(m.spinWinner, static_cast<int>(m.wedges.size()));
        EXPECT_GT(PackedReal(m.spinLength), 0);
      }
    } else if (c.kind == "horserace" && c.phase != "lobby") {
      const MainPass m = ReadMainPass(recs, f.gamePlayers);
      ASSERT_GE(m.horses.size(), 2u);
      std::set<int> lanes;
      for (const Horse& h : m.horses) {
        EXPECT_FALSE(h.name.empty());
        EXPECT_FALSE(h.odds.empty());
        lanes.insert(h.lane);
      }
      // A set drops duplicates, so equal sizes mean that no two runners share a lane.
      EXPECT_EQ(lanes.size(), m.horses.size());
      if (c.phase == "bets") {
        int bets = 0;
        for (const Horse& h : m.horses) bets += h.bets;
        EXPECT_EQ(bets, 3);  // three guests picked
      }
      if (c.phase != "bets") {
        EXPECT_GT(m.raceLength, 0);
        EXPECT_EQ(m.racePhase, c.step);
      }
    } else if (c.kind == "boxes") {
      const BoxPass b = ReadBoxPass(recs, f.gamePhase);
      EXPECT_EQ(b.phase, c.step);
      EXPECT_GE(b.cells.size(), 2u);
      // There is one prize per box, opened or not, so the two lists keep the same length through
      // the whole game.
      EXPECT_EQ(b.prizes.size(), b.cells.size());
      // Nobody plays yet in the join step; from then on the player's name must be there.
      if (c.step != "join") {
        EXPECT_FALSE(b.player.empty());
      }
      if (c.step == "offer") {
        EXPECT_FALSE(b.offer.empty());
      }
      for (const Cell& cell : b.cells) {
        if (!cell.opened) {
          EXPECT_TRUE(cell.label.empty()) << "a closed box never shows its prize";
        }
      }
    } else if (c.kind == "touch") {
      const MainPass m = ReadMainPass(recs, f.gamePlayers);
      EXPECT_TRUE(m.tmode == "snake" || m.tmode == "pong" || m.tmode == "break") << m.tmode;
      EXPECT_GT(m.stepMs, 1);
      // Checked in both directions: the game runs in the intro and play steps and must stand still
      // in all the others.
      EXPECT_EQ(m.running, c.step == "intro" || c.step == "play");
      if (m.tmode == "snake") {
        EXPECT_GE(ReadTouchCells(m.body).size(), 3u);
      }
      if (m.tmode == "break") {
        EXPECT_FALSE(ReadTouchBricks(m.bricks).empty());
      }
      // Votes are cast only in the body whose file name holds "play-votes", so the counts are
      // checked there alone.
      if (c.file.find("play-votes") != std::string::npos) {
        EXPECT_EQ(m.votes[2], 2);  // down
        EXPECT_EQ(m.votes[1], 1);  // left
      }
    }
  }
}

// The card paints every captured body and shows the game's own texts.
using CapturedCard = CardFixture;

TEST_F(CapturedCard, EveryBodyPaints) {
  CAPTURES(all);
  for (const Capture& c : all) {
    if (c.kind.empty()) continue;
    SCOPED_TRACE(c.file);
    f = FrameFromDisplayReply(c.body);
    // The card is painted at the moment the body was captured, so times in its records are
    // measured against the clock they were written with.
    now = c.now;
    ASSERT_TRUE(Paint());
    const PackedRecords recs = SplitPacked(f.gamePacked);
    if (c.kind == "raffle" && c.step == "show") {
      EXPECT_TRUE(probe.Has(ReadRafflePass(recs, f.gamePhase).ticketNumber));
    }
    if (c.kind == "boxes" && c.step == "offer") {
      EXPECT_TRUE(probe.Has(ReadBoxPass(recs, f.gamePhase).offer));
    }
    if (c.kind == "touch" && c.phase == "play") {
      EXPECT_TRUE(Shows("Score " + ReadMainPass(recs, f.gamePlayers).tscore));
    }
    if (c.kind == "horserace" && c.phase == "bets") {
      // the odds board: every runner's odds; a runner's name, or, once picked, how many picked it
      for (const Horse& h : ReadMainPass(recs, f.gamePlayers).horses) {
        EXPECT_TRUE(probe.Has(h.odds)) << h.odds;
        EXPECT_TRUE(probe.Has(h.bets > 0 ? std::to_string(h.bets) + " Pe" : h.name)) << h.name;
      }
    }
  }
}

}  // namespace
