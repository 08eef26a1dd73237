// The race pane alone, against a scripted link: the runner list's menu and
// the runner actions by identifier (request sent, answer shown), the faces
// and set-up a start sends, and the racers shown for the runner count.
#include "FakeLink.h"

#include "booth/games/GamesRace.h"

#include <QJsonArray>
#include <QSlider>
#include <functional>

using namespace linktest;

namespace {

using Rig = PaneRig<MacRacePane>;

// Row order matters, because the cases below address runners by index. Row 0 has a win that is
// still unconfirmed, row 1 has a bet but no win, and row 2 has a win already confirmed.
const QJsonArray kRunners {QJsonObject {{"voter", "g1"}, {"name", "Ann"}, {"win", true}},
                           QJsonObject {{"voter", "g2"}, {"name", "Bo"}, {"bet", true}, {"horse", 2}},
                           QJsonObject {{"voter", "g3"}, {"name", "Cy"}, {"win", true}, {"confirmed", true}}};

// A running race in its results phase, in the shape sync takes. The runner table has rows to act
// on only after the pane is given this.
QJsonObject Racing() {
  return {{"gameActive", true},
          {"game", QJsonObject {{"kind", "horserace"}, {"phase", "results"}, {"runners", kRunners}}}};
}

}  // namespace

TEST(RacePane, RunnerActionsSendTheRowsVoterAndShowTheAnswer) {
  // An absent reply stands for a wall that never answers, which is different from an answer with
  // ok false: the first shows a fixed message, the second shows the error text it carries.
  struct Case {
    const char* name;
    std::function<void(Rig&)> act;
    std::optional<QJsonObject> sent;  // nothing: no request
    std::optional<QJsonObject> reply;
    const char* shown;
  };
  const Case cases[] = {
      {"remove from the menu", [](Rig& r) { r.chooseInMenu("runner", 1, "Remove"); },
       QJsonObject {{"action", "remove-runner"}, {"voter", "g2"}}, QJsonObject {{"ok", true}}, "Sent."},
      {"confirm a winner from the menu", [](Rig& r) { r.chooseInMenu("runner", 0, "Confirm"); },
       QJsonObject {{"action", "confirm-winner"}, {"voter", "g1"}},
       QJsonObject {{"ok", false}, {"error", "That win is already claimed."}}, "That win is already claimed."},
      {"remove the selected runner by identifier",
       [](Rig& r) {
         // runnerAct takes only the action's name, so the voter has to come from the table's
         // selection. Index 2 is Cy, hence g3 in the expected request.
         r.find<MacTable>("runner")->selectIndex(2);
         // True means the identifier belongs to this pane, not that a request went out:
         // confirm-winner with no selection also returns true, and only shows a prompt.
         EXPECT_TRUE(r.pane->runnerAct("remove-runner"));
       },
       QJsonObject {{"action", "remove-runner"}, {"voter", "g3"}}, std::nullopt,
       "The wall did not answer. Install Node on the Update page, then try again."},
      {"confirm with no runner selected", [](Rig& r) { EXPECT_TRUE(r.pane->runnerAct("confirm-winner")); },
       std::nullopt, std::nullopt, "Pick a runner first."},
      {"another identifier is not the race's", [](Rig& r) { EXPECT_FALSE(r.pane->runnerAct("kick-player")); },
       std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.pane->show(QStringLiteral("horserace"), QStringLiteral("play"));
    rig.pane->sync(Racing());
    // The answer is scripted before the action runs, so it is in place when the request is made.
    rig.link.reply(QStringLiteral("/api/game-action"), c.reply);
    c.act(rig);
    rig.settle();
    rig.expectSent(QStringLiteral("/api/game-action"), c.sent);
    EXPECT_EQ(rig.shown(), QString::fromUtf8(c.shown));
  }
}

// Remove is offered on all three rows, Confirm only where win is set and confirmed is not. That
// leaves row 0, since Bo has no win and Cy's is already confirmed.
TEST(RacePane, OnlyAnUnconfirmedWinCanBeConfirmed) {
  Rig rig;
  rig.pane->show(QStringLiteral("horserace"), QStringLiteral("play"));
  rig.pane->sync(Racing());
  auto* table = rig.find<MacTable>(QStringLiteral("runner"));
  ASSERT_NE(table, nullptr);
  const QList<QStringList> want {{"Remove", "Confirm"}, {"Remove"}, {"Remove"}};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    // The menu is opened afresh for each row, because which actions are visible depends on the row
    // it was opened on.
    rig.lists.openMenu(table, row);
    QStringList acts;
    // Hidden actions remain in the menu's list, so they are filtered out before the names are
    // compared.
    for (QAction* a : table->menu()->actions())
      if (a->isVisible()) acts << a->property("macAct").toString();
    EXPECT_EQ(acts, want.at(row));
  }
}

