// The bingo booth against a recording wall: its rows following the set-up,
// the live pane and the number board painted from polled states, the bingo
// buttons, the event games and the game packs kept in bingo-packs.json.
#include "GamesSupport.h"
#include "BoothProbe.h"
#include "booth/games/GamesBingo.h"
#include "booth/games/GamesBingoBoard.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesMusic.h"

#include <QDir>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>

using namespace linktest;

namespace {

QJsonObject BingoGame(const QJsonObject& extra, bool active = true) {
  QJsonObject game {{"kind", "bingo"}, {"active", active}, {"phase", "play"}};
  for (auto it = extra.begin(); it != extra.end(); ++it) game.insert(it.key(), it.value());
  return {{"gameActive", active}, {"game", game}};
}

QJsonArray Range(int from, int to) {
  QJsonArray a;
  for (int i = from; i <= to; ++i) a.append(i);
  return a;
}

}  // namespace

class GamesBingo : public GamesTest {
 protected:
  MacBingoPane* Bingo() { return In(booth)._gamesTab->game<MacBingoPane>(); }
  bool Shown(const char* bit) {
    QWidget* w = Bingo()->bit(QString::fromLatin1(bit));
    return w && !w->isHidden();
  }
  QString Live() { return Bingo()->liveLine()->text(); }
  MacBingoBoard* Board() { return Bingo()->board(); }
  QString PacksFile() { return DataFolder() + QStringLiteral("/bingo-packs.json"); }
  QJsonArray PacksOnDisk() { return QJsonDocument::fromJson(ReadFile(PacksFile())).array(); }
  // Opens one tab of the Event Setup pane with Event on, as the DJ does.
  void EventTab(const char* tab) {
    if (!Kept("event")) Flag("event", true);
    ASSERT_TRUE(Tap(QStringLiteral("event-tab-") + QLatin1String(tab)));
  }
  // Adds a game on the Games tab: named in the per-game editor when a name
  // is given (a game must be picked for the editor to show), else from the
  // single-game set-up.
  void AddGame(const QString& name = QString()) {
    if (!name.isEmpty()) {
      EventTab("setup");
      ASSERT_TRUE(Tap("event-setup-round"));
      Type("evName", name);
    }
    EventTab("games");
    Press("event-add");
  }
};

// Phone cards only: a game set to no singles and no strips still deals each
// phone one single ticket, and the help says so for every ball count (music
// bingo's help alike); "0 means none" holds only beside paper tickets.
TEST_F(GamesBingo, PhoneTicketHelpSaysNoneSetStillDealsOneCard) {
  Build();
  ASSERT_TRUE(Tap("bingo"));
  const QString rule = QStringLiteral("If none are set, each phone still gets one single ticket.");
  for (const char* balls : {"ball-15", "ball-30", "ball-75", "ball-90"}) {
    Press(balls);
    const QString help = MacEnglishKey(Bingo()->bit("ticketHelp"), "macEng");
    EXPECT_TRUE(help.endsWith(rule) && !help.contains(QStringLiteral("0 means none")))
        << balls << ": " << help.toStdString();
    Flag("mixed", true);
    EXPECT_TRUE(MacEnglishKey(Bingo()->bit("ticketHelp"), "macEng").startsWith(QStringLiteral("0 means none.")));
    Flag("mixed", false);
  }
  ASSERT_TRUE(Tap("musicbingo"));
  const QString music = MacEnglishKey(In(booth)._gamesTab->game<MacMusicBingoPane>()->ticketNote(), "macEng");
  EXPECT_TRUE(music.endsWith(rule) && !music.contains(QStringLiteral("0 means none"))) << music.toStdString();
}

