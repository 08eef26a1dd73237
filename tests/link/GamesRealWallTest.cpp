// Each game against the real local wall server (Node.js, started here on a
// free port with its own data folder): started from the booth, played through
// the booth's buttons with scripted guests' phones, and ended.
#include "GamesSupport.h"
#include "BoothProbe.h"
#include "RealWallServer.h"
#include "booth/games/GamesBingo.h"
#include "booth/games/GamesBingoBoard.h"
#include "booth/games/GamesMusic.h"
#include "booth/games/GamesPlace.h"
#include "booth/games/GamesQuiz.h"

#include <QJsonArray>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace linktest;

// Drives the booth's real widgets and scripted guests against one live server, so each test has
// two sides acting on the same game. The fixture starts the server, puts its port in gPort and
// then builds the booth; Guest and Play speak for the phones over HTTP, while Tap, Type and Slide
// work the booth. The booth's copy of the game moves on when PollOnce runs, so waits poll inside
// WaitFor and then read Game. Start and End bracket the games with shared checks. The two derived
// fixtures set an environment variable before the base SetUp, because the server has to start with
// it in place.
class GamesRealWall : public GamesTest {
 protected:
  void SetUp() override {
    GamesTest::SetUp();
    QString why;
    if (!wallServer.start(&why)) {
      // A reason that begins with "Node.js" skips the test; any other start failure fails it. Both
      // macros return from SetUp, so no booth is built and the test body does not run.
      if (why.startsWith(QLatin1String("Node.js"))) GTEST_SKIP() << why.toStdString();
      FAIL() << why.toStdString();
    }
    gPort = wallServer.port;
    Build();
    ASSERT_EQ(In(booth)._wallMiss, 0);
  }
  // The base tear-down runs while the server is still up, the reverse of the order in SetUp.
  // GoogleTest also calls this after a SetUp that skipped or failed, so stop can be reached
  // without a successful start.
  void TearDown() override {
    GamesTest::TearDown();
    wallServer.stop();
  }

  // A guest's phone: joins the wall, then acts in the game.
  QByteArray Guest(const QString& name) { return wallServer.join(name); }
  // gid is the id that Guest returned. The result is the wall's JSON reply; callers test its "ok"
  // field, which reads as false when it is absent, so a reply without it counts as a refusal.
  QJsonObject Play(const QByteArray& gid, const QJsonObject& body) {
    return wallServer.call("POST", "/api/guest/game", body, gid);
  }
  // The DJ pauses the game with the Pause button, then resumes it.
  void PauseAndResume() {
    // One button does both jobs, so the loop taps it twice. The flag from the wall is awaited
    // before the title is read, and the title names the next action: a paused game shows "Resume
    // game".
    for (const bool paused : {true, false}) {
      ASSERT_TRUE(Tap("pause"));
      ASSERT_TRUE(WaitFor([&] {
        PollOnce();
        return MacFlag(Game(), "paused") == paused;
      }));
      EXPECT_EQ(Btn("pause")->title(), paused ? QStringLiteral("Resume game") : QStringLiteral("Pause game"));
    }
  }

