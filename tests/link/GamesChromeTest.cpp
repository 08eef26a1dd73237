// The Games tab follows the polled state (no memory of a started game), and
// its action buttons send their requests and show what the wall answered.
#include "GamesSupport.h"
#include "BoothProbe.h"

#include <QJsonArray>

using namespace linktest;

namespace {

// What the shared buttons show: "-" hidden, "title" shown and enabled,
// "title/off" shown and disabled.
struct Chrome {
  // The cases fill these in this order, as five strings in a row, so a new field must go at the
  // end or every case shifts.
  QString begin, start, pause, next, end;
  // Stands for the claim row. Cases that leave it out expect the row hidden.
  bool claims = false;
};

struct ChromeCase {
  const char* name;
  const char* tab;
  QJsonObject state;
  Chrome want;
};

// The extra keys go in last, so a case can replace "kind" or "active" as well as add to them. With
// no status given, the text is empty and the booth shows "No game running.".
QJsonObject Running(const QString& kind, const QJsonObject& extra = {}, const QString& status = {}) {
  QJsonObject game {{"kind", kind}, {"active", true}};
  for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) game.insert(it.key(), it.value());
  return {{"gameActive", true}, {"gameStatus", status}, {"game", game}};
}

}  // namespace

class GamesChrome : public GamesTest {
 protected:
  // isHidden reads the button's own flag, where isVisible would also be false because a parent or
  // the window is not showing. A button that is not found reads "-" as well.
  QString Shows(const QString& ident) {
    auto* b = Btn(ident);
    if (!b || b->isHidden()) return QStringLiteral("-");
    return b->isEnabled() ? b->title() : b->title() + QStringLiteral("/off");
  }
};