TEST_F(GamesBingo, RowsFollowPaperMixedPayAndTheBallCount) {
  Build();
  ASSERT_TRUE(Tap("bingo"));
  EXPECT_TRUE(Shown("singles") && Shown("strips") && Shown("mixed") && Shown("pay") && !Shown("paperCall"));
  Flag("paper", true);  // paper only
  EXPECT_TRUE(Shown("paperCall"));
  for (const char* hidden : {"mixed", "pay", "singles", "strips", "mark", "dab", "autoCall", "arrange"})
    EXPECT_FALSE(Shown(hidden)) << hidden;
  EXPECT_EQ(MacEnglishKey(Bingo()->bit("autoHelp"), "macEng"),
            QStringLiteral("Paper tickets have no phone card, so auto dab, auto call, and auto arrange stay off."));
  Flag("paper", false);
  Flag("mixed", true);  // paper and phone
  EXPECT_FALSE(Shown("paper"));
  EXPECT_TRUE(Shown("mixed") && Shown("pay") && Shown("singles") && Shown("strips"));
  Flag("pay", true);
  EXPECT_FALSE(Shown("singles") || Shown("strips"));
  EXPECT_EQ(MacEnglishKey(Bingo()->bit("ticketHelp"), "macEng"),
            QStringLiteral("Paper and phone cards together. Pay still uses Generate ticket. On Live, call the open "
                           "prize."));
  Flag("pay", false);
  Flag("mixed", false);
  Press("ball-15");
  EXPECT_FALSE(Shown("strips"));
  EXPECT_EQ(Bingo()->hiddenPop("balls")->currentData(kItemIdRole).toString(), QStringLiteral("15"));
  Press("ball-75");
  EXPECT_EQ(MacEnglishKey(Bingo()->bit("stripLab"), "macEng"), QStringLiteral("Strip of 3"));
  Bingo()->bingoAct("ball-42");  // not a ball count: unchanged
  EXPECT_EQ(Bingo()->ballsPick(), 75);
  for (MacBtn* b : Bingo()->ballButtons()) EXPECT_EQ(b->on(), b->objectName() == QLatin1String("ball-75"));
  Press("voice-slang");
  EXPECT_EQ(Bingo()->hiddenPop("callMode")->currentData(kItemIdRole).toString(), QStringLiteral("slang"));
  Flag("callHand", true);
  EXPECT_FALSE(Shown("autoSec"));
}

// A Yes that makes another ticket flag impossible turns that flag off, so a
// row hidden meanwhile never comes back holding a Yes the DJ did not choose
// (single bingo, the event's games and music bingo alike).
TEST_F(GamesBingo, AnImpossibleTicketFlagIsTurnedOffNotOnlyHidden) {
  struct FlagTap {
    const char* flag;
    bool on;
  };
  struct FlagCase {
    const char* name;
    const char* kind;
    QList<FlagTap> taps;
    QList<FlagTap> expected;  // flags read back after the taps
  };
  const FlagCase cases[] = {
      {"bingo paper after pay",
       "bingo",
       {{"pay", true}, {"paper", true}, {"paper", false}},
       {{"pay", false}, {"mixed", false}, {"paper", false}}},
      {"bingo paper after mixed and pay",
       "bingo",
       {{"mixed", true}, {"pay", true}, {"mixed", false}, {"paper", true}},
       {{"pay", false}, {"mixed", false}, {"paper", true}}},
      {"bingo pay ends paper only",
       "bingo",
       {{"paper", true}, {"paper", false}, {"pay", true}},
       {{"pay", true}, {"paper", false}}},
      {"bingo paper ends the phone card's auto steps",
       "bingo",
       {{"autoDab", true}, {"autoCall", true}, {"autoArrange", true}, {"paper", true}, {"paper", false}},
       {{"autoDab", false}, {"autoCall", false}, {"autoArrange", false}}},
      {"event paper after pay",
       "event",
       {{"evPay", true}, {"evPaper", true}, {"evPaper", false}},
       {{"evPay", false}, {"evMixed", false}}},
      {"music paper after pay",
       "musicbingo",
       {{"musicPay", true}, {"musicPaper", true}, {"musicPaper", false}},
       {{"musicPay", false}, {"musicMixed", false}, {"musicPaper", false}}},
      {"music mixed after paper",
       "musicbingo",
       {{"musicPaper", true}, {"musicPaper", false}, {"musicMixed", true}},
       {{"musicPaper", false}, {"musicMixed", true}}},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    booth.reset();
    Build();
    const bool event = QLatin1String(c.kind) == QLatin1String("event");
    ASSERT_TRUE(Tap(event ? QStringLiteral("bingo") : QString::fromLatin1(c.kind)));
    if (QLatin1String(c.kind) == QLatin1String("musicbingo")) {
      ASSERT_TRUE(Tap("tickets"));
    }
    if (event) {
      ASSERT_TRUE(Tap("event"));  // the Event Setup pane
      Flag("event", true);
      ASSERT_TRUE(Tap("event-tab-setup"));
      ASSERT_TRUE(Tap("event-setup-general"));
    }
    for (const FlagTap& t : c.taps) Flag(QString::fromLatin1(t.flag), t.on);
    for (const FlagTap& t : c.expected) EXPECT_EQ(Kept(QString::fromLatin1(t.flag)), t.on) << t.flag;
  }
}