  // Reads the booth's last polled state, not the wall itself, so call PollOnce first when a fresh
  // answer matters.
  QJsonObject Game() { return MacObj(In(booth)._state, "game"); }
  // Polls until the running game is in that phase (the box game's own step for boxes).
  bool WaitPhase(const QString& phase, int ms = 8000) {
    // Samples the phase once per poll and returns at the first match. A phase that comes and goes
    // between two polls is not seen, so wait only for phases that last or that need a further
    // action to leave.
    return WaitFor(
        [&] {
          PollOnce();
          const QJsonObject g = Game();
          const QString now =
              MacText(g, "kind") == QLatin1String("boxes") ? MacText(MacObj(g, "box"), "phase") : MacText(g, "phase");
          return now == phase;
        },
        ms);
  }
  // Starts the selected kind with the Start button and waits for the wall's answer.
  void Start() {
    ASSERT_FALSE(Btn("game-start")->isHidden());
    ASSERT_TRUE(Tap("game-start"));
    // Waits for the status to leave "Starting…" rather than for success, so a refusal ends the
    // wait at once and the next assertion prints its text.
    ASSERT_TRUE(WaitFor([&] { return Status() != QStringLiteral("Starting…"); }));
    ASSERT_EQ(Status(), QStringLiteral("Game started."));
    PollOnce();
    ASSERT_TRUE(MacFlag(In(booth)._state, "gameActive"));
  }
  // Ends the game with one tap and expects the wall to report it inactive. A game that needs two
  // taps must be brought to its last step before this is called.
  void End() {
    ASSERT_FALSE(Btn("game-end")->isHidden());
    ASSERT_TRUE(Tap("game-end"));
    ASSERT_TRUE(WaitFor([&] {
      PollOnce();
      return !MacFlag(In(booth)._state, "gameActive");
    }));
    EXPECT_FALSE(Btn("game-start")->isHidden());
    EXPECT_TRUE(Btn("game-end")->isHidden());
    EXPECT_EQ(Status(), QStringLiteral("No game running."));
  }
  // Chooses a row menu item on the runner row whose title begins so.
  void RunnerMenu(const QString& titleStart, const QString& act) {
    // ASSERT macros need a void function, and a failure here leaves only this helper, not the
    // calling test.
    MacTable* table = Table("runner");
    ASSERT_NE(table, nullptr);
    const QVector<MacRow> rows = In(booth)._lists->rows("runner");
    int row = -1;
    // Titles carry more text after the name, hence the prefix match. There is no break, so if
    // several rows match, the last one is used.
    for (int i = 0; i < rows.size(); ++i)
      if (rows.at(i).title.startsWith(titleStart)) row = i;
    ASSERT_GE(row, 0) << titleStart.toStdString();
    In(booth)._lists->openMenu(table, row);
    QAction* item = nullptr;
    // The menu is read only after openMenu has run for this row. Items are told apart by their
    // macAct property, not by the text the DJ sees.
    for (QAction* a : table->menu()->actions())
      if (a->property("macAct").toString() == act) item = a;
    ASSERT_NE(item, nullptr) << act.toStdString();
    item->trigger();
    // Lets the triggered action go through and then polls, so callers can check the rows straight
    // after this returns.
    Drain();
    PollOnce();
  }

  // GoogleTest makes a new fixture object for each test, so every test has its own server object
  // and no game carries over through it.
  RealWallServer wallServer;
};

TEST_F(GamesRealWall, RaffleDrawsTicketsFromTheBooth) {
  ASSERT_TRUE(Tap("raffle"));
  // Tickets 1 to 3 make a pool of three, which is what lets the three draws below use it up.
  Type("raffleFrom0", "1");
  Type("raffleTo0", "3");
  Start();
  EXPECT_EQ(MacText(Game(), "kind"), QStringLiteral("raffle"));
  EXPECT_EQ(Btn("game-next")->title(), QStringLiteral("Generate winning ticket"));
  ASSERT_TRUE(Btn("game-next")->isEnabled());
  EXPECT_TRUE(Btn("pause")->isHidden());
  for (int draw = 0; draw < 3; ++draw) {
    SCOPED_TRACE(draw);
    ASSERT_TRUE(Tap("game-next"));
    EXPECT_EQ(Status(), QStringLiteral("Drawing…"));
    // The phase alone is not enough: it can still be "show" from the draw before. The count
    // separates them, so the second draw (draw = 1) passes only when "called" reaches 2.
    ASSERT_TRUE(WaitFor(
        [&] {
          PollOnce();
          return MacText(Game(), "phase") == QLatin1String("show") && Game().value("called").toInt() == draw + 1;
        },
        6000))
        << Status().toStdString();
    EXPECT_EQ(Status(), MacText(In(booth)._state, "gameStatus"));
    // Next must be usable again between draws; after the third, a disabled button is accepted
    // because the game is finished.
    EXPECT_TRUE(Btn("game-next")->isEnabled() || MacFlag(Game(), "finished"));
  }
  // Three tickets drawn: nothing is left, and Next says so by its state.
  EXPECT_TRUE(MacFlag(Game(), "finished"));
  EXPECT_FALSE(Btn("game-next")->isEnabled());
  End();
}