TEST_F(GamesChrome, ButtonsFollowEveryPolledState) {
  const QJsonObject claim {{"voter", "g1"}, {"name", "Ann"}, {"kind", "line"}};
  // Each kind has its own rule for the shared buttons. Raffle and wheel have no Pause, and their
  // next button works only in "ready". Pause reads "Resume game" on a paused value, on PAUSED in
  // the status text, or on a quiz claim, which also disables it. Boxes reuse Start as "Continue
  // game" in "join" and "ready", pressable only in "ready". A tab whose kind is not the one
  // running shows none of the five.
  const ChromeCase cases[] = {
      {"no game", "raffle", {{"gameActive", false}, {"gameStatus", ""}}, {"-", "Start Game", "-", "-", "-"}},
      {"game object missing", "wheel", {{"gameActive", true}}, {"-", "Start Game", "-", "-", "-"}},
      {"raffle waiting",
       "raffle",
       Running("raffle", {{"phase", "ready"}}),
       {"-", "-", "-", "Generate winning ticket", "End game early"}},
      {"raffle drawing",
       "raffle",
       Running("raffle", {{"phase", "draw"}}),
       {"-", "-", "-", "Generate winning ticket/off", "End game early"}},
      {"raffle paused",
       "raffle",
       Running("raffle", {{"phase", "show"}, {"paused", true}}),
       {"-", "-", "-", "Generate winning ticket/off", "End game early"}},
      {"raffle finished",
       "raffle",
       Running("raffle", {{"phase", "show"}, {"finished", true}}),
       {"-", "-", "-", "Generate winning ticket/off", "End game early"}},
      {"wheel at rest",
       "wheel",
       Running("wheel", {{"phase", "ready"}}),
       {"-", "-", "-", "Spin wheel", "End game early"}},
      {"wheel spinning",
       "wheel",
       Running("wheel", {{"phase", "spinning"}}),
       {"-", "-", "-", "Spin wheel/off", "End game early"}},
      {"race lobby",
       "horserace",
       Running("horserace", {{"phase", "lobby"}}),
       {"-", "-", "Pause game", "-", "End game early"}},
      {"race paused by flag",
       "horserace",
       Running("horserace", {{"phase", "bets"}, {"paused", true}}),
       {"-", "-", "Resume game", "-", "End game early"}},
      {"race paused by the state's status text",
       "horserace",
       Running("horserace", {{"phase", "bets"}}, "Race · PAUSED"),
       {"-", "-", "Resume game", "-", "End game early"}},
      {"race with a claim waiting keeps Pause and no claim row",
       "horserace",
       Running("horserace", {{"phase", "bets"}, {"claimsWaiting", QJsonArray {claim}}}),
       {"-", "-", "Pause game", "-", "End game early", false}},
      {"touch intro waiting for Begin",
       "touch",
       Running("touch", {{"phase", "intro"}, {"hostStart", true}}),
       {"Begin game", "-", "Pause game", "-", "End game early"}},
      {"touch playing",
       "touch",
       Running("touch", {{"phase", "play"}}),
       {"-", "-", "Pause game", "-", "End game early"}},
      {"boxes waiting for the code",
       "boxes",
       Running("boxes", {{"box", QJsonObject {{"phase", "join"}}}}),
       {"-", "Continue game/off", "Pause game", "-", "End game early"}},
      {"boxes ready to continue",
       "boxes",
       Running("boxes", {{"box", QJsonObject {{"phase", "ready"}}}}),
       {"-", "Continue game", "Pause game", "-", "End game early"}},
      {"boxes opening",
       "boxes",
       Running("boxes", {{"box", QJsonObject {{"phase", "play"}}}}),
       {"-", "-", "Pause game", "-", "End game early"}},
      {"a quiz claim shows the claim row and holds Pause",
       "quiz",
       Running("quiz", {{"phase", "question"}, {"claimsWaiting", QJsonArray {claim}}}, "Quiz · CLAIM"),
       {"-", "-", "Resume game/off", "Next question/off", "End game early", true}},
      {"a game started elsewhere hides Start on another tab",
       "wheel",
       Running("raffle", {{"phase", "ready"}}),
       {"-", "-", "-", "-", "-"}},
      {"a waiting bingo event keeps End",
       "bingo",
       {{"gameActive", false}, {"game", QJsonObject {{"kind", "bingo"}, {"eventWait", true}}}},
       {"-", "Start Game", "-", "-", "End game early"}},
  };
  // One booth serves every case, so each starts from what the case before left behind. A button
  // that remembered an earlier game would fail here.
  Build();
  for (const ChromeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The tab is tapped while the previous case's state still holds, so the new state has to
    // redraw the buttons by itself.
    ASSERT_TRUE(Tap(QString::fromLatin1(c.tab)));
    State(c.state);
    EXPECT_EQ(Shows("game-begin"), c.want.begin);
    EXPECT_EQ(Shows("game-start"), c.want.start);
    EXPECT_EQ(Shows("pause"), c.want.pause);
    EXPECT_EQ(Shows("game-next"), c.want.next);
    EXPECT_EQ(Shows("game-end"), c.want.end);
    EXPECT_EQ(!Find("game-claims")->isHidden(), c.want.claims);
    // The status line is the state's text (with the claim line while a
    // claim waits), or "No game running.".
    const QString status = MacStr(c.state.value("gameStatus"));
    // Follows the state, not the expected claim row: the race case has a claim waiting and yet
    // shows no row.
    const bool claimed = !c.state.value("game").toObject().value("claimsWaiting").toArray().isEmpty();
    // The claim line is only added to a status that has text. The quiz case reads "Quiz · CLAIM  ·
    // Ann claims 1 line", while the race with a claim has an empty status and reads "No game
    // running.".
    EXPECT_EQ(Status(), status.isEmpty() ? QStringLiteral("No game running.")
                                         : status + (claimed ? QStringLiteral("  ·  Ann claims 1 line") : QString()));
  }
}

TEST_F(GamesChrome, APauseSeenInAnEarlierPollDoesNotStick) {
  Build();
  ASSERT_TRUE(Tap("horserace"));
  // The paused value and the status text both say paused here, and the next state has neither, so
  // both ways of reading a pause must let go.
  State(Running("horserace", {{"phase", "bets"}, {"paused", true}}, "Race · PAUSED"));
  EXPECT_EQ(Btn("pause")->title(), QStringLiteral("Resume game"));
  State(Running("horserace", {{"phase", "bets"}}, "Race · bets · 0 of 2 picked"));
  EXPECT_EQ(Btn("pause")->title(), QStringLiteral("Pause game"));
}

