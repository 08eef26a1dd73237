// The Blocked page: the word filter and the blocked guests.
#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/link/LinkCommon.h"
#include "booth/settings/SettingsFrame.h"
#include "booth/settings/SettingsLogic.h"
#include "booth/settings/SettingsParts.h"
#include "booth/settings/SettingsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QUrl>

namespace {

QLineEdit* Named(QLineEdit* f, const char* ident, const char* placeholder) {
  f->setObjectName(QString::fromLatin1(ident));
  f->setPlaceholderText(QString::fromUtf8(placeholder));
  return f;
}

MacBtn* Named(MacBtn* b, const char* ident) {
  b->setObjectName(QString::fromLatin1(ident));
  return b;
}

}  // namespace

QWidget* MacBoothController::blockedPage() {
  _stars = tick(QStringLiteral("Stars replaces each letter with *"), &MacBoothController::stars);
  _stars->setObjectName(QStringLiteral("stars"));
  _wordAdd = Named(field(QString()), "wordAdd", "Add a word");
  noteScroll(&_words, false);
  _words->setObjectName(QStringLiteral("words"));
  _words->setFixedHeight(150);
  _blockTable = tableNamed(QStringLiteral("block"));
  QScrollArea* blockScroll = scrollTable(_blockTable);
  blockScroll->setMinimumHeight(150);
  QWidget* left =
      MacGroup({MacSection(QStringLiteral("BLOCKED WORDS")), _stars,
                MacActions({Named(button(QStringLiteral("Get list"), &MacBoothController::getWordList), "getWordList"),
                            Named(button(QStringLiteral("Turn off"), &MacBoothController::wordOff), "wordOff")}),
                row({_wordAdd, Named(button(QStringLiteral("Add"), &MacBoothController::addWord), "addWord"),
                     Named(button(QStringLiteral("Remove"), &MacBoothController::wordRemove), "wordRemove")}),
                _words});
  QWidget* right = MacGroup(
      {MacSection(QStringLiteral("BLOCKED GUESTS")), label(QStringLiteral("Right-click a name to unblock that phone.")),
       blockScroll,
       MacActions({Named(button(QStringLiteral("Unblock"), &MacBoothController::unblockGuest), "unblockGuest"),
                   Named(button(QStringLiteral("Unblock all"), &MacBoothController::unblockAll), "unblockAll")})});
  return MacSettingsPage({MacSideBySide({left, right})});
}

// ----- Word filter and blocked guests --------------------------------------------------------------

QString MacBoothController::wordToEdit() const {
  if (_words) {
    const QTextCursor cursor = _words->textCursor();
    const QString line = MacCleanWord(cursor.block().text());
    if (!_words->toPlainText().isEmpty() && !line.isEmpty() && !line.startsWith(QLatin1String("No words"))) return line;
  }
  return MacCleanWord(_wordAdd ? _wordAdd->text() : QString());
}

void MacBoothController::addWord(QWidget*) {
  if (!_wordAdd || _wordAdd->text().isEmpty()) return;
  post(QStringLiteral("/api/night"), QJsonObject {{QStringLiteral("action"), QStringLiteral("add-word")},
                                                  {QStringLiteral("word"), _wordAdd->text()}});
  _wordAdd->clear();
}

void MacBoothController::wordOff(QWidget*) {
  const QString word = wordToEdit();
  if (word.isEmpty()) return;
  bool off = true;
  for (const QJsonValue& v : _wordList) {
    const QJsonObject o = v.toObject();
    if (MacText(o, "w").compare(word, Qt::CaseInsensitive) == 0) off = !MacFlag(o, "off");
  }
  post(QStringLiteral("/api/night"), QJsonObject {{QStringLiteral("action"), QStringLiteral("word-off")},
                                                  {QStringLiteral("word"), word},
                                                  {QStringLiteral("off"), off}});
}

void MacBoothController::wordRemove(QWidget*) {
  const QString word = wordToEdit();
  if (word.isEmpty()) return;
  post(QStringLiteral("/api/night"),
       QJsonObject {{QStringLiteral("action"), QStringLiteral("delete-word")}, {QStringLiteral("word"), word}});
  if (_wordAdd) _wordAdd->clear();
}

void MacBoothController::getWordList(QWidget*) {
  post(QStringLiteral("/api/night"), QJsonObject {{QStringLiteral("action"), QStringLiteral("get-list")}});
}

void MacBoothController::stars(QWidget*) {
  post(QStringLiteral("/api/night"), QJsonObject {{QStringLiteral("action"), QStringLiteral("stars")},
                                                  {QStringLiteral("on"), _stars && _stars->isChecked()}});
}

void MacBoothController::unblockGuest(QWidget*) {
  const std::optional<MacRow> row = selected(QStringLiteral("block"));
  if (!row || row->rid.isEmpty()) return;
  post(QStringLiteral("/api/unblock"), QJsonObject {{QStringLiteral("id"), row->rid}});
}

void MacBoothController::unblockAll(QWidget*) {
  if (!MacSettingsConfirm(_settings->seams(), QStringLiteral("Unblock every guest?"),
                          QStringLiteral("They will be able to send again."), QStringLiteral("Unblock all")))
    return;
  post(QStringLiteral("/api/unblock"), QJsonObject {{QStringLiteral("all"), true}});
}
