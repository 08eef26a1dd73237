// The set-up panes: what the wheel, box and raffle set-ups keep across a
// restart of the booth (and where), the raffle tickets, the race runners'
// faces, the box prize editor and the box board.
#include "GamesSupport.h"
#include "BoothProbe.h"
#include "booth/games/GamesRaffle.h"

#include <QJsonArray>
#include <QMouseEvent>
#include <QSettings>

using namespace linktest;

class GamesSetup : public GamesTest {
 protected:
  static std::unique_ptr<QSettings> Defaults() { return MacDefaults(); }
  void Restart() {
    booth.reset();
    Build();
  }
  QStringList Wedges() {
    QStringList texts;
    for (QLineEdit* f : Wheel()->wedgeFields()) texts << f->text();
    return texts;
  }
};

TEST_F(GamesSetup, WheelWedgesAndSpinTimeComeBackAfterARestart) {
  Build();
  EXPECT_EQ(Wedges().mid(0, 5), (QStringList {"Pint", "Shot", "Shoutout", "Skip a song", ""}));
  ASSERT_TRUE(Tap("wheel"));
  QLineEdit* second = Wheel()->wedgeFields().at(1);
  second->setFocus();
  QTest::keyClick(second, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(second, Qt::Key_Delete);                         // an emptied wedge stays empty
  Wheel()->wedgeFields().at(11)->insert(QStringLiteral("🎁 Hat"));  // as a paste
  Slide("spinSec", 12);
  Restart();
  QStringList want {"Pint", "", "Shoutout", "Skip a song", "", "", "", "", "", "", "", "🎁 Hat"};
  EXPECT_EQ(Wedges(), want);
  EXPECT_EQ(SliderAt("spinSec"), 12);
  EXPECT_EQ(SliderCaption("spinSec"), QStringLiteral("12"));
  EXPECT_EQ(Defaults()->value("tavro.wheelPrizes").toStringList(), want);

  // Saved lists shorter than twelve, non-text entries and spin times out of range.
  struct Saved {
    QVariant prizes;
    int spin;
    QStringList first4;
    int spinShown;
  };
  const Saved saved[] = {
      {QStringList {"A", "B", "C"}, 3, {"A", "B", "C", "Skip a song"}, 3},
      {QVariantList {"A", 7, ""}, 20, {"A", "Shot", "", "Skip a song"}, 20},
      {QStringList {}, 2, {"Pint", "Shot", "Shoutout", "Skip a song"}, 8},
      {QString("Pint"), 21, {"Pint", "Shot", "Shoutout", "Skip a song"}, 8},
  };
  for (const Saved& s : saved) {
    SCOPED_TRACE(s.spin);
    booth.reset();
    Defaults()->setValue("tavro.wheelPrizes", s.prizes);
    Defaults()->setValue("tavro.wheelSpinSec", s.spin);
    Build();
    EXPECT_EQ(Wedges().mid(0, 4), s.first4);
    EXPECT_EQ(SliderAt("spinSec"), s.spinShown);
  }
}

TEST_F(GamesSetup, RaffleTicketsColoursAndFlagsAreKept) {
  Build();
  ASSERT_TRUE(Tap("raffle"));
  auto raffle = [&] { return In(booth)._gamesTab->game<MacRafflePane>(); };
  auto shownRows = [&] {
    int n = 0;
    for (int i = 0; i < 6; ++i)
      n += Find(QStringLiteral("raffle-swatch-%1").arg(i))->parentWidget()->isHidden() ? 0 : 1;
    return n;
  };
  auto from = [&](int i) { return qobject_cast<QLineEdit*>(Find(QStringLiteral("raffle-num-from-%1").arg(i))); };
  auto slipCaption = [&] { return Find("raffleSlip")->parentWidget()->findChild<QLabel*>()->text(); };
  // The caption of a flag's row.
  auto caption = [&](const char* flag) {
    return Find(QStringLiteral("keep.%1|yes").arg(QLatin1String(flag)))->parentWidget()->findChild<QLabel*>()->text();
  };
  EXPECT_EQ(shownRows(), 1);
  EXPECT_TRUE(Find("raffle-del-0")->isHidden());  // the only ticket cannot go
  EXPECT_TRUE(Find("raffle-chips")->isHidden());
  EXPECT_EQ(Btn("raffle-swatch-0")->title(), QStringLiteral("Gold"));

  // A colour for the first ticket: its swatch opens the chips, a chip closes them.
  ASSERT_TRUE(Tap("raffle-swatch-0"));
  EXPECT_FALSE(Find("raffle-chips")->isHidden());
  ASSERT_TRUE(Tap("raffle-chip-11"));
  EXPECT_TRUE(Find("raffle-chips")->isHidden());
  EXPECT_EQ(Btn("raffle-swatch-0")->title(), QStringLiteral("Brown"));
  // The next ticket takes the colour after Brown (Red) and opens its chips.
  ASSERT_TRUE(Tap("raffle-add"));
  EXPECT_EQ(Btn("raffle-swatch-1")->title(), QStringLiteral("Red"));
  EXPECT_EQ(raffle()->pickedTicket(), 1);
  EXPECT_FALSE(Find("raffle-chips")->isHidden());
  ASSERT_TRUE(Tap("raffle-add"));
  Type("raffleFrom0", "5");
  Type("raffleFrom1", "");
  Type("raffleFrom2", "20");
  QTest::keyClick(from(2), Qt::Key_Return);
  // Removing the first of three moves the others up; an empty number reads as its default.
  ASSERT_TRUE(Tap("raffle-del-0"));
  EXPECT_EQ(raffle()->ticketCount(), 2);
  EXPECT_EQ(from(0)->text(), QStringLiteral("1"));
  EXPECT_EQ(from(1)->text(), QStringLiteral("20"));
  EXPECT_EQ(raffle()->pickedTicket(), 1);  // the picked ticket keeps its place in the list
  while (raffle()->ticketCount() < 6) ASSERT_TRUE(Tap("raffle-add"));
  EXPECT_TRUE(Find("raffle-add")->parentWidget()->isHidden());

  // Slips: the tallies say slips, the slip row shows, Next is retitled with no game running.
  Flag("raffleSlips", true);
  EXPECT_EQ(caption("raffleShowCalled"), QStringLiteral("Slips called"));
  EXPECT_EQ(caption("raffleShowLeft"), QStringLiteral("Slips left"));
  EXPECT_FALSE(Find("raffleSlip")->parentWidget()->isHidden());
  EXPECT_EQ(Btn("game-next")->title(), QStringLiteral("Generate winning slip"));
  Slide("raffleSlip", 9);
  EXPECT_EQ(slipCaption(), QStringLiteral("Numbers on a slip 9"));

  Restart();
  EXPECT_EQ(raffle()->ticketCount(), 6);
  EXPECT_EQ(raffle()->ticketColour(0), 0);
  EXPECT_EQ(from(1)->text(), QStringLiteral("20"));
  EXPECT_TRUE(Kept("raffleSlips"));
  EXPECT_EQ(SliderAt("raffleSlip"), 9);
  EXPECT_EQ(slipCaption(), QStringLiteral("Numbers on a slip 9"));
  EXPECT_EQ(raffle()->pickedTicket(), -1);  // the selection is never kept
  EXPECT_EQ(Defaults()->value("tavro.raffle.n").toInt(), 6);

  // Stored values out of range.
  booth.reset();
  Defaults()->setValue("tavro.raffle.n", 40);
  Defaults()->setValue("tavro.raffle.col", QVariantList {20, -3});
  Defaults()->setValue("tavro.raffle.from0", "");
  Build();
  EXPECT_EQ(raffle()->ticketCount(), 6);
  EXPECT_EQ(raffle()->ticketColour(0), 2);
  EXPECT_EQ(raffle()->ticketColour(1), 2);
  EXPECT_EQ(from(0)->text(), QStringLiteral("1"));
}

TEST_F(GamesSetup, RaffleTallyFlagsReachARunningRaffleOnly) {
  Build();
  ASSERT_TRUE(Tap("raffle"));
  wall.clearLog();
  Flag("raffleShowLeft", false);
  Settle();
  EXPECT_EQ(wall.countOf("/api/game-action"), 0);
  State({{"gameActive", true}, {"game", QJsonObject {{"kind", "raffle"}, {"phase", "ready"}}}});
  wall.clearLog();
  Flag("raffleShowCalled", false);
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
  EXPECT_EQ(LastBody("/api/game-action"),
            (QJsonObject {{"action", "raffle-tally"}, {"showCalled", false}, {"showLeft", false}}));
  Flag("raffleSlips", true);
  Settle();
  EXPECT_EQ(wall.countOf("/api/game-action"), 1);
}

TEST_F(GamesSetup, RaceFacesRepaintWithTheRunners) {
  Build();
  ASSERT_TRUE(Tap("horserace"));
  ASSERT_TRUE(Tap("runners"));
  ASSERT_EQ(Race()->racers().size(), 8);
  ASSERT_EQ(Race()->palette().size(), 24);
  // Without a racer tap the first palette tap changes racer 0.
  ASSERT_TRUE(Tap("palette-1"));
  EXPECT_EQ(Race()->faces().at(0), QStringLiteral("🦓"));
  EXPECT_EQ(Race()->racers().at(0)->title(), QStringLiteral("🦓"));
  // Racers 0 and 1 share the zebra: both take their lane colours.
  EXPECT_TRUE(Race()->racers().at(0)->on());
  EXPECT_EQ(Race()->racers().at(0)->onColor(), MacRgb(225, 29, 72));
  EXPECT_EQ(Race()->racers().at(1)->onColor(), MacRgb(37, 99, 235));
  EXPECT_TRUE(Race()->palette().at(1)->on());
  // Four runners: the last two rows go; a pick past them comes back to racer 0.
  ASSERT_TRUE(Tap("racer-5"));
  EXPECT_EQ(Race()->pickedRacer(), 5);
  Slide("horses", 4);
  EXPECT_TRUE(Race()->racers().at(4)->isHidden());
  EXPECT_TRUE(Race()->racerRows().at(2)->isHidden());
  EXPECT_TRUE(Race()->racerRows().at(3)->isHidden());
  EXPECT_EQ(Race()->pickedRacer(), 0);
  // A face used only by a hidden racer marks nothing.
  EXPECT_FALSE(Race()->palette().at(6)->on());  // 🦘 is racer 6's
  Slide("horses", 5);
  EXPECT_FALSE(Race()->racerRows().at(2)->isHidden());
  EXPECT_TRUE(Race()->racers().at(5)->isHidden());
}

TEST_F(GamesSetup, BoxPrizesAndSlidersAreKeptAndCutWhole) {
  Build();
  ASSERT_TRUE(Tap("boxes"));
  ASSERT_EQ(Boxes()->prizeFields().size(), 20);
  EXPECT_EQ(Boxes()->prizeFields().at(19)->text(), QStringLiteral("£200"));
  auto shown = [&] {
    int n = 0;
    for (QLineEdit* f : Boxes()->prizeFields()) n += f->isHidden() ? 0 : 1;
    return n;
  };
  EXPECT_EQ(shown(), 8);
  EXPECT_EQ(Boxes()->prizeEditor()->height(), 142);
  Slide("boxCount", 5);
  EXPECT_EQ(shown(), 5);
  EXPECT_EQ(Boxes()->prizeEditor()->sizeHint().height(), 3 * 28 + 30);
  Slide("boxCount", 20);
  EXPECT_EQ(Boxes()->prizeEditor()->sizeHint().height(), 310);
  // A pasted prize is cut to 24, never inside a character: the family emoji goes whole.
  const QString family = QStringLiteral("👨‍👩‍👧");
  TypeInto(Boxes()->prizeFields().at(0), "box prize 1",
           QStringLiteral("Twenty-one letters!! ") + family + QStringLiteral(" more"));
  EXPECT_EQ(Boxes()->prizeFields().at(0)->text(), QStringLiteral("Twenty-one letters!! "));
  TypeInto(Boxes()->prizeFields().at(1), "box prize 2", QStringLiteral("Free round for all 🍺🍺"));
  EXPECT_EQ(Boxes()->prizeFields().at(1)->text(), QStringLiteral("Free round for all 🍺🍺"));
  TypeInto(Boxes()->prizeFields().at(2), "box prize 3", QString());
  Slide("pickSec", 30);

  Restart();
  EXPECT_EQ(Boxes()->prizeFields().at(0)->text(), QStringLiteral("Twenty-one letters!! "));
  EXPECT_EQ(Boxes()->prizeFields().at(2)->text(), QStringLiteral("£30"));  // an empty prize falls back
  EXPECT_EQ(SliderAt("boxCount"), 20);
  EXPECT_EQ(SliderAt("pickSec"), 30);
  EXPECT_EQ(SliderCaption("pickSec"), QStringLiteral("30"));
  EXPECT_EQ(shown(), 20);
  const QVariantMap sliders = Defaults()->value("tavro.boxSliders").toMap();
  EXPECT_EQ(sliders.value("offerEvery").toInt(), 3);
  EXPECT_EQ(sliders.size(), 7);
}

TEST_F(GamesSetup, TheBoxBoardOpensOnlyBoxesThatCanBeOpened) {
  Build();
  ASSERT_TRUE(Tap("boxes"));
  EXPECT_EQ(MacBoxBoard::gridFor(3), (std::array<int, 2> {2, 2}));
  EXPECT_EQ(MacBoxBoard::gridFor(16), (std::array<int, 2> {4, 4}));
  EXPECT_EQ(MacBoxBoard::gridFor(17), (std::array<int, 2> {5, 4}));
  QJsonArray boxes;
  for (int i = 0; i < 4; ++i)
    boxes.append(
        QJsonObject {{"n", i + 1}, {"open", i == 1}, {"mine", i == 2}, {"prize", QStringLiteral("£%1").arg(i)}});
  boxes.append(QJsonObject {{"open", false}, {"prize", 5}});
  boxes.append(7);  // not a box
  State({{"gameActive", true},
         {"game", QJsonObject {{"kind", "boxes"},
                               {"box", QJsonObject {{"phase", "play"}, {"code", 12345}, {"boxes", boxes}}}}}});
  MacBoxBoard* board = Boxes()->board();
  ASSERT_FALSE(board->isHidden());
  EXPECT_EQ(board->cells().size(), 5);
  board->resize(400, 220);
  board->layoutHits();
  EXPECT_EQ(board->hitNumbers(), (QList<int> {1, 4, 5}));
  EXPECT_EQ(MacBoxBoard::cellText(boxes.at(2).toObject(), 2, false), QStringLiteral("Players Box"));
  EXPECT_EQ(MacBoxBoard::cellText(boxes.at(1).toObject(), 1, false), QStringLiteral("2\nopened"));
  EXPECT_EQ(MacBoxBoard::cellText(boxes.at(4).toObject(), 4, true), QStringLiteral("5\n5"));
  // A click on box 4 opens it; a click on the player's box does nothing.
  wall.clearLog();
  const QRectF four = board->hits().at(1);
  QMouseEvent up(QEvent::MouseButtonRelease, four.center(), board->mapToGlobal(four.center()), Qt::LeftButton,
                 Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(board, &up);
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
  EXPECT_EQ(LastBody("/api/game-action"), (QJsonObject {{"action", "box-open"}, {"n", 4}}));
  EXPECT_EQ(Status(), QStringLiteral("Opening that box."));
  // Outside "play" nothing can be opened.
  board->setPhase("offer");
  board->layoutHits();
  EXPECT_TRUE(board->hits().isEmpty());
}
