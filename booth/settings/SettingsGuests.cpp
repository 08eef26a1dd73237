// The Guests, Brand and Blocked pages: what guests may send, tip links, house
// rules and the photo album; the venue website, logo and phone looks; the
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

const char* const kAlbumIntro = "Photos from guests are saved in the TAVRO album folder.";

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

bool MacConfirm(MacBoothController* b, const QString& title, const QString& text, const QString& ok) {
  if (b->_confirm) return b->_confirm(title, text, ok);
  QMessageBox box(QMessageBox::Warning, title, text);
  MacDirectWindow(&box);
  QPushButton* first = box.addButton(ok, QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  box.exec();
  return box.clickedButton() == first;
}

QWidget* MacBoothController::guestsPage() {
  static const char* const kLangNames[] = {"English", "Welsh",  "French",     "Spanish",  "German",
                                           "Italian", "Polish", "Portuguese", "Romanian", "Arabic"};
  static const char* const kLangCodes[] = {"en", "cy", "fr", "es", "de", "it", "pl", "pt", "ro", "ar"};
  _lang = new QComboBox;
  _lang->setObjectName(QStringLiteral("lang"));
  _lang->setFont(MacFont(13));
  _lang->setFixedSize(180, 28);
  for (int i = 0; i < 10; ++i) _lang->addItem(QString::fromUtf8(kLangNames[i]), QString::fromUtf8(kLangCodes[i]));
  QObject::connect(_lang, &QComboBox::activated, this, [this] { langChanged(_lang); });
  bindSetting(_lang, QStringLiteral("lang"), MacSettingKind::Pop);

  QList<QWidget*> send {MacSection(QStringLiteral("GUESTS CAN SEND"))};
  const std::pair<const char*, const char*> sendKeys[] = {{"Message", "allowMessages"},
                                                          {"Requests", "allowRequests"},
                                                          {"Photos", "allowPhotos"},
                                                          {"Live reactions", "allowReactions"},
                                                          {"Game notes in the chat", "gameChat"}};
  for (const auto& [c, k] : sendKeys) send << check(QString::fromUtf8(c), QString::fromUtf8(k));
  QList<QWidget*> emojis {MacSection(QStringLiteral("EMOJIS"))};
  const std::pair<const char*, const char*> emojiKeys[] = {{"Every emoji", "allowAllEmojis"},
                                                           {"Several emojis", "allowMultipleEmojis"},
                                                           {"Vote more than once", "allowUnlimitedVoting"}};
  for (const auto& [c, k] : emojiKeys) emojis << check(QString::fromUtf8(c), QString::fromUtf8(k));
  QList<QWidget*> reqLeft, reqRight;
  const std::pair<const char*, const char*> reqKeys[] = {{"Music Request", "reqMusic"},     {"Video", "reqVideo"},
                                                         {"Karaoke Request", "reqKaraoke"}, {"Styles", "reqStyles"},
                                                         {"Decades", "reqDecades"},         {"Album art", "reqArt"}};
  for (int i = 0; i < 6; ++i)
    (i < 3 ? reqLeft : reqRight) << check(QString::fromUtf8(reqKeys[i].first), QString::fromUtf8(reqKeys[i].second));
  noteScroll(&_rules, true);
  _rules->setObjectName(QStringLiteral("rules"));
  MacBtn* saveRulesBtn = Named(button(QStringLiteral("Save rules"), &MacBoothController::saveRules), "saveRules");
  _guestPerm = MacSettingsPage(
      {MacSection(QStringLiteral("LANGUAGE")), row({label(QStringLiteral("Language")), _lang}),
       label(QStringLiteral("Phones, the TV, and the moderator use this.")),
       MacSideBySide({MacGroup(send), MacGroup(emojis)}),
       check(QStringLiteral("Name colours"), QStringLiteral("allowGuestColors")),
       label(QStringLiteral("Guests pick a colour for their name. Each name can be used once tonight.")),
       MacSection(QStringLiteral("REQUESTS TAB")), MacSideBySide({MacGroup(reqLeft), MacGroup(reqRight)}),
       MacActions({label(QStringLiteral("Wall rules. One line each.")), saveRulesBtn}), _rules});

  _tip1 = Named(field(QString()), "tip1", "https://paypal.me/yourname");
  _tip2 = Named(field(QString()), "tip2", "https://monzo.me/yourname");
  _tip3 = Named(field(QString()), "tip3", "https://revolut.me/yourname");
  MacBtn* saveTipsBtn = Named(button(QStringLiteral("Save tip links"), &MacBoothController::saveTips), "saveTips");
  _guestTips = MacSettingsPage(
      {MacHeading(QStringLiteral("TIPS")),
       check(QStringLiteral("Queue tips so you can show them on the wall"), QStringLiteral("showTipsOnWall")),
       MacSideBySide(
           {MacGroup({MacSection(QStringLiteral("PAYPAL")),
                      label(QStringLiteral("Open PayPal.Me in PayPal and copy your own PayPal.Me link here.")), _tip1}),
            MacGroup(
                {MacSection(QStringLiteral("BANK")),
                 label(QStringLiteral("Monzo: Payments, Pay me, copy your link. Revolut: copy your Revolut.Me link.")),
                 _tip2})}),
       MacSection(QStringLiteral("EXTRA PAY-ME")), row({_tip3, saveTipsBtn}),
       label(QStringLiteral("Guests pick PayPal or Bank. TAVRO never takes the money or saves payment details. It only "
                            "opens the link."))});

  _albumPath = label(QString::fromUtf8(kAlbumIntro));
  _albumPath->setObjectName(QStringLiteral("albumPath"));
  _guestAlbum = MacSettingsPage(
      {MacHeading(QStringLiteral("GUEST ALBUM")),
       label(QStringLiteral("Photos from guests are saved here so you can keep an album of the night.")), _albumPath,
       MacActions({Named(button(QStringLiteral("Choose folder"), &MacBoothController::chooseAlbum), "chooseAlbum"),
                   Named(button(QStringLiteral("Open folder"), &MacBoothController::openAlbum), "openAlbum"),
                   Named(button(QStringLiteral("Clear album"), &MacBoothController::clearAlbum), "clearAlbum")})});

  QList<MacBtn*> tabs {Named(button(QStringLiteral("Permissions"), &MacBoothController::guestTab), "perm"),
                       Named(button(QStringLiteral("Tips"), &MacBoothController::guestTab), "tips"),
                       Named(button(QStringLiteral("Album"), &MacBoothController::guestTab), "album")};
  return MacSubPages(tabs, {_guestPerm, _guestTips, _guestAlbum});
}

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

// ----- Album ---------------------------------------------------------------------------------

void MacBoothController::chooseAlbum(QWidget*) {
  const QString path = _chooseFolder ? _chooseFolder() : QFileDialog::getExistingDirectory(nullptr);
  if (path.isEmpty()) return;
  if (_albumPath) MacSay(_albumPath, path);
  _settings->binder().post(QJsonObject {{QStringLiteral("mediaDir"), path}});
}

void MacBoothController::openAlbum(QWidget*) {
  // Only a folder is opened: a path that names a file (which the desktop
  // would run or open) or nothing at all is refused.
  const QString text = _albumPath ? _albumPath->text() : QString();
  const QFileInfo info(text);
  if (text.isEmpty() || !info.isAbsolute() || !info.isDir()) {
    if (_albumPath) MacSay(_albumPath, QStringLiteral("Choose a folder first."));
    return;
  }
  // Opened as a path: a URL written out as text and parsed again would refuse
  // a folder name with a space ("My Photos").
  QDesktopServices::openUrl(QUrl::fromLocalFile(info.canonicalFilePath()));
}

void MacBoothController::clearAlbum(QWidget*) {
  if (!MacConfirm(this, QStringLiteral("Clear the album?"),
                  QStringLiteral("Photos saved in the album folder are removed from this Mac."),
                  QStringLiteral("Clear album")))
    return;
  post(QStringLiteral("/api/clear-media"), QJsonObject {});
  if (_albumPath) MacSay(_albumPath, QStringLiteral("Album cleared."));
}

// ----- Tips, rules, looks, website -------------------------------------------------------------

void MacBoothController::saveTips(QWidget*) {
  const QJsonArray links {_tip1 ? _tip1->text() : QString(), _tip2 ? _tip2->text() : QString(),
                          _tip3 ? _tip3->text() : QString()};
  if (_status) MacSay(_status, QStringLiteral("Saving tip links…"));
  api(QStringLiteral("POST"), QStringLiteral("/api/settings"), QJsonObject {{QStringLiteral("tipLinks"), links}},
      [this](const std::optional<QJsonObject>& r) {
        if (_status)
          MacSay(_status, MacTaken(r) ? QStringLiteral("Tip links saved.")
                                      : QStringLiteral("The wall did not save the tip links. Try again."));
      });
}

void MacBoothController::saveRules(QWidget*) {
  QJsonArray lines;
  for (const QString& line : (_rules ? _rules->toPlainText() : QString()).split(QLatin1Char('\n'))) {
    const QString t = line.trimmed();
    if (!t.isEmpty()) lines.append(QJsonObject {{QStringLiteral("text"), t}, {QStringLiteral("on"), true}});
  }
  post(QStringLiteral("/api/night"),
       QJsonObject {{QStringLiteral("action"), QStringLiteral("rules-set")}, {QStringLiteral("lines"), lines}});
}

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
  if (!MacConfirm(this, QStringLiteral("Unblock every guest?"), QStringLiteral("They will be able to send again."),
                  QStringLiteral("Unblock all")))
    return;
  post(QStringLiteral("/api/unblock"), QJsonObject {{QStringLiteral("all"), true}});
}

void MacBoothController::guestTab(QWidget* sender) {
  QString id = sender ? sender->objectName() : QString();
  if (id.isEmpty()) id = QStringLiteral("perm");
  if (_guestPerm) _guestPerm->setVisible(id == QLatin1String("perm"));
  if (_guestTips) _guestTips->setVisible(id == QLatin1String("tips"));
  if (_guestAlbum) _guestAlbum->setVisible(id == QLatin1String("album"));
  MacPickAmongSiblings(sender);
}