TEST_F(GamesChrome, PauseAndResumeFollowThePausedValueInEveryLanguage) {
  ShippedPhrases();
  Build();
  // The booth must not tell pause from resume by the English title, which is no longer on the
  // button after this.
  booth->applyLanguage("ar");
  ASSERT_TRUE(Tap("touch"));
  State(Running("touch", {{"phase", "play"}, {"paused", true}}));
  EXPECT_EQ(Btn("pause")->title(), MacPhrase("ar", "Resume game"));
  // If the phrase were missing and the lookup gave the English back, the check above could pass
  // with nothing translated.
  EXPECT_NE(Btn("pause")->title(), QStringLiteral("Resume game"));
  wall.clearLog();
  ASSERT_TRUE(Tap("pause"));
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
  EXPECT_EQ(LastBody("/api/game-action"), (QJsonObject {{"action", "resume"}}));
  // The title has changed with no new state in between, so it follows the tap and does not wait
  // for a poll.
  EXPECT_EQ(Btn("pause")->title(), MacPhrase("ar", "Pause game"));
  // A second tap before the next poll pauses again.
  ASSERT_TRUE(Tap("pause"));
  // The log is not cleared between taps, so the count runs on: 2 here and 3 after the next tap.
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 2; }));
  EXPECT_EQ(LastBody("/api/game-action"), (QJsonObject {{"action", "pause"}}));
  // This poll has no paused value, so the game counts as running again. The third tap must send
  // "pause" although the second just did; going by its own last tap, the booth would send
  // "resume".
  State(Running("touch", {{"phase", "play"}}));
  ASSERT_TRUE(Tap("pause"));
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 3; }));
  EXPECT_EQ(LastBody("/api/game-action"), (QJsonObject {{"action", "pause"}}));
}

TEST_F(GamesChrome, PanesAndSelectorsFollowTheKind) {
  Build();
  // Keys are the kind and the pane joined by a dot. The hash has no fixed order, which is harmless
  // here because every check expects exactly one pane.
  auto shownPane = [&] {
    QStringList shown;
    const QHash<QString, QWidget*> panes = In(booth)._gamesTab->paneViews();
    for (auto it = panes.constBegin(); it != panes.constEnd(); ++it)
      if (!it.value()->isHidden()) shown << it.key();
    return shown;
  };
  // The names come in the order the tab lists its buttons, and the checks compare that order too.
  auto paneButtons = [&] {
    QStringList titles;
    for (MacBtn* b : In(booth)._gamesTab->paneButtons())
      if (!b->isHidden()) titles << b->objectName();
    return titles;
  };
  ASSERT_TRUE(Tap("wheel"));
  EXPECT_EQ(shownPane(), QStringList {"wheel.play"});
  // The wheel has a single pane, so the row for choosing panes is hidden.
  EXPECT_TRUE(Find("game-panes")->isHidden());
  ASSERT_TRUE(Tap("horserace"));
  EXPECT_EQ(paneButtons(), (QStringList {"play", "runners"}));
  ASSERT_TRUE(Tap("runners"));
  EXPECT_EQ(shownPane(), QStringList {"horserace.runners"});
  ASSERT_TRUE(Tap("boxes"));
  // No game runs yet, so the boxes open on their settings.
  EXPECT_EQ(shownPane(), QStringList {"boxes.settings"});
  EXPECT_EQ(paneButtons(), (QStringList {"settings", "prizes", "live"}));
  // A box game that starts moves the DJ to the board once; its end moves back.
  State(Running("boxes", {{"box", QJsonObject {{"phase", "join"}, {"code", "12345"}}}}));
  EXPECT_EQ(shownPane(), QStringList {"boxes.live"});
  EXPECT_EQ(Boxes()->codeLine()->text(), QStringLiteral("Code  12345   ·   waiting"));
  ASSERT_TRUE(Tap("prizes"));
  // The DJ has moved to the prizes by hand. A later phase of the same game must leave that choice
  // alone; only the start and the end move the pane.
  State(Running("boxes", {{"box", QJsonObject {{"phase", "choose"}, {"code", "12345"}, {"player", "Ann"}}}}));
  EXPECT_EQ(shownPane(), QStringList {"boxes.prizes"});
  // The player's name goes between the code and the phase once the state has one.
  EXPECT_EQ(Boxes()->codeLine()->text(), QStringLiteral("Code  12345   ·   Ann   ·   picking Players Box"));
  State({{"gameActive", false}});
  // The end moves the DJ from whatever pane is open, here the prizes, back to the settings.
  EXPECT_EQ(shownPane(), QStringList {"boxes.settings"});
  EXPECT_EQ(Btn("game-start")->title(), QStringLiteral("Start Game"));
  EXPECT_TRUE(Btn("game-start")->isEnabled());
  // The hint follows the kind; the quiz has none.
  ASSERT_TRUE(Tap("raffle"));
  EXPECT_FALSE(In(booth)._gamesTab->hintLine()->isHidden());
  ASSERT_TRUE(Tap("quiz"));
  EXPECT_TRUE(In(booth)._gamesTab->hintLine()->isHidden());
}

