// The start request of the Games tab against a recording wall: the one body
// of 68 keys for each set-up, and the booth's own refusals, which send nothing.
#include "GamesSupport.h"
#include "BoothProbe.h"
#include "booth/games/GamesQuiz.h"
#include "booth/games/GamesRaffle.h"

#include <QJsonArray>
#include <QSettings>
#include <functional>

using namespace linktest;

namespace {

// A built song list long enough for a music bingo start.
QJsonObject MusicListReady() {
  return {{"gameActive", false}, {"musicPlaylist", QJsonObject {{"status", "ready"}, {"count", 20}}}};
}

struct StartCase {
  const char* name;
  const char* kind;
  std::function<void(GamesTest*)> setUp;  // the DJ's set-up before Start
  QJsonObject expect;                     // keys whose values are checked
};

}  // namespace

class GamesStart : public GamesTest {
 protected:
  // Picks the kind, runs the set-up, taps Start and returns the body posted.
  QJsonObject StartWith(const char* kind, const std::function<void(GamesTest*)>& setUp) {
    EXPECT_TRUE(Tap(QString::fromLatin1(kind)));
    if (setUp) setUp(this);
    wall.clearLog();
    EXPECT_TRUE(Tap("game-start"));
    EXPECT_TRUE(WaitFor([&] { return wall.countOf("/api/game-start") == 1; }));
    Settle();
    return LastBody("/api/game-start");
  }
};

