// The link's hand-offs to the desktop: the file panels, the clipboard and the browser.
#include "booth/MacBoothController.h"
#include "booth/link/LinkCommon.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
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

MacDeskSeams MacBoothController::deskSeams() {
  // Each hand-off looks at the booth's seams when it runs, so a host or test
  // may set them after the pages are made.
  MacDeskSeams desk;
  desk.chooseOpenFile = [this](const QStringList& types) { return MacChooseOpenFile(this, types); };
  desk.chooseSaveFile = [this](const QString& proposedName) { return MacChooseSaveFile(this, proposedName); };
  desk.copyText = [this](const QString& text) {
    if (_copyText)
      _copyText(text);
    else if (QClipboard* clip = QGuiApplication::clipboard())
      clip->setText(text);
  };
  desk.openUrl = [this](const QString& address) { open(address); };
  return desk;
}
