// The Guests page: the booth language, what guests may send, the house rules,
// the tip links and the photo album.
#include "booth/settings/SettingsGuests.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/SettingBinder.h"
#include "booth/settings/SettingsFrame.h"
#include "booth/settings/SettingsTab.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrl>

namespace {

// Builds the three guest sub-pages and carries the DJ's choices to the wall. Switches and fields
// tied to a settings key go through the shared binder, while the language, rules, tip links and
// album clearing are posted by handlers here. build must come first, because syncState and the
// handlers use the widgets it creates. State from the wall arrives in syncState, which fills the
// rules box; saveRules sends that box back as a list. The album label is shared state too: it
// shows the folder, carries messages, and is where openAlbum reads the path from.
const char* const kAlbumIntro = "Photos from guests are saved in the TAVRO album folder.";

}  // namespace

// The binder and the seams are kept as references, so both must outlive the page. A seam set after
// construction is still seen, since it is looked up at each press.
MacGuestsPage::MacGuestsPage(const MacPaneDoors& doors, MacSettingBinder& binder, MacSettingsSeams& seams,
                             QObject* parent)
    : MacPane(doors, parent), _binder(binder), _seams(seams) {}

QWidget* MacGuestsPage::build() {
  // The names and codes are parallel arrays: index 1 pairs "Welsh" with "cy". A new language needs
  // an entry at the same place in both and a higher count in the loop below.
  static const char* const kLangNames[] = {"English", "Welsh",  "French",     "Spanish",  "German",
                                           "Italian", "Polish", "Portuguese", "Romanian", "Arabic"};
  static const char* const kLangCodes[] = {"en", "cy", "fr", "es", "de", "it", "pl", "pt", "ro", "ar"};
  _lang = new QComboBox;
  _lang->setObjectName(QStringLiteral("lang"));
  _lang->setFont(MacFont(13));
  _lang->setFixedSize(180, 28);
  // The code travels as the item's data, which is what langChanged reads, so the visible name can
  // change without altering what is sent.
  for (int i = 0; i < 10; ++i) _lang->addItem(QString::fromUtf8(kLangNames[i]), QString::fromUtf8(kLangCodes[i]));
  wire(_lang, &MacGuestsPage::langChanged);
  _binder.bind(_lang, QStringLiteral("lang"), MacSettingKind::Pop);

  QList<QWidget*> send {MacSection(QStringLiteral("GUESTS CAN SEND"))};
  // Each pair is a caption and the settings key it controls. The caption is free to change; the
  // key has to match the one used in the settings.
  const std::pair<const char*, const char*> sendKeys[] = {{"Message", "allowMessages"},
                                                          {"Requests", "allowRequests"},
                                                          {"Photos", "allowPhotos"},
                                                          {"Live reactions", "allowReactions"},
                                                          {"Game notes in the chat", "gameChat"}};
  for (const auto& [c, k] : sendKeys) send << _binder.pair(QString::fromUtf8(c), QString::fromUtf8(k));
  QList<QWidget*> emojis {MacSection(QStringLiteral("EMOJIS"))};
  const std::pair<const char*, const char*> emojiKeys[] = {{"Every emoji", "allowAllEmojis"},
                                                           {"Several emojis", "allowMultipleEmojis"},
                                                           {"Vote more than once", "allowUnlimitedVoting"}};
  for (const auto& [c, k] : emojiKeys) emojis << _binder.pair(QString::fromUtf8(c), QString::fromUtf8(k));
  QList<QWidget*> reqLeft, reqRight;
  const std::pair<const char*, const char*> reqKeys[] = {{"Music Request", "reqMusic"},     {"Video", "reqVideo"},
                                                         {"Karaoke Request", "reqKaraoke"}, {"Styles", "reqStyles"},
                                                         {"Decades", "reqDecades"},         {"Album art", "reqArt"}};
  // The first three keys fill the left column and the rest the right, so "reqKaraoke" at index 2
  // ends the left one and "reqStyles" at index 3 starts the right. The order of the array is
  // therefore the layout.
  for (int i = 0; i < 6; ++i)
    (i < 3 ? reqLeft : reqRight) << _binder.pair(QString::fromUtf8(reqKeys[i].first),
                                                 QString::fromUtf8(reqKeys[i].second));
  // The rules box is not handed to the binder: syncState fills it and saveRules sends it, so
  // typing alone posts nothing.
  _rules = MacNoteBox(true);
  _rules->setObjectName(QStringLiteral("rules"));
  MacBtn* saveRulesBtn = button(QStringLiteral("Save rules"), &MacGuestsPage::saveRules);
  // The caption beside its button keeps to one line, which the row is as high as.
  QLabel* rulesCaption = MacLabel(QStringLiteral("Wall rules. One line each."));
  rulesCaption->setWordWrap(false);
  saveRulesBtn->setObjectName(QStringLiteral("saveRules"));
  _guestPerm = MacSettingsPage(
      {MacSection(QStringLiteral("LANGUAGE")), MacRowOf({MacLabel(QStringLiteral("Language")), _lang}),
       MacLabel(QStringLiteral("Phones, the TV, and the moderator use this.")),
       MacSideBySide({MacGroup(send), MacGroup(emojis)}),
       _binder.pair(QStringLiteral("Name colours"), QStringLiteral("allowGuestColors")),
       MacLabel(QStringLiteral("Guests pick a colour for their name. Each name can be used once tonight.")),
       MacSection(QStringLiteral("REQUESTS TAB")), MacSideBySide({MacGroup(reqLeft), MacGroup(reqRight)}),
       MacActions({rulesCaption, saveRulesBtn}), _rules});

  _tip1 = MacNamedField("tip1", "https://paypal.me/yourname");
  _tip2 = MacNamedField("tip2", "https://monzo.me/yourname");
  _tip3 = MacNamedField("tip3", "https://revolut.me/yourname");
  // All three fields share the key "tipLinks" and differ by their index in that list: _tip1 is
  // entry 0, _tip3 is entry 2. saveTips has to send them in the same order.
  for (int i = 0; i < 3; ++i)
    _binder.bind(QList<QLineEdit*> {_tip1, _tip2, _tip3}.at(i), QStringLiteral("tipLinks"), MacSettingKind::ListEntry,
                 true, false, i);
  MacBtn* saveTipsBtn = button(QStringLiteral("Save tip links"), &MacGuestsPage::saveTips);
  saveTipsBtn->setObjectName(QStringLiteral("saveTips"));
  _guestTips = MacSettingsPage(
      {MacHeading(QStringLiteral("TIPS")),
       _binder.pair(QStringLiteral("Queue tips so you can show them on the wall"), QStringLiteral("showTipsOnWall")),
       MacSideBySide(
           {MacGroup({MacSection(QStringLiteral("PAYPAL")),
                      MacLabel(QStringLiteral("Open PayPal.Me in PayPal and copy your own PayPal.Me link here.")),
                      _tip1}),
            MacGroup({MacSection(QStringLiteral("BANK")),
                      MacLabel(QStringLiteral(
                          "Monzo: Payments, Pay me, copy your link. Revolut: copy your Revolut.Me link.")),
                      _tip2})}),
       MacSection(QStringLiteral("EXTRA PAY-ME")), MacRowOf({_tip3, saveTipsBtn}),
       MacLabel(QStringLiteral("Guests pick PayPal or Bank. TAVRO never takes the money or saves payment details. It "
                               "only opens the link."))});

  // The introduction stands in this label until a folder is known. It is not an absolute path, so
  // openAlbum refuses it as a folder.
  _albumPath = MacLabel(QString::fromUtf8(kAlbumIntro));
  _albumPath->setObjectName(QStringLiteral("albumPath"));
  _binder.bind(_albumPath, QStringLiteral("mediaDir"), MacSettingKind::Field);
  QList<QWidget*> albumActs;
  // Titles and handlers here line up by index with the object names in actIds, so an action added
  // to one array needs its partner in the other and a higher loop count.
  const std::pair<const char*, void (MacGuestsPage::*)(QWidget*)> acts[] = {
      {"Choose folder", &MacGuestsPage::chooseAlbum},
      {"Open folder", &MacGuestsPage::openAlbum},
      {"Clear album", &MacGuestsPage::clearAlbum}};
  const char* const actIds[] = {"chooseAlbum", "openAlbum", "clearAlbum"};
  for (int i = 0; i < 3; ++i) {
    MacBtn* b = button(QString::fromUtf8(acts[i].first), acts[i].second);
    b->setObjectName(QString::fromLatin1(actIds[i]));
    albumActs << b;
  }
  _guestAlbum = MacSettingsPage(
      {MacHeading(QStringLiteral("GUEST ALBUM")),
       MacLabel(QStringLiteral("Photos from guests are saved here so you can keep an album of the night.")), _albumPath,
       MacActions(albumActs)});

  QList<MacBtn*> tabs;
  // The second word becomes the button's object name, and guestTab compares against exactly these
  // three. The tabs are also listed in the same order as the pages passed to MacSubPages.
  const std::pair<const char*, const char*> tabDefs[] = {{"Permissions", "perm"}, {"Tips", "tips"}, {"Album", "album"}};
  for (const auto& [title, ident] : tabDefs) {
    MacBtn* b = button(QString::fromUtf8(title), &MacGuestsPage::guestTab);
    b->setObjectName(QString::fromLatin1(ident));
    tabs << b;
  }
  return MacSubPages(tabs, {_guestPerm, _guestTips, _guestAlbum});
}

