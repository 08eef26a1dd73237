// How a reply of the wall reads: taken, or refused with the text to show.
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/link/LinkCommon.h"

bool MacTaken(const std::optional<QJsonObject>& reply) {
  if (!reply) return false;
  if (!MacText(*reply, "error").isEmpty()) return false;
  const QJsonValue ok = reply->value(QStringLiteral("ok"));
  return !(ok.isBool() && !ok.toBool());
}

QString MacRefusal(const std::optional<QJsonObject>& reply, const QString& refused) {
  if (MacTaken(reply)) return {};
  const QString lang = MacAppliedLang();
  if (!reply) return MacPhrase(lang, QStringLiteral("The wall did not answer."));
  const QString error = MacText(*reply, "error");
  return error.isEmpty() ? MacPhrase(lang, refused) : MacWallText(lang, error);
}
