// The booth's hand-offs to the desktop: the file panels, the clipboard and the
// browser (the platform's own unless a host or test replaced one).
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

QString MacOpenFilePanel(const QStringList& types) {
  QStringList patterns;
  for (const QString& t : types) patterns << QStringLiteral("*.") + t;
  return QFileDialog::getOpenFileName(nullptr, QString(), QString(),
                                      QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' '))));
}

MacDeskSeams& MacBoothController::desk() {
  if (!_desk.chooseOpenFile) _desk.chooseOpenFile = MacOpenFilePanel;
  if (!_desk.chooseSaveFile)
    _desk.chooseSaveFile = [](const QString& proposedName) {
      return QFileDialog::getSaveFileName(nullptr, QString(), proposedName);
    };
  if (!_desk.copyText)
    _desk.copyText = [](const QString& text) {
      if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(text);
    };
  if (!_desk.openUrl) _desk.openUrl = [this](const QString& address) { open(address); };
  return _desk;
}

MacDeskSeams MacBoothController::deskSeams() {
  // Each hand-off looks at the booth's own when it runs, so a host or test
  // may replace one (desk()) after the pages are made.
  MacDeskSeams forward;
  forward.chooseOpenFile = [this](const QStringList& types) { return desk().openFile(types); };
  forward.chooseSaveFile = [this](const QString& proposedName) { return desk().saveFile(proposedName); };
  forward.copyText = [this](const QString& text) { desk().copy(text); };
  forward.openUrl = [this](const QString& address) { desk().open(address); };
  return forward;
}
