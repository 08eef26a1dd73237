// Placeholders of the Games tab's operations, in the small form the booth frame
// and the server link need until the tab is built. Each is an ordinary
// definition: the commit that adds a real one deletes its placeholder here, so
// a leftover is a duplicate-symbol error at link time, never a silent stub.
#include "booth/BoothCommon.h"
#include "booth/MacBoothController.h"

#include <QLabel>

void MacBoothController::buildGames() { _pages.insert(QStringLiteral("games"), pageFill({})); }
void MacBoothController::gameSlide(QWidget*) {}
void MacBoothController::gameAct(QWidget*) {}

void MacBoothController::syncWheelChrome() {}
void MacBoothController::syncRaffleChrome() {}
void MacBoothController::layoutTouchActions() {}
void MacBoothController::syncMusicBooth() {}
void MacBoothController::paintQuizFromState() {}
void MacBoothController::showPlaceBuild(const QJsonObject&, bool) {}
void MacBoothController::refreshBingoLive() {}
void MacBoothController::refreshBoxes() {}
void MacBoothController::syncGameChrome() {}
void MacBoothController::applyQuizBuild() {}
void MacBoothController::saveWheelSetup() {}
void MacBoothController::saveRaffleSetup() {}
void MacBoothController::renameQuizTeam(const QString&, const QString&) {}

void MacBoothController::postGame(const QJsonObject& body, const QString& fallback) {
  if (_gameStatus) _gameStatus->setText(fallback);
  api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), body,
      [this, fallback](const std::optional<QJsonObject>& reply) {
        if (!_gameStatus) return;
        const QString error = reply ? MacStr(reply->value(QStringLiteral("error"))) : QString();
        if (!error.isEmpty())
          _gameStatus->setText(error);
        else if (reply && reply->value(QStringLiteral("ok")).toBool())
          _gameStatus->setText(fallback);
        else if (!reply)
          _gameStatus->setText(QStringLiteral("The wall did not answer."));
      });
}

void MacBoothController::postQuiz(const QJsonObject& body, const QString& waiting, const QString& fail, Done done) {
  if (_quizStatus && !waiting.isEmpty()) _quizStatus->setText(waiting);
  api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), body,
      [this, fail, done](const std::optional<QJsonObject>& reply) {
        if (reply && reply->value(QStringLiteral("ok")).toBool()) {
          if (done) done(reply);
          return;
        }
        if (!_quizStatus) return;
        const QString error = reply ? MacStr(reply->value(QStringLiteral("error"))) : QString();
        _quizStatus->setText(!error.isEmpty()  ? error
                             : !fail.isEmpty() ? fail
                                               : QStringLiteral("The wall did not answer."));
      });
}