TEST_F(GamesChrome, TouchStandsTheButtonsInAColumnAndGivesThemBack) {
  Build();
  QWidget* actions = Find("game-actions");
  QWidget* column = Find("touch-actions");
  QWidget* half = Find("touch-half");
  // Reads the names from the layout itself, so it proves where a button stands and in which place.
  // Layout items without a widget, such as spacers, are skipped.
  auto order = [](QWidget* stack) {
    QStringList ids;
    for (int i = 0; i < stack->layout()->count(); ++i)
      if (QWidget* w = stack->layout()->itemAt(i)->widget()) ids << w->objectName();
    return ids;
  };
  ASSERT_TRUE(Tap("touch"));
  // The buttons are moved, not copied: "pause" and "game-end" go into touch-half, which is itself
  // the last entry of the column. "game-next" is in neither.
  EXPECT_EQ(order(column), (QStringList {"game-begin", "game-start", "touch-half"}));
  EXPECT_EQ(order(half), (QStringList {"pause", "game-end"}));
  EXPECT_TRUE(actions->isHidden());
  EXPECT_FALSE(column->isHidden());
  EXPECT_EQ(In(booth)._gamesTab->touchSpans(), 3);
  // Laying out a second time must change nothing; the span stays 3 and does not add up.
  In(booth)._gamesTab->layoutTouchActions();
  EXPECT_EQ(In(booth)._gamesTab->touchSpans(), 3);
  // Pong's help at once; the choice stays when the DJ comes back.
  Choose(qobject_cast<QComboBox*>(Find("touchPick")), "touchPick", 1);
  // The help changes with the choice in the list, with no state or tab change needed.
  EXPECT_TRUE(qobject_cast<QLabel*>(Find("touch-help"))->text().startsWith("Up and down move the paddle."));
  ASSERT_TRUE(Tap("quiz"));
  // Leaving touch must put all five back in their usual order, "pause" and "game-end" out of
  // touch-half included.
  EXPECT_EQ(order(actions), (QStringList {"game-begin", "game-start", "pause", "game-next", "game-end"}));
  EXPECT_TRUE(column->isHidden());
  EXPECT_TRUE(In(booth)._gamesTab->touchSpans() == 0);
  ASSERT_TRUE(Tap("touch"));
  // The tab was left and opened again, and the help still matches the earlier choice.
  EXPECT_TRUE(qobject_cast<QLabel*>(Find("touch-help"))->text().startsWith("Up and down move the paddle."));
  EXPECT_EQ(In(booth)._gamesTab->touchSpans(), 3);
  // The round length caption reads "Open" at 0.
  Slide("touchMin", 1);
  // The caption has no name of its own here, so it is taken as the last label under the slider's
  // parent. A label added after it there would be picked up instead.
  QLabel* minutes = Find("touchMin")->parentWidget()->findChildren<QLabel*>().last();
  EXPECT_EQ(minutes->text(), QStringLiteral("1"));
  // The slider went to 1 first, so "Open" has to come from this move and cannot be left over from
  // an earlier text.
  Slide("touchMin", 0);
  EXPECT_EQ(minutes->text(), QStringLiteral("Open"));
}