TEST_F(GamesStart, EveryKindSendsAllKeysWithItsSetUp) {
  const QJsonArray gold {QJsonObject {{"name", "Gold"}, {"color", "#EAB308"}, {"from", 1}, {"to", 100}}};
  const QJsonArray horses {"🐎", "🦓", "🦄", "🐪", "🐘", "🦒", "🦘", "🦙"};
  const QJsonArray eightPrizes {"£10", "£20", "£30", "£40", "£50", "£60", "£70", "£80"};
  const StartCase cases[] = {
      {"raffle defaults",
       "raffle",
       nullptr,
       {{"kind", "raffle"},
        {"tickets", gold},
        {"raffleSec", 1},
        {"raffleSlip", 5},
        {"raffleSlips", false},
        {"raffleShowCalled", true},
        {"raffleShowLeft", true},
        {"raffleFrom", 1},
        {"raffleTo", 100},
        {"mode", "singles"},
        {"hostStart", false},
        {"timers", true},  // the quiz's Timers flag starts on
        {"balls", 90},
        {"callMode", "off"}}},
      {"raffle tickets sorted, cut to 999, a colour from the chips",
       "raffle",
       [](GamesTest* t) {
         for (int i = 0; i < 3; ++i) ASSERT_TRUE(t->Tap("raffle-add"));
         t->Type("raffleFrom0", "0");
         t->Type("raffleTo0", "0");
         t->Type("raffleFrom1", "150");
         t->Type("raffleTo1", "20");
         t->Type("raffleFrom2", "12 red");
         t->Type("raffleTo2", "5000");
         t->Type("raffleFrom3", "x");
         t->Type("raffleTo3", "-4");
         ASSERT_TRUE(t->Tap("raffle-chip-2"));  // the added ticket's chips are open
         t->Slide("raffleSec", 7);
         t->Flag("raffleSlips", true);
         t->Flag("raffleShowLeft", false);
       },
       {{"tickets", QJsonArray {QJsonObject {{"name", "Gold"}, {"color", "#EAB308"}, {"from", 1}, {"to", 100}},
                                QJsonObject {{"name", "Yellow"}, {"color", "#FACC15"}, {"from", 20}, {"to", 150}},
                                QJsonObject {{"name", "Green"}, {"color", "#16A34A"}, {"from", 12}, {"to", 999}},
                                QJsonObject {{"name", "Gold"}, {"color", "#EAB308"}, {"from", 1}, {"to", 100}}}},
        {"raffleSec", 7},
        {"raffleSlips", true},
        {"raffleShowLeft", false},
        {"raffleShowCalled", true}}},
      {"wheel defaults",
       "wheel",
       nullptr,
       {{"kind", "wheel"}, {"wedges", "Pint,Shot,Shoutout,Skip a song"}, {"spinMs", 8000}}},
      {"wheel blanks dropped and spin clamped",
       "wheel",
       [](GamesTest* t) {
         for (int i = 0; i < 12; ++i) t->Type(QStringLiteral("wedge%1").arg(i), QString());
         t->Type("wedge0", "Pint");
         t->Type("wedge2", "  Shot  ");
         t->Type("wedge11", "🍺 Round");
         qobject_cast<QSlider*>(t->Find("spinSec"))->setRange(0, 40);
         t->Slide("spinSec", 25);
       },
       {{"wedges", "Pint,Shot,🍺 Round"}, {"spinMs", 20000}}},
      {"race defaults",
       "horserace",
       nullptr,
       {{"kind", "horserace"},
        {"lobbyMin", 2},
        {"betSec", 45},
        {"horses", 6},
        {"raceSec", 16},
        {"emojis", horses},
        {"prize", ""}}},
      {"race set-up, runners clamped, empty face sent as the horse",
       "horserace",
       [](GamesTest* t) {
         t->Type("horsePrize", " Pint ");
         t->Slide("horseJoin", 1);
         t->Slide("betSec", 15);
         t->Slide("raceSec", 120);
         qobject_cast<QSlider*>(t->Find("horses"))->setRange(0, 20);
         t->Slide("horses", 9);
         QStringList faces = t->Race()->faces();
         faces[2] = QString();
         faces.removeLast();
         t->Race()->setFaces(faces);
       },
       {{"prize", "Pint"},
        {"lobbyMin", 1},
        {"betSec", 15},
        {"raceSec", 120},
        {"horses", 8},
        {"emojis", QJsonArray {"🐎", "🦓", "🐎", "🐪", "🐘", "🦒", "🦘", "🐎"}}}},
      {"touch defaults",
       "touch",
       nullptr,
       {{"kind", "touch"}, {"touchGame", "snake"}, {"touchMin", 0}, {"touchUnlimited", false}}},
      {"touch pong for five minutes, every tap",
       "touch",
       [](GamesTest* t) {
         t->Choose(qobject_cast<QComboBox*>(t->Find("touchPick")), "touchPick", 1);
         t->Slide("touchMin", 5);
         t->Flag("touchUnlimited", true);
       },
       {{"touchGame", "pong"}, {"touchMin", 5}, {"touchUnlimited", true}}},
      {"boxes defaults",
       "boxes",
       nullptr,
       {{"kind", "boxes"},
        {"boxCount", 8},
        {"offerEvery", 3},
        {"boxWait", 8},
        {"pickSec", 15},
        {"openSec", 2},
        {"popSec", 2},
        {"offerSec", 15},
        {"prizes", eightPrizes}}},
      {"bingo paper only, 75 balls, slang",
       "bingo",
       [](GamesTest* t) {
         t->Press("ball-75");
         t->Press("voice-slang");
         t->Flag("autoDab", true);  // turned off by paper only
         t->Flag("paper", true);
         t->Type("prizeLine", " Pint ");
       },
       {{"kind", "bingo"},
        {"balls", 75},
        {"physicalTickets", true},
        {"mixedTickets", 0},
        {"payTickets", false},
        {"autoDab", false},
        {"callMode", "slang"},
        {"speakNumbers", true},
        {"prizeLine", "Pint"}}},
      {"bingo mixed with pay",
       "bingo",
       [](GamesTest* t) {
         t->Flag("paper", true);
         t->Flag("paper", false);
         t->Flag("mixed", true);
         t->Type("bingoSingles", "2");
         t->Flag("pay", true);
       },
       {{"balls", 90}, {"physicalTickets", false}, {"mixedTickets", 1}, {"payTickets", true}, {"freeSingles", 2}}},
      {"quiz plan of two rounds",
       "quiz",
       [](GamesTest* t) {
         t->Slide("quizRounds", 2);
         t->Slide("quizAmt", 15);
         QComboBox* cat = In(t->booth)._gamesTab->game<MacQuizPane>()->pop("rndcat1");
         t->Choose(cat, "rndcat1", cat->findData("12", kItemIdRole));
         t->State({{"gameActive", false}, {"quizOwn", QJsonObject {{"status", "ready"}, {"sig", "own|15|0:,12:"}}}});
       },
       {{"kind", "quiz"},
        {"source", "own"},
        {"rounds", 2},
        {"amount", 15},
        {"category", 0},
        {"roundPlan", QJsonArray {QJsonObject {{"category", 0}, {"difficulty", ""}, {"subject", "Mixed"}},
                                  QJsonObject {{"category", 12}, {"difficulty", ""}, {"subject", "Music"}}}}}},
      {"music bingo defaults",
       "musicbingo",
       [](GamesTest* t) { t->State(MusicListReady()); },
       {{"kind", "musicbingo"}, {"prize", ""},         {"mode", "singles"},        {"teamSize", 4},
        {"teamMin", 3},         {"lobbyMin", 3},       {"hostStart", false},       {"playSec", 30},
        {"gapSec", 3},          {"maxLine", 1},        {"maxTwoline", 0},          {"maxHouse", 1},
        {"showNow", true},      {"showPlayed", true},  {"physicalTickets", false}, {"mixedTickets", 0},
        {"manualCall", false},  {"payTickets", false}, {"freeSingles", 1},         {"freeStrips", 0},
        {"speakWins", false}}},
      {"music bingo paper only, in teams, no timer",
       "musicbingo",
       [](GamesTest* t) {
         t->State(MusicListReady());
         t->Type("musicPrize", " Pint ");
         t->Choose(qobject_cast<QComboBox*>(t->Find("musicMode")), "musicMode", 1);
         t->Slide("musicTeamSize", 6);
         t->Flag("musicHost", true);
         t->Slide("playSec", 12);
         t->Flag("musicPaper", true);
       },
       {{"prize", "Pint"},
        {"mode", "teams"},
        {"teamSize", 6},
        {"hostStart", true},
        {"playSec", 12},
        {"physicalTickets", true},
        {"manualCall", true},
        {"payTickets", false},
        {"freeSingles", 0},
        {"freeStrips", 0},
        {"markCalled", false},
        {"autoDab", false}}},
      {"music bingo mixed with pay, counts clamped",
       "musicbingo",
       [](GamesTest* t) {
         t->State(MusicListReady());
         t->Flag("musicMixed", true);
         t->Type("musicSingles", "25");
         t->Type("musicStrips", "9");
         t->Flag("musicPay", true);  // hides the counts, which still go
       },
       {{"physicalTickets", false},
        {"mixedTickets", 1},
        {"manualCall", true},
        {"payTickets", true},
        {"freeSingles", 20},
        {"freeStrips", 8}}},
      {"music bingo strips whatever bingo's ball count",
       "musicbingo",
       [](GamesTest* t) {
         t->Press("ball-15");  // on the bingo pane
         ASSERT_TRUE(t->Tap("musicbingo"));
         t->State(MusicListReady());
         t->Type("musicStrips", "3");
       },
       {{"kind", "musicbingo"}, {"freeStrips", 3}, {"balls", 15}}},
      {"boxes in play only, blank prize by position",
       "boxes",
       [](GamesTest* t) {
         t->TypeInto(t->Boxes()->prizeFields()[7], "box prize 8", "not in play");  // then out of play
         t->Slide("boxCount", 5);
         t->Slide("offerEvery", 1);
         t->Slide("boxWait", 30);
         t->TypeInto(t->Boxes()->prizeFields()[0], "box prize 1", "Pint");
         t->TypeInto(t->Boxes()->prizeFields()[2], "box prize 3", "   ");
       },
       {{"boxCount", 5},
        {"offerEvery", 1},
        {"boxWait", 30},
        {"prizes", QJsonArray {"Pint", "£20", "£30", "£40", "£50"}}}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    booth.reset();
    QDir(Home() + QStringLiteral("/.config")).removeRecursively();
    Build();
    const QJsonObject body = StartWith(c.kind, c.setUp);
    QStringList keys = body.keys();
    keys.sort();
    QStringList want = StartKeys();
    want.sort();
    EXPECT_EQ(keys, want);
    EXPECT_EQ(body.size(), 68);
    for (auto it = c.expect.constBegin(); it != c.expect.constEnd(); ++it)
      EXPECT_EQ(body.value(it.key()), it.value())
          << it.key().toStdString() << " = "
          << QJsonDocument(QJsonObject {{it.key(), body.value(it.key())}}).toJson(QJsonDocument::Compact).constData();
    // Every number is an integer, and the shared keys keep their types for any kind.
    for (const char* k : {"teamSize", "teamMin", "lobbyMin", "betSec", "horses", "raceSec", "touchMin", "seconds",
                          "autoSec", "balls", "spinMs", "boxCount", "raffleSec", "raffleSlip", "mixedTickets"}) {
      EXPECT_TRUE(body.value(k).isDouble()) << k;
      EXPECT_EQ(body.value(k).toDouble(), std::floor(body.value(k).toDouble())) << k;
    }
    EXPECT_TRUE(body.value("emojis").isArray());
    EXPECT_EQ(body.value("emojis").toArray().size(), 8);
    EXPECT_EQ(body.value("tickets").toArray().size(), In(booth)._gamesTab->game<MacRafflePane>()->ticketCount());
    EXPECT_EQ(body.value("prizes").toArray().size(), body.value("boxCount").toInt());
  }
}

TEST_F(GamesStart, PlaceOverridesTheSharedKeysOnceItsPhotosAreReady) {
  Build();
  State(
      {{"gameActive", false},
       {"game", QJsonObject {{"kind", ""},
                             {"placeBuild", QJsonObject {{"status", "ready"},
                                                         {"places", QJsonArray {QJsonObject {}, QJsonObject {}}}}}}}});
  ASSERT_TRUE(Tap("place"));
  Type("placePrize", "Shot");
  Slide("placeRounds", 2);
  Slide("placeSec", 60);
  Slide("placeReveal", 3);
  Choose(qobject_cast<QComboBox*>(Find("placeMode")), "placeMode", 1);
  wall.clearLog();
  ASSERT_TRUE(Tap("game-start"));
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-start") == 1; }));
  const QJsonObject body = LastBody("/api/game-start");
  EXPECT_EQ(body.size(), 68);
  EXPECT_EQ(body.value("kind"), "place");
  EXPECT_EQ(body.value("rounds"), 2);
  EXPECT_EQ(body.value("seconds"), 60);
  EXPECT_EQ(body.value("revealSec"), 3);
  EXPECT_EQ(body.value("lobbyMin"), 3);
  EXPECT_EQ(body.value("mode"), "teams");
  EXPECT_EQ(body.value("teamSize"), 4);
  EXPECT_EQ(body.value("teamMin"), 3);
  for (const char* k : {"prize", "prizeLine", "prizeTwoline", "prizeHouse"}) EXPECT_EQ(body.value(k), "Shot") << k;
}

// The TV numbers the wedges in the order the start body sends them, which
// leaves blank rows out: Start closes the booth's gaps so its numbers match.
TEST_F(GamesStart, WheelStartMovesTheTypedWedgesOverBlankRows) {
  Build();
  ASSERT_TRUE(Tap("wheel"));
  for (int i = 0; i < 12; ++i) Type(QStringLiteral("wedge%1").arg(i), QString());
  Type("wedge0", "Pint");
  Type("wedge2", "Fish, chips");
  Type("wedge5", "Shot");
  ASSERT_TRUE(Tap("game-start"));
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-start") > 0; }));
  EXPECT_EQ(LastBody("/api/game-start").value("wedges"), "Pint,Fish, chips,Shot");
  const QStringList expected = {"Pint", "Fish, chips", "Shot", "", "", "", "", "", "", "", "", ""};
  QStringList shown;
  for (int i = 0; i < 12; ++i) shown << Wheel()->wedgeFields().at(i)->text().trimmed();
  EXPECT_EQ(shown, expected);
}

TEST_F(GamesStart, TheStartReplyIsShownAndNoReplyIsNeverSuccess) {
  Build();
  ASSERT_TRUE(Tap("wheel"));
  struct Reply {
    Scripted script;
    QString shown;
  };
  const Reply replies[] = {
      {{200, R"({"ok":true})"}, "Game started."},
      {{409, R"({"ok":false,"error":"A game is running. End it first."})"}, "A game is running. End it first."},
      {{200, "not json"}, "The wall did not answer. Install Node on the Update page, then try again."},
      {{200, "", "application/json", false, true},
       "The wall did not answer. Install Node on the Update page, then try again."},
      {{200, R"({"ok":false})"}, "Starting…"},
  };
  for (const Reply& r : replies) {
    SCOPED_TRACE(r.shown.toStdString());
    wall.script("/api/game-start", r.script);
    const int before = wall.countOf("/api/game-start");
    ASSERT_TRUE(Tap("game-start"));
    ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-start") == before + 1; }));
    EXPECT_TRUE(WaitFor([&] { return Status() == r.shown; }, 2000)) << Status().toStdString();
  }
}

TEST_F(GamesStart, TheBoothsOwnRefusalsSendNothing) {
  struct Refusal {
    const char* name;
    const char* kind;
    QJsonObject state;
    std::function<void(GamesTest*)> setUp;
    QString shown;
    QString pane;  // the pane the DJ is sent to ("" : unchanged)
  };
  const QJsonObject noGame {{"gameActive", false}, {"game", QJsonObject {{"kind", ""}}}};
  const Refusal refusals[] = {
      {"music list not built", "musicbingo", noGame, nullptr,
       "Build a new song list before you start. On Build, pick a source, then tap Build list.", "build"},
      {"quiz without its own questions", "quiz", noGame, nullptr,
       "Finish My questions first. Each round needs the number you set on Play.", "build"},
      {"quiz list built for another plan",
       "quiz",
       {{"gameActive", false}, {"quizOwn", QJsonObject {{"status", "ready"}, {"sig", "own|10|9:"}}}},
       nullptr,
       "Finish My questions first. Each round needs the number you set on Play.",
       "build"},
      {"bingo event without games", "bingo", noGame, [](GamesTest* t) { t->Flag("event", true); },
       "Add a game on Event Setup first.", ""},
      {"place without photos", "place", noGame, nullptr, "Build the photos first. Open Build, check them, then start.",
       "build"},
      {"place still building",
       "place",
       {{"game", QJsonObject {{"placeBuild", QJsonObject {{"status", "building"}}}}}},
       nullptr,
       "Wait until the photos finish.",
       "build"},
      {"place with fewer photos than places",
       "place",
       {{"game",
         QJsonObject {{"placeBuild", QJsonObject {{"status", "ready"}, {"places", QJsonArray {QJsonObject {}}}}}}}},
       [](GamesTest* t) { t->Slide("placeRounds", 2); },
       "Build has 1 photo. Build again for 2, or lower Places.",
       "build"},
      {"boxes running while the player picks",
       "boxes",
       {{"gameActive", true}, {"game", QJsonObject {{"kind", "boxes"}, {"box", QJsonObject {{"phase", "choose"}}}}}},
       nullptr,
       "",
       "live"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    booth.reset();
    Build();
    State(r.state);
    ASSERT_TRUE(Tap(QString::fromLatin1(r.kind)));
    if (r.setUp) r.setUp(this);
    const QString before = Status();
    wall.clearLog();
    In(booth)._gamesTab->startGame(nullptr);  // also when the button is hidden or disabled
    Settle(150);
    EXPECT_EQ(wall.countOf("/api/game-start"), 0);
    EXPECT_EQ(wall.countOf("/api/game-action"), 0);
    EXPECT_EQ(Status(), r.shown.isEmpty() ? before : r.shown);
    if (!r.pane.isEmpty()) {
      EXPECT_EQ(In(booth)._gamesTab->pane(), r.pane);
    }
  }
}

TEST_F(GamesStart, ContinuingABoxOrMusicGameSendsItsContinueAction) {
  Build();
  State({{"gameActive", true}, {"game", QJsonObject {{"kind", "boxes"}, {"box", QJsonObject {{"phase", "ready"}}}}}});
  ASSERT_TRUE(Tap("boxes"));
  EXPECT_EQ(Btn("game-start")->title(), QStringLiteral("Continue game"));
  EXPECT_TRUE(Btn("game-start")->isEnabled());
  wall.clearLog();
  ASSERT_TRUE(Tap("game-start"));
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
  EXPECT_EQ(LastBody("/api/game-action"), (QJsonObject {{"action", "box-continue"}}));
  EXPECT_EQ(wall.countOf("/api/game-start"), 0);

  State({{"gameActive", true}, {"game", QJsonObject {{"kind", "musicbingo"}, {"musicContinue", true}}}});
  ASSERT_TRUE(Tap("musicbingo"));
  wall.clearLog();
  In(booth)._gamesTab->startGame(nullptr);
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
  EXPECT_EQ(LastBody("/api/game-action"), (QJsonObject {{"action", "music-continue"}}));
}