// While claims wait, the status line says whose claim comes first, for
// which prize, and how many wait.
TEST_F(GamesBingo, TheClaimLineSaysWhoClaimsAndHowManyWait) {
  struct ClaimCase {
    const char* name;
    QJsonArray claims;
    const char* shown;
  };
  const QJsonObject ann {{"voter", "g1"}, {"name", "Ann"}, {"kind", "line"}};
  const QJsonObject paper {{"voter", ""}, {"kind", "house"}};
  const QJsonObject bo {{"voter", "g2"}, {"name", "Bo"}, {"kind", "twoline"}};
  const ClaimCase cases[] = {
      {"no claim", {}, "Bingo · 12 called"},
      {"one claim", {ann}, "Bingo · 12 called  ·  Ann claims 1 line"},
      {"a paper ticket first, two waiting",
       {paper, ann},
       "Bingo · 12 called  ·  Paper ticket claims full house  ·  2 waiting"},
      {"three waiting", {bo, ann, paper}, "Bingo · 12 called  ·  Bo claims 2 lines  ·  3 waiting"},
  };
  Build();
  ASSERT_TRUE(Tap("bingo"));
  for (const ClaimCase& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject state = BingoGame({{"claimsWaiting", c.claims}});
    state.insert("gameStatus", "Bingo · 12 called");
    state.insert("settings", QJsonObject {});
    State(state);
    EXPECT_EQ(Status(), QString::fromUtf8(c.shown));
  }
}

TEST_F(GamesBingo, TheLivePaneFollowsThePolledGame) {
  struct LiveCase {
    const char* name;
    QJsonObject state;
    QString line;
    bool callShown, okShown;
    QString callTitle;
  };
  const QJsonObject claim {{"voter", "v1"}};
  const LiveCase cases[] = {
      {"no game", {}, "No number yet.", false, false, "No prize open"},
      {"one called", BingoGame({{"lastCall", 7}, {"called", QJsonArray {7, 7}}}),
       "Last number  7    1 number called    89 numbers left", false, false, "No prize open"},
      {"server balls 42 read as the booth's", BingoGame({{"balls", 42}, {"lastCall", 3}, {"called", Range(1, 89)}}),
       "Last number  3    89 numbers called    1 number left", false, false, "No prize open"},
      {"all called in play", BingoGame({{"balls", 15}, {"lastCall", 3}, {"called", Range(1, 20)}}),
       "All numbers are called. Press call.", false, false, "No prize open"},
      {"all called, another phase",
       BingoGame({{"balls", 15}, {"lastCall", 3}, {"phase", "paused"}, {"called", Range(1, 20)}}),
       "Last number  3    20 numbers called    0 numbers left", false, false, "No prize open"},
      {"not active", BingoGame({{"lastCall", 3}, {"called", QJsonArray {3}}}, false), "No number yet.", false, false,
       "No prize open"},
      {"paper, line open", BingoGame({{"lastCall", 3}, {"physicalTickets", true}, {"openStage", "line"}}),
       "Last number  3    0 numbers called    90 numbers left", true, false, "Call 1 line"},
      {"paper, a claim waits",
       BingoGame({{"lastCall", 3}, {"manualCall", 1}, {"openStage", "house"}, {"claimsWaiting", QJsonArray {claim}}}),
       "Last number  3    0 numbers called    90 numbers left", false, true, "Call full house"},
  };
  for (const LiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    booth.reset();
    Build();
    ASSERT_TRUE(Tap("bingo"));
    State(c.state);
    EXPECT_EQ(Live(), c.line);
    EXPECT_EQ(!Bingo()->callButton()->isHidden(), c.callShown);
    EXPECT_EQ(!Bingo()->verifiedButton()->isHidden(), c.okShown);
    EXPECT_EQ(Bingo()->callButton()->title(), c.callTitle);
  }
  // A game of another kind: the board shows no called or last number.
  State({{"gameActive", true}, {"game", QJsonObject {{"kind", "quiz"}, {"lastCall", 5}, {"called", QJsonArray {5}}}}});
  EXPECT_EQ(Board()->last(), 0);
  EXPECT_TRUE(Board()->called().isEmpty());
  // Players, and the ticket sale rows.
  State(BingoGame({{"roster", QJsonArray {QJsonObject {{"name", "Ann"}, {"tickets", 1}},
                                          QJsonObject {{"name", "Bo"}, {"tickets", 3}}}},
                   {"ticketSale", QJsonObject {{"open", true}, {"latest", "4711"}}}}));
  EXPECT_EQ(Bingo()->players()->toPlainText(), QStringLiteral("Ann    1 ticket\nBo    3 tickets"));
  EXPECT_TRUE(Shown("sale") && Shown("saleStrip"));
  EXPECT_EQ(qobject_cast<QLabel*>(Bingo()->bit("saleCode"))->text(), QStringLiteral("Latest ticket  4711"));
}