// ----- The dispatcher and the shared buttons ---------------------------------------------------

namespace {

struct ActCase {
  const char* name;
  const char* tab;
  // Takes the fixture because the cases are plain data without a "this". Null means the button
  // needs nothing typed or selected first.
  std::function<void(GamesTest*)> setUp;
  const char* button;  // tapped by identifier
  QJsonObject body;    // the request sent; empty: nothing sent
  QString waiting;     // the text shown at once ("" : none)
};

}  // namespace

TEST_F(GamesChrome, EachButtonSendsItsRequestAndShowsTheAnswer) {
  // The slider counts seconds and the request milliseconds, so 3 goes out as 3000. The runner
  // cases select by row: row 1 is voter g2 and row 0 is g1, in the order of the runners in the
  // state below.
  const ActCase cases[] = {
      {"spin",
       "wheel",
       [](GamesTest* t) { t->Slide("spinSec", 3); },
       "game-next",
       {{"action", "spin"}, {"spinMs", 3000}},
       "Spinning…"},
      {"draw", "raffle", nullptr, "game-next", {{"action", "next"}}, "Drawing…"},
      {"offer",
       "boxes",
       [](GamesTest* t) { t->Type("boxOffer", " £50 "); },
       "box-offer",
       {{"action", "box-offer"}, {"offer", "£50"}},
       "Offer sent."},
      {"remove the selected runner",
       "horserace",
       [](GamesTest* t) { t->Table("runner")->selectIndex(1); },
       "remove-runner",
       {{"action", "remove-runner"}, {"voter", "g2"}},
       "Sent."},
      {"confirm the selected winner",
       "horserace",
       [](GamesTest* t) { t->Table("runner")->selectIndex(0); },
       "confirm-winner",
       {{"action", "confirm-winner"}, {"voter", "g1"}},
       "Sent."},
  };
  struct Answer {
    Scripted script;
    QString shown;  // "%w": the waiting text
  };
  // Only a refusal that carries an error text replaces the waiting text. The last answer says no
  // without a reason, and the waiting text stays as it was.
  const Answer answers[] = {
      {{200, R"({"ok":true})"}, "%w"},
      {{409, R"({"ok":false,"error":"The wheel is spinning."})"}, "The wheel is spinning."},
      {{200, "", "application/json", false, true},
       "The wall did not answer. Install Node on the Update page, then try again."},
      {{200, R"({"ok":false})"}, "%w"},
  };
  // Five buttons with four answers each give twenty rounds on the same booth, so the text of one
  // round is on screen when the next begins.
  Build();
  for (const ActCase& c : cases) {
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::string(c.name) + " / " + a.shown.toStdString());
      // One state serves every button: the outer "ready" lets the wheel spin and the raffle draw,
      // the box's own "dealwait" allows an offer, and the two runners fill the table. It must come
      // before the set-up step, which selects a row in that table.
      State(Running(c.tab, {{"phase", "ready"},
                            {"box", QJsonObject {{"phase", "dealwait"}}},
                            {"runners", QJsonArray {QJsonObject {{"voter", "g1"}, {"name", "Ann"}, {"win", true}},
                                                    QJsonObject {{"voter", "g2"}, {"name", "Bo"}}}}}));
      ASSERT_TRUE(Tap(QString::fromLatin1(c.tab)));
      if (c.setUp) c.setUp(this);
      // Scripted afresh in each round and before the press, so the request meets this round's
      // answer.
      wall.script("/api/game-action", a.script);
      wall.clearLog();
      Press(QString::fromLatin1(c.button));
      // Read straight after the press, before waiting for the wall: the waiting text must not
      // depend on the answer.
      EXPECT_EQ(Status(), c.waiting);
      ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
      EXPECT_EQ(LastBody("/api/game-action"), c.body);
      const QString shown = a.shown == QLatin1String("%w") ? c.waiting : a.shown;
      // The request reaching the wall does not mean the booth has handled the answer, so the text
      // is waited for. On failure the text found is printed.
      EXPECT_TRUE(WaitFor([&] { return Status() == shown; }, 2000)) << Status().toStdString();
    }
  }
}

