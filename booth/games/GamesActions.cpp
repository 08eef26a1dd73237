// Game actions: every game button posts POST /api/game-action with the
// action it names. The shared buttons have a handler each; every other game
// button goes through the dispatcher gameAct, which turns the button's
// identifier into a request, or into a local step. The senders show their
// waiting text at once and the outcome when the reply comes.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesRace.h"
#include "booth/games/GamesTab.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>

void MacBoothController::postGame(const QJsonObject& body, const QString& fallback) {
  if (_gamesTab) _gamesTab->postGame(body, fallback);
}

void MacBoothController::showGameReply(const std::optional<QJsonObject>& reply, const QString& fallback) {
  if (_gamesTab) _gamesTab->showGameReply(reply, fallback);
}

// ----- The dispatcher -------------------------------------------------------------------------

void MacBoothController::gameAct(QWidget* sender) {
  const QString ident = sender ? sender->objectName() : QString();
  const QString sent = QStringLiteral("Sent.");
  // The race's runner actions, by identifier.
  if (auto* race = _gamesTab ? _gamesTab->game<MacRacePane>() : nullptr; race && race->runnerAct(ident)) return;
  if (!ident.isEmpty()) postGame({{"action", ident}}, sent);
}
