// The link's hand-offs to the desktop: the file panels and the browser.
#include "booth/MacBoothController.h"
#include "booth/link/LinkCommon.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

void MacBoothController::open(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return;
  QDesktopServices::openUrl(url);
}

QString MacChooseOpenFile(MacBoothController* booth, const QStringList& types) {
  if (booth && booth->_chooseOpenFile) return booth->_chooseOpenFile(types);
  return MacOpenFilePanel(types);
}

QString MacOpenFilePanel(const QStringList& types) {
  QStringList patterns;
  for (const QString& t : types) patterns << QStringLiteral("*.") + t;
  return QFileDialog::getOpenFileName(nullptr, QString(), QString(),
                                      QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' '))));
}

QString MacChooseSaveFile(MacBoothController* booth, const QString& proposedName) {
  if (booth && booth->_chooseSaveFile) return booth->_chooseSaveFile(proposedName);
  return QFileDialog::getSaveFileName(nullptr, QString(), proposedName);
}
