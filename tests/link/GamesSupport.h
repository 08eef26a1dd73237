#pragma once
// Shared steps of the Games tab cases: the booth's own window driven by its
// controls' identifiers against a wall (fake or real).
#include "LinkSupport.h"
#include "BoothProbe.h"
#include "booth/BoothMirror.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesBoxViews.h"
#include "booth/games/GamesBoxes.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesRace.h"
#include "booth/games/GamesTab.h"
#include "booth/games/GamesWheel.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSlider>

namespace linktest {

// The 68 keys every start body holds, whatever the kind.
inline const QStringList& StartKeys() {
  static const QStringList keys {"kind",
                                 "prize",
                                 "prizeLine",
                                 "prizeTwoline",
                                 "prizeHouse",
                                 "mode",
                                 "teamSize",
                                 "teamMin",
                                 "lobbyMin",
                                 "hostStart",
                                 "betSec",
                                 "horses",
                                 "raceSec",
                                 "touchGame",
                                 "touchMin",
                                 "touchUnlimited",
                                 "emojis",
                                 "source",
                                 "rounds",
                                 "roundPlan",
                                 "category",
                                 "difficulty",
                                 "amount",
                                 "seconds",
                                 "revealSec",
                                 "timers",
                                 "autoSec",
                                 "balls",
                                 "showRecent",
                                 "markCalled",
                                 "autoDab",
                                 "autoCall",
                                 "autoArrange",
                                 "playSec",
                                 "gapSec",
                                 "maxLine",
                                 "showNow",
                                 "showPlayed",
                                 "maxTwoline",
                                 "maxHouse",
                                 "physicalTickets",
                                 "mixedTickets",
                                 "manualCall",
                                 "phoneCall",
                                 "payTickets",
                                 "freeSingles",
                                 "freeStrips",
                                 "speakWins",
                                 "callMode",
                                 "speakNumbers",
                                 "wedges",
                                 "spinMs",
                                 "boxCount",
                                 "offerEvery",
                                 "boxWait",
                                 "pickSec",
                                 "openSec",
                                 "popSec",
                                 "offerSec",
                                 "raffleFrom",
                                 "raffleTo",
                                 "raffleSec",
                                 "raffleSlips",
                                 "raffleShowCalled",
                                 "raffleShowLeft",
                                 "raffleSlip",
                                 "tickets",
                                 "prizes"};
  return keys;
}

class GamesTest : public LinkTest {
 public:
  // The set-up steps of case tables reach the booth through these.
  using LinkTest::booth;
  using LinkTest::Choose;
  using LinkTest::Find;
  using LinkTest::Table;
  using LinkTest::Tap;
  using LinkTest::TypeInto;
  MacBtn* Btn(const QString& ident) { return qobject_cast<MacBtn*>(Find(ident)); }
  // The game panes of the Games tab.
  MacWheelPane* Wheel() { return In(booth)._gamesTab->game<MacWheelPane>(); }
  MacRacePane* Race() { return In(booth)._gamesTab->game<MacRacePane>(); }
  MacBoxPane* Boxes() { return In(booth)._gamesTab->game<MacBoxPane>(); }
  QString Status() { return In(booth)._gamesTab->statusLine() ? In(booth)._gamesTab->statusLine()->text() : QString(); }
  // Moves a slider as the DJ's drag does (its action runs before its value follows).
  void Slide(const QString& ident, int value) {
    auto* s = qobject_cast<QSlider*>(Find(ident));
    ASSERT_NE(s, nullptr) << ident.toStdString();
    if (Usable(s, ident)) s->setSliderPosition(value);
  }
  void Type(const QString& key, const QString& text) {
    auto* f = qobject_cast<QLineEdit*>(Find(FieldName(key)));
    // A field may share its identifier with a button (a wheel wedge and its number).
    if (!f) f = booth->contentRoot()->findChild<QLineEdit*>(FieldName(key));
    ASSERT_NE(f, nullptr) << key.toStdString();
    TypeInto(f, key, text);
  }
  // The object name of a game's field ("raffleFrom2" is the raffle's "raffle-num-from-2").
  static QString FieldName(QString key) {
    key.replace(QLatin1String("raffleFrom"), QLatin1String("raffle-num-from-"));
    key.replace(QLatin1String("raffleTo"), QLatin1String("raffle-num-to-"));
    return key;
  }
  // Whether a kept flag is on (its Yes lit).
  bool Kept(const QString& flag) {
    MacBtn* yes = Btn(QStringLiteral("keep.%1|yes").arg(flag));
    return yes && yes->on();
  }
  // A slider's position and the caption beside it.
  int SliderAt(const QString& ident) {
    auto* s = qobject_cast<QSlider*>(Find(ident));
    return s ? s->sliderPosition() : -1;
  }
  QString SliderCaption(const QString& ident) {
    QWidget* s = Find(ident);
    return s ? s->parentWidget()->findChildren<QLabel*>().last()->text() : QString();
  }
  // Taps the Yes or No of a kept flag.
  void Flag(const QString& flag, bool on) {
    ASSERT_TRUE(Tap(QStringLiteral("keep.%1|%2").arg(flag, on ? QStringLiteral("yes") : QStringLiteral("no"))))
        << flag.toStdString();
  }
  // Answers the next polls with this state and polls once.
  void State(const QJsonObject& state) {
    wall.json("/api/state", state);
    PollOnce();
  }
  // Taps the game button with that identifier; the race's runner actions,
  // which its row menu carries, run as that menu runs them. A button the
  // window lacks, or holds where the DJ cannot reach it, fails the case.
  void Press(const QString& ident) {
    if (!Find(ident) && Race()->runnerAct(ident)) return;
    ASSERT_NE(Find(ident), nullptr) << ident.toStdString();
    EXPECT_TRUE(Tap(ident)) << ident.toStdString();
  }
  // The phrase packs the wall ships.
  void ShippedPhrases() {
    WriteFile(DataFolder() + QStringLiteral("/web/lang.json"),
              ReadFile(QStringLiteral(TAVRO_SOURCE_DIR "/wall/web/lang.json")));
    MacLangReset();
  }
  // The game actions sent since the log was cleared, leaving out the quiz
  // plan uploads the build pane sends whenever its plan changes.
  QList<QJsonObject> Actions() {
    QList<QJsonObject> out;
    for (const Recorded& r : wall.requestsTo("/api/game-action"))
      if (r.json().value("action").toString() != QLatin1String("quiz-own-sync")) out << r.json();
    return out;
  }
  // Waits for the first game action after a clear (plan uploads left out) and returns its body.
  QJsonObject SentAction() {
    EXPECT_TRUE(WaitFor([&] { return !Actions().isEmpty(); })) << "no game action was sent";
    return Actions().isEmpty() ? QJsonObject() : Actions().last();
  }
  // The body of the last request to a path.
  QJsonObject LastBody(const QByteArray& path) {
    const QList<Recorded> r = wall.requestsTo(path);
    return r.isEmpty() ? QJsonObject() : r.last().json();
  }
};

}  // namespace linktest