void MacGuestsPage::syncState(const QJsonObject& state) {
  // The house rules, only while the DJ has none typed.
  const QJsonValue night = state.value(QStringLiteral("night"));
  // A state without a night object changes nothing. Text already in the box wins over the wall's
  // copy, so a state that arrives while the DJ is typing cannot overwrite unsaved lines.
  if (!night.isObject() || !_rules->toPlainText().isEmpty()) return;
  QStringList lines;
  for (const QJsonValue& v : MacArr(night.toObject(), "rules")) {
    const QString t = MacText(v.toObject(), "text");
    // Entries that are not objects or have no text are skipped, so they leave no blank lines in
    // the box.
    if (v.isObject() && !t.isEmpty()) lines << t;
  }
  if (!lines.isEmpty()) _rules->setPlainText(lines.join(QLatin1Char('\n')));
}

void MacGuestsPage::langChanged(QWidget*) {
  QString code = _lang->currentData().toString();
  // With no item selected the data is empty, and English is used so that neither the signal nor
  // the request carries an empty code.
  if (code.isEmpty()) code = QStringLiteral("en");
  emit languagePicked(code);
  post(QStringLiteral("/api/settings"), QJsonObject {{QStringLiteral("lang"), code}});
}

void MacGuestsPage::guestTab(QWidget* sender) {
  QString id = sender ? sender->objectName() : QString();
  // A null sender or an unnamed button falls back to the permissions page, so one page is still
  // shown.
  if (id.isEmpty()) id = QStringLiteral("perm");
  _guestPerm->setVisible(id == QLatin1String("perm"));
  _guestTips->setVisible(id == QLatin1String("tips"));
  _guestAlbum->setVisible(id == QLatin1String("album"));
  MacPickAmongSiblings(sender);
}

