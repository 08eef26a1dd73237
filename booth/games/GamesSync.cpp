// The Games status line of a polled state: the wall's status and the claims
// that wait.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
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
