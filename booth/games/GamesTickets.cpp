/*
 * Keeps the ticket rules as three functions with no shared state: a table lookup for flags that
 * exclude each other, a check on a sale's reply, and a path check before a PDF is opened.
 */
#include "booth/games/GamesTickets.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/games/GamesFiles.h"
#include "platform/DataDir.h"

#include <QDesktopServices>
#include <QUrl>
#include <initializer_list>

QStringList MacTicketFlagsOff(const QString& flag) {
  struct Rule {
    const char* yes;
    std::initializer_list<const char*> off;
  };
  static const Rule rules[] = {
      {"paper", {"mixed", "pay", "autoDab", "autoCall", "autoArrange"}},
      {"mixed", {"paper"}},
      {"pay", {"paper"}},
      {"evPaper", {"evMixed", "evPay", "evDab", "evAutoCall", "evArrange"}},
      {"evMixed", {"evPaper"}},
      {"evPay", {"evPaper"}},
      {"musicPaper", {"musicMixed", "musicPay"}},
      {"musicMixed", {"musicPaper"}},
      {"musicPay", {"musicPaper"}},
  };
  QStringList off;
  // One pass, not followed on: pay gives just paper, and paper's own list is not added.
  for (const Rule& r : rules)
    if (flag == QLatin1String(r.yes))
      for (const char* key : r.off) off << QString::fromLatin1(key);
  return off;
}

QString MacSoldTicketLine(const std::optional<QJsonObject>& reply) {
  const QString code = reply ? MacStr(reply->value(QStringLiteral("code"))) : QString();
  // An error text wins over a code: a reply holding both gives the empty string.
  if (!reply || !MacStr(reply->value(QStringLiteral("error"))).isEmpty() || code.isEmpty()) return {};
  return QStringLiteral("%1 %2").arg(MacPhrase(MacAppliedLang(), QStringLiteral("Ticket")), code);
}

bool MacOpenTicketsPdf(const QString& file) {
  if (file.isEmpty()) return true;
  const QString pdf = MacPathIn(QString::fromStdString(PlatformDataDir()), file, MacEntryKind::File, "pdf");
  if (pdf.isEmpty()) return false;
  QDesktopServices::openUrl(QUrl::fromLocalFile(pdf));
  // True means the path was handed to the desktop, not that a viewer opened it.
  return true;
}