TEST_F(GamesChrome, FireAndForgetButtonsAndLocalSteps) {
  Build();
  ASSERT_TRUE(Tap("quiz"));
  // hostStart in the lobby is what brings up Begin, the first button tapped below.
  State(Running("quiz", {{"phase", "lobby"}, {"hostStart", true}}));
  struct Plain {
    const char* button;
    QJsonObject body;
  };
  // The claim bodies show what goes out with no claim waiting: an empty voter, and "line" as the
  // kind.
  const Plain plain[] = {
      {"game-begin", {{"action", "begin"}}},
      {"game-next", {{"action", "next"}}},
      {"game-end", {{"action", "end"}}},
      {"claim-ok", {{"action", "confirm-claim"}, {"voter", ""}, {"claimKind", "line"}}},
      {"claim-bad", {{"action", "false-claim"}, {"voter", ""}, {"claimKind", "line"}}},
  };
  for (const Plain& p : plain) {
    SCOPED_TRACE(p.button);
    wall.clearLog();
    // These buttons show neither a waiting text nor an answer, so the status line must read the
    // same afterwards.
    const QString before = Status();
    // The claim buttons are disabled without a claim; their handlers still send the empty claim.
    if (QString::fromLatin1(p.button).startsWith("claim"))
      QString::fromLatin1(p.button) == "claim-ok" ? In(booth)._gamesTab->confirmClaim(nullptr)
                                                  : In(booth)._gamesTab->falseClaim(nullptr);
    else
      ASSERT_TRUE(Tap(QString::fromLatin1(p.button)));
    ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
    EXPECT_EQ(LastBody("/api/game-action"), p.body);
    // Gives the answer time to arrive; a text changed by it would otherwise be missed.
    Settle();
    EXPECT_EQ(Status(), before);
  }
  // A waiting claim is judged by its voter and kind.
  State(Running("quiz", {{"phase", "question"},
                         {"claimsWaiting", QJsonArray {QJsonObject {{"voter", "g7"}, {"kind", "house"}}}}}));
  wall.clearLog();
  ASSERT_TRUE(Tap("claim-ok"));
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
  // The claim's "kind" goes out as "claimKind", with its own value "house" in place of the "line"
  // used when there is no claim.
  EXPECT_EQ(LastBody("/api/game-action"),
            (QJsonObject {{"action", "confirm-claim"}, {"voter", "g7"}, {"claimKind", "house"}}));

  // Local steps send nothing; refusals show their text.
  State(Running("boxes", {{"box", QJsonObject {{"phase", "play"}}}}));
  ASSERT_TRUE(Tap("boxes"));
  // Cleared once for both steps that follow, so the count of 0 at the end covers the prize toggle
  // and the refused removal together.
  wall.clearLog();
  ASSERT_TRUE(Tap("box-prizes-toggle"));
  EXPECT_EQ(Boxes()->prizesButton()->title(), QStringLiteral("Hide prizes"));
  EXPECT_TRUE(Boxes()->board()->showPrizes());
  ASSERT_TRUE(Tap("horserace"));
  // An earlier selection would make the button send a request, so the table must have none.
  Table("runner")->clearSelection();
  Press("remove-runner");
  // The count below proves nothing until a request already on its way would have arrived.
  Settle();
  EXPECT_EQ(Status(), QStringLiteral("Pick a runner first."));
  EXPECT_EQ(wall.countOf("/api/game-action"), 0);
}