TEST_F(GamesRealWall, WheelSpinsAndShowsItsWinner) {
  ASSERT_TRUE(Tap("wheel"));
  // Only the first two wedges have text and both say "Pint", so the winner is known wherever the
  // wheel stops.
  for (int i = 0; i < 12; ++i) Type(QStringLiteral("wedge%1").arg(i), i < 2 ? QStringLiteral("Pint") : QString());
  // A three-second spin is long enough for a poll to catch "spinning" and short enough for the
  // eight-second wait for results.
  Slide("spinSec", 3);
  Start();
  EXPECT_EQ(Btn("game-next")->title(), QStringLiteral("Spin wheel"));
  EXPECT_TRUE(Btn("pause")->isHidden());
  ASSERT_TRUE(Tap("game-next"));
  EXPECT_TRUE(WaitPhase("spinning", 3000));
  EXPECT_EQ(Wheel()->winLine()->text(), QStringLiteral("Spinning"));
  EXPECT_FALSE(Btn("game-next")->isEnabled());
  ASSERT_TRUE(WaitPhase("results", 8000));
  EXPECT_EQ(Wheel()->winLine()->text(), QStringLiteral("Winner  Pint"));
  EXPECT_TRUE(Btn("game-next")->isEnabled());
  End();
}

TEST_F(GamesRealWall, RaceRunsWithGuestsAndTheBoothConfirmsTheWinner) {
  ASSERT_TRUE(Tap("horserace"));
  Slide("horses", 4);
  Slide("betSec", 15);
  Slide("raceSec", 10);
  Type("horsePrize", "Pint");
  Start();
  EXPECT_EQ(MacText(Game(), "phase"), QStringLiteral("lobby"));
  EXPECT_EQ(Btn("pause")->title(), QStringLiteral("Pause game"));
  EXPECT_TRUE(Btn("game-next")->isHidden());
  QList<QByteArray> guests;
  // Five guests for four lanes: the first four bet on one horse each, and Ed joins without a bet
  // so that he can be removed later without emptying a lane.
  for (const char* name : {"Ann", "Bo", "Cy", "Di", "Ed"}) {
    guests << Guest(QString::fromLatin1(name));
    ASSERT_TRUE(Play(guests.last(), {{"action", "join"}}).value("ok").toBool());
  }
  // The lobby ends now (the wall takes Begin as "start now").
  In(booth)._gamesTab->beginGame(nullptr);
  ASSERT_TRUE(WaitPhase("bets"));
  // Guest i backs horse i + 1, so Ann has horse 1 and Di has horse 4.
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(Play(guests.at(i), {{"action", "bet"}, {"horse", i + 1}}).value("ok").toBool());
  PollOnce();
  // The DJ pauses and resumes, then removes Ed from the runner list.
  PauseAndResume();
  RunnerMenu("Ed", "Remove");
  EXPECT_EQ(In(booth)._lists->rows("runner").size(), 4);
  // This one wait spans the rest of the betting time (15 s set) and the race (10 s set), hence the
  // long limit.
  ASSERT_TRUE(WaitPhase("results", 40000));
  // Every lane had a bet, so one runner won: the booth confirms the winner.
  QString winner;
  // The winning row's title starts with the guest's name, so the text before the first space is
  // enough to find the row again for its menu.
  for (const MacRow& r : In(booth)._lists->rows("runner"))
    if (r.horseWin) winner = r.title.section(QLatin1Char(' '), 0, 0);
  ASSERT_FALSE(winner.isEmpty());
  RunnerMenu(winner, "Confirm");
  bool claimed = false;
  for (const MacRow& r : In(booth)._lists->rows("runner"))
    claimed = claimed || r.title == winner + QStringLiteral("    Claimed");
  EXPECT_TRUE(claimed);
  End();
}

