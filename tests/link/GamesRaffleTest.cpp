// The raffle pane alone, against a scripted link: what its Next sends and
// shows, how the shared Next looks for each state, the tallies a running
// raffle gets, and its tickets in the start body.
#include "FakeLink.h"

#include "booth/BoothCommon.h"
#include "booth/games/GamesRaffle.h"

#include <QJsonArray>
#include <QSettings>

using namespace linktest;

namespace {

// The base builds the pane first, then the constructor opens it on the raffle's play page, so each
// case starts there.
struct RaffleRig : PaneRig<MacRafflePane> {
  RaffleRig() { pane->show(QStringLiteral("raffle"), QStringLiteral("play")); }
};

// A fresh raffle: no set-up kept from an earlier case.
void ForgetRaffle() {
  // Call this before building a rig, so that the pane starts from defaults. allKeys returns a
  // separate list, so removing entries does not disturb the loop.
  const auto d = MacDefaults();
  for (const QString& key : d->allKeys())
    if (key.startsWith(QLatin1String("tavro.raffle."))) d->remove(key);
}

// Adds the kind and the active flag around a case's own fields, so each case lists only the phase
// and flags it is about. A kind already in the game would be overwritten.
QJsonObject Running(const QJsonObject& game) {
  QJsonObject g = game;
  g.insert("kind", "raffle");
  return QJsonObject {{"gameActive", true}, {"game", g}};
}

}  // namespace

