// The bingo pane alone, against a scripted link: what its buttons send and
// show, the live buttons that ask the tab for its shared ones, its keys of
// the start body for its own kind and for others, and the packs it keeps on
// disk between two panes.
#include "FakeLink.h"

#include "booth/games/GamesBingo.h"
#include "platform/DataDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <functional>

using namespace linktest;

namespace {

// Expected when a case scripts no reply at all (std::nullopt). A refusal is different: there the
// error text of the wall's reply is shown.
const QString kNoAnswer = QStringLiteral("The wall did not answer. Install Node on the Update page, then try again.");

using BingoRig = PaneRig<MacBingoPane>;

// Wraps the given keys in a polled state of a running bingo. Bingo({{"lastCall", 3}}) gives a game
// with kind "bingo", active true, phase "play" and lastCall 3, beside gameActive true. A state
// with gameActive false, such as an event waiting for its next game, has to be written out by
// hand.
QJsonObject Bingo(const QJsonObject& game) {
  QJsonObject g {{"kind", "bingo"}, {"active", true}, {"phase", "play"}};
  // insert() replaces a key that is already there, so a caller's own "phase" or "active" wins over
  // the default above.
  for (auto it = game.begin(); it != game.end(); ++it) g.insert(it.key(), it.value());
  return {{"gameActive", true}, {"game", g}};
}

// Presses the one shown button of a name two panes use ("event-next" is on
// the live pane and on the event pane).
void PressShown(BingoRig& rig, const QString& name) {
  // The search covers the whole view, so it also finds the button of the same name on a pane that
  // is not showing; the visible and enabled test picks the right one.
  for (QAbstractButton* b : rig.pane->view()->findChildren<QAbstractButton*>(name))
    if (b->isVisible() && b->isEnabled()) {
      b->click();
      rig.settle();
      // One click at most: the caller counts exactly one signal.
      return;
    }
  // This marks the test as failed but does not stop it; the caller's own ASSERT on the signal
  // count does that.
  ADD_FAILURE() << name.toStdString() << " is not shown";
}

// Has to name the same file the pane reads and writes, or the clean-up and the check of the
// written file would look at the wrong one.
QString PacksFile() { return QString::fromStdString(PlatformDataDir()) + QStringLiteral("/bingo-packs.json"); }

}  // namespace

