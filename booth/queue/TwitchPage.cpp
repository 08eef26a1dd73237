/*
 * Helps the DJ check songs for use on Twitch, through three sub-pages: the loaded decks, a library
 * search and the locally kept lists. twitchTab records the sub-page in _twitchPane, and twitchSong
 * uses it to decide which song the shared check and mark buttons act on. Searches are answered
 * later and fill plain text views; for the library, _twitchSongs keeps the matching objects so
 * that a text line can be traced back to its song. Catalog files and outside pages go through the
 * desk object, requests to the wall through post, api or the link.
 */
#include "booth/queue/TwitchPage.h"

#include "booth/BoothCommon.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"
#include "booth/pane/RowLists.h"
#include "booth/settings/SettingBinder.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>

namespace {

// Holds the filter word apart from the visible caption, so twitchFind does not depend on the text
// shown.
constexpr int kItemIdRole = Qt::UserRole;

// Keeps typed text from breaking the query string: "R&B" becomes "R%26B", where a bare "&" would
// start a new parameter.
QString Query(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// Read-only, yet selectable by mouse and keyboard. The library view needs this because twitchSong
// takes the caret's line as the chosen song.
QPlainTextEdit* ResultView() {
  auto* view = new QPlainTextEdit;
  view->setReadOnly(true);
  view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  view->setFont(MacFont(13));
  view->resize(400, 80);
  view->setMinimumHeight(80);
  QPalette pal = view->palette();
  pal.setColor(QPalette::Base, MacFieldDark());
  pal.setColor(QPalette::Text, MacTextWhite());
  view->setPalette(pal);
  MacLetGrow(view, 100);
  return view;
}

}  // namespace

// The menu returns no items, so there is nothing to choose that would need the null handler.
MacTwitchPage::MacTwitchPage(const MacPaneDoors& doors, MacSettingBinder& binder, MacDeskSeams desk, QObject* parent)
    : MacPane(doors, parent), _binder(binder), _desk(std::move(desk)) {
  // The decks list has no row menu: a deck row is only chosen.
  lists().addMenu(QStringLiteral("twitch"),
                  MacRowMenu {[](const MacRow&) { return QList<MacMenuItem>(); }, nullptr, {}});
}

QWidget* MacTwitchPage::buildTwitch() {
  QCheckBox* check = tick(QStringLiteral("Twitch check"), &MacTwitchPage::twitchCheck);
  check->setObjectName(QStringLiteral("twitchCheck"));
  _binder.bind(check, QStringLiteral("twitchSafeCheck"), MacSettingKind::Check);
  MacBtn* catalog = button(QStringLiteral("Open Twitch catalog"), &MacTwitchPage::twitchCatalog);
  catalog->setObjectName(QStringLiteral("twitchCatalog"));
  // Emptied first because the loop lights a button only while this list is empty, which must be
  // true for the first tab alone.
  _twitchTabs.clear();
  for (const auto& [title, id] : {std::pair {"Decks", "decks"}, {"Library", "library"}, {"Lists", "lists"}}) {
    MacBtn* b = button(QString::fromLatin1(title), &MacTwitchPage::twitchTab);
    b->setObjectName(QString::fromLatin1(id));
    // Evaluated before the button is appended, so "Decks" starts lit and the other two do not. The
    // object name set above is the value twitchTab stores as the current sub-page.
    b->setOn(_twitchTabs.isEmpty());
    _twitchTabs << b;
  }
  // The three fixed indexes rely on the loop above having added exactly three buttons.
  QWidget* top = MacRowOf({check, catalog, _twitchTabs.at(0), _twitchTabs.at(1), _twitchTabs.at(2)});

  MacTable* decks = lists().table(QStringLiteral("twitch"));
  _twitchDecksPage =
      MacPageFill({MacLabel(QStringLiteral("Off by default. On reads decks 1 to 4. Check a song on Twitch, then "
                                           "Mark Allowed or Not safe here. Untouched songs stay Unknown.")),
                   MacScrollTable(decks)});

  _twitchSearch = MacField(QString());
  _twitchSearch->setObjectName(QStringLiteral("twitchSearch"));
  _twitchSearch->setPlaceholderText(QStringLiteral("Search the library"));
  _twitchFilter = new QComboBox;
  _twitchFilter->setObjectName(QStringLiteral("twitchFilter"));
  _twitchFilter->setFont(MacFont(13));
  for (const char* t : {"All", "Safe", "Not safe", "Unknown"}) {
    _twitchFilter->addItem(QString::fromLatin1(t));
    // The stored word is the lower-case caption, so "Not safe" is kept as "not safe"; twitchFind
    // turns that one into "unsafe" for the request.
    _twitchFilter->setItemData(_twitchFilter->count() - 1, QString::fromLatin1(t).toLower(), kItemIdRole);
  }
  _twitchFilter->setCurrentIndex(0);
  _twitchList = ResultView();
  _twitchList->setObjectName(QStringLiteral("twitchList"));
  MacBtn* find = button(QStringLiteral("Search"), &MacTwitchPage::twitchFind);
  find->setObjectName(QStringLiteral("twitchFind"));
  _twitchLibPage = MacPageFill({MacRowOf({_twitchSearch, _twitchFilter, find}), _twitchList});

  _twitchListMode = new QComboBox;
  _twitchListMode->setObjectName(QStringLiteral("twitchListMode"));
  _twitchListMode->setFont(MacFont(13));
  // The order is tied to kLists in twitchListFind, which is indexed by the position chosen here. A
  // new or moved entry needs the same change there.
  _twitchListMode->addItems(
      {QStringLiteral("Restricted artists"), QStringLiteral("Allowed catalog"), QStringLiteral("Not safe catalog")});
  _twitchArtist = MacField(QString());
  _twitchArtist->setObjectName(QStringLiteral("twitchArtist"));
  _twitchArtist->setPlaceholderText(QStringLiteral("Artist"));
  _twitchArtists = ResultView();
  _twitchArtists->setObjectName(QStringLiteral("twitch-artists"));
  // The list buttons are named after their actions.
  auto act = [this](const char* title, const char* name, void (MacTwitchPage::*action)(QWidget*)) {
    // The name given here becomes the object name, independent of the caption.
    MacBtn* b = button(QString::fromLatin1(title), action);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  _twitchListsPage = MacPageFill(
      {MacLabel(QStringLiteral("Your local checked list. Allowed and Not safe are songs you marked after Twitch. "
                               "Restricted artists is the quick artist block list.")),
       MacRowOf({_twitchListMode, act("Find", "twitchListFind", &MacTwitchPage::twitchListFind)}),
       MacRowOf({_twitchArtist, act("Add", "twitchArtistAdd", &MacTwitchPage::twitchArtistAdd),
                 act("Remove", "twitchArtistRemove", &MacTwitchPage::twitchArtistRemove),
                 act("Restore default", "twitchRestore", &MacTwitchPage::twitchRestore)}),
       _twitchArtists,
       MacRowOf({act("Export library CSV", "twitchExport", &MacTwitchPage::twitchExport),
                 act("Import catalog CSV", "twitchImport", &MacTwitchPage::twitchImport),
                 act("Clear catalog", "twitchClearCatalog", &MacTwitchPage::twitchClearCatalog)})});
  // Leaves only the decks visible, in line with the tab lit in the loop.
  _twitchLibPage->hide();
  _twitchListsPage->hide();

  QWidget* page = MacSubTabPage(top, {_twitchDecksPage, _twitchLibPage, _twitchListsPage});
  // One row of check and mark buttons under the decks and the library alike:
  // it acts on the song picked on the sub-page shown.
  _twitchMarks = markRow();
  // The row can only be appended if the page has a box layout; the cast tests that.
  if (auto* column = qobject_cast<QBoxLayout*>(page->layout())) {
    auto* holder = new QWidget;
    auto* line = new QVBoxLayout(holder);
    line->setContentsMargins(8, 0, 8, 6);
    // Adding the row to this layout makes holder its parent widget. twitchTab hides that parent,
    // so the margins disappear together with the buttons.
    line->addWidget(_twitchMarks);
    column->addWidget(holder, 0);
  }
  MacPaintBackground(page, MacPanel());
  lists().linkTables();
  return page;
}

// The check and mark buttons, under the decks and the library search.
// The mark buttons are told apart by their identifiers, in any language.
QWidget* MacTwitchPage::markRow() {
  MacBtn* checkSong = button(QStringLiteral("Check on Twitch"), &MacTwitchPage::twitchCheckSong);
  checkSong->setObjectName(QStringLiteral("twitchCheckSong"));
  MacBtn* allowed = button(QStringLiteral("Mark Allowed"), &MacTwitchPage::twitchMark);
  // This name and "restricted" below are sent unchanged as the status by twitchMark, so renaming
  // the object changes the request.
  allowed->setObjectName(QStringLiteral("allowed"));
  MacBtn* unsafe = button(QStringLiteral("Mark Not safe"), &MacTwitchPage::twitchMark);
  unsafe->setObjectName(QStringLiteral("restricted"));
  MacBtn* clear = button(QStringLiteral("Clear mark"), &MacTwitchPage::twitchMark);
  clear->setObjectName(QStringLiteral("clear"));
  return MacRowOf({checkSong, allowed, unsafe, clear});
}

// Reshapes the wall's deck objects into the fields a list row is filled from. The deck value
// serves twice: deck 2 gets the id "2" and the name "Deck 2". Entries that are not objects are
// skipped.
void MacTwitchPage::showDecks(const QJsonArray& decks) {
  QJsonArray items;
  for (const QJsonValue& v : decks) {
    if (!v.isObject()) continue;
    const QJsonObject d = v.toObject();
    const QString deck = MacStr(d.value(QStringLiteral("deck")));
    items.append(QJsonObject {{QStringLiteral("id"), deck},
                              {QStringLiteral("name"), QStringLiteral("Deck %1").arg(deck)},
                              {QStringLiteral("text"), MacStr(d.value(QStringLiteral("line")))},
                              {QStringLiteral("title"), MacStr(d.value(QStringLiteral("title")))},
                              {QStringLiteral("artist"), MacStr(d.value(QStringLiteral("artist")))}});
  }
  lists().fill(QStringLiteral("twitch"), items, QStringLiteral("twitch"));
}

// A sender that is not a check box posts false, so the check can only be switched on by a box that
// is really ticked.
void MacTwitchPage::twitchCheck(QWidget* sender) {
  auto* box = qobject_cast<QCheckBox*>(sender);
  post(QStringLiteral("/api/settings"), {{"twitchSafeCheck", box && box->isChecked()}});
}

void MacTwitchPage::twitchCatalog(QWidget*) { _desk.open(_twitchCatalogUrl); }

void MacTwitchPage::twitchTab(QWidget* sender) {
  // A missing sender or one without a name falls back to the decks.
  _twitchPane = sender && !sender->objectName().isEmpty() ? sender->objectName() : QStringLiteral("decks");
  _twitchDecksPage->setVisible(_twitchPane == QLatin1String("decks"));
  _twitchLibPage->setVisible(_twitchPane == QLatin1String("library"));
  _twitchListsPage->setVisible(_twitchPane == QLatin1String("lists"));
  // The lists sub-page has no song to pick, so the shared buttons are hidden there.
  if (_twitchMarks) _twitchMarks->parentWidget()->setVisible(_twitchPane != QLatin1String("lists"));
  for (MacBtn* b : _twitchTabs) b->setOn(b == sender);
}

// Returns the song the check and mark buttons should act on. With library results on screen, the
// line under the caret decides; the row selected in the decks list is the other source. The result
// is empty when nothing is chosen, and callers must test for that.
std::optional<QJsonObject> MacTwitchPage::twitchSong() const {
  if (_twitchPane == QLatin1String("library") && !_twitchSongs.isEmpty() && _twitchList) {
    const QString text = _twitchList->toPlainText();
    // The start of a selection counts, so a selection over several lines means its first song. The
    // limit keeps the position inside the text copied above.
    const int caret = std::min<int>(_twitchList->textCursor().selectionStart(), static_cast<int>(text.size()));
    // The number of line breaks before the caret is the song's index. With a first line of 13
    // characters, positions 0 to 13 give 0 and position 14 gives 1.
    const qsizetype line = text.left(caret).count(QLatin1Char('\n'));
    // A caret below the listed songs stands on no song: never another one.
    if (line >= _twitchSongs.size()) return std::nullopt;
    // Works because twitchFind adds one line for each stored song, in the same order.
    return _twitchSongs.at(line).toObject();
  }
  if (const std::optional<MacRow> deck = lists().selected(QStringLiteral("twitch")))
    return QJsonObject {{QStringLiteral("title"), deck->text}, {QStringLiteral("artist"), deck->artist}};
  return std::nullopt;
}

void MacTwitchPage::twitchCheckSong(QWidget*) {
  const std::optional<QJsonObject> song = twitchSong();
  const QString artist = song ? MacStr(song->value(QStringLiteral("artist"))) : QString();
  const QString title = song ? MacStr(song->value(QStringLiteral("title"))) : QString();
  // One of the two is enough to look a song up; only a song with neither is refused.
  if (artist.isEmpty() && title.isEmpty()) {
    voice().say(QStringLiteral("Pick a song first."));
    return;
  }
  // Both values go into one arg call, so an artist name that contains "%2" is not taken for the
  // title's place.
  _desk.copy(artist.isEmpty() ? title : QStringLiteral("%1 - %2").arg(artist, title));
  _desk.open(_twitchCatalogUrl);
  voice().say(QStringLiteral("Copied the song. Twitch's catalog is open."));
}

void MacTwitchPage::twitchMark(QWidget* sender) {
  const QString id = sender ? sender->objectName() : QString();
  // The button's object name is the status. Any other name, or a null sender, means "clear", so a
  // new mark button needs its name added here.
  const QString status =
      id == QLatin1String("allowed") || id == QLatin1String("restricted") ? id : QStringLiteral("clear");
  // Without a chosen song there is nothing to mark.
  const std::optional<QJsonObject> song = twitchSong();
  if (!song) return;
  post(QStringLiteral("/api/twitch-catalog-mark"), {{"title", MacStr(song->value(QStringLiteral("title")))},
                                                    {"artist", MacStr(song->value(QStringLiteral("artist")))},
                                                    {"status", status}});
}

void MacTwitchPage::twitchFind(QWidget*) {
  // No current item gives an empty filter, which the next line turns into "all".
  QString filter = _twitchFilter->currentIndex() >= 0 ? _twitchFilter->currentData(kItemIdRole).toString() : QString();
  if (filter.isEmpty()) filter = QStringLiteral("all");
  // The one caption whose lower-case form differs from the word sent: searching "R&B" under "Not
  // safe" asks for q=R%26B&status=unsafe.
  if (filter == QLatin1String("not safe")) filter = QStringLiteral("unsafe");
  api(QStringLiteral("GET"),
      QStringLiteral("/api/twitch-search?q=%1&status=%2").arg(Query(_twitchSearch->text()), Query(filter)),
      std::nullopt, [this](const std::optional<QJsonObject>& reply) {
        // Without an answer this is no array, so the loop below runs zero times and the old
        // results are replaced by "No songs."
        const QJsonValue songs = reply ? reply->value(QStringLiteral("songs")) : QJsonValue();
        // Only the songs are kept, so line n of the list is song n.
        _twitchSongs = QJsonArray();
        QStringList lines;
        for (const QJsonValue& v : songs.toArray()) {
          // Skipped before both the append and the new line; skipping only one of them would shift
          // each later line onto the wrong song.
          if (!v.isObject()) continue;
          _twitchSongs.append(v);
          const QJsonObject s = v.toObject();
          lines << QStringLiteral("%1 - %2    %3")
                       .arg(MacStr(s.value(QStringLiteral("artist"))), MacStr(s.value(QStringLiteral("title"))),
                            MacStr(s.value(QStringLiteral("status"))));
        }
        // When "No songs." is shown, _twitchSongs is empty as well, so twitchSong does not mistake
        // that text for a song.
        _twitchList->setPlainText(lines.isEmpty() ? QStringLiteral("No songs.") : lines.join(QLatin1Char('\n')));
      });
}

void MacTwitchPage::twitchListFind(QWidget*) {
  // In the order of the entries in _twitchListMode: position 0 is the artist list, 1 and 2 are the
  // two catalogs.
  static const char* const kLists[] = {"restricted", "allowed", "restricted-catalog"};
  // With nothing chosen the index is -1, which the clamp turns into 0, the restricted artists.
  const QString list = QString::fromLatin1(kLists[std::clamp(_twitchListMode->currentIndex(), 0, 2)]);
  // The artist field doubles as the search text here. The list name is captured by value, so the
  // answer is read as the list that was asked for even if the pop-up has changed since.
  api(QStringLiteral("GET"), QStringLiteral("/api/twitch?list=%1&q=%2").arg(list, Query(_twitchArtist->text())),
      std::nullopt, [this, list](const std::optional<QJsonObject>& reply) {
        QStringList lines;
        if (reply) {
          // The answers differ in shape: restricted artists come as plain values under "artists",
          // the catalogs as objects with artist and title under "catalogRows".
          if (list == QLatin1String("restricted")) {
            for (const QJsonValue& v : reply->value(QStringLiteral("artists")).toArray()) lines << MacStr(v);
          } else {
            for (const QJsonValue& v : reply->value(QStringLiteral("catalogRows")).toArray()) {
              if (!v.isObject()) continue;
              lines << QStringLiteral("%1 - %2").arg(MacStr(v.toObject().value(QStringLiteral("artist"))),
                                                     MacStr(v.toObject().value(QStringLiteral("title"))));
            }
          }
        }
        // Covers an empty list and a missing answer alike, since lines stays empty in both cases.
        _twitchArtists->setPlainText(lines.isEmpty() ? QStringLiteral("Nothing in that list.")
                                                     : lines.join(QLatin1Char('\n')));
      });
}

void MacTwitchPage::twitchArtistAdd(QWidget*) {
  // Sends the field as typed and leaves it filled, so the same name can be used for Remove or Find
  // next.
  post(QStringLiteral("/api/twitch-restricted"), {{"action", "add"}, {"artist", _twitchArtist->text()}});
}

void MacTwitchPage::twitchArtistRemove(QWidget*) {
  post(QStringLiteral("/api/twitch-restricted"), {{"action", "remove"}, {"artist", _twitchArtist->text()}});
}

void MacTwitchPage::twitchRestore(QWidget*) { post(QStringLiteral("/api/twitch-restricted"), {{"action", "restore"}}); }

void MacTwitchPage::twitchClearCatalog(QWidget*) {
  // Goes to the address twitchImport also uses; the "clear" field in place of "csv" sets the two
  // requests apart.
  post(QStringLiteral("/api/twitch-catalog-import"), {{"clear", true}});
}

// Fetches first and asks for a place to save afterwards, so a failed or empty transfer never opens
// the dialog.
void MacTwitchPage::twitchExport(QWidget*) {
  link().fetch(QStringLiteral("/api/twitch-export-library"), [this](const std::optional<QByteArray>& body) {
    // Only a failed transfer counts; an answer's HTTP status is not looked at.
    if (!body || body->isEmpty()) {
      voice().say(QStringLiteral("Could not export the library."));
      return;
    }
    const QString path = _desk.saveFile(QStringLiteral("tavro-library-twitch-check.csv"));
    // Cancelling the dialog ends the export without a message.
    if (path.isEmpty()) return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    // The order matters: commit runs only if the file opened and the full body was written.
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(*body) == body->size() && file.commit();
    voice().say(ok ? QStringLiteral("Library exported.") : QStringLiteral("Could not export the library."));
  });
}

void MacTwitchPage::twitchImport(QWidget*) {
  const QString path = _desk.openFile({QStringLiteral("csv"), QStringLiteral("txt")});
  // An empty path means the dialog was cancelled, and nothing is sent.
  if (path.isEmpty()) return;
  QFile file(path);
  const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  api(QStringLiteral("POST"), QStringLiteral("/api/twitch-catalog-import"), QJsonObject {{"csv", text}},
      [this](const std::optional<QJsonObject>& reply) {
        // Any answer without an error text counts as success, with no ok field needed; no answer
        // at all has its own message.
        const QString error = reply ? MacStr(reply->value(QStringLiteral("error"))) : QString();
        if (!error.isEmpty())
          voice().say(error);
        else if (reply)
          voice().say(QStringLiteral("Catalog imported."));
        else
          voice().say(QStringLiteral("The wall did not answer."));
      });
}
