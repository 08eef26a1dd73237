// The Games area's share of the booth that has not moved into the Games tab
// and its games yet: the start values of the game state, the painters of the
// games still on the controller (run in their fixed order for the tab's
// transitional adapter) and the menus of their rows.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"

#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>

QString MacClaimLine(const QJsonArray& claims, const QString& lang) {
  if (claims.isEmpty()) return QString();
  const QJsonObject first = claims.at(0).toObject();
  static const QHash<QString, QString> prizes {{"line", "1 line"}, {"twoline", "2 lines"}, {"house", "full house"}};
  const QString kind = MacText(first, "kind");
  // A paper ticket's claim has no player behind it; a phone's always has one.
  QString who = MacText(first, "name");
  if (who.isEmpty())
    who = MacPhrase(lang,
                    MacText(first, "voter").isEmpty() ? QStringLiteral("Paper ticket") : QStringLiteral("A player"));
  QString line = MacPhrase(lang, QStringLiteral("%1 claims %2"))
                     .arg(who, MacPhrase(lang, prizes.value(kind, kind.isEmpty() ? QStringLiteral("1 line") : kind)));
  if (claims.size() > 1)
    line += QStringLiteral("  ·  ") + MacPhrase(lang, QStringLiteral("%1 waiting")).arg(claims.size());
  return line;
}

QString MacGameStatusLine(const QJsonObject& state) {
  const QString status = MacText(state, "gameStatus");
  if (status.isEmpty()) return status;
  const QString claim = MacClaimLine(MacArr(MacObj(state, "game"), "claimsWaiting"), MacAppliedLang());
  return claim.isEmpty() ? status : status + QStringLiteral("  ·  ") + claim;
}

void MacBoothController::seedGamesState() {
  _horseFaces = {QStringLiteral("🐎"), QStringLiteral("🦓"), QStringLiteral("🦄"), QStringLiteral("🐪"),
                 QStringLiteral("🐘"), QStringLiteral("🦒"), QStringLiteral("🦘"), QStringLiteral("🦙")};
}

void MacBoothController::legacySyncGames(const QJsonObject& state) {
  const QJsonObject game = MacObj(state, "game");


  fill(QStringLiteral("runner"), MacArr(game, "runners"), QStringLiteral("runner"));

  refreshBoxes();
}

void MacBoothController::addGameRowMenus() {
  const QString sent = QStringLiteral("Sent.");
  auto is = [](const MacMenuItem& item, const char* act) { return item.act == QLatin1String(act); };
  auto fixed = [](const QStringList& acts) { return [acts](const MacRow&) { return MacMenuItems(acts); }; };

  const MacRowMenu none {fixed({}), nullptr, {}};

  // Race runners: a winner picked on the screen can be confirmed.
  auto runnerItems = [](const MacRow& row) {
    return MacMenuItems(row.horseWin ? QStringList {"Remove", "Confirm"} : QStringList {"Remove"});
  };
  auto runnerRun = [this, sent, is](const MacMenuItem& item, const MacRow& row) {
    if (is(item, "Remove"))
      postGame({{"action", "remove-runner"}, {"voter", row.rid}}, sent);
    else if (is(item, "Confirm") && row.horseWin)
      postGame({{"action", "confirm-winner"}, {"voter", row.rid}}, sent);
    else if (is(item, "Confirm") && _gameStatus)
      _gameStatus->setText(QStringLiteral("Pick a winner to confirm."));
  };
  addRowMenu(QStringLiteral("runner"), {runnerItems, runnerRun, {}});
}
