// The Blocked page: the word filter and the blocked guests.
#include "booth/settings/SettingsBlocked.h"

#include "booth/BoothMirror.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/PaneKit.h"
#include "booth/pane/RowLists.h"
#include "booth/settings/SettingsFrame.h"
#include "booth/settings/SettingsLogic.h"
#include "booth/settings/SettingsTab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>

namespace {

// Shows the word filter and the blocked guests, and turns button presses, menu choices and the
// stars tick into posts to the wall. The handlers do not edit either list themselves: a change
// appears when a later polled state reaches syncState. That walk rebuilds _wordList and the text
// box from the same words, and wordToEdit and wordOff then read the two back to find the word to
// act on and whether to turn it off or on. The table, its menu, its filling and its selection all
// meet under the one list name kBlock.
const QString kBlock = QStringLiteral("block");

}  // namespace

MacBlockedPage::MacBlockedPage(const MacPaneDoors& doors, MacSettingsSeams& seams, QObject* parent)
    : MacPane(doors, parent), _seams(seams) {
  // A blocked guest's row offers one thing: to let that phone send again.
  lists().addMenu(kBlock, MacRowMenu {[](const MacRow&) { return MacMenuItems({QStringLiteral("Unblock")}); },
                                      [this](const MacMenuItem& item, const MacRow& row) {
                                        // The choice is recognised by the text the menu entry was
                                        // made from, so the two strings have to change together or
                                        // the entry would do nothing.
                                        if (item.act == QLatin1String("Unblock"))
                                          post(QStringLiteral("/api/unblock"), {{QStringLiteral("id"), row.rid}});
                                      },
                                      {}});
}

QWidget* MacBlockedPage::build() {
  _stars = tick(QStringLiteral("Stars replaces each letter with *"), &MacBlockedPage::stars);
  _stars->setObjectName(QStringLiteral("stars"));
  _wordAdd = MacNamedField("wordAdd", "Add a word");
  _words = MacNoteBox(false);
  _words->setObjectName(QStringLiteral("words"));
  _words->setFixedHeight(150);
  _blockTable = lists().table(kBlock);
  QScrollArea* blockScroll = MacScrollTable(_blockTable);
  blockScroll->setMinimumHeight(150);
  QWidget* left =
      MacGroup({MacSection(QStringLiteral("BLOCKED WORDS")), _stars,
                MacActions({MacNamed(button(QStringLiteral("Get list"), &MacBlockedPage::getWordList), "getWordList"),
                            MacNamed(button(QStringLiteral("Turn off"), &MacBlockedPage::wordOff), "wordOff")}),
                MacRowOf({_wordAdd, MacNamed(button(QStringLiteral("Add"), &MacBlockedPage::addWord), "addWord"),
                          MacNamed(button(QStringLiteral("Remove"), &MacBlockedPage::wordRemove), "wordRemove")}),
                _words});
  QWidget* right = MacGroup(
      {MacSection(QStringLiteral("BLOCKED GUESTS")),
       MacLabel(QStringLiteral("Right-click a name to unblock that phone.")), blockScroll,
       MacActions({MacNamed(button(QStringLiteral("Unblock"), &MacBlockedPage::unblockGuest), "unblockGuest"),
                   MacNamed(button(QStringLiteral("Unblock all"), &MacBlockedPage::unblockAll), "unblockAll")})});
  QWidget* page = MacSettingsPage({MacSideBySide({left, right})});
  lists().linkTables();
  return page;
}

// A state without a night object leaves the stars and the words as they were; the blocked guests
// are filled from each state.
void MacBlockedPage::syncState(const QJsonObject& state) {
  // The night: stars, blocked words.
  const QJsonValue nightValue = state.value(QStringLiteral("night"));
  if (nightValue.isObject()) {
    const QJsonObject night = nightValue.toObject();
    MacSetOn(_stars, MacFlag(night, "stars"));
    // Rebuilt even while the text box is in use, so wordOff works from the newest flags although
    // the DJ may still see the older text.
    _wordList = QJsonArray();
    QStringList lines;
    for (const QJsonValue& v : MacArr(night, "words")) {
      if (!v.isObject()) continue;
      const QString w = MacText(v.toObject(), "w");
      // An entry without a word is left out of both _wordList and the box, which keeps the two in
      // step.
      if (w.isEmpty()) continue;
      const bool off = MacFlag(v.toObject(), "off");
      _wordList.append(QJsonObject {{QStringLiteral("w"), w}, {QStringLiteral("off"), off}});
      // The word "spam" with off set shows as "spam   off"; with off unset it shows as "spam".
      lines << (off ? w + QStringLiteral("   off") : w);
    }
    // The cursor in this box decides which word the buttons act on, so the text is not replaced
    // while the DJ is using it.
    if (_words && !MacBusy(_words))
      MacSetViewText(_words, lines.isEmpty() ? QStringLiteral("No words yet. Press Get list, or add one.")
                                             : lines.join(QLatin1Char('\n')));
  }

  // Blocked guests.
  lists().fill(kBlock, MacArr(state, "blocked"), kBlock);
}