// The pane shows "Drawing…" as soon as Next is pressed, before any answer. An accepted draw leaves
// that text standing, while a refusal or silence replaces it.
TEST(RafflePane, NextDrawsAndShowsTheWallsAnswer) {
  struct Case {
    const char* name;
    std::optional<QJsonObject> reply;
    const char* shown;
  };
  const Case cases[] = {
      {"taken", QJsonObject {{"ok", true}}, "Drawing…"},
      {"refused", QJsonObject {{"ok", false}, {"error", "Every ticket is drawn."}}, "Every ticket is drawn."},
      {"no answer", std::nullopt, "The wall did not answer. Install Node on the Update page, then try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetRaffle();
    RaffleRig rig;
    rig.link.reply(QStringLiteral("/api/game-action"), c.reply);
    EXPECT_TRUE(rig.pane->next(QStringLiteral("raffle")));
    // Read before settle, while the answer is still outstanding.
    EXPECT_EQ(rig.shown(), QStringLiteral("Drawing…"));
    rig.settle();
    // Fatal on failure, because the next line indexes the list.
    ASSERT_EQ(rig.link.sent.size(), 1);
    EXPECT_EQ(rig.link.sent.at(0).body, (QJsonObject {{"action", "next"}}));
    EXPECT_EQ(rig.shown(), QString::fromUtf8(c.shown));
  }
}

// The title follows the slips setting alone. The button is enabled only in the ready cases: no
// game, a draw in progress, a pause or a finished raffle each disable it.
TEST(RafflePane, NextIsTitledForTicketsOrSlipsAndDrawsOnlyBetweenDraws) {
  struct Case {
    const char* name;
    QJsonObject state;
    bool slips;
    const char* title;
    bool enabled;
  };
  const Case cases[] = {
      {"no game", {{"gameActive", false}}, false, "Generate winning ticket", false},
      {"waiting", Running({{"phase", "ready"}}), false, "Generate winning ticket", true},
      {"slips waiting", Running({{"phase", "ready"}}), true, "Generate winning slip", true},
      {"drawing", Running({{"phase", "draw"}}), false, "Generate winning ticket", false},
      {"paused", Running({{"phase", "show"}, {"paused", true}}), false, "Generate winning ticket", false},
      {"finished", Running({{"phase", "show"}, {"finished", true}}), false, "Generate winning ticket", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetRaffle();
    RaffleRig rig;
    // Slips is a choice made in the pane, not a field of the wall's state, so it is pressed before
    // the look is asked for.
    if (c.slips) rig.press(QStringLiteral("keep.raffleSlips|yes"));
    const std::optional<MacNextLook> look = rig.pane->nextLook(c.state);
    ASSERT_TRUE(look.has_value());
    EXPECT_EQ(look->title, QString::fromLatin1(c.title));
    EXPECT_EQ(look->enabled, c.enabled);
    // The button stays lit even when it is disabled, including with no game at all.
    EXPECT_TRUE(look->lit);
  }
}

// A request carries both tally flags, not just the one tapped: turning showLeft off also sends
// showCalled as true, its untouched value. Without a running raffle the tap sends nothing.
TEST(RafflePane, TallyFlagsReachARunningRaffleOnly) {
  struct Case {
    const char* name;
    QJsonObject state;
    const char* tap;
    std::optional<QJsonObject> sent;
  };
  const Case cases[] = {
      {"no raffle", {{"gameActive", false}}, "keep.raffleShowLeft|no", std::nullopt},
      {"running", Running({{"phase", "ready"}}), "keep.raffleShowLeft|no",
       QJsonObject {{"action", "raffle-tally"}, {"showCalled", true}, {"showLeft", false}}},
      {"finished", Running({{"phase", "show"}, {"finished", true}}), "keep.raffleShowCalled|no", std::nullopt},
      {"slips are no tally", Running({{"phase", "ready"}}), "keep.raffleSlips|yes", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetRaffle();
    RaffleRig rig;
    // The state must arrive before the tap, since the pane uses it to decide whether there is a
    // running raffle to tell.
    rig.pane->sync(c.state);
    rig.press(QString::fromLatin1(c.tap));
    if (!c.sent) {
      EXPECT_TRUE(rig.link.sent.isEmpty());
      continue;
    }
    ASSERT_EQ(rig.link.sent.size(), 1);
    EXPECT_EQ(rig.link.sent.at(0).path, QStringLiteral("/api/game-action"));
    // Sent is known to hold a value here, because the cases without one left the loop above.
    EXPECT_EQ(rig.link.sent.at(0).body, c.sent);
  }
}

TEST(RafflePane, TicketsTravelSortedAndCutInTheStartBody) {
  ForgetRaffle();
  RaffleRig rig;
  // This adds a second ticket, so the fields ending in 0 belong to the first ticket and those
  // ending in 1 to the new one.
  rig.press(QStringLiteral("raffle-add"));
  rig.press(QStringLiteral("raffle-chip-9"));  // the new ticket is White
  // The bounds are typed the wrong way round. The body puts them in order, so 250 and 7 become
  // from 7 to 250.
  rig.type(QStringLiteral("raffle-num-from-0"), QStringLiteral("250"));
  rig.type(QStringLiteral("raffle-num-to-0"), QStringLiteral("7"));
  // Both bounds are out of range. 0 is raised to 1 and 1200 is cut to 999 in the body.
  rig.type(QStringLiteral("raffle-num-from-1"), QStringLiteral("0"));
  rig.type(QStringLiteral("raffle-num-to-1"), QStringLiteral("1200"));
  QJsonObject body;
  rig.pane->addToStart(body, QStringLiteral("quiz"));  // every kind's body holds the tickets
  EXPECT_EQ(body.value("tickets").toArray(),
            (QJsonArray {QJsonObject {{"name", "Gold"}, {"color", "#EAB308"}, {"from", 7}, {"to", 250}},
                         QJsonObject {{"name", "White"}, {"color", "#F8FAFC"}, {"from", 1}, {"to", 999}}}));
  // These three keep their defaults: the ranges typed for the tickets do not change them.
  EXPECT_EQ(body.value("raffleFrom"), 1);
  EXPECT_EQ(body.value("raffleTo"), 100);
  EXPECT_EQ(body.value("raffleSlip"), 5);
  // Start keeps the set-up for the next run.
  EXPECT_TRUE(rig.pane->readyToStart(QStringLiteral("raffle")));
  // The set-up keeps the text as typed, 1200, although the body carried 999. The cut applies to
  // what is sent, not to what is stored.
  EXPECT_EQ(MacDefaults()->value("tavro.raffle.to1").toString(), QStringLiteral("1200"));
  // Neither filling the body nor getting ready to start makes a request.
  EXPECT_TRUE(rig.link.sent.isEmpty());
}