TEST_F(GamesRealWall, OpenTheBoxWithAPlayerAndAnOffer) {
  ASSERT_TRUE(Tap("boxes"));
  Slide("boxCount", 4);
  // An offer after every box means a single opened box is enough to reach "dealwait". The
  // one-second timings below keep the opening short.
  Slide("offerEvery", 1);
  Slide("openSec", 1);
  Slide("popSec", 1);
  TypeInto(Boxes()->prizeFields().at(0), "box prize 1", "Pint");
  Start();
  EXPECT_EQ(In(booth)._gamesTab->pane(), QStringLiteral("live"));
  // While a box game runs, the Start button turns into Continue. It stays disabled until a guest
  // has entered the code and picked a box, which is the "ready" phase awaited below.
  EXPECT_EQ(Btn("game-start")->title(), QStringLiteral("Continue game"));
  EXPECT_FALSE(Btn("game-start")->isEnabled());
  const QString code = MacText(MacObj(Game(), "box"), "code");
  ASSERT_EQ(code.size(), 5);
  EXPECT_TRUE(Boxes()->codeLine()->text().startsWith(QStringLiteral("Code  ") + code));
  const QByteArray ann = Guest("Ann");
  ASSERT_TRUE(Play(ann, {{"action", "code"}, {"code", code}}).value("ok").toBool());
  // Ann keeps box 1, so the DJ has to open a different one.
  ASSERT_TRUE(Play(ann, {{"action", "pick"}, {"n", 1}}).value("ok").toBool());
  ASSERT_TRUE(WaitPhase("ready"));
  ASSERT_TRUE(Btn("game-start")->isEnabled());
  ASSERT_TRUE(Tap("game-start"));  // Continue game
  ASSERT_TRUE(WaitPhase("play"));
  // The DJ opens box 3 on the board.
  MacBoxBoard* board = Boxes()->board();
  // The clickable areas follow the board's size, so they are laid out again after the resize and
  // before they are read.
  board->resize(400, 220);
  board->layoutHits();
  // hitNumbers and hits run in parallel: the index of number 3 in one is the index of its
  // rectangle in the other. Looking it up by value matters because boxes that cannot be opened are
  // left out, which shifts the positions.
  const int at = board->hitNumbers().indexOf(3);
  ASSERT_GE(at, 0);
  const QPointF centre = board->hits().at(at).center();
  // A left-button release at the box's centre is all that is sent; the board acts on the release
  // without a press before it.
  QMouseEvent up(QEvent::MouseButtonRelease, centre, board->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  QCoreApplication::sendEvent(board, &up);
  ASSERT_TRUE(WaitPhase("opening", 3000));
  ASSERT_TRUE(WaitPhase("dealwait", 12000));
  Type("boxOffer", "£25");
  ASSERT_TRUE(Tap("box-offer"));
  ASSERT_TRUE(WaitFor([&] { return Status() == QStringLiteral("Offer sent."); }));
  ASSERT_TRUE(WaitPhase("offer"));
  ASSERT_TRUE(Play(ann, {{"action", "accept"}}).value("ok").toBool());
  ASSERT_TRUE(WaitPhase("taken"));
  End();
  // Start moved the tab to the live pane, and ending the game has to bring the set-up back.
  EXPECT_EQ(In(booth)._gamesTab->pane(), QStringLiteral("settings"));
}

TEST_F(GamesRealWall, TouchGameRunsPausesAndEnds) {
  ASSERT_TRUE(Tap("touch"));
  Choose(qobject_cast<QComboBox*>(Find("touchPick")), "touchPick", 2);
  ASSERT_TRUE(Tap("game-start"));
  ASSERT_TRUE(WaitFor([&] { return Status() != QStringLiteral("Starting…"); }));
  ASSERT_EQ(Status(), QStringLiteral("Game started."));
  PollOnce();
  EXPECT_EQ(MacText(Game(), "kind"), QStringLiteral("touch"));
  EXPECT_TRUE(Btn("game-next")->isHidden());
  EXPECT_FALSE(Find("touch-actions")->isHidden());
  ASSERT_FALSE(Btn("pause")->isHidden());
  PauseAndResume();
  // The first End stops the round and shows the score on the TV; the second closes the game.
  ASSERT_TRUE(Tap("game-end"));
  // This game reports its results in "step", not in "phase", so WaitPhase does not fit here. The
  // game is still active at this point, which End relies on for its own tap.
  ASSERT_TRUE(WaitFor([&] {
    PollOnce();
    return MacText(Game(), "step") == QLatin1String("results");
  }));
  End();
}

TEST_F(GamesRealWall, QuizOfOneRoundTypedInTheBoothAndPlayed) {
  ASSERT_TRUE(Tap("quiz"));
  Slide("quizAmt", 5);
  // With timers off the game moves on only through Next and Ann's answers, so slow machines do not
  // change the order of phases.
  Flag("timers", false);
  ASSERT_TRUE(Tap("build"));
  // The build pane uploads the plan; the wall echoes its signature.
  const QString sig = In(booth)._gamesTab->game<MacQuizPane>()->quizPlan().value("sig").toString();
  ASSERT_TRUE(WaitFor([&] {
    PollOnce();
    return MacText(MacObj(In(booth)._state, "quizOwn"), "sig") == sig;
  }));
  ASSERT_TRUE(Tap("quiz-step-1"));
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    Type("ownQ", QStringLiteral("Question %1?").arg(i + 1));
    Type("ownA", QStringLiteral("Right %1").arg(i + 1));
    Type("wrong1", QStringLiteral("Wrong %1").arg(i + 1));
    ASSERT_TRUE(Tap("quiz-own-add"));
    // The question field going empty is the sign that the question was accepted. If it keeps its
    // text, the pane's status line is printed as the reason.
    ASSERT_TRUE(WaitFor([&] { return qobject_cast<QLineEdit*>(Find("ownQ"))->text().isEmpty(); }))
        << In(booth)._gamesTab->game<MacQuizPane>()->statusLine()->text().toStdString();
    ASSERT_TRUE(Tap("quiz-step-1"));
  }
  ASSERT_TRUE(Tap("quiz-step-0"));
  ASSERT_TRUE(WaitFor([&] {
    PollOnce();
    return In(booth)._gamesTab->game<MacQuizPane>()->statusLine()->text() == QStringLiteral("Ready. 5 questions.");
  })) << In(booth)._gamesTab->game<MacQuizPane>()->statusLine()->text().toStdString();
  ASSERT_EQ(In(booth)._lists->rows("quizq").size(), 6);  // the round's head and its questions
  EXPECT_EQ(In(booth)._lists->rows("quizq").at(1).title, QStringLiteral("Question 1?"));

  Start();
  const QByteArray ann = Guest("Ann");
  ASSERT_TRUE(Play(ann, {{"action", "join"}}).value("ok").toBool());
  PollOnce();
  ASSERT_EQ(In(booth)._lists->rows("quizp").size(), 1);
  EXPECT_EQ(In(booth)._lists->rows("quizp").at(0).title, QStringLiteral("Ann"));
  // Lobby, the round's card, then five questions each answered and shown.
  ASSERT_TRUE(Tap("game-next"));
  ASSERT_TRUE(WaitPhase("ready"));
  for (int q = 0; q < 5; ++q) {
    SCOPED_TRACE(q);
    ASSERT_TRUE(Tap("game-next"));
    ASSERT_TRUE(WaitPhase("question"));
    // Ann is the only player, so her answer alone brings the reveal, with no tap on Next. The key
    // is always "A" and may be wrong; the score is not checked.
    ASSERT_TRUE(Play(ann, {{"action", "answer"}, {"key", "A"}}).value("ok").toBool());
    ASSERT_TRUE(WaitPhase("reveal"));
  }
  // After the fifth reveal Next leads to the score board instead of another question, and once
  // more to the results.
  ASSERT_TRUE(Tap("game-next"));
  ASSERT_TRUE(WaitPhase("board"));
  ASSERT_TRUE(Tap("game-next"));
  ASSERT_TRUE(WaitPhase("results"));
  End();
}