// ----- Word filter and blocked guests --------------------------------------------------------------

QString MacBlockedPage::wordToEdit() const {
  if (_words) {
    const QTextCursor cursor = _words->textCursor();
    const QString line = MacCleanWord(cursor.block().text());
    // The hint syncState shows for an empty list starts with "No words" and must not be taken for
    // a word. If the hint is reworded, this prefix has to follow.
    if (!_words->toPlainText().isEmpty() && !line.isEmpty() && !line.startsWith(QLatin1String("No words"))) return line;
  }
  // Reached when the box gives no usable line; an empty result makes wordOff and wordRemove do
  // nothing.
  return MacCleanWord(_wordAdd ? _wordAdd->text() : QString());
}

void MacBlockedPage::addWord(QWidget*) {
  if (!_wordAdd || _wordAdd->text().isEmpty()) return;
  post(QStringLiteral("/api/night"), QJsonObject {{QStringLiteral("action"), QStringLiteral("add-word")},
                                                  {QStringLiteral("word"), _wordAdd->text()}});
  // Emptied as soon as the post is handed over, ready for the next word.
  _wordAdd->clear();
}

void MacBlockedPage::wordOff(QWidget*) {
  const QString word = wordToEdit();
  if (word.isEmpty()) return;
  // A word that is not in _wordList is sent as off.
  bool off = true;
  for (const QJsonValue& v : std::as_const(_wordList)) {
    const QJsonObject o = v.toObject();
    // A listed word is flipped, ignoring case: with "spam" listed as off, typing "Spam" posts off
    // as false and so turns the word on again.
    if (MacText(o, "w").compare(word, Qt::CaseInsensitive) == 0) off = !MacFlag(o, "off");
  }
  post(QStringLiteral("/api/night"), QJsonObject {{QStringLiteral("action"), QStringLiteral("word-off")},
                                                  {QStringLiteral("word"), word},
                                                  {QStringLiteral("off"), off}});
}

void MacBlockedPage::wordRemove(QWidget*) {
  const QString word = wordToEdit();
  if (word.isEmpty()) return;
  post(QStringLiteral("/api/night"),
       QJsonObject {{QStringLiteral("action"), QStringLiteral("delete-word")}, {QStringLiteral("word"), word}});
  // Clears the field even when the word came from the list, so no typed text is left over.
  if (_wordAdd) _wordAdd->clear();
}

void MacBlockedPage::getWordList(QWidget*) {
  post(QStringLiteral("/api/night"), QJsonObject {{QStringLiteral("action"), QStringLiteral("get-list")}});
}

void MacBlockedPage::stars(QWidget*) {
  // Reads the box after the click has changed it, so the new position is what gets posted.
  post(QStringLiteral("/api/night"), QJsonObject {{QStringLiteral("action"), QStringLiteral("stars")},
                                                  {QStringLiteral("on"), _stars && _stars->isChecked()}});
}

void MacBlockedPage::unblockGuest(QWidget*) {
  const std::optional<MacRow> row = lists().selected(kBlock);
  // Without a selected row, or with a row that carries no id, there is no phone to name and
  // nothing is posted.
  if (!row || row->rid.isEmpty()) return;
  post(QStringLiteral("/api/unblock"), QJsonObject {{QStringLiteral("id"), row->rid}});
}

void MacBlockedPage::unblockAll(QWidget*) {
  if (!MacSettingsConfirm(_seams, QStringLiteral("Unblock every guest?"),
                          QStringLiteral("They will be able to send again."), QStringLiteral("Unblock all")))
    return;
  // One post with "all" stands for every guest, so the page does not have to send the ids it
  // happens to show.
  post(QStringLiteral("/api/unblock"), QJsonObject {{QStringLiteral("all"), true}});
}