TEST_F(GamesBingo, TheBoardPaintsEveryBallCount) {
  MacBingoBoard board;
  board.setMaximumHeight(QWIDGETSIZE_MAX);
  board.resize(1200, 400);
  for (const int balls : {15, 30, 75, 90}) {
    SCOPED_TRACE(balls);
    board.setBalls(balls);
    board.setCalled({1, 2, balls});
    board.setLast(2);
    const QImage shot = board.grab().toImage();
    // A cell's corner, clear of its number.
    auto colourOf = [&](int k) { return shot.pixelColor(board.cellRect(k).topLeft().toPoint() + QPoint(1, 1)); };
    EXPECT_EQ(colourOf(1), QColor(250, 204, 21));  // called
    EXPECT_EQ(colourOf(2), QColor(255, 122, 24));  // last, also called
    EXPECT_EQ(colourOf(3), QColor(42, 42, 54));    // not called
    EXPECT_EQ(colourOf(balls), QColor(250, 204, 21));
    const auto [cols, rows] = MacBingoBoard::gridFor(balls);
    EXPECT_EQ(cols * rows, balls);
    // The last cell sits in the last row and column, inside the board.
    const QRectF lastCell = board.cellRect(balls);
    EXPECT_GT(lastCell.left(), board.cellRect(cols - 1).left() - 1);
    EXPECT_LE(lastCell.bottom(), 400);
  }
  // Every number fits its cell, at every size: the font is sized in pixels
  // like the cells.
  for (const QSize size : {QSize(100, 60), QSize(400, 140), QSize(700, 140), QSize(2000, 800)})
    for (const int balls : {15, 30, 75, 90}) {
      SCOPED_TRACE(QStringLiteral("%1x%2, %3 balls").arg(size.width()).arg(size.height()).arg(balls).toStdString());
      board.resize(size);
      board.setBalls(balls);
      const QFontMetricsF m(board.numberFont());
      const QRectF cell = board.cellRect(balls);
      EXPECT_LE(m.horizontalAdvance(QString::number(balls)), cell.width());
      EXPECT_LE(m.height(), cell.height());
      EXPECT_GE(board.numberFont().pixelSize(), 6);
    }
  // A small board keeps cells at 12 and overflows; a big one keeps them at 28.
  board.setBalls(90);
  board.resize(100, 60);
  EXPECT_EQ(board.cellRect(1).width(), 12);
  board.resize(2000, 800);
  EXPECT_EQ(board.cellRect(1).width(), 28);
}