// The wall with the place game's encyclopedia stand-in (plain http on loopback)
// as its source of famous places.
class GamesRealWallPlace : public GamesRealWall {
 protected:
  void SetUp() override {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) GTEST_SKIP() << "Node.js is not installed";
    // Port 0 lets the system choose a free port, and the script prints "listening" with the number
    // so that the test can learn it.
    const QString script = QStringLiteral(
        "import http from 'node:http';"
        "import { createHandler } from '" TAVRO_SOURCE_DIR
        "/scripts/services/place-standin.mjs';"
        "const s = http.createServer(createHandler({ service: 'encyclopedia' }));"
        "s.listen(0, '127.0.0.1', () => process.stdout.write('listening ' + s.address().port + '\\n'));");
    // The module input type is needed because the code given with -e uses import statements.
    standin.start(node, {QStringLiteral("--input-type=module"), QStringLiteral("-e"), script});
    // Output can arrive in pieces, so it is gathered in heard until a whole line is there.
    ASSERT_TRUE(WaitFor([&] {
      standin.waitForReadyRead(50);
      heard += standin.readAllStandardOutput();
      return heard.contains('\n');
    }, 30000));  // a node start under load
    // For example, "listening 40123" splits into two words and the second gives 40123. A missing
    // or unreadable number gives 0, which the next assertion rejects.
    const int port = heard.trimmed().split(' ').value(1).toInt();
    ASSERT_GT(port, 0) << heard.constData();
    // This has to come before the base SetUp starts the wall, since a process takes its
    // environment when it is launched.
    qputenv("TAVRO_PLACE_ENCYCLOPEDIA", QStringLiteral("http://127.0.0.1:%1/w/api.php").arg(port).toUtf8());
    GamesRealWall::SetUp();
  }
  void TearDown() override {
    GamesRealWall::TearDown();
    qunsetenv("TAVRO_PLACE_ENCYCLOPEDIA");
    standin.terminate();
    standin.waitForFinished(3000);
  }
  QProcess standin;
  QByteArray heard;
};