// Each row gets a fresh rig, so text typed or a ball count picked in one row cannot reach the
// next. A row scripts the reply, opens the pane, acts, then compares the request and the status
// line.
TEST(BingoPane, ButtonsSendTheirActionsAndShowTheReply) {
  struct Case {
    const char* name;
    const char* pane;
    QJsonObject state;                   // polled before the DJ acts
    std::function<void(BingoRig&)> act;  // what the DJ does
    std::optional<QJsonObject> sent;     // the game action sent (nothing: none)
    std::optional<QJsonObject> reply;    // the wall's answer
    QString shown;                       // the status line after it
  };
  const QJsonObject ok {{"ok", true}};
  // A paper game with its line prize open, the state in which the row for manual-claim presses
  // that button.
  const QJsonObject paperLine = Bingo({{"lastCall", 3}, {"physicalTickets", true}, {"openStage", "line"}});
  const QJsonObject saleOpen = Bingo({{"ticketSale", QJsonObject {{"open", true}}}});
  const Case cases[] = {
      {"kick without a name",
       "players",
       {},
       [](BingoRig& r) { r.press("bingo-kick"); },
       std::nullopt,
       ok,
       "Type a player's name."},
      {"kick a typed name, trimmed",
       "players",
       {},
       [](BingoRig& r) {
         // The spaces around the name are the point: "  Ann " must go out as "Ann" under both
         // voter and name.
         r.type("bingoVoter", "  Ann ");
         r.press("bingo-kick");
       },
       QJsonObject {{"action", "bingo-kick"}, {"voter", "Ann"}, {"name", "Ann"}},
       ok,
       "Kicked."},
      {"kick refused",
       "players",
       {},
       [](BingoRig& r) {
         r.type("bingoVoter", "Bo");
         r.press("bingo-kick");
       },
       QJsonObject {{"action", "bingo-kick"}, {"voter", "Bo"}, {"name", "Bo"}},
       QJsonObject {{"ok", false}, {"error", "Nobody by that name."}},
       "Nobody by that name."},
      {"print three of 75 balls",
       "tickets",
       {},
       [](BingoRig& r) {
         // The ball count is picked on another pane than the print button, so the row goes there
         // and back. The request must then carry 75; the print rows that pick nothing expect 90.
         r.pane->show(QStringLiteral("bingo"), QStringLiteral("numbers"));
         r.press("ball-75");
         r.pane->show(QStringLiteral("bingo"), QStringLiteral("tickets"));
         r.type("bingoPrint", "3");
         r.press("bingo-tickets-pdf");
       },
       QJsonObject {{"action", "bingo-tickets-pdf"}, {"count", 3}, {"balls", 75}},
       QJsonObject {{"ok", true}, {"count", 3}},
       "Printed 3 tickets."},
      {"print at least one",
       "tickets",
       {},
       [](BingoRig& r) {
         // A count of 0 is raised to 1 and still sent, not refused.
         r.type("bingoPrint", "0");
         r.press("bingo-tickets-pdf");
       },
       QJsonObject {{"action", "bingo-tickets-pdf"}, {"count", 1}, {"balls", 90}},
       QJsonObject {{"ok", true}},
       "Printed the tickets."},
      {"print, no answer",
       "tickets",
       {},
       [](BingoRig& r) { r.press("bingo-tickets-pdf"); },
       QJsonObject {{"action", "bingo-tickets-pdf"}, {"count", 1}, {"balls", 90}},
       std::nullopt,
       kNoAnswer},
      {"print, a file outside the data folder",
       "tickets",
       {},
       [](BingoRig& r) { r.press("bingo-tickets-pdf"); },
       QJsonObject {{"action", "bingo-tickets-pdf"}, {"count", 1}, {"balls", 90}},
       QJsonObject {{"ok", true}, {"file", "/etc/passwd"}},
       "That tickets file is not a PDF in the wall's folder."},
      {"sell a ticket", "live", saleOpen, [](BingoRig& r) { r.press("sell-ticket"); },
       QJsonObject {{"action", "sell-ticket"}}, QJsonObject {{"ok", true}, {"code", "A1B2"}}, "Ticket A1B2"},
      {"sell a strip without a code", "live", saleOpen, [](BingoRig& r) { r.press("sell-strip"); },
       QJsonObject {{"action", "sell-strip"}}, ok, "Sent."},
      {"sale refused", "live", saleOpen, [](BingoRig& r) { r.press("sell-ticket"); },
       QJsonObject {{"action", "sell-ticket"}}, QJsonObject {{"ok", false}, {"error", "Sale closed."}, {"code", "X"}},
       "Sale closed."},
      {"call the open line on paper", "live", paperLine, [](BingoRig& r) { r.press("manual-claim"); },
       QJsonObject {{"action", "manual-claim"}}, ok, "Sent."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BingoRig rig;
    // Scripted before the DJ acts, so the answer is in place when the press sends its request.
    rig.link.reply(QStringLiteral("/api/game-action"), c.reply);
    rig.pane->show(QStringLiteral("bingo"), QString::fromLatin1(c.pane));
    // Rows with an empty state skip the poll, so the pane is tested as it was built.
    if (!c.state.isEmpty()) rig.pane->sync(c.state);
    c.act(rig);
    rig.settle();
    const QList<FakeLink::Sent> sent = rig.link.to(QStringLiteral("/api/game-action"));
    if (c.sent) {
      // Guards the at(0) below. A failed ASSERT leaves the whole test, so the rows after it do not
      // run.
      ASSERT_EQ(sent.size(), 1);
      // The whole body is compared, so an extra key fails as much as a missing one.
      EXPECT_EQ(sent.at(0).body, *c.sent);
    } else {
      EXPECT_TRUE(sent.isEmpty());
    }
    EXPECT_EQ(rig.shown(), c.shown);
  }
}

// The live pane's buttons stand for the tab's shared ones: the pane sends
// nothing itself and asks the tab.
TEST(BingoPane, LiveButtonsAskTheTabForItsSharedButtons) {
  struct Case {
    const char* button;
    QJsonObject state;
    const char* shared;
  };
  // One waiting claim, shared by the two rows that judge it: one confirms it, the other calls it
  // false.
  const QJsonArray claim {QJsonObject {{"voter", "g1"}, {"kind", "line"}}};
  const Case cases[] = {
      {"bingo-next", Bingo({{"callReady", true}}), "game-next"},
      {"bingo-verified", Bingo({{"manualCall", 1}, {"claimsWaiting", claim}}), "claim-ok"},
      {"bingo-false", Bingo({{"mixedTickets", 1}, {"claimsWaiting", claim}}), "claim-bad"},
      {"event-next",
       {{"gameActive", false}, {"game", QJsonObject {{"kind", "bingo"}, {"eventWait", true}}}},
       "game-start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    BingoRig rig;
    rig.pane->show(QStringLiteral("bingo"), QStringLiteral("live"));
    rig.pane->sync(c.state);
    // Set up after the pane is shown and synced, so it counts only what the press itself emits.
    QSignalSpy asked(rig.pane.get(), &MacGamePane::wantsShared);
    PressShown(rig, QString::fromLatin1(c.button));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), QString::fromLatin1(c.shared));
    // Looks at requests to every path, not just the game action: the pane must leave the sending
    // to the tab.
    EXPECT_TRUE(rig.link.sent.isEmpty());
  }
}