TEST_F(GamesBingo, EventGamesKeepTheirPlaceAndTheirLimit) {
  Build();
  ASSERT_TRUE(Tap("bingo"));
  AddGame();  // from the single-game set-up
  EXPECT_TRUE(Kept("event"));
  EXPECT_EQ(Bingo()->eventPane(), 1);
  AddGame();
  AddGame();
  EXPECT_EQ(Bingo()->eventRounds().at(2).toObject().value("name").toString(), QStringLiteral("Game 3"));
  // A blank name saved over the first of three keeps its own number.
  Bingo()->pickEventGame(0);
  EventTab("setup");
  ASSERT_TRUE(Tap("event-setup-round"));
  Type("evName", "");
  Press("event-setup-save");
  EXPECT_EQ(Bingo()->eventRounds().at(0).toObject().value("name").toString(), QStringLiteral("Game 1"));
  // Move up at the top changes nothing; down swaps.
  EventTab("games");
  Press("event-up");
  EXPECT_EQ(Bingo()->eventPick(), 0);
  Press("event-down");
  EXPECT_EQ(Bingo()->eventPick(), 1);
  EXPECT_EQ(Bingo()->eventRounds().at(0).toObject().value("name").toString(), QStringLiteral("Game 2"));
  // Twelve at most.
  for (int i = 0; i < 12; ++i) AddGame(QStringLiteral("G%1").arg(i));
  EXPECT_EQ(Bingo()->eventRounds().size(), 12);
  EXPECT_EQ(Status(), QStringLiteral("A pack holds 12 games."));
  // Remove without a pick removes the last.
  Bingo()->pickEventGame(-1);
  EventTab("games");
  Press("event-remove");
  EXPECT_EQ(Bingo()->eventRounds().size(), 11);
  EXPECT_EQ(Bingo()->eventPick(), -1);
}

TEST_F(GamesBingo, PacksAreCappedNamedWrittenWholeAndFailLoudly) {
  Build();
  ASSERT_TRUE(Tap("bingo"));
  EventTab("pack");
  Type("packTitle", "Friday");
  Press("pack-save");
  EXPECT_EQ(Status(), QStringLiteral("Add a game first."));
  AddGame();
  EventTab("pack");
  Type("packTitle", "  ");
  Press("pack-save");
  EXPECT_EQ(Status(), QStringLiteral("Type a name for this game pack."));
  Type("packTitle", "Friday");
  Press("pack-save");
  EXPECT_EQ(Status(), QStringLiteral("Saved Friday."));
  ASSERT_EQ(PacksOnDisk().size(), 1);
  EXPECT_EQ(PacksOnDisk().at(0).toObject().value("games").toArray().size(), 1);
  // The same name in another case replaces it, carrying the new spelling.
  Type("packTitle", "FRIDAY");
  Press("pack-save");
  ASSERT_EQ(PacksOnDisk().size(), 1);
  EXPECT_EQ(PacksOnDisk().at(0).toObject().value("name").toString(), QStringLiteral("FRIDAY"));
  // 24 at most; saving over an existing one still works.
  for (int i = 1; i < 24; ++i) {
    Type("packTitle", QStringLiteral("Night %1").arg(i));
    Press("pack-save");
  }
  ASSERT_EQ(PacksOnDisk().size(), 24);
  Type("packTitle", "One more");
  Press("pack-save");
  EXPECT_EQ(Status(), QStringLiteral("That is the last game pack. Delete one first."));
  EXPECT_EQ(PacksOnDisk().size(), 24);
  Type("packTitle", "night 3");
  Press("pack-save");
  EXPECT_EQ(Status(), QStringLiteral("Saved night 3."));

  // A file that cannot be written (its name is taken by a folder): said so,
  // and the list keeps what is saved.
  QFile::remove(PacksFile());
  ASSERT_TRUE(QDir().mkpath(PacksFile()));
  Type("packTitle", "night 4");
  Press("pack-delete");
  EXPECT_EQ(Status(), QStringLiteral("Could not save the game packs. The file in the data folder cannot be written."));
  EXPECT_EQ(Bingo()->packs().size(), 24);
  EXPECT_TRUE(QFileInfo(PacksFile()).isDir());
  Type("packTitle", "night 5");  // over an existing pack
  Press("pack-save");
  EXPECT_EQ(Status(), QStringLiteral("Could not save the game packs. The file in the data folder cannot be written."));
  QDir(PacksFile()).removeRecursively();
}