TEST_F(GamesChrome, WheelLineFollowsTheSpin) {
  Build();
  ASSERT_TRUE(Tap("wheel"));
  // The line comes from each state in turn: the phase while spinning, the prize in "results", and
  // the prompt again once no game is active.
  State(Running("wheel", {{"phase", "spinning"}}));
  EXPECT_EQ(Wheel()->winLine()->text(), QStringLiteral("Spinning"));
  State(Running("wheel", {{"phase", "results"}, {"wheelPrize", "Pint"}}));
  EXPECT_EQ(Wheel()->winLine()->text(), QStringLiteral("Winner  Pint"));
  State({{"gameActive", false}});
  EXPECT_EQ(Wheel()->winLine()->text(), QStringLiteral("Winner shows here after the spin."));
}

// Open the box: the offer is typed for one deal, never carried into the next
// deal or game, and the start button shows when it cannot be pressed.
TEST_F(GamesChrome, TheOfferIsForOneDealAndContinueShowsWhenItCannotBePressed) {
  Build();
  // Every request in this test is accepted, so an emptied field comes from the change of state and
  // not from a refusal.
  wall.json("/api/game-action", {{"ok", true}});
  ASSERT_TRUE(Tap("boxes"));
  // The code tells the games apart: A1 is the first game and B2 the next.
  auto boxAt = [](const char* code, const char* phase) {
    return Running("boxes", {{"box", QJsonObject {{"code", code}, {"phase", phase}}}});
  };
  State(boxAt("A1", "dealwait"));
  Type("boxOffer", "£50");
  wall.clearLog();
  Press("box-offer");
  EXPECT_EQ(SentAction(), (QJsonObject {{"action", "box-offer"}, {"offer", "£50"}}));
  State(boxAt("A1", "offer"));  // the offer went up
  // Leaving "dealwait" for "offer" empties the field, so £50 cannot be sent again by mistake in a
  // later deal.
  EXPECT_TRUE(qobject_cast<QLineEdit*>(Find("boxOffer"))->text().isEmpty());
  // A second deal in the same game, with the code still A1. The press finds the field empty and is
  // refused in the booth.
  State(boxAt("A1", "dealwait"));
  wall.clearLog();
  Press("box-offer");
  EXPECT_EQ(Status(), QStringLiteral("Type an offer first."));
  // A short wait, so that a request sent in spite of the refusal would be in the log by now.
  Settle(100);
  EXPECT_TRUE(Actions().isEmpty());
  // Typed but not sent: gone with the game, and not there in the next one.
  Type("boxOffer", "£70");
  State({{"gameActive", false}, {"game", QJsonObject {}}});
  // Straight into a deal of the next game, where a kept £70 would be ready to send.
  State(boxAt("B2", "dealwait"));
  EXPECT_TRUE(qobject_cast<QLineEdit*>(Find("boxOffer"))->text().isEmpty());
  // Outside a deal there is nothing to offer.
  State(boxAt("B2", "play"));
  // The row can stay in view between deals, so the button is disabled rather than hidden.
  EXPECT_FALSE(Find("box-offer")->isEnabled());

  // Waiting for players: "Continue game", not pressable, and drawn faded.
  MacBtn* start = Btn("game-start");
  ASSERT_NE(start, nullptr);
  State(boxAt("B2", "join"));
  // Compares the English key held on the button, not the title drawn, so the check holds whatever
  // language is showing.
  EXPECT_EQ(MacEnglishKey(start, "macEng"), QStringLiteral("Continue game"));
  EXPECT_FALSE(start->isEnabled());
  const QSize size(160, 32);
  // The button is drawn into an image and one pixel is read, halfway down and 20 in from the left.
  // The colour is copied here because the next state changes how the button is drawn.
  const QColor waiting = start->render(size, false).pixelColor(20, 16);
  State(boxAt("B2", "ready"));
  EXPECT_TRUE(start->isEnabled());
  const QColor ready = start->render(size, false).pixelColor(20, 16);
  EXPECT_EQ(ready.alpha(), 255);
  // Alpha runs from 0 to 255, so below 128 means less than half opaque, against a fully opaque 255
  // when the button can be pressed.
  EXPECT_LT(waiting.alpha(), 128);
}
