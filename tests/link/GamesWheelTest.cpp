// The prize wheel pane alone, against a scripted link: what its spin sends and
// shows, the wedges a start sends and keeps, the result line and the wedge
// numbers.
#include "FakeLink.h"

#include "booth/BoothCommon.h"
#include "booth/games/GamesWheel.h"

#include <QSettings>
#include <QSlider>

using namespace linktest;

namespace {

// A fresh wheel: no set-up kept from an earlier case.
void ForgetWheel() {
  // With both keys gone, a rig made afterwards comes up with the four starting wedges and an 8
  // second spin. Cases that check either one call this before they construct their rig.
  const auto d = MacDefaults();
  d->remove(QStringLiteral("tavro.wheelPrizes"));
  d->remove(QStringLiteral("tavro.wheelSpinSec"));
}

// The wheel is picked on its play step from construction on, so a case can spin or sync at once
// without choosing a game first.
struct WheelRig : PaneRig<MacWheelPane> {
  WheelRig() { pane->show(QStringLiteral("wheel"), QStringLiteral("play")); }
  // The texts come back untrimmed and in wedge order, blanks included, so they can be compared
  // with the saved list as it stands.
  QStringList wedges() const {
    QStringList texts;
    for (QLineEdit* f : pane->wedgeFields()) texts << f->text();
    return texts;
  }
};

// The kind is inserted after the copy, so it overrides whatever kind the given game holds.
QJsonObject Wheel(const QJsonObject& game, bool active = true) {
  QJsonObject g = game;
  g.insert("kind", "wheel");
  return {{"gameActive", active}, {"game", g}};
}

}  // namespace