TEST_F(GamesRealWallPlace, PhotosBuiltFromTheStandInThenAGameOfTwoPlaces) {
  ASSERT_TRUE(Tap("place"));
  // Two rounds need two photos, which is the number the build status and shotPhotos must show.
  Slide("placeRounds", 2);
  ASSERT_TRUE(Tap("build"));
  ASSERT_TRUE(Tap("place-build"));
  EXPECT_FALSE(Btn("place-build")->isEnabled());
  ASSERT_TRUE(WaitFor(
      [&] {
        PollOnce();
        return qobject_cast<QLabel*>(Find("place-build-status"))->text() ==
               QStringLiteral("2 photos ready. Click one to see it full.");
      },
      20000))
      << qobject_cast<QLabel*>(Find("place-build-status"))->text().toStdString();
  EXPECT_TRUE(Btn("place-build")->isEnabled());
  ASSERT_EQ(In(booth)._gamesTab->game<MacPlacePane>()->shotPhotos().size(), 2);
  // The photos are on this computer, in the wall's uploads.
  EXPECT_TRUE(QFileInfo(In(booth)._gamesTab->game<MacPlacePane>()->shotPhotos().at(0).toString()).isFile());

  Start();
  const QByteArray ann = Guest("Ann");
  ASSERT_TRUE(Play(ann, {{"action", "join"}}).value("ok").toBool());
  PollOnce();
  EXPECT_EQ(Find("place-people")->property("plainText").toString(), QStringLiteral("Ann"));
  // A live game locks Build and Refresh.
  EXPECT_FALSE(Btn("place-build")->isEnabled());
  EXPECT_EQ(qobject_cast<QLabel*>(Find("place-build-status"))->text(),
            QStringLiteral("A game is on. End it before you build or refresh."));
  ASSERT_TRUE(Tap("game-next"));
  ASSERT_TRUE(WaitPhase("guess"));
  ASSERT_TRUE(Play(ann, {{"action", "pin"}, {"lat", 51.5}, {"lon", -0.12}}).value("ok").toBool());
  // Next closes the guessing and shows the place. Only the first of the two rounds is played; End
  // then closes the game from the reveal.
  ASSERT_TRUE(Tap("game-next"));
  ASSERT_TRUE(WaitPhase("reveal"));
  End();
  EXPECT_TRUE(Btn("place-build")->isEnabled());
}

