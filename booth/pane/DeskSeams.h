#pragma once
// The desktop hand-offs a page may ask for: the file panels, the clipboard
// and the browser. The controller gives each page its own (they reach the
// host's choosers, or the platform's dialogs); a page tested alone is given
// fakes. A hand-off left empty does nothing: a panel answers as cancelled.
#include <QString>
#include <QStringList>
#include <functional>

struct MacDeskSeams {
  // A file to open of one of the types (extensions); empty: cancelled.
  std::function<QString(const QStringList& types)> chooseOpenFile;
  // Where to save a file proposed under that name; empty: cancelled.
  std::function<QString(const QString& proposedName)> chooseSaveFile;
  // Puts a text on the clipboard.
  std::function<void(const QString& text)> copyText;
  // Opens a web address in the browser.
  std::function<void(const QString& address)> openUrl;

  QString openFile(const QStringList& types) const { return chooseOpenFile ? chooseOpenFile(types) : QString(); }
  QString saveFile(const QString& proposedName) const {
    return chooseSaveFile ? chooseSaveFile(proposedName) : QString();
  }
  void copy(const QString& text) const {
    if (copyText) copyText(text);
  }
  void open(const QString& address) const {
    if (openUrl) openUrl(address);
  }
};