TEST(WheelPane, NextSpinsForTheSetTimeAndShowsTheWallsAnswer) {
  struct Case {
    const char* name;
    int seconds;  // 0: the default
    // An empty optional scripts a wall that gives no answer, which is different from an answer
    // with ok false.
    std::optional<QJsonObject> reply;
    int spinMs;
    const char* shown;
  };
  const Case cases[] = {
      {"taken, default time", 0, QJsonObject {{"ok", true}}, 8000, "Spinning…"},
      {"taken, shortest time", 3, QJsonObject {{"ok", true}}, 3000, "Spinning…"},
      {"refused", 20, QJsonObject {{"ok", false}, {"error", "The wheel is spinning."}}, 20000,
       "The wheel is spinning."},
      {"no answer", 0, std::nullopt, 8000, "The wall did not answer. Install Node on the Update page, then try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetWheel();
    WheelRig rig;
    // A value of 0 leaves the slider where a fresh pane puts it, which must give 8000. Otherwise
    // seconds become milliseconds, so 3 is sent as 3000.
    if (c.seconds) rig.slide(QStringLiteral("spinSec"), c.seconds);
    rig.link.reply(QStringLiteral("/api/game-action"), c.reply);
    EXPECT_TRUE(rig.pane->next(QStringLiteral("wheel")));
    // The line is read before the scripted answer is let through, so even the refused and
    // unanswered cases say Spinning here. Only after settle does the refusal or the missing answer
    // replace it.
    EXPECT_EQ(rig.shown(), QStringLiteral("Spinning…"));
    rig.settle();
    rig.expectSent(QStringLiteral("/api/game-action"), QJsonObject {{"action", "spin"}, {"spinMs", c.spinMs}});
    EXPECT_EQ(rig.shown(), QString::fromUtf8(c.shown));
  }
}

TEST(WheelPane, StartSendsTheTypedWedgesAndClosesTheGapsItLeaves) {
  struct Case {
    const char* name;
    QStringList typed;  // wedges 0..n typed by the DJ (the rest as they start)
    const char* sent;
    QStringList shown;  // the first five fields after Start
  };
  const Case cases[] = {
      {"as the wheel starts", {}, "Pint,Shot,Shoutout,Skip a song", {"Pint", "Shot", "Shoutout", "Skip a song", ""}},
      {"a blank wedge in the middle",
       {"Pint", " ", "Shot"},
       "Pint,Shot,Skip a song",
       {"Pint", "Shot", "Skip a song", "", ""}},
      {"blanks of spaces and a padded prize",
       {"  ", " Hat ", "   "},
       "Hat,Skip a song",
       {" Hat ", "Skip a song", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetWheel();
    WheelRig rig;
    // Wedges beyond the typed ones keep their starting text. Typing Pint, a space and Shot
    // therefore leaves Skip a song in the fourth field, and the body becomes Pint,Shot,Skip a
    // song.
    for (int i = 0; i < c.typed.size(); ++i) rig.type(QStringLiteral("wedge%1").arg(i), c.typed.at(i));
    // Every keystroke is kept.
    if (!c.typed.isEmpty()) {
      // Before Start the saved list still has its blanks and padding, exactly as typed. The
      // untouched case is skipped because ForgetWheel removed the key and no keystroke has written
      // it again.
      EXPECT_EQ(MacDefaults()->value("tavro.wheelPrizes").toStringList(), rig.wedges());
    }
    QJsonObject body;
    rig.pane->addToStart(body, QStringLiteral("quiz"));  // every kind's body holds the wedges
    EXPECT_EQ(body.value("wedges").toString(), QString::fromUtf8(c.sent));
    EXPECT_EQ(body.value("spinMs"), 8000);
    EXPECT_TRUE(rig.pane->readyToStart(QStringLiteral("wheel")));
    // Closing the gaps moves the prizes up but does not trim them: the body carries Hat while the
    // field still shows it with its spaces.
    EXPECT_EQ(rig.wedges().mid(0, 5), c.shown);
    // The closed-up order is saved as well, so the stored list and the fields agree after Start.
    EXPECT_EQ(MacDefaults()->value("tavro.wheelPrizes").toStringList(), rig.wedges());
    // addToStart fills the caller's body and posts nothing itself.
    EXPECT_TRUE(rig.link.sent.isEmpty());
  }
}

TEST(WheelPane, TheResultLineFollowsTheStateWhileTheWheelIsPicked) {
  struct Case {
    const char* name;
    QJsonObject state;
    const char* shown;
  };
  const Case cases[] = {
      {"no game", {{"gameActive", false}}, "Winner shows here after the spin."},
      {"spinning", Wheel({{"phase", "spinning"}}), "Spinning"},
      {"a winner", Wheel({{"phase", "results"}, {"wheelPrize", "Pint"}}), "Winner  Pint"},
      {"spinning again hides the last winner", Wheel({{"phase", "spinning"}, {"wheelPrize", "Pint"}}), "Spinning"},
      {"another game spinning",
       {{"gameActive", true}, {"game", QJsonObject {{"kind", "horserace"}, {"phase", "spinning"}}}},
       "Winner shows here after the spin."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WheelRig rig;
    // The phase decides before the prize does: a state that is spinning but still carries
    // wheelPrize Pint must show Spinning. The kind counts too, so a spinning horserace leaves the
    // waiting text.
    rig.pane->sync(c.state);
    EXPECT_EQ(rig.pane->winLine()->text(), QString::fromUtf8(c.shown));
    // While another kind is picked the line keeps its text; picking the wheel brings it up to date.
    rig.pane->show(QStringLiteral("quiz"), QStringLiteral("play"));
    // This winner arrives while the quiz is picked. The pane has to remember it, because the later
    // switch back to the wheel shows Hat without another sync.
    rig.pane->sync(Wheel({{"phase", "results"}, {"wheelPrize", "Hat"}}));
    EXPECT_EQ(rig.pane->winLine()->text(), QString::fromUtf8(c.shown));
    rig.pane->show(QStringLiteral("wheel"), QStringLiteral("play"));
    EXPECT_EQ(rig.pane->winLine()->text(), QStringLiteral("Winner  Hat"));
  }
}

// Index 11 needs at least twelve fields. The starting set fills the first four, so for 5, 6 and 11
// the selected text is empty and the focus check carries the case.
TEST(WheelPane, AWedgeNumberSelectsItsField) {
  for (int i : {0, 5, 6, 11}) {
    SCOPED_TRACE(i);
    ForgetWheel();
    WheelRig rig;
    rig.press(QStringLiteral("wedgeNo%1").arg(i));
    QLineEdit* f = rig.pane->wedgeFields().at(i);
    // The window's focusWidget names the child that last took focus even when the window is not
    // active, so this does not depend on the desktop giving it focus.
    EXPECT_EQ(rig.window.focusWidget(), f);
    EXPECT_EQ(f->selectedText(), f->text());
  }
}
