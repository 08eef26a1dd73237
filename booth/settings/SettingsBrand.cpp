// The Brand and Blocked pages: the venue website, logo and phone looks; the
// word filter and the blocked guests.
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

QWidget* MacBoothController::brandPage() {
  _brandUrl = Named(field(QString()), "brandUrl", "https://yourvenue.com");
  _logoStatus = label(QStringLiteral("Using the TAVRO logo"));
  _logoStatus->setObjectName(QStringLiteral("logoStatus"));
  _guestLooks = new QComboBox;
  _guestLooks->setObjectName(QStringLiteral("guestLooks"));
  _guestLooks->setFont(MacFont(13));
  _guestLooks->setFixedWidth(240);
  _guestLooks->addItem(QStringLiteral("Tavro Theme"), QStringLiteral("tavro"));
  QObject::connect(_guestLooks, &QComboBox::activated, this, [this] { guestLookPicked(_guestLooks); });
  _guestLookStatus = label(QStringLiteral("Tavro Theme is on phones"));
  _guestLookStatus->setObjectName(QStringLiteral("guestLookStatus"));
  return MacSettingsPage(
      {MacHeading(QStringLiteral("YOUR BRAND")),
       label(QStringLiteral("Put your venue website and logo on the QR card and guest phones.")),
       MacSideBySide(
           {MacGroup({MacSection(QStringLiteral("WEBSITE")), _brandUrl,
                      MacActions({Named(button(QStringLiteral("Save website"), &MacBoothController::saveBrand),
                                        "saveBrand")})}),
            MacGroup({MacSection(QStringLiteral("LOGO")),
                      label(QStringLiteral("PNG with a transparent background. Wide 800 x 200 works best. Square 512 x "
                                           "512 also works. Max 2 MB.")),
                      MacActions(
                          {Named(button(QStringLiteral("Choose PNG"), &MacBoothController::chooseLogo), "chooseLogo"),
                           Named(button(QStringLiteral("Remove logo"), &MacBoothController::clearLogo), "clearLogo")}),
                      _logoStatus})}),
       MacSection(QStringLiteral("GUEST APP BACKGROUND")),
       label(QStringLiteral(
           "Pick the look on guest phones. Tavro Theme is the usual page and cannot be changed. Save a new "
           "look in the editor.")),
       MacActions(
           {_guestLooks, Named(button(QStringLiteral("Edit looks"), &MacBoothController::editLooks), "editLooks")}),
       _guestLookStatus});
}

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

// ----- Looks, website -------------------------------------------------------------------------

void MacBoothController::guestLookPicked(QWidget*) {
  QString id =
      _guestLooks && _guestLooks->currentIndex() >= 0 ? _guestLooks->currentData(kItemIdRole).toString() : QString();
  if (id.isEmpty()) id = QStringLiteral("tavro");
  post(QStringLiteral("/api/guest-bg-looks"), QJsonObject {{QStringLiteral("apply"), id}});
}

void MacBoothController::editLooks(QWidget*) { open(QStringLiteral("http://127.0.0.1:%1/bg").arg(gPort)); }

void MacBoothController::saveBrand(QWidget*) {
  _settings->binder().post(QJsonObject {{QStringLiteral("brandUrl"), _brandUrl ? _brandUrl->text() : QString()}});
}

// ----- Logo ------------------------------------------------------------------------------------

void MacBoothController::chooseLogo(QWidget*) {
  const QString path = MacChooseOpenFile(this, {QStringLiteral("png")});
  if (path.isEmpty()) return;
  QByteArray bytes;
  QFile file(path);
  if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) bytes = file.read(kLogoMaxBytes + 1);
  if (!MacLogoFileOk(bytes)) {
    if (_logoStatus) MacSay(_logoStatus, QStringLiteral("Use a PNG under 2 MB."));
    return;
  }
  const QByteArray png = MacCroppedPng(bytes);
  if (png.isEmpty()) {
    if (_logoStatus) MacSay(_logoStatus, QStringLiteral("Could not read that PNG."));
    return;
  }
  if (_logoStatus) MacSay(_logoStatus, QStringLiteral("Sending the logo…"));
  api(QStringLiteral("POST"), QStringLiteral("/api/brand-logo"),
      QJsonObject {{QStringLiteral("png"), QString::fromLatin1(png.toBase64())}},
      [this](const std::optional<QJsonObject>& r) {
        const QString error = r ? MacText(*r, "error") : QString();
        if (!error.isEmpty() || !MacTaken(r)) {
          if (_logoStatus)
            MacSay(_logoStatus, error.isEmpty() ? QStringLiteral("The wall did not save the logo. Try again.") : error);
          return;
        }
        if (_logoStatus) MacSay(_logoStatus, QStringLiteral("Logo saved."));
        // The website goes with the logo, now that the wall answered.
        _settings->binder().post(QJsonObject {{QStringLiteral("brandUrl"), _brandUrl ? _brandUrl->text() : QString()}});
      });
}

void MacBoothController::clearLogo(QWidget*) {
  api(QStringLiteral("POST"), QStringLiteral("/api/brand-logo"), QJsonObject {{QStringLiteral("clear"), true}},
      [this](const std::optional<QJsonObject>& r) {
        const QString error = r ? MacText(*r, "error") : QString();
        if (!_logoStatus) return;
        if (!error.isEmpty())
          MacSay(_logoStatus, error);
        else
          MacSay(_logoStatus, MacTaken(r) ? QStringLiteral("Using the TAVRO logo")
                                          : QStringLiteral("The wall did not remove the logo. Try again."));
      });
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
  if (!MacSettingsConfirm(_settings->seams(), QStringLiteral("Unblock every guest?"), QStringLiteral("They will be able to send again."),
                  QStringLiteral("Unblock all")))
    return;
  post(QStringLiteral("/api/unblock"), QJsonObject {{QStringLiteral("all"), true}});
}