TEST(RacePane, StartSendsTheFacesAndTheRacesOwnPrizeAndJoinTime) {
  // The default faces in slot order. All eight are sent whatever the horse count, so a race of
  // four still carries eight.
  const QJsonArray horses {"🐎", "🦓", "🦄", "🐪", "🐘", "🦒", "🦘", "🦙"};
  struct Case {
    const char* name;
    std::function<void(Rig&)> act;
    const char* kind;
    QJsonObject keys;  // the keys checked
    bool hasPrize;     // whether the race wrote prize and lobbyMin
  };
  const Case cases[] = {
      {"defaults",
       nullptr,
       "horserace",
       {{"betSec", 45}, {"horses", 6}, {"raceSec", 16}, {"emojis", horses}, {"prize", ""}, {"lobbyMin", 2}},
       true},
      {"a face, a prize and the shortest times",
       [](Rig& r) {
         // Slots count from zero: racer-3 is the fourth face, so the camel gives way to the lion
         // in the expected list and the other seven stay.
         r.pane->show(QStringLiteral("horserace"), QStringLiteral("runners"));
         r.press("racer-3");
         r.press("palette-9");  // the lion
         r.pane->show(QStringLiteral("horserace"), QStringLiteral("play"));
         // The spaces around the prize are trimmed on the way into the body, so this arrives as
         // "Pint".
         r.type("horsePrize", "  Pint ");
         r.slide("horseJoin", 1);
         r.slide("betSec", 15);
         r.slide("raceSec", 10);
         r.slide("horses", 4);
       },
       "horserace",
       {{"betSec", 15},
        {"horses", 4},
        {"raceSec", 10},
        {"emojis", QJsonArray {"🐎", "🦓", "🦄", "🦁", "🐘", "🦒", "🦘", "🦙"}},
        {"prize", "Pint"},
        {"lobbyMin", 1}},
       true},
      {"another kind keeps its own prize and join time",
       [](Rig& r) {
         // A prize is typed here although the kind is quiz, to show that the race's field does not
         // leak into another kind's body. The horse count and faces are still written.
         r.type("horsePrize", "Pint");
         r.slide("horses", 8);
       },
       "quiz",
       {{"horses", 8}, {"emojis", horses}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.pane->show(QStringLiteral("horserace"), QStringLiteral("play"));
    // The defaults case has no action, and calling an empty std::function would throw.
    if (c.act) c.act(rig);
    QJsonObject body;
    rig.pane->addToStart(body, QString::fromLatin1(c.kind));
    for (auto it = c.keys.constBegin(); it != c.keys.constEnd(); ++it)
      EXPECT_EQ(body.value(it.key()), it.value()) << it.key().toStdString();
    // The loop above looks only at listed keys and would miss an extra one, so the presence of
    // these two is checked separately.
    EXPECT_EQ(body.contains("prize"), c.hasPrize);
    EXPECT_EQ(body.contains("lobbyMin"), c.hasPrize);
    EXPECT_TRUE(rig.link.sent.isEmpty());
  }
}

// Racers sit two to a row, rounded up, so 5 racers need 3 rows. Racer 5 is the sixth, counting
// from zero: with 6 or more it stays picked, while with 5 or fewer it is hidden and the pick falls
// back to racer 0.
TEST(RacePane, TheRacersShownFollowTheRunnerCount) {
  struct Case {
    int runners;
    int rowsShown;
    int picked;  // after picking racer 5
  };
  const Case cases[] = {{4, 2, 0}, {5, 3, 0}, {6, 3, 5}, {8, 4, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runners);
    Rig rig;
    rig.pane->show(QStringLiteral("horserace"), QStringLiteral("runners"));
    rig.press(QStringLiteral("racer-5"));
    rig.pane->show(QStringLiteral("horserace"), QStringLiteral("play"));
    // The slider first goes to some other count, so the next line is always a real change. For 6
    // the detour is 7, which keeps racer 5 on show and so leaves the pick alone.
    rig.slide(QStringLiteral("horses"), c.runners == 6 ? 7 : 6);
    rig.slide(QStringLiteral("horses"), c.runners);
    int racers = 0, rows = 0;
    // isHidden reports the widget's own state. isVisible would also be false whenever a parent is
    // not on screen, and the pane has been switched to another page by now.
    for (MacBtn* b : rig.pane->racers()) racers += b->isHidden() ? 0 : 1;
    for (QWidget* r : rig.pane->racerRows()) rows += r->isHidden() ? 0 : 1;
    EXPECT_EQ(racers, c.runners);
    EXPECT_EQ(rows, c.rowsShown);
    EXPECT_EQ(rig.pane->pickedRacer(), c.picked);
  }
}