TEST_F(GamesBingo, PacksLoadWithDefaultsAndNotDuringALiveBingo) {
  // A hand-edited file: 30 packs, one of 13 games, keys missing, a stray entry.
  QJsonArray packs;
  QJsonArray thirteen;
  for (int i = 0; i < 13; ++i)
    thirteen.append(QJsonObject {{"name", QStringLiteral("G%1").arg(i)}, {"balls", 50}, {"x", 1}});
  packs.append(QJsonObject {{"name", "Big"}, {"games", thirteen}});
  packs.append(42);
  for (int i = 0; i < 29; ++i)
    packs.append(QJsonObject {{"name", QStringLiteral("P%1").arg(i)}, {"games", QJsonArray {QJsonObject {}}}});
  WriteFile(DataFolder() + QStringLiteral("/bingo-packs.json"), QJsonDocument(packs).toJson());
  Build();
  ASSERT_TRUE(Tap("bingo"));
  EXPECT_EQ(Bingo()->packs().size(), 30);
  Bingo()->bingoAct("ev-ball-75");
  EventTab("pack");
  Type("packTitle", "big");
  // Refused while a bingo runs.
  State(BingoGame({}));
  Press("pack-load");
  EXPECT_EQ(Status(), QStringLiteral("Wait until this bingo has finished."));
  EXPECT_TRUE(Bingo()->eventRounds().isEmpty());
  State({{"gameActive", false}});
  Press("pack-load");
  EXPECT_EQ(Status(), QStringLiteral("Loaded Big."));
  EXPECT_EQ(Bingo()->eventRounds().size(), 13);
  EXPECT_TRUE(Kept("evMark"));  // missing: on
  EXPECT_FALSE(Kept("evPay"));  // missing: off
  EXPECT_EQ(Bingo()->evCallMode(), QStringLiteral("off"));
  EXPECT_EQ(SliderAt("evAuto"), 5);
  EventTab("games");
  Press("event-edit");
  EXPECT_EQ(Bingo()->evBalls(), 75);  // a game of 50 balls leaves the choice alone
  // Unknown keys survive a save.
  EventTab("pack");
  Press("pack-save");
  const QJsonArray saved = QJsonDocument::fromJson(ReadFile(DataFolder() + "/bingo-packs.json")).array();
  EXPECT_EQ(saved.at(0).toObject().value("games").toArray().at(5).toObject().value("x").toInt(), 1);
  // Deleting the only match by name; a name that matches nothing uses the selection.
  Type("packTitle", "nothing like it");
  Bingo()->pickPack(-1);
  Press("pack-load");
  EXPECT_EQ(Status(), QStringLiteral("Pick a game pack."));
}

TEST_F(GamesBingo, ButtonsSendTheirRequestsAndOpenOnlyATicketsPdfOfTheDataFolder) {
  Build();
  wall.json("/api/game-action", {{"ok", true}});
  ASSERT_TRUE(Tap("bingo"));
  wall.clearLog();
  Press("bingo-kick");
  EXPECT_EQ(Status(), QStringLiteral("Type a player's name."));
  Type("bingoVoter", " Ann ");
  Press("bingo-kick");
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
  Settle(100);
  EXPECT_EQ(LastBody("/api/game-action"), (QJsonObject {{"action", "bingo-kick"}, {"voter", "Ann"}, {"name", "Ann"}}));
  // Print: the count is at least 1; a file outside the data folder is not opened.
  WriteFile(Home() + QStringLiteral("/elsewhere.pdf"), "%PDF");
  wall.json("/api/game-action", {{"ok", true}, {"file", Home() + "/elsewhere.pdf"}, {"count", 3}});
  Type("bingoPrint", "-2");
  wall.clearLog();
  Press("bingo-tickets-pdf");
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
  ASSERT_TRUE(WaitFor([&] { return Status() != QStringLiteral("Printing tickets…"); }));
  EXPECT_EQ(LastBody("/api/game-action"), (QJsonObject {{"action", "bingo-tickets-pdf"}, {"count", 1}, {"balls", 90}}));
  EXPECT_EQ(Status(), QStringLiteral("That tickets file is not a PDF in the wall's folder."));
  wall.json("/api/game-action", {{"ok", true}, {"count", 3}});
  Press("bingo-tickets-pdf");
  ASSERT_TRUE(WaitFor([&] { return Status() == QStringLiteral("Printed 3 tickets."); }));
  wall.json("/api/game-action", {{"ok", true}, {"code", "A1B2"}});
  State(BingoGame({{"ticketSale", QJsonObject {{"open", true}}}}));
  Press("sell-ticket");
  ASSERT_TRUE(WaitFor([&] { return Status() == QStringLiteral("Ticket A1B2"); }));
}