TEST_F(GamesRealWall, BingoToALineWithAPhoneClaimConfirmedFromTheBooth) {
  ASSERT_TRUE(Tap("bingo"));
  Press("ball-15");
  Flag("host", true);      // the DJ begins the game
  Flag("callHand", true);  // and calls every number
  Flag("two", false);
  Flag("house", false);
  Type("prizeLine", "Pint");
  Type("bingoSingles", "1");
  Start();
  const QByteArray ann = Guest("Ann");
  ASSERT_TRUE(Play(ann, {{"action", "join"}}).value("ok").toBool());
  PollOnce();
  EXPECT_EQ(In(booth)._gamesTab->game<MacBingoPane>()->players()->toPlainText(), QStringLiteral("Ann    1 ticket"));
  ASSERT_FALSE(Btn("game-begin")->isHidden());
  ASSERT_TRUE(Tap("game-begin"));
  ASSERT_TRUE(WaitPhase("play"));
  // Numbers are called from the live pane until Ann's card has a line.
  bool claimed = false;
  // Fifteen balls mean that after fifteen calls every number is out, so a line must have come up
  // by then.
  for (int call = 1; call <= 15 && !claimed; ++call) {
    SCOPED_TRACE(call);
    ASSERT_TRUE(WaitFor([&] {
      PollOnce();
      return MacFlag(Game(), "callReady");
    }));
    Press("bingo-next");
    // The size must equal the call count, so each press has to add exactly one number before the
    // loop goes on.
    ASSERT_TRUE(WaitFor([&] {
      PollOnce();
      return MacArr(Game(), "called").size() == call;
    }));
    // The claim is tried after each call and the wall judges it: "ok" turns true only once it
    // accepts the line, so the test needs no view of Ann's card.
    claimed = Play(ann, {{"action", "claim"}, {"kind", "line"}}).value("ok").toBool();
  }
  ASSERT_TRUE(claimed);
  ASSERT_TRUE(WaitFor([&] {
    PollOnce();
    return !MacArr(Game(), "claimsWaiting").isEmpty();
  }));
  const auto* board = In(booth)._gamesTab->game<MacBingoPane>()->board();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->balls(), 15);
  EXPECT_EQ(board->called().size(), MacArr(Game(), "called").size());
  // The phone's claim is confirmed with the booth's claim button.
  ASSERT_FALSE(Btn("claim-ok")->isHidden());
  ASSERT_TRUE(Btn("claim-ok")->isEnabled());
  ASSERT_TRUE(Tap("claim-ok"));
  // With the line won, the game may end by itself, wait for a house or show results, and each of
  // these is accepted.
  ASSERT_TRUE(WaitFor(
      [&] {
        PollOnce();
        return !MacFlag(In(booth)._state, "gameActive") || MacText(Game(), "phase") == QLatin1String("housewait") ||
               MacText(Game(), "phase") == QLatin1String("results");
      },
      15000));
  // End asserts that its button is visible, so it is called only while a game is still running.
  if (MacFlag(In(booth)._state, "gameActive")) End();
}

// The wall with a music library made by the set-up script, and stand-in decks
// that read /api/display as the plug-in does: they run each deck job (a load
// of a file that is not there leaves the deck empty), answer the music check
// from the deck it names and acknowledge the jobs.
class GamesRealWallMusic : public GamesRealWall {
 protected:
  void SetUp() override {
    // The library lives in the fixture's temporary folder, which is removed with the fixture,
    // after TearDown has stopped the wall.
    library = QStringLiteral("%1/Library").arg(libraryRoot.path());
    QProcess make;
    make.start(QStringLiteral("bash"), {QStringLiteral(TAVRO_SOURCE_DIR "/scripts/make-music-library.sh"), library});
    if (!make.waitForFinished(60000) || make.exitCode() != 0)
      GTEST_SKIP() << "the music library could not be made here (sox missing?)";
    qputenv("TAVRO_MUSIC_LIBRARY", library.toUtf8());
    GamesRealWall::SetUp();
  }
  void TearDown() override {
    GamesRealWall::TearDown();
    qunsetenv("TAVRO_MUSIC_LIBRARY");
  }
  // One look at the display body and what the decks do with it.
  void Decks() {
    const QJsonObject d = wallServer.call("GET", "/api/display");
    const QStringList jobs = MacText(d, "gameVdj").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Captures the deck, the quote mark and the path. The closing mark must match the opening one,
    // so a double-quoted path may contain an apostrophe. Only decks 3 and 4 are recognised.
    static const QRegularExpression load(QStringLiteral("deck ([34]) load (['\"`])(.*?)\\2"));
    static const QRegularExpression play(QStringLiteral("deck ([34]) play"));
    for (const QString& job : jobs) {
      played << job;
      for (auto it = load.globalMatch(job); it.hasNext();) {
        const auto m = it.next();
        // A missing file stores an empty path, which also clears whatever the deck held before.
        deckFile[m.captured(1).toInt()] = QFileInfo(m.captured(3)).isFile() ? m.captured(3) : QString();
      }
      // Loads in a job are handled before its plays, so a job that does both plays the new file.
      // Playing an empty deck leaves playing empty.
      for (auto it = play.globalMatch(job); it.hasNext();) playing = deckFile.value(it.next().captured(1).toInt());
    }
    if (!jobs.isEmpty()) wallServer.call("POST", "/api/vdj-ack", {{"n", jobs.size()}});
    const QJsonObject verify = MacObj(d, "musicVerify");
    // The check is answered after the jobs, so a load that came in the same body already counts.
    // An empty deck answers with "ok" false.
    if (!verify.isEmpty()) {
      const QString file = deckFile.value(static_cast<int>(MacWhole(verify.value("deck"))));
      wallServer.call("POST", "/api/music-verify",
                      {{"id", verify.value("id")},
                       {"ok", !file.isEmpty()},
                       {"filepath", file},
                       {"title", QFileInfo(file).fileName()}});
    }
  }
  QTemporaryDir libraryRoot;
  QString library, playing;
  // Deck number to the path it holds; an empty or absent entry means an empty deck.
  QHash<int, QString> deckFile;
  QStringList played;
};

