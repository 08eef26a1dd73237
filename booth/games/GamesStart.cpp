// The game start request: the control readers of the games still on the
// controller, their keys of the one body every kind sends (each game pane
// adds its own; the quiz pane gives the prize, mode, teams and join time of
// the kinds without their own; a bingo event adds five), and their refusals.
#include "booth/BoothMirror.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesCommon.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>

int MacBoothController::slide(const QString& ident, int fallback) const {
  // The position: while the DJ drags, the slider's action runs before its
  // value follows the knob.
  QSlider* s = _sliders.value(ident);
  return s ? s->sliderPosition() : fallback;
}

bool MacBoothController::kept(const QString& flag) const {
  const QString yes = QStringLiteral("keep.") + flag + QStringLiteral("|yes");
  for (MacBtn* b : _ynButtons)
    if (b->objectName() == yes) return b->on();
  return false;
}

namespace {

int Balls(int n) { return n == 15 || n == 30 || n == 75 || n == 90 ? n : 90; }

bool EventFlag(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  return v.isBool() ? v.toBool() : v.isDouble() ? v.toDouble() != 0 : false;
}

}  // namespace

QJsonObject MacBoothController::legacyStartBody() const {
  const QString kind = gameKind();
  const bool bingo = kind == QLatin1String("bingo");
  const bool music = kind == QLatin1String("musicbingo");
  auto field = [this](const char* key) { return fieldText(QString::fromLatin1(key)); };
  auto flag = [this](const char* key) { return kept(QString::fromLatin1(key)); };
  auto sl = [this](const char* key, int fallback) { return slide(QString::fromLatin1(key), fallback); };

  // The event game being started.
  const bool eventOn = bingo && flag("event") && !_eventRounds.isEmpty();
  QJsonObject ev;
  bool eventContinue = false;
  int eventIndex = 0;
  if (eventOn) {
    const QJsonObject game = MacObj(_state, "game");
    if (MacFlag(game, "eventWait")) {
      int i = MacLeadingInt(MacText(game, "eventIndex"));
      if (i < 0) i = -1;
      eventIndex = std::min(i + 1, static_cast<int>(_eventRounds.size()) - 1);
      eventContinue = true;
    }
    ev = _eventRounds.at(eventIndex).toObject();
  }
  auto evText = [&](const char* key, const QString& control) { return eventOn ? MacText(ev, key) : control; };

  const bool mixedFlag = flag("mixed") || (eventOn && flag("evMixed"));
  const bool paperFlag = flag("paper") || (eventOn && flag("evPaper"));
  const bool paperOnly = music ? flag("musicPaper") && !flag("musicMixed") : paperFlag && !mixedFlag;
  auto evFlag = [&](const char* own, const char* evKey) { return flag(eventOn ? evKey : own); };

  const QString prizeLine = evText("prizeLine", field("prizeLine"));
  const QString prizeTwo = evText("prizeTwo", field("prizeTwo"));
  const QString prizeHouse = evText("prizeHouse", field("prizeHouse"));
  // The prize, the mode, the team sliders and the join time of the kinds
  // with their own; the quiz pane gives the others'.
  const bool race = kind == QLatin1String("horserace");
  QString prize;
  if (bingo)
    prize = !prizeHouse.isEmpty() ? prizeHouse : !prizeLine.isEmpty() ? prizeLine : prizeTwo;
  else if (music)
    prize = field("musicPrize");
  else if (race)
    prize = field("horsePrize");

  QString mode = QStringLiteral("singles");
  if (music && popValue(QStringLiteral("musicMode"), QStringLiteral("singles")) == QLatin1String("teams"))
    mode = QStringLiteral("teams");

  int lobby = 0;
  if (race)
    lobby = sl("horseJoin", 2);
  else if (bingo)
    lobby = sl("bingoLobby", 2);
  else if (music)
    lobby = sl("musicLobby", 3);

  QJsonArray emojis;
  for (int i = 0; i < 8; ++i) {
    const QString face = i < _horseFaces.size() ? _horseFaces.at(i) : QString();
    emojis.append(face.isEmpty() ? QStringLiteral("🐎") : face);
  }

  const int autoSec = eventOn ? (flag("evHand") ? 0 : sl("evAuto", 5)) : (flag("callHand") ? 0 : sl("autoSec", 5));
  const int balls = Balls(MacLeadingInt(evText("balls", popValue(QStringLiteral("balls"), QStringLiteral("90")))));

  int maxLine = 0, maxTwo = 0, maxHouse = 0;
  if (bingo) {
    maxLine = flag("line") ? 1 : 0;
    maxTwo = flag("two") ? 1 : 0;
    maxHouse = flag("house") ? 1 : 0;
  } else if (music) {
    maxLine = std::clamp(sl("musicLines", 1), 0, 4);
    maxHouse = flag("musicHouse") ? 1 : 0;
  }
  if (eventOn) {
    maxLine = EventFlag(ev, "line") ? 1 : 0;
    maxTwo = EventFlag(ev, "two") ? 1 : 0;
    maxHouse = EventFlag(ev, "house") ? 1 : 0;
  }

  int singles = MacLeadingInt(evText("singles", field(music ? "musicSingles" : "bingoSingles")));
  int strips = MacLeadingInt(evText("strips", field(music ? "musicStrips" : "bingoStrips")));
  if (music && paperOnly) singles = strips = 0;
  singles = std::clamp(singles, 0, 20);
  strips = std::clamp(strips, 0, 8);
  if (balls == 15) strips = 0;

  QString callMode;
  if (bingo && eventOn && !_evCallMode.isEmpty())
    callMode = _evCallMode;
  else if (bingo && !_callMode.isEmpty())
    callMode = _callMode;
  else
    callMode = popValue(QStringLiteral("callMode"), QStringLiteral("off"));

  QStringList wedges;
  for (int i = 0; i < 12; ++i) {
    const QString w = fieldText(QStringLiteral("wedge%1").arg(i)).trimmed();
    if (!w.isEmpty()) wedges << w;
  }

  QJsonObject body {
      {"kind", kind},
      {"prizeLine", prizeLine},
      {"prizeTwoline", prizeTwo},
      {"prizeHouse", prizeHouse},
      {"hostStart", bingo   ? flag("host")
                    : music ? flag("musicHost")
                            : false},
      {"betSec", std::max(sl("betSec", 45), 15)},
      {"horses", std::clamp(sl("horses", 6), 4, 8)},
      {"raceSec", std::max(sl("raceSec", 16), 10)},
      {"emojis", emojis},
      {"autoSec", autoSec},
      {"balls", balls},
      {"showRecent", evFlag("recent", "evRecent")},
      {"markCalled", !paperOnly && evFlag("markCalled", "evMark")},
      {"autoDab", !paperOnly && evFlag("autoDab", "evDab")},
      {"autoCall", !paperOnly && evFlag("autoCall", "evAutoCall")},
      {"autoArrange", !paperOnly && evFlag("autoArrange", "evArrange")},
      {"playSec", std::max(sl("playSec", 30), 8)},
      {"gapSec", std::max(sl("gapSec", 3), 2)},
      {"maxLine", maxLine},
      {"showNow", music ? flag("musicShowNow") : flag("showNow")},
      {"showPlayed", music ? flag("musicShowPast") : flag("showPlayed")},
      {"maxTwoline", maxTwo},
      {"maxHouse", maxHouse},
      {"physicalTickets", paperOnly},
      {"mixedTickets", music   ? (flag("musicMixed") ? 1 : 0)
                       : bingo ? (mixedFlag ? 1 : 0)
                               : 0},
      {"manualCall", music ? flag("musicPaper") || flag("musicMixed") : mixedFlag},
      {"phoneCall", evFlag("phoneCall", "evCall")},
      {"payTickets", !paperOnly && (bingo   ? evFlag("pay", "evPay")
                                    : music ? flag("musicPay")
                                            : false)},
      {"freeSingles", singles},
      {"freeStrips", strips},
      {"speakWins", bingo   ? callMode != QLatin1String("off")
                    : music ? flag("musicSpeak")
                            : flag("speak")},
      {"callMode", callMode},
      {"speakNumbers", callMode == QLatin1String("slang")},
      {"wedges", wedges.join(QLatin1Char(','))},
      {"spinMs", std::clamp(sl("spinSec", 8), 3, 20) * 1000},
      {"boxCount", sl("boxCount", 8) > 0 ? sl("boxCount", 8) : 8},
      {"offerEvery", std::max(sl("offerEvery", 3), 1)},
      {"boxWait", std::max(sl("boxWait", 8), 3)},
      {"pickSec", std::max(sl("pickSec", 15), 5)},
      {"openSec", std::max(sl("openSec", 2), 1)},
      {"popSec", std::max(sl("popSec", 2), 1)},
      {"offerSec", std::max(sl("offerSec", 15), 5)},
      {"prizes", QJsonArray::fromStringList(boxPrizeLines())},
  };

  if (bingo || music || race) body.insert("prize", prize);
  if (bingo || music) body.insert("mode", mode);
  if (music) {
    body.insert("teamSize", std::max(sl("musicTeamSize", 4), 2));
    body.insert("teamMin", std::max(sl("musicTeamMin", 3), 1));
  }
  if (bingo || music || race) body.insert("lobbyMin", std::max(lobby, 1));

  if (eventOn) {
    body.insert("eventOn", true);
    body.insert("eventContinue", eventContinue);
    body.insert("eventIndex", eventIndex);
    const QString name = MacText(ev, "name");
    body.insert("eventTitle", !name.isEmpty() ? name : QStringLiteral("Game %1").arg(eventIndex + 1));
    QJsonArray games;
    for (int i = 0; i < _eventRounds.size() && i < 12; ++i) {
      const QJsonObject r = _eventRounds.at(i).toObject();
      const int b = Balls(MacLeadingInt(MacText(r, "balls")));
      const int st = std::clamp(MacLeadingInt(MacText(r, "strips")), 0, 8);
      games.append(QJsonObject {{"name", MacText(r, "name")},
                                {"balls", b},
                                {"singles", std::clamp(MacLeadingInt(MacText(r, "singles")), 0, 20)},
                                {"strips", b == 15 ? 0 : st},
                                {"paper", r.contains("paper") ? EventFlag(r, "paper") : paperOnly},
                                {"line", EventFlag(r, "line")},
                                {"two", EventFlag(r, "two")},
                                {"house", EventFlag(r, "house")},
                                {"prizeLine", MacText(r, "prizeLine")},
                                {"prizeTwo", MacText(r, "prizeTwo")},
                                {"prizeHouse", MacText(r, "prizeHouse")}});
    }
    body.insert("eventGames", games);
  }

  return body;
}