TEST_F(GamesBingo, AnEventStartCarriesItsGames) {
  Build();
  ASSERT_TRUE(Tap("bingo"));
  AddGame();  // the single-game set-up, named by its place
  EventTab("setup");
  Press("event-setup-round");
  Press("ev-ball-30");
  Type("evName", "Big one");
  Type("evStrips", "2");
  EventTab("games");
  Press("event-add");
  wall.clearLog();
  ASSERT_TRUE(Tap("game-start"));
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-start") == 1; }));
  const QJsonObject body = LastBody("/api/game-start");
  EXPECT_TRUE(body.value("eventOn").toBool());
  EXPECT_EQ(body.value("eventTitle").toString(), QStringLiteral("Game 1"));
  const QJsonArray games = body.value("eventGames").toArray();
  ASSERT_EQ(games.size(), 2);
  EXPECT_EQ(games.at(1).toObject().value("name").toString(), QStringLiteral("Big one"));
  EXPECT_EQ(games.at(1).toObject().value("balls").toInt(), 30);
  EXPECT_EQ(games.at(1).toObject().value("strips").toInt(), 2);
}

// The live pane's call and claim buttons and its Start next game do what the
// tab's Next, Confirm claim, False claim and Start do, with the tab's bodies.
TEST_F(GamesBingo, LiveButtonsSendWhatTheTabsSharedButtonsSend) {
  struct Case {
    const char* button;
    QJsonObject state;
    QByteArray path;
    QJsonObject expect;  // keys of the body sent
  };
  const QJsonArray claim {QJsonObject {{"voter", "g7"}, {"kind", "twoline"}}};
  const Case cases[] = {
      {"bingo-next", BingoGame({{"callReady", true}}), "/api/game-action", {{"action", "next"}}},
      {"bingo-verified",
       BingoGame({{"manualCall", 1}, {"claimsWaiting", claim}}),
       "/api/game-action",
       {{"action", "confirm-claim"}, {"voter", "g7"}, {"claimKind", "twoline"}}},
      {"bingo-false",
       BingoGame({{"manualCall", 1}, {"claimsWaiting", claim}}),
       "/api/game-action",
       {{"action", "false-claim"}, {"voter", "g7"}, {"claimKind", "twoline"}}},
      {"event-next",
       {{"gameActive", false}, {"game", QJsonObject {{"kind", "bingo"}, {"eventWait", true}, {"eventIndex", 0}}}},
       "/api/game-start",
       {{"kind", "bingo"}, {"eventContinue", true}, {"eventIndex", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    booth.reset();
    Build();
    ASSERT_TRUE(Tap("bingo"));
    AddGame();
    AddGame();
    ASSERT_TRUE(Tap("live"));
    State(c.state);
    wall.clearLog();
    ASSERT_TRUE(Tap(c.button));
    ASSERT_TRUE(WaitFor([&] { return wall.countOf(c.path) == 1; }));
    const QJsonObject body = LastBody(c.path);
    for (auto it = c.expect.constBegin(); it != c.expect.constEnd(); ++it)
      EXPECT_EQ(body.value(it.key()), it.value()) << it.key().toStdString();
  }
}