TEST_F(GamesRealWallMusic, AListBuiltFromTheLibraryAndAClipPlayedOnTheStandInDecks) {
  ASSERT_TRUE(Tap("musicbingo"));
  MacMusicBingoPane* music = In(booth)._gamesTab->game<MacMusicBingoPane>();
  // The library's playlists reach the source pop-up.
  int friday = -1;
  // The pop-up fills as polls bring the playlists in, so the search runs again on each pass and
  // keeps the index for Choose.
  ASSERT_TRUE(WaitFor([&] {
    PollOnce();
    for (int i = 0; i < music->source()->count(); ++i)
      if (music->source()->itemText(i).startsWith(QStringLiteral("List · Friday Mix"))) friday = i;
    return friday >= 0;
  }));
  Choose(music->source(), "musicType", friday);
  Slide("songCount", 30);
  Press("music-playlist-build");
  // Decks has to run inside this wait, since it is what answers the wall's music checks while the
  // list is being built.
  ASSERT_TRUE(WaitFor(
      [&] {
        Decks();
        PollOnce();
        return MacText(MacObj(In(booth)._state, "musicPlaylist"), "status") == QLatin1String("ready");
      },
      30000))
      << music->listLine()->text().toStdString();
  EXPECT_EQ(In(booth)._gamesTab->pane(), QStringLiteral("build"));  // the build switched to its pane
  EXPECT_TRUE(music->listLine()->text().contains(QLatin1String("Friday Mix")));
  // The list may come out shorter than the 30 songs asked for; 16 is the least this test accepts.
  EXPECT_GE(In(booth)._lists->rows("musicSong").size(), 16);
  for (QProgressBar* bar : music->phaseBars()) EXPECT_EQ(bar->value(), 100);

  Flag("musicHost", true);
  Slide("playSec", 8);
  Start();
  const QByteArray ann = Guest("Ann");
  ASSERT_TRUE(Play(ann, {{"action", "join"}}).value("ok").toBool());
  ASSERT_TRUE(Tap("game-begin"));
  // Both sides must agree: a deck is playing a real file, and the booth lists a played song.
  ASSERT_TRUE(WaitFor(
      [&] {
        Decks();
        PollOnce();
        return !playing.isEmpty() && !In(booth)._lists->rows("musicPlayed").isEmpty();
      },
      15000));
  EXPECT_TRUE(playing.startsWith(library));
  EXPECT_EQ(In(booth)._lists->rows("musicPlayed").last().mark, QStringLiteral("now"));
  EXPECT_TRUE(music->playedLine()->text().startsWith(QLatin1String("1 of ")))
      << music->playedLine()->text().toStdString();
  End();
}