bool MacBoothController::legacyReadyToStart(const QString& kind) {
  // 1. The stored set-ups follow the Start press whatever happens next. The
  // wheel's blank rows go to the end first, so the booth's wedge numbers are
  // the TV's order (the start body leaves blank wedges out).
  if (kind == QLatin1String("wheel")) {
    closeWedgeGaps();
    saveWheelSetup();
  }

  // 2.
  const QJsonObject game = MacObj(_state, "game");
  const bool running = MacFlag(_state, "gameActive");

  // 3. Continue a music bingo.
  if (running && MacText(game, "kind") == QLatin1String("musicbingo") && MacFlag(game, "musicContinue")) {
    postGame({{"action", "music-continue"}}, QStringLiteral("Continuing…"));
    return false;
  }
  // 4. Continue Open the Box (only once the player has picked their box).
  if (kind == QLatin1String("boxes") && running && MacText(game, "kind") == QLatin1String("boxes")) {
    if (MacText(MacObj(game, "box"), "phase") == QLatin1String("ready"))
      postGame({{"action", "box-continue"}}, QStringLiteral("Continuing…"));
    return false;
  }
  // 5. Music bingo needs its song list.
  if (kind == QLatin1String("musicbingo") && !_musicReady) {
    showGamesPane(QStringLiteral("build"));
    showGameText(
        QStringLiteral("Build a new song list before you start. On Build, pick a source, then tap Build list."));
    return false;
  }
  // 6. A bingo event needs its games.
  if (kind == QLatin1String("bingo") && kept(QStringLiteral("event")) && _eventRounds.isEmpty()) {
    showGameText(QStringLiteral("Add a game on Event Setup first."));
    return false;
  }
  return true;
}
