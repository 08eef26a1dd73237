// Operations of the Games and Settings tabs that the server link calls, in the
// small form the link needs until those tabs bring their own (each is weak:
// the tab's own definition takes its place), and the file panels and the
// browser hand-off of the link.
#include "booth/BoothCommon.h"
#include "booth/MacBoothController.h"
#include "booth/link/LinkCommon.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

// Gives the controller bodies that work without the tabs. The chrome, paint, save and refresh
// operations do nothing, while the two post methods send a game action and turn its reply into
// text on a status label. The small readers take values from widgets looked up by name, and the
// last functions hand an address or a file choice to the desktop.
#define MAC_WEAK __attribute__((weak))

MAC_WEAK bool gNetPicked = false;

// These empty bodies read none of their arguments, so a call has no effect whatever it passes.
MAC_WEAK void MacBoothController::syncWheelChrome() {}
MAC_WEAK void MacBoothController::syncRaffleChrome() {}
MAC_WEAK void MacBoothController::layoutTouchActions() {}
MAC_WEAK void MacBoothController::syncMusicBooth() {}
MAC_WEAK void MacBoothController::paintQuizFromState() {}
MAC_WEAK void MacBoothController::showPlaceBuild(const QJsonObject&, bool) {}
MAC_WEAK void MacBoothController::refreshBingoLive() {}
MAC_WEAK void MacBoothController::refreshBoxes() {}
MAC_WEAK void MacBoothController::syncGameChrome() {}
MAC_WEAK void MacBoothController::applyQuizBuild() {}
MAC_WEAK void MacBoothController::saveWheelSetup() {}
MAC_WEAK void MacBoothController::saveRaffleSetup() {}
MAC_WEAK void MacBoothController::refreshProfiles() {}
MAC_WEAK void MacBoothController::paintWell(QWidget*, const QJsonValue&) {}
MAC_WEAK void MacBoothController::renameQuizTeam(const QString&, const QString&) {}

// The fallback text is shown at once and again on success, so it must read well both while waiting
// and afterwards.
MAC_WEAK void MacBoothController::postGame(const QJsonObject& body, const QString& fallback) {
  if (_gameStatus) _gameStatus->setText(fallback);
  api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), body,
      [this, fallback](const std::optional<QJsonObject>& reply) {
        if (!_gameStatus) return;
        const QString error = reply ? MacStr(reply->value(QStringLiteral("error"))) : QString();
        // An error text wins over ok: a reply with ok true and error "Full" shows "Full".
        if (!error.isEmpty())
          _gameStatus->setText(error);
        else if (reply && reply->value(QStringLiteral("ok")).toBool())
          _gameStatus->setText(fallback);
        else if (!reply)
          _gameStatus->setText(QStringLiteral("The wall did not answer."));
      });
}

// Runs done only for a reply whose ok is true; a refusal or a miss ends in the status label, so
// callers must not rely on done for cleanup.
MAC_WEAK void MacBoothController::postQuiz(const QJsonObject& body, const QString& waiting, const QString& fail,
                                           Done done) {
  if (_quizStatus && !waiting.isEmpty()) _quizStatus->setText(waiting);
  api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), body,
      [this, fail, done](const std::optional<QJsonObject>& reply) {
        // toBool() is false for a missing or non-boolean ok, so an ok of 1 does not count as
        // success.
        if (reply && reply->value(QStringLiteral("ok")).toBool()) {
          if (done) done(reply);
          return;
        }
        if (!_quizStatus) return;
        const QString error = reply ? MacStr(reply->value(QStringLiteral("error"))) : QString();
        _quizStatus->setText(!error.isEmpty() ? error
                             : !fail.isEmpty() ? fail
                                               : QStringLiteral("The wall did not answer."));
      });
}

MAC_WEAK QString MacBoothController::fieldText(const QString& key) const {
  QLineEdit* f = _gameFields.value(key);
  return f ? f->text().trimmed() : QString();
}

// Returns the selected item's UserRole data, not its visible text. A missing box, no selection
// (index -1) or an empty id gives the fallback.
MAC_WEAK QString MacBoothController::popValue(const QString& name, const QString& fallback) const {
  QComboBox* pop = _pops.value(name);
  const QString id = pop && pop->currentIndex() >= 0 ? pop->currentData(Qt::UserRole).toString() : QString();
  return id.isEmpty() ? fallback : id;
}

MAC_WEAK void MacBoothController::open(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  // An address such as "photos/a.png" is a valid relative URL but has no scheme, so it is dropped.
  if (!url.isValid() || url.scheme().isEmpty()) return;
  QDesktopServices::openUrl(url);
}

QString MacChooseOpenFile(MacBoothController* booth, const QStringList& types) {
  if (booth && booth->_chooseOpenFile) return booth->_chooseOpenFile(types);
  QStringList patterns;
  // Types "png" and "jpg" become the filter "Files (*.png *.jpg)".
  for (const QString& t : types) patterns << QStringLiteral("*.") + t;
  return QFileDialog::getOpenFileName(nullptr, QString(), QString(),
                                      QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' '))));
}

// A cancelled dialog returns an empty string, and nothing is written here.
QString MacChooseSaveFile(MacBoothController* booth, const QString& proposedName) {
  if (booth && booth->_chooseSaveFile) return booth->_chooseSaveFile(proposedName);
  return QFileDialog::getSaveFileName(nullptr, QString(), proposedName);
}