void MacGuestsPage::saveRules(QWidget*) {
  QJsonArray lines;
  // Lines are trimmed and blank ones dropped: "No smoking", an empty line and "  Be kind " become
  // two entries, both switched on. An empty box sends an empty list.
  for (const QString& line : _rules->toPlainText().split(QLatin1Char('\n'))) {
    const QString t = line.trimmed();
    if (!t.isEmpty()) lines.append(QJsonObject {{QStringLiteral("text"), t}, {QStringLiteral("on"), true}});
  }
  post(QStringLiteral("/api/night"),
       QJsonObject {{QStringLiteral("action"), QStringLiteral("rules-set")}, {QStringLiteral("lines"), lines}});
}

void MacGuestsPage::saveTips(QWidget*) {
  // Empty fields are sent as empty strings rather than left out. If only the third link is filled
  // in, it stays at index 2 and returns to the same field.
  const QJsonArray links {_tip1->text(), _tip2->text(), _tip3->text()};
  voice().say(QStringLiteral("Saving tip links…"));
  api(QStringLiteral("POST"), QStringLiteral("/api/settings"), QJsonObject {{QStringLiteral("tipLinks"), links}},
      [this](const std::optional<QJsonObject>& r) {
        voice().say(MacTaken(r) ? QStringLiteral("Tip links saved.")
                                : QStringLiteral("The wall did not save the tip links. Try again."));
      });
}

void MacGuestsPage::chooseAlbum(QWidget*) {
  // The seam, when set, replaces the system folder dialog, so a folder can be supplied without
  // opening a window.
  const QString path = _seams.chooseFolder ? _seams.chooseFolder() : QFileDialog::getExistingDirectory(nullptr);
  // An empty path means the dialog was cancelled; the label and the saved setting stay as they
  // were.
  if (path.isEmpty()) return;
  MacSay(_albumPath, path);
  _binder.post(QJsonObject {{QStringLiteral("mediaDir"), path}});
}

void MacGuestsPage::openAlbum(QWidget*) {
  // Only a folder is opened: a path that names a file (which the desktop
  // would run or open) or nothing at all is refused.
  const QString text = _albumPath->text();
  const QFileInfo info(text);
  if (text.isEmpty() || !info.isAbsolute() || !info.isDir()) {
    MacSay(_albumPath, QStringLiteral("Choose a folder first."));
    return;
  }
  // Opened as a path: a URL written out as text and parsed again would refuse
  // a folder name with a space ("My Photos").
  QDesktopServices::openUrl(QUrl::fromLocalFile(info.canonicalFilePath()));
}

void MacGuestsPage::clearAlbum(QWidget*) {
  // The question comes before the request, so declining sends nothing and leaves the label alone.
  if (!MacSettingsConfirm(_seams, QStringLiteral("Clear the album?"),
                          QStringLiteral("Photos saved in the album folder are removed from this Mac."),
                          QStringLiteral("Clear album")))
    return;
  post(QStringLiteral("/api/clear-media"), QJsonObject {});
  MacSay(_albumPath, QStringLiteral("Album cleared."));
}
