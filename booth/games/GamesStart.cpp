// The game start request: the control readers of the games still on the
// controller, their keys of the one body every kind sends (each game pane
// adds its own; the quiz pane gives the prize, mode, teams and join time of
// the kinds without their own), and their refusals.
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

QJsonObject MacBoothController::legacyStartBody() const {
  const QString kind = gameKind();
  const bool music = kind == QLatin1String("musicbingo");
  auto field = [this](const char* key) { return fieldText(QString::fromLatin1(key)); };
  auto flag = [this](const char* key) { return kept(QString::fromLatin1(key)); };
  auto sl = [this](const char* key, int fallback) { return slide(QString::fromLatin1(key), fallback); };

  const bool paperOnly = music && flag("musicPaper") && !flag("musicMixed");

  // The prize, the mode, the team sliders and the join time of the kinds
  // with their own; the quiz pane gives the others'.
  const bool race = kind == QLatin1String("horserace");
  QString prize;
  if (music)
    prize = field("musicPrize");
  else if (race)
    prize = field("horsePrize");

  QString mode = QStringLiteral("singles");
  if (music && popValue(QStringLiteral("musicMode"), QStringLiteral("singles")) == QLatin1String("teams"))
    mode = QStringLiteral("teams");

  int lobby = 0;
  if (race)
    lobby = sl("horseJoin", 2);
  else if (music)
    lobby = sl("musicLobby", 3);

  QJsonArray emojis;
  for (int i = 0; i < 8; ++i) {
    const QString face = i < _horseFaces.size() ? _horseFaces.at(i) : QString();
    emojis.append(face.isEmpty() ? QStringLiteral("🐎") : face);
  }

  int maxLine = 0, maxHouse = 0;
  if (music) {
    maxLine = std::clamp(sl("musicLines", 1), 0, 4);
    maxHouse = flag("musicHouse") ? 1 : 0;
  }

  QStringList wedges;
  for (int i = 0; i < 12; ++i) {
    const QString w = fieldText(QStringLiteral("wedge%1").arg(i)).trimmed();
    if (!w.isEmpty()) wedges << w;
  }

  QJsonObject body {
      {"kind", kind},
      {"hostStart", music && flag("musicHost")},
      {"betSec", std::max(sl("betSec", 45), 15)},
      {"horses", std::clamp(sl("horses", 6), 4, 8)},
      {"raceSec", std::max(sl("raceSec", 16), 10)},
      {"emojis", emojis},
      {"playSec", std::max(sl("playSec", 30), 8)},
      {"gapSec", std::max(sl("gapSec", 3), 2)},
      {"maxLine", maxLine},
      {"maxHouse", maxHouse},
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

  if (music || race) body.insert("prize", prize);
  if (music) body.insert("mode", mode);
  if (music) {
    body.insert("teamSize", std::max(sl("musicTeamSize", 4), 2));
    body.insert("teamMin", std::max(sl("musicTeamMin", 3), 1));
  }
  if (music || race) body.insert("lobbyMin", std::max(lobby, 1));

  // Music bingo's tickets (bingo's controls give these keys for the other kinds).
  if (music) {
    const int singles = paperOnly ? 0 : std::clamp(MacLeadingInt(field("musicSingles")), 0, 20);
    const int strips = paperOnly ? 0 : std::clamp(MacLeadingInt(field("musicStrips")), 0, 8);
    body.insert("showNow", flag("musicShowNow"));
    body.insert("showPlayed", flag("musicShowPast"));
    body.insert("physicalTickets", paperOnly);
    body.insert("mixedTickets", flag("musicMixed") ? 1 : 0);
    body.insert("manualCall", flag("musicPaper") || flag("musicMixed"));
    body.insert("payTickets", !paperOnly && flag("musicPay"));
    body.insert("freeSingles", singles);
    body.insert("freeStrips", strips);
    body.insert("speakWins", flag("musicSpeak"));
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
  return true;
}
