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
  auto sl = [this](const char* key, int fallback) { return slide(QString::fromLatin1(key), fallback); };

  QJsonObject body {
      {"kind", kind},
      {"hostStart", false},
      {"maxLine", 0},
      {"maxHouse", 0},
      {"boxCount", sl("boxCount", 8) > 0 ? sl("boxCount", 8) : 8},
      {"offerEvery", std::max(sl("offerEvery", 3), 1)},
      {"boxWait", std::max(sl("boxWait", 8), 3)},
      {"pickSec", std::max(sl("pickSec", 15), 5)},
      {"openSec", std::max(sl("openSec", 2), 1)},
      {"popSec", std::max(sl("popSec", 2), 1)},
      {"offerSec", std::max(sl("offerSec", 15), 5)},
      {"prizes", QJsonArray::fromStringList(boxPrizeLines())},
  };

  return body;
}

bool MacBoothController::legacyReadyToStart(const QString& kind) {
  const QJsonObject game = MacObj(_state, "game");
  const bool running = MacFlag(_state, "gameActive");

  // Continue Open the Box (only once the player has picked their box).
  if (kind == QLatin1String("boxes") && running && MacText(game, "kind") == QLatin1String("boxes")) {
    if (MacText(MacObj(game, "box"), "phase") == QLatin1String("ready"))
      postGame({{"action", "box-continue"}}, QStringLiteral("Continuing…"));
    return false;
  }
  return true;
}
