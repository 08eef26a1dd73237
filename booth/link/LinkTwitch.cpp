// The Twitch music-safety page: the safe-check switch, the decks, a search of
// the library with marks, the restricted artists and the imported catalog,
// and the library export.
#include "booth/BoothCommon.h"
#include "booth/BoothPhrases.h"
#include "booth/BoothHost.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/link/BoothLink.h"
#include "booth/link/LinkCommon.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QUrl>

namespace {

// Item data role where a pop-up entry keeps its id apart from its caption, so the code can read
// the choice without depending on the text shown.
constexpr int kItemIdRole = Qt::UserRole;

// Percent-encodes a value as UTF-8 so that it can stand in a query string: "a&b" becomes "a%26b"
// and does not start a new parameter. The encoded form is plain ASCII, so the Latin-1 conversion
// loses nothing.
QString Query(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// Builds a text box that can be selected from and copied but not typed into. It is returned
// without a parent; the page layout it is put in takes it over.
QPlainTextEdit* ResultView(QWidget* parentRow) {
  Q_UNUSED(parentRow);
  auto* view = new QPlainTextEdit;
  view->setReadOnly(true);
  // Must follow setReadOnly(), which replaces the interaction flags with its own. Keyboard
  // selection matters because twitchSong() finds the song from the cursor position.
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

// Builds the three sub-pages and shows the decks one. The object names given here are working ids:
// twitchTab() reads the page from the button's name, twitchMark() reads the status and
// twitchListFind() looks up its result box, so a renamed id must change in those methods too.
void MacBoothController::buildTwitch() {
  // An address that was set before the build is kept; the default only fills an empty one.
  if (_twitchCatalogUrl.isEmpty()) _twitchCatalogUrl = QStringLiteral("https://www.twitch.tv/creatorcamp/en/dj-music/");
  _twitchPane = QStringLiteral("decks");

  QCheckBox* check = tick(QStringLiteral("Twitch check"), &MacBoothController::twitchCheck);
  check->setObjectName(QStringLiteral("twitchCheck"));
  bindSetting(check, QStringLiteral("twitchSafeCheck"), MacSettingKind::Check);
  MacBtn* catalog = button(QStringLiteral("Open Twitch catalog"), &MacBoothController::twitchCatalog);
  _twitchTabs.clear();
  for (const auto& [title, id] : {std::pair {"Decks", "decks"}, {"Library", "library"}, {"Lists", "lists"}}) {
    MacBtn* b = button(QString::fromLatin1(title), &MacBoothController::twitchTab);
    b->setObjectName(QString::fromLatin1(id));
    // The list is empty only on the first pass, so Decks alone starts lit, matching _twitchPane
    // and the two pages hidden below.
    b->setOn(_twitchTabs.isEmpty());
    _twitchTabs << b;
  }
  QWidget* top = row({check, catalog, _twitchTabs.at(0), _twitchTabs.at(1), _twitchTabs.at(2)});

  // The mark buttons are told apart by their identifiers, in any language.
  auto markRow = [this] {
    // A widget can sit in one parent only, so each call makes a fresh set of buttons for the decks
    // page and the library page. Both sets run the same handlers, which work out the song from the
    // open pane.
    MacBtn* allowed = button(QStringLiteral("Mark Allowed"), &MacBoothController::twitchMark);
    allowed->setObjectName(QStringLiteral("allowed"));
    MacBtn* unsafe = button(QStringLiteral("Mark Not safe"), &MacBoothController::twitchMark);
    unsafe->setObjectName(QStringLiteral("restricted"));
    MacBtn* clear = button(QStringLiteral("Clear mark"), &MacBoothController::twitchMark);
    clear->setObjectName(QStringLiteral("clear"));
    return row({button(QStringLiteral("Check on Twitch"), &MacBoothController::twitchCheckSong), allowed, unsafe,
                clear});
  };

  MacTable* decks = tableNamed(QStringLiteral("twitch"));
  _twitchDecksPage = pageFill({label(QStringLiteral("Off by default. On reads decks 1 to 4. Check a song on Twitch, then "
                                                    "Mark Allowed or Not safe here. Untouched songs stay Unknown.")),
                               scrollTable(decks), markRow()});

  _twitchSearch = field(QString());
  _twitchSearch->setPlaceholderText(QStringLiteral("Search the library"));
  _twitchFilter = new QComboBox;
  _twitchFilter->setFont(MacFont(13));
  for (const char* t : {"All", "Safe", "Not safe", "Unknown"}) {
    _twitchFilter->addItem(QString::fromLatin1(t));
    // The id is the lower-cased English literal, so "Not safe" is stored as "not safe";
    // twitchFind() turns that one into the word it sends.
    _twitchFilter->setItemData(_twitchFilter->count() - 1, QString::fromLatin1(t).toLower(), kItemIdRole);
  }
  _twitchFilter->setCurrentIndex(0);
  _twitchList = ResultView(nullptr);
  _twitchLibPage = pageFill({row({_twitchSearch, _twitchFilter, button(QStringLiteral("Search"), &MacBoothController::twitchFind)}),
                             _twitchList, markRow()});

  _twitchListMode = new QComboBox;
  _twitchListMode->setFont(MacFont(13));
  // The order of these entries is tied to kLists in twitchListFind(), which picks the list by
  // index.
  _twitchListMode->addItems({QStringLiteral("Restricted artists"), QStringLiteral("Allowed catalog"),
                             QStringLiteral("Not safe catalog")});
  // One field serves two uses: the search text for Find, and the artist name that Add and Remove
  // post.
  _twitchArtist = field(QString());
  _twitchArtist->setPlaceholderText(QStringLiteral("Artist"));
  QPlainTextEdit* artists = ResultView(nullptr);
  artists->setObjectName(QStringLiteral("twitch-artists"));
  _twitchListsPage = pageFill(
      {label(QStringLiteral("Your local checked list. Allowed and Not safe are songs you marked after Twitch. "
                            "Restricted artists is the quick artist block list.")),
       row({_twitchListMode, button(QStringLiteral("Find"), &MacBoothController::twitchListFind)}),
       row({_twitchArtist, button(QStringLiteral("Add"), &MacBoothController::twitchArtistAdd),
            button(QStringLiteral("Remove"), &MacBoothController::twitchArtistRemove),
            button(QStringLiteral("Restore default"), &MacBoothController::twitchRestore)}),
       artists,
       row({button(QStringLiteral("Export library CSV"), &MacBoothController::twitchExport),
            button(QStringLiteral("Import catalog CSV"), &MacBoothController::twitchImport),
            button(QStringLiteral("Clear catalog"), &MacBoothController::twitchClearCatalog)})});
  _twitchLibPage->hide();
  _twitchListsPage->hide();

  QWidget* page = MacSubTabPage(top, {_twitchDecksPage, _twitchLibPage, _twitchListsPage});
  MacPaintBackground(page, MacPanel());
  _pages.insert(QStringLiteral("twitch"), page);
}

void MacBoothController::twitchCheck(QWidget* sender) {
  auto* box = qobject_cast<QCheckBox*>(sender);
  post(QStringLiteral("/api/settings"), {{"twitchSafeCheck", box && box->isChecked()}});
}

void MacBoothController::twitchCatalog(QWidget*) { open(_twitchCatalogUrl); }

// Switches the pane by showing one page and hiding the other two. _twitchPane is kept because
// twitchSong() needs it to know where the chosen song is read from; a sender without a name falls
// back to the decks.
void MacBoothController::twitchTab(QWidget* sender) {
  _twitchPane = sender && !sender->objectName().isEmpty() ? sender->objectName() : QStringLiteral("decks");
  if (_twitchDecksPage) _twitchDecksPage->setVisible(_twitchPane == QLatin1String("decks"));
  if (_twitchLibPage) _twitchLibPage->setVisible(_twitchPane == QLatin1String("library"));
  if (_twitchListsPage) _twitchListsPage->setVisible(_twitchPane == QLatin1String("lists"));
  for (MacBtn* b : _twitchTabs) b->setOn(b == sender);
}

// Finds the song that the check and mark buttons act on. On the library page it is the line
// holding the caret, looked up in the songs of the last search; on the decks page it is the
// selected row of the deck table. Nothing is returned when neither gives a song, and callers must
// test for that.
std::optional<QJsonObject> MacBoothController::twitchSong() const {
  if (_twitchPane == QLatin1String("library") && !_twitchSongs.isEmpty() && _twitchList) {
    const QString text = _twitchList->toPlainText();
    const int caret = std::min<int>(_twitchList->textCursor().selectionStart(), static_cast<int>(text.size()));
    // The line number is the count of line breaks before the caret. With "A - x    safe" on the
    // first line (13 characters) and the caret at 15, one break lies before it, so the line is 1
    // and the second song is meant. With several lines selected, selectionStart() makes the
    // topmost one count.
    const qsizetype line = text.left(caret).count(QLatin1Char('\n'));
    // A caret below the listed songs stands on no song: never another one.
    if (line >= _twitchSongs.size()) return std::nullopt;
    const QJsonValue song = _twitchSongs.at(line);
    if (song.isObject()) return song.toObject();
    return std::nullopt;
  }
  if (const std::optional<MacRow> deck = selected(QStringLiteral("twitch")))
    return QJsonObject {{QStringLiteral("title"), deck->text}, {QStringLiteral("artist"), deck->artist}};
  return std::nullopt;
}

void MacBoothController::twitchCheckSong(QWidget*) {
  const std::optional<QJsonObject> song = twitchSong();
  const QString artist = song ? MacStr(song->value(QStringLiteral("artist"))) : QString();
  const QString title = song ? MacStr(song->value(QStringLiteral("title"))) : QString();
  if (artist.isEmpty() && title.isEmpty()) {
    if (_status) MacSay(_status, QStringLiteral("Pick a song first."));
    return;
  }
  // Both parts go in through one arg() call, so a "%1" or "%2" inside an artist or title is copied
  // as it stands. A song without an artist is copied as the bare title, with no leading dash.
  const QString copied = artist.isEmpty() ? title : QStringLiteral("%1 - %2").arg(artist, title);
  // A copy hook, when one is set, takes the place of the system clipboard.
  if (_copyText)
    _copyText(copied);
  else if (QClipboard* clip = QGuiApplication::clipboard())
    clip->setText(copied);
  open(_twitchCatalogUrl);
  if (_status) MacSay(_status, QStringLiteral("Copied the song. Twitch's catalog is open."));
}

void MacBoothController::twitchMark(QWidget* sender) {
  const QString id = sender ? sender->objectName() : QString();
  // Only the two known marks pass through as they are; any other name, or no sender, counts as
  // "clear", so an unknown button removes a mark and never sets one.
  const QString status = id == QLatin1String("allowed") || id == QLatin1String("restricted") ? id : QStringLiteral("clear");
  // Without a chosen song there is nothing to mark.
  const std::optional<QJsonObject> song = twitchSong();
  if (!song) return;
  post(QStringLiteral("/api/twitch-catalog-mark"), {{"title", MacStr(song->value(QStringLiteral("title")))},
                                                    {"artist", MacStr(song->value(QStringLiteral("artist")))},
                                                    {"status", status}});
}

// Asks for the songs that match the text and the filter, then keeps them in _twitchSongs and
// prints them one to a line. The array and the text are replaced together, because twitchSong()
// goes from a line of the text back to an entry of the array.
void MacBoothController::twitchFind(QWidget*) {
  QString filter = _twitchFilter && _twitchFilter->currentIndex() >= 0
                       ? _twitchFilter->currentData(kItemIdRole).toString()
                       : QString();
  if (filter.isEmpty()) filter = QStringLiteral("all");
  if (filter == QLatin1String("not safe")) filter = QStringLiteral("unsafe");
  const QString q = _twitchSearch ? _twitchSearch->text() : QString();
  // Both values are filled in by one arg() call. Encoded text is full of sequences such as %20,
  // which a second, chained arg() would scan as place markers.
  api(QStringLiteral("GET"), QStringLiteral("/api/twitch-search?q=%1&status=%2").arg(Query(q), Query(filter)),
      std::nullopt, [this](const std::optional<QJsonObject>& reply) {
        const QJsonValue songs = reply ? reply->value(QStringLiteral("songs")) : QJsonValue();
        // A missing reply or one without a song array empties the list, so no song of an earlier
        // search can still be marked. The box then reads "No songs.", and that line has no entry
        // behind it.
        _twitchSongs = songs.isArray() ? songs.toArray() : QJsonArray();
        QStringList lines;
        for (const QJsonValue& v : _twitchSongs) {
          if (!v.isObject()) continue;
          const QJsonObject s = v.toObject();
          lines << QStringLiteral("%1 - %2    %3")
                       .arg(MacStr(s.value(QStringLiteral("artist"))), MacStr(s.value(QStringLiteral("title"))),
                            MacStr(s.value(QStringLiteral("status"))));
        }
        if (_twitchList) _twitchList->setPlainText(lines.isEmpty() ? QStringLiteral("No songs.") : lines.join(QLatin1Char('\n')));
      });
}

void MacBoothController::twitchListFind(QWidget*) {
  static const char* const kLists[] = {"restricted", "allowed", "restricted-catalog"};
  // A pop-up with no choice has index -1, which the clamp turns into 0, the restricted artists.
  const int index = _twitchListMode ? std::clamp(_twitchListMode->currentIndex(), 0, 2) : 0;
  const QString list = QString::fromLatin1(kLists[index]);
  const QString q = _twitchArtist ? _twitchArtist->text() : QString();
  api(QStringLiteral("GET"), QStringLiteral("/api/twitch?list=%1&q=%2").arg(list, Query(q)), std::nullopt,
      [this, list](const std::optional<QJsonObject>& reply) {
        QStringList lines;
        if (reply) {
          // The artist list arrives as plain strings under "artists"; both catalogs arrive as
          // objects under "catalogRows" and are shown as "artist - title".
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
        auto* view = qobject_cast<QPlainTextEdit*>(findId(QStringLiteral("twitch-artists"), _twitchListsPage));
        if (view) view->setPlainText(lines.isEmpty() ? QStringLiteral("Nothing in that list.") : lines.join(QLatin1Char('\n')));
      });
}

void MacBoothController::twitchArtistAdd(QWidget*) {
  post(QStringLiteral("/api/twitch-restricted"), {{"action", "add"}, {"artist", _twitchArtist ? _twitchArtist->text() : QString()}});
}

void MacBoothController::twitchArtistRemove(QWidget*) {
  post(QStringLiteral("/api/twitch-restricted"),
       {{"action", "remove"}, {"artist", _twitchArtist ? _twitchArtist->text() : QString()}});
}

void MacBoothController::twitchRestore(QWidget*) { post(QStringLiteral("/api/twitch-restricted"), {{"action", "restore"}}); }

// Clearing goes through the import address, with a "clear" flag in place of the "csv" text.
void MacBoothController::twitchClearCatalog(QWidget*) {
  post(QStringLiteral("/api/twitch-catalog-import"), {{"clear", true}});
}

// Fetches the list before asking where to save it, so a failed or empty transfer is reported
// without opening the file panel. Cancelling the panel ends quietly.
void MacBoothController::twitchExport(QWidget*) {
  link().fetch(QStringLiteral("/api/twitch-export-library"), [this](const std::optional<QByteArray>& body) {
    // Only a failed transfer counts; an answer's HTTP status is not looked at.
    if (!body || body->isEmpty()) {
      if (_status) MacSay(_status, QStringLiteral("Could not export the library."));
      return;
    }
    const QString path = MacChooseSaveFile(this, QStringLiteral("tavro-library-twitch-check.csv"));
    if (path.isEmpty()) return;
    QSaveFile file(path);
    // The checks run in this order and stop at the first failure. QSaveFile writes to a temporary
    // file and replaces the target only in commit(), so after a short write commit() is skipped
    // and a file already at that path keeps its old content.
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(*body) == body->size() && file.commit();
    if (_status) MacSay(_status, ok ? QStringLiteral("Library exported.") : QStringLiteral("Could not export the library."));
  });
}

void MacBoothController::twitchImport(QWidget*) {
  const QString path = MacChooseOpenFile(this, {QStringLiteral("csv"), QStringLiteral("txt")});
  if (path.isEmpty()) return;
  QFile file(path);
  const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  // Sent with a completion of its own so that the outcome reaches the status line. An error text
  // in the reply comes first, then any other reply counts as imported, and no reply at all is told
  // apart from both.
  api(QStringLiteral("POST"), QStringLiteral("/api/twitch-catalog-import"), QJsonObject {{"csv", text}},
      [this](const std::optional<QJsonObject>& reply) {
        if (!_status) return;
        const QString error = reply ? MacStr(reply->value(QStringLiteral("error"))) : QString();
        if (!error.isEmpty())
          MacSay(_status, error);
        else if (reply)
          MacSay(_status, QStringLiteral("Catalog imported."));
        else
          MacSay(_status, QStringLiteral("The wall did not answer."));
      });
}