// Bingo's keys of the start body: its own set-up for its kind, its hidden
// defaults for the others, and for music bingo only what music bingo's
// tickets leave to it.
TEST(BingoPane, StartKeysFollowTheKindStarted) {
  struct Case {
    const char* name;
    const char* kind;
    std::function<void(BingoRig&)> setUp;
    QJsonObject before;  // keys an earlier game wrote
    QJsonObject expect;  // keys checked after bingo wrote its own
    QStringList absent;  // keys bingo leaves alone
  };
  auto open = [](BingoRig& r, const char* pane) { r.pane->show(QStringLiteral("bingo"), QString::fromLatin1(pane)); };
  const Case cases[] = {
      {"bingo, paper only, house prize",
       "bingo",
       [open](BingoRig& r) {
         // Auto dab is set to Yes first so that the paper Yes has something to undo; autoDab false
         // below would prove little otherwise.
         open(r, "auto");
         r.press("keep.autoDab|yes");
         open(r, "tickets");
         r.press("keep.paper|yes");  // turns auto dab off
         open(r, "prizes");
         r.type("prizeLine", "Pint");
         r.type("prizeHouse", "Crate");
         open(r, "calling");
         r.press("voice-slang");
       },
       {},
       {{"prize", "Crate"},
        {"prizeLine", "Pint"},
        {"mode", "singles"},
        {"lobbyMin", 2},
        {"physicalTickets", true},
        {"autoDab", false},
        {"markCalled", false},
        {"callMode", "slang"},
        {"speakNumbers", true},
        {"speakWins", true},
        {"maxLine", 1},
        {"maxTwoline", 1},
        {"maxHouse", 1}},
       {"eventOn"}},
      {"bingo, 15 balls leave no strips",
       "bingo",
       [open](BingoRig& r) {
         // The strips are typed before the ball count changes. The 3 must not survive the move to
         // 15 balls: freeStrips is expected as 0.
         open(r, "tickets");
         r.type("bingoStrips", "3");
         open(r, "numbers");
         r.press("ball-15");
       },
       {},
       {{"balls", 15}, {"freeStrips", 0}, {"physicalTickets", false}, {"markCalled", true}},
       {}},
      {"another kind: the hidden defaults, no prize or mode",
       "quiz",
       nullptr,
       {{"prize", "Quiz prize"}, {"mode", "teams"}},
       {{"prize", "Quiz prize"},
        {"mode", "teams"},
        {"balls", 90},
        {"callMode", "off"},
        {"speakWins", true},
        {"showNow", true},
        {"maxTwoline", 0},
        {"mixedTickets", 0},
        {"payTickets", false}},
       {"maxLine", "hostStart", "eventOn"}},
      {"music bingo's paper tickets end the phone card's keys",
       "musicbingo",
       [open](BingoRig& r) {
         // Bingo's own auto call is set to Yes, yet the paper flag already in the body must turn
         // it off. The showNow and freeSingles already there must come through unchanged.
         open(r, "auto");
         r.press("keep.autoCall|yes");
       },
       {{"physicalTickets", true}, {"showNow", false}, {"freeSingles", 4}},
       {{"autoCall", false}, {"markCalled", false}, {"showNow", false}, {"freeSingles", 4}, {"balls", 90}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BingoRig rig;
    // The quiz row has no set-up, and calling an empty std::function throws.
    if (c.setUp) c.setUp(rig);
    // addToStart changes the body in place, so it works on a copy that already holds the earlier
    // game's keys.
    QJsonObject body = c.before;
    rig.pane->addToStart(body, QString::fromLatin1(c.kind));
    // Only the listed keys are compared; others may be present. A missing key reads as undefined,
    // which is not equal to false or 0, so those rows also prove the key was written.
    for (auto it = c.expect.constBegin(); it != c.expect.constEnd(); ++it)
      EXPECT_EQ(body.value(it.key()), it.value()) << it.key().toStdString();
    for (const QString& key : c.absent) EXPECT_FALSE(body.contains(key)) << key.toStdString();
  }
}

TEST(BingoPane, AnEventStartsItsGamesOnlyOnceItHasSome) {
  BingoRig rig;
  rig.pane->show(QStringLiteral("bingo"), QStringLiteral("event"));
  rig.press("keep.event|yes");
  // Event is on but holds no game yet, so a bingo start is refused and the status line says why.
  // The same empty event does not hold back a quiz.
  EXPECT_FALSE(rig.pane->readyToStart(QStringLiteral("bingo")));
  EXPECT_EQ(rig.shown(), QStringLiteral("Add a game on Event Setup first."));
  EXPECT_TRUE(rig.pane->readyToStart(QStringLiteral("quiz")));
  // Two games; the second waits while the first has been played.
  rig.press("event-add");
  rig.press("event-tab-games");
  rig.press("event-add");
  ASSERT_TRUE(rig.pane->readyToStart(QStringLiteral("bingo")));
  rig.pane->sync(
      {{"gameActive", false}, {"game", QJsonObject {{"kind", "bingo"}, {"eventWait", true}, {"eventIndex", 0}}}});
  QJsonObject body;
  rig.pane->addToStart(body, QStringLiteral("bingo"));
  EXPECT_TRUE(body.value("eventOn").toBool());
  EXPECT_TRUE(body.value("eventContinue").toBool());
  // The polled eventIndex 0 is the game already played, so the next is 1. The index counts from 0
  // and the default names from 1, hence "Game 2" below.
  EXPECT_EQ(body.value("eventIndex"), 1);
  EXPECT_EQ(body.value("eventTitle"), "Game 2");
  // Both games are sent, the played one included, so eventIndex still points at the right entry.
  EXPECT_EQ(body.value("eventGames").toArray().size(), 2);
}

// A pack saved by one pane is on disk for the next; deleting it there writes
// the file again.
TEST(BingoPane, PacksOnDiskOutliveThePane) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(PlatformDataDir())));
  // A file left by a run that stopped early would add to the count of packs checked below.
  QFile::remove(PacksFile());
  {
    // The inner block destroys the first pane before the second is built, so the second can know
    // the pack only from the file.
    BingoRig rig;
    rig.pane->show(QStringLiteral("bingo"), QStringLiteral("event"));
    rig.press("keep.event|yes");
    rig.press("event-add");
    rig.press("event-tab-pack");
    rig.type("packTitle", "Friday");
    rig.press("pack-save");
    EXPECT_EQ(rig.shown(), QStringLiteral("Saved Friday."));
  }
  BingoRig rig;
  // Checked before a pane is opened or a button pressed: the packs are there once the pane is
  // built.
  ASSERT_EQ(rig.pane->packs().size(), 1);
  rig.pane->show(QStringLiteral("bingo"), QStringLiteral("event"));
  rig.press("keep.event|yes");
  rig.press("event-tab-pack");
  // Typed in lower case on purpose: the lookup ignores case, and the status line gives the name as
  // saved, "Friday".
  rig.type("packTitle", "friday");
  rig.press("pack-load");
  EXPECT_EQ(rig.shown(), QStringLiteral("Loaded Friday."));
  EXPECT_EQ(rig.pane->eventRounds().size(), 1);
  rig.press("event-tab-pack");
  rig.press("pack-delete");
  EXPECT_EQ(rig.shown(), QStringLiteral("Deleted Friday."));
  QFile file(PacksFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Deleting the last pack leaves a file with an empty array rather than no file. Qt's indented
  // JSON writes that as a bracket, a line break and a bracket; trimmed() drops the line break at
  // the end.
  EXPECT_EQ(file.readAll().trimmed(), QByteArray("[\n]"));
  QFile::remove(PacksFile());
}
