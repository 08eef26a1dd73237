// The Open the Box pane alone, against a scripted link: each press (the
// offer, a box on the board, Start while a game runs), the request it sends
// and the text shown; the live view of each phase; the panes the DJ is taken
// to; and the set-up a start sends and keeps.
#include "FakeLink.h"

#include "booth/BoothCommon.h"
#include "booth/games/GamesBoxViews.h"
#include "booth/games/GamesBoxes.h"

#include <QJsonArray>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <functional>

using namespace linktest;

namespace {

using Rig = PaneRig<MacBoxPane>;

// A fresh box game: no set-up kept from an earlier case.
void ForgetBoxes() {
  // The set-up is kept in the settings store and outlives the pane, so a slider or prize changed
  // in one case would become the starting value of the next.
  const auto d = MacDefaults();
  d->remove(QStringLiteral("tavro.boxPrizes"));
  d->remove(QStringLiteral("tavro.boxSliders"));
}

// The phase, code and boxes sit in a "box" object inside "game", next to the kind. A case that
// only cares about the phase gets code 12345 and an empty board.
QJsonObject Boxes(const char* phase, const char* code = "12345", const QJsonArray& boxes = {}) {
  return {{"gameActive", true},
          {"game",
           QJsonObject {{"kind", "boxes"}, {"box", QJsonObject {{"phase", phase}, {"code", code}, {"boxes", boxes}}}}}};
}

const QJsonObject kNoGame {{"gameActive", false}};

// Clicks the board where box n stands, as the DJ does.
void ClickBox(Rig& rig, int n) {
  // An ASSERT in this helper returns from the helper alone. The test goes on without a click and
  // then also fails on the request it expected.
  MacBoxBoard* board = rig.pane->board();
  ASSERT_TRUE(board->isVisible());
  // Lays the hit areas out before they are read, so the click does not depend on the board having
  // been painted first.
  board->layoutHits();
  // hitNumbers() and hits() run in parallel: the index of n in the first is the index of its
  // rectangle in the second. A box that cannot be opened is not listed, which gives -1 and fails
  // the check below.
  const int at = board->hitNumbers().indexOf(n);
  ASSERT_GE(at, 0) << "box " << n << " cannot be opened";
  const QPointF centre = board->hits().at(at).center();
  // A release names the left button as the one that changed and no button as still held. The board
  // gets no press event before it.
  QMouseEvent up(QEvent::MouseButtonRelease, centre, board->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  // sendEvent delivers at once, so the board has handled the click when this returns, and the
  // event can live on the stack.
  QCoreApplication::sendEvent(board, &up);
}

}  // namespace

TEST(BoxPane, EachPressSendsItsRequestAndShowsTheAnswer) {
  // Box 1 is the player's own and box 2 is already open, which leaves 3 and 4 to click. The case
  // below opens 4.
  const QJsonArray four {QJsonObject {{"n", 1}, {"mine", true}}, QJsonObject {{"n", 2}, {"open", true}},
                         QJsonObject {{"n", 3}}, QJsonObject {{"n", 4}}};
  struct Case {
    const char* name;
    QJsonObject state;
    std::function<void(Rig&)> act;
    std::optional<QJsonObject> sent;  // nothing: no request
    // With no reply scripted, a request that does go out ends in the "did not answer" text, as the
    // board case shows. Cases that send nothing leave it empty too.
    std::optional<QJsonObject> reply;
    const char* shown;
  };
  // readyToStart returns true when Start may go on to start a game: with no game, or with a game
  // of another kind. With a box game running it returns false, and sends box-continue in "ready"
  // but nothing in "choose".
  const Case cases[] = {
      {"an offer", Boxes("dealwait"),
       [](Rig& r) {
         // The spaces around the offer are there to be trimmed: " £50 " goes out as "£50".
         r.type("boxOffer", " £50 ");
         r.press("box-offer");
       },
       QJsonObject {{"action", "box-offer"}, {"offer", "£50"}}, QJsonObject {{"ok", true}}, "Offer sent."},
      {"an offer the wall refuses", Boxes("dealwait"),
       [](Rig& r) {
         r.type("boxOffer", "a pint");
         r.press("box-offer");
       },
       QJsonObject {{"action", "box-offer"}, {"offer", "a pint"}},
       QJsonObject {{"ok", false}, {"error", "The offer time is over."}}, "The offer time is over."},
      {"no offer typed", Boxes("dealwait"), [](Rig& r) { r.press("box-offer"); }, std::nullopt, std::nullopt,
       "Type an offer first."},
      {"a box on the board", Boxes("play", "12345", four), [](Rig& r) { ClickBox(r, 4); },
       QJsonObject {{"action", "box-open"}, {"n", 4}}, std::nullopt,
       "The wall did not answer. Install Node on the Update page, then try again."},
      {"Start once the player has picked", Boxes("ready"), [](Rig& r) { EXPECT_FALSE(r.pane->readyToStart("boxes")); },
       QJsonObject {{"action", "box-continue"}}, QJsonObject {{"ok", true}}, "Continuing…"},
      {"Start while the player picks", Boxes("choose"), [](Rig& r) { EXPECT_FALSE(r.pane->readyToStart("boxes")); },
       std::nullopt, std::nullopt, ""},
      {"Start with no game", kNoGame, [](Rig& r) { EXPECT_TRUE(r.pane->readyToStart("boxes")); }, std::nullopt,
       std::nullopt, ""},
      {"Start while another game runs",
       {{"gameActive", true}, {"game", QJsonObject {{"kind", "quiz"}}}},
       [](Rig& r) { EXPECT_TRUE(r.pane->readyToStart("boxes")); },
       std::nullopt,
       std::nullopt,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetBoxes();
    Rig rig;
    // The state goes in before the pick because pickPane chooses by it: "live" while a box game
    // runs, "settings" otherwise.
    rig.pane->sync(c.state);
    rig.pane->show(QStringLiteral("boxes"), rig.pane->pickPane(QStringLiteral("boxes")));
    // The answer must be in place before the press, since the press sends the request.
    rig.link.reply(QStringLiteral("/api/game-action"), c.reply);
    c.act(rig);
    // Lets the answer reach the pane. Read earlier, the text could still be the one from before
    // the reply.
    rig.settle();
    rig.expectSent(QStringLiteral("/api/game-action"), c.sent);
    EXPECT_EQ(rig.shown(), QString::fromUtf8(c.shown));
  }
}

TEST(BoxPane, TheLiveViewFollowsEachPhase) {
  struct Case {
    const char* name;
    QJsonObject state;
    const char* line;
    bool board;     // the board, the offer row and Show prizes show
    bool offering;  // the offer can be sent
  };
  // A game of another kind reads the same as no game at all. A phase without wording of its own is
  // shown by its raw name, as "bonus" is, and the board stays up.
  const Case cases[] = {
      {"no game", kNoGame, "Start from Settings. The board and the offer show here.", false, false},
      {"another game",
       {{"gameActive", true}, {"game", QJsonObject {{"kind", "raffle"}}}},
       "Start from Settings. The board and the offer show here.",
       false,
       false},
      {"waiting for the code", Boxes("join"), "Code  12345   ·   waiting", true, false},
      {"a deal to type", Boxes("dealwait", "777"), "Code  777   ·   type an offer", true, true},
      {"a phase the booth does not know", Boxes("bonus"), "Code  12345   ·   bonus", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetBoxes();
    Rig rig;
    rig.pane->show(QStringLiteral("boxes"), QStringLiteral("live"));
    // The live pane is already showing when the state arrives, so the sync by itself has to bring
    // the line, board and buttons up to date.
    rig.pane->sync(c.state);
    EXPECT_EQ(rig.pane->codeLine()->text(), QString::fromUtf8(c.line));
    EXPECT_EQ(rig.pane->board()->isVisible(), c.board);
    EXPECT_EQ(rig.pane->prizesButton()->isVisible(), c.board);
    auto* offer = rig.find<QAbstractButton>(QStringLiteral("box-offer"));
    EXPECT_EQ(offer->isVisible(), c.board);
    EXPECT_EQ(offer->isEnabled(), c.offering);
    // Without a board the toggle is hidden too, so there is nothing to press.
    if (!c.board) continue;
    // Show prizes flips the board's prizes and its own title.
    rig.press(QStringLiteral("box-prizes-toggle"));
    EXPECT_TRUE(rig.pane->board()->showPrizes());
    EXPECT_EQ(rig.pane->prizesButton()->title(), QStringLiteral("Hide prizes"));
    rig.press(QStringLiteral("box-prizes-toggle"));
    EXPECT_FALSE(rig.pane->board()->showPrizes());
    EXPECT_EQ(rig.pane->prizesButton()->title(), QStringLiteral("Show prizes"));
    // Both flips happen in the booth alone; neither press asks the wall for anything.
    EXPECT_TRUE(rig.link.sent.isEmpty());
  }
}

TEST(BoxPane, AGameThatStartsOrEndsTakesTheDjToItsPaneOnce) {
  struct Case {
    const char* name;
    QJsonObject before;  // the state when the DJ picks the kind
    bool picked;         // the kind stays picked
    QList<QJsonObject> states;
    const char* first;  // the pane the pick opens
    QStringList wanted;
  };
  // Only a change between running and not running asks for a pane. In the first case four states
  // give two requests: "join" asks for live, "choose" and "play" ask for nothing, and the end asks
  // for settings. A pick made during a game opens on live already, so only the end asks.
  const Case cases[] = {
      {"a game starts, runs and ends",
       kNoGame,
       true,
       {Boxes("join"), Boxes("choose"), Boxes("play"), kNoGame},
       "settings",
       {"live", "settings"}},
      {"picked while a game runs", Boxes("play"), true, {Boxes("dealwait"), kNoGame}, "live", {"settings"}},
      {"another kind picked", kNoGame, false, {Boxes("join"), kNoGame}, "settings", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.pane->sync(c.before);
    const QString first = rig.pane->pickPane(QStringLiteral("boxes"));
    EXPECT_EQ(first, QString::fromLatin1(c.first));
    rig.pane->show(c.picked ? QStringLiteral("boxes") : QStringLiteral("quiz"), first);
    // Set up after the pick and the show, so it counts only what the states below cause.
    QSignalSpy wants(rig.pane.get(), &MacGamePane::wantsPane);
    for (const QJsonObject& s : c.states) rig.pane->sync(s);
    QStringList wanted;
    for (const QList<QVariant>& args : wants) wanted << args.at(0).toString();
    EXPECT_EQ(wanted, c.wanted);
  }
}

TEST(BoxPane, TheSetUpIsSentInPlayAndKeptForTheNextRun) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> settings, prizes;  // the DJ's set-up on each pane
    QJsonObject keys;                            // the keys checked
  };
  // The second case has four boxes, so four prizes go out. The long one is cut to 24 characters,
  // the blank one falls back to the default of its own place (£20), and the untouched third keeps
  // £30. Field names count from 0, so box-prize-3 is the fourth.
  const Case cases[] = {
      {"defaults",
       nullptr,
       nullptr,
       {{"boxCount", 8},
        {"offerEvery", 3},
        {"boxWait", 8},
        {"pickSec", 15},
        {"openSec", 2},
        {"popSec", 2},
        {"offerSec", 15},
        {"prizes", QJsonArray {"£10", "£20", "£30", "£40", "£50", "£60", "£70", "£80"}}}},
      {"four boxes, a long prize cut, a blank one by position",
       [](Rig& r) {
         r.slide("boxCount", 4);
         r.slide("offerEvery", 1);
         r.slide("offerSec", 45);
       },
       [](Rig& r) {
         r.type("box-prize-0", "A free round for the whole bar");
         r.type("box-prize-1", "   ");
         r.type("box-prize-3", "Shot");
       },
       {{"boxCount", 4},
        {"offerEvery", 1},
        {"offerSec", 45},
        {"prizes", QJsonArray {"A free round for the who", "£20", "£30", "Shot"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetBoxes();
    // Declared outside the block because it is compared after the first pane is gone.
    QJsonObject sent;
    {
      Rig rig;
      rig.pane->show(QStringLiteral("boxes"), QStringLiteral("settings"));
      if (c.settings) c.settings(rig);
      // The settings come first because the box count decides how many prize fields show. This
      // pane then stays up until they are counted: isVisible is false for a field on a hidden
      // pane.
      rig.pane->show(QStringLiteral("boxes"), QStringLiteral("prizes"));
      if (c.prizes) c.prizes(rig);
      rig.pane->addToStart(sent, QStringLiteral("quiz"));  // every kind's body holds the boxes' keys
      for (auto it = c.keys.constBegin(); it != c.keys.constEnd(); ++it)
        EXPECT_EQ(sent.value(it.key()), it.value()) << it.key().toStdString();
      // The loop checks only the keys a case names; the size also catches a key too many. Eight is
      // the seven numbers plus the prizes.
      EXPECT_EQ(sent.size(), 8);
      int shown = 0;
      for (QLineEdit* f : rig.pane->prizeFields()) shown += f->isVisible() ? 1 : 0;
      EXPECT_EQ(shown, sent.value("boxCount").toInt());
      EXPECT_TRUE(rig.link.sent.isEmpty());
    }
    // The next run of the booth starts from the same set-up.
    Rig again;
    QJsonObject body;
    again.pane->addToStart(body, QStringLiteral("boxes"));
    // The first body was asked for with "quiz" and this one with "boxes", so equality also shows
    // that the kind does not change the keys.
    EXPECT_EQ(body, sent);
  }
}
