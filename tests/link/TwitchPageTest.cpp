// The Twitch page alone, against a scripted link: what each press, search
// and list choice sends, where the wall's answer is shown, the song a check
// or a mark is for, and the file hand-offs of the catalog import and the
// library export.
#include "FakeLink.h"

#include "BoothFiles.h"
#include "booth/MacBtn.h"
#include "booth/queue/TwitchPage.h"
#include "booth/settings/SettingBinder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <functional>

using namespace linktest;

namespace {

// The page with the Settings tab's binder and desk hand-offs that
// record what the page asked of them.
struct TwitchRig {
  // The binder's doors point into rig, so they are set in the body, once rig exists. The status
  // line starts as "before": a case that still reads "before" at the end shows the page wrote
  // nothing there.
  TwitchRig() : rig(binder, Desk()) {
    binder.setDoors({&rig.link, &rig.voice, &rig.lists});
    rig.status.setText(QStringLiteral("before"));
  }
  // Runs while rig is still being built, so it must not touch rig. The lambdas hold this and use
  // the strings declared above rig; a copied or moved TwitchRig would leave them pointing at the
  // old object.
  MacDeskSeams Desk() {
    MacDeskSeams desk;
    desk.chooseOpenFile = [this](const QStringList& types) {
      asked << types.join(QLatin1Char(','));
      return chosen;
    };
    // Both panels log into asked: the open panel its file types joined by commas, the save panel
    // the name it was given. A path left unset comes back null, which is how a cancelled panel is
    // played.
    desk.chooseSaveFile = [this](const QString& name) {
      asked << name;
      return saveTo;
    };
    desk.copyText = [this](const QString& text) { copied = text; };
    desk.openUrl = [this](const QString& address) { opened = address; };
    return desk;
  }
  MacTwitchPage& page() { return *rig.pane; }
  // Presses a button of that name the DJ can see (the check and mark rows
  // stand under the decks and under the library search alike).
  void pressShown(const QString& name) {
    // Two buttons can share a name, so a lookup by name alone could return the hidden one. The
    // search stops at the first press, since a click may change what is visible.
    for (QAbstractButton* b : rig.pane->view()->findChildren<QAbstractButton*>(name))
      if (b->isVisible() && b->isEnabled()) {
        b->click();
        PaneRig<MacTwitchPage>::settle();
        return;
      }
    // Marks the test as failed but does not stop it, so the checks after the press still run.
    ADD_FAILURE() << name.toStdString() << " cannot be pressed";
  }
  QString text(const QString& view) { return rig.find<QPlainTextEdit>(view)->toPlainText(); }

  MacSettingBinder binder;
  QString chosen, saveTo, copied, opened;
  QStringList asked;
  // Declared last on purpose: members are built in order, and rig takes the binder and the lambdas
  // that use the strings above. It is also destroyed first, while those are still alive.
  PaneRig<MacTwitchPage> rig;
};

QJsonObject Refused(const char* error) { return QJsonObject {{"ok", false}, {"error", error}}; }

// The line field ends in the status word, while title and artist stay separate. Tests can so tell
// a shown row, "Deck Artist - Deck Song  Unknown", from a song put together from its two fields.
QJsonObject Decks() {
  return QJsonObject {
      {"deck", 2}, {"title", "Deck Song"}, {"artist", "Deck Artist"}, {"line", "Deck Artist - Deck Song  Unknown"}};
}

}  // namespace

// Table of acts, each run on a fresh rig: the act must leave exactly one request behind, with the
// given path and body, and the answer must show in the named view or on the status line.
TEST(TwitchPage, EachActSendsItsRequestAndTheAnswerIsShownWhereTheDjLooks) {
  struct Case {
    const char* name;
    std::function<void(TwitchRig&)> act;
    const char* sent;  // the path as sent, with its query
    // No value means the request carries no body, as in the searches. The whole object is
    // compared, so an extra key fails the case too.
    std::optional<QJsonObject> body;
    // No value plays a wall that does not answer.
    std::optional<QJsonObject> reply;
    const char* view;  // the text view showing the answer; empty: the status line
    const char* shown;
  };
  const Case cases[] = {
      {"the safe check", [](TwitchRig& t) { t.rig.press(QStringLiteral("twitchCheck")); }, "/api/settings",
       QJsonObject {{"twitchSafeCheck", true}}, Refused("Could not save the settings."), "",
       "Could not save the settings."},
      {"a library search",
       [](TwitchRig& t) {
         t.rig.press(QStringLiteral("library"));
         // The text holds characters with a meaning in a query: a raw & would end q and a raw #
         // would cut off the rest. It must leave as R%26B%20%231.
         t.rig.type(QStringLiteral("twitchSearch"), QStringLiteral("R&B #1"));
         // Choice 1 of the filter is sent as status=safe; choice 2, in the next case, as
         // status=unsafe.
         t.rig.choose(QStringLiteral("twitchFilter"), 1);
         // The scripted answer also holds a bare 7, which is no song and must add no line to the
         // list.
         t.rig.press(QStringLiteral("twitchFind"));
       },
       "/api/twitch-search?q=R%26B%20%231&status=safe", std::nullopt,
       QJsonObject {{"songs", QJsonArray {QJsonObject {{"artist", "A"}, {"title", "T"}, {"status", "Allowed"}}, 7}}},
       "twitchList", "A - T    Allowed"},
      {"a search the wall did not answer",
       [](TwitchRig& t) {
         t.rig.press(QStringLiteral("library"));
         t.rig.choose(QStringLiteral("twitchFilter"), 2);
         // Nothing was typed, so q goes out empty but is still present. The missing answer reads
         // as "No songs." in the list itself.
         t.rig.press(QStringLiteral("twitchFind"));
       },
       "/api/twitch-search?q=&status=unsafe", std::nullopt, std::nullopt, "twitchList", "No songs."},
      {"the restricted artists",
       [](TwitchRig& t) {
         t.rig.press(QStringLiteral("lists"));
         t.rig.type(QStringLiteral("twitchArtist"), QStringLiteral("Ba nd"));
         t.rig.press(QStringLiteral("twitchListFind"));
       },
       "/api/twitch?list=restricted&q=Ba%20nd", std::nullopt,
       QJsonObject {{"artists", QJsonArray {"Band One", "Band Two"}}}, "twitch-artists", "Band One\nBand Two"},
      {"the allowed catalog",
       [](TwitchRig& t) {
         t.rig.press(QStringLiteral("lists"));
         // The mode picks the list: untouched it asks for restricted, 1 for allowed, 2 for
         // restricted-catalog. Artists come back as plain strings under artists, songs as objects
         // under catalogRows.
         t.rig.choose(QStringLiteral("twitchListMode"), 1);
         t.rig.press(QStringLiteral("twitchListFind"));
       },
       "/api/twitch?list=allowed&q=", std::nullopt,
       QJsonObject {{"catalogRows", QJsonArray {QJsonObject {{"artist", "X"}, {"title", "Y"}}}}}, "twitch-artists",
       "X - Y"},
      {"an empty list",
       [](TwitchRig& t) {
         t.rig.press(QStringLiteral("lists"));
         t.rig.choose(QStringLiteral("twitchListMode"), 2);
         t.rig.press(QStringLiteral("twitchListFind"));
       },
       "/api/twitch?list=restricted-catalog&q=", std::nullopt, QJsonObject {{"catalogRows", QJsonArray {}}},
       "twitch-artists", "Nothing in that list."},
      {"an artist added",
       [](TwitchRig& t) {
         t.rig.press(QStringLiteral("lists"));
         t.rig.type(QStringLiteral("twitchArtist"), QStringLiteral("Band"));
         t.rig.press(QStringLiteral("twitchArtistAdd"));
       },
       "/api/twitch-restricted", QJsonObject {{"action", "add"}, {"artist", "Band"}}, Refused("Type an artist."), "",
       "Type an artist."},
      {"an artist removed",
       [](TwitchRig& t) {
         t.rig.press(QStringLiteral("lists"));
         t.rig.type(QStringLiteral("twitchArtist"), QStringLiteral("Band"));
         // A plain ok has no text to show, so the status line must keep "before"; the refused add
         // above shows its error there.
         t.rig.press(QStringLiteral("twitchArtistRemove"));
       },
       "/api/twitch-restricted", QJsonObject {{"action", "remove"}, {"artist", "Band"}}, QJsonObject {{"ok", true}}, "",
       "before"},
      {"the default artists back",
       [](TwitchRig& t) {
         t.rig.press(QStringLiteral("lists"));
         t.rig.press(QStringLiteral("twitchRestore"));
       },
       "/api/twitch-restricted", QJsonObject {{"action", "restore"}}, QJsonObject {{"ok", true}}, "", "before"},
      {"the catalog cleared",
       [](TwitchRig& t) {
         t.rig.press(QStringLiteral("lists"));
         // Clearing goes to the import path, with clear in place of a csv text.
         t.rig.press(QStringLiteral("twitchClearCatalog"));
       },
       "/api/twitch-catalog-import", QJsonObject {{"clear", true}}, QJsonObject {{"ok", true}}, "", "before"},
      {"a deck song marked",
       [](TwitchRig& t) {
         // The string among the decks is not an object; the page must take it without harm and
         // keep the real deck as row 0.
         t.page().showDecks(QJsonArray {Decks(), "not a deck"});
         t.rig.find<MacTable>(QStringLiteral("twitch"))->selectIndex(0);
         t.pressShown(QStringLiteral("restricted"));
       },
       "/api/twitch-catalog-mark",
       QJsonObject {{"title", "Deck Song"}, {"artist", "Deck Artist"}, {"status", "restricted"}},
       Refused("Pick a song."), "", "Pick a song."},
      {"a found song's mark cleared",
       [](TwitchRig& t) {
         // The loop scripts a reply just for the path under test, here the mark, so the search
         // that comes first needs its own.
         t.rig.link.reply(QStringLiteral("/api/twitch-search"),
                          QJsonObject {{"songs", QJsonArray {QJsonObject {{"artist", "A"}, {"title", "T"}}}}});
         t.rig.press(QStringLiteral("library"));
         t.rig.press(QStringLiteral("twitchFind"));
         // Drops the search request, so that the mark is the single request the loop counts.
         t.rig.link.sent.clear();
         // The caret is not moved: the list has one line, so that line's song is the one marked.
         t.pressShown(QStringLiteral("clear"));
       },
       "/api/twitch-catalog-mark", QJsonObject {{"title", "T"}, {"artist", "A"}, {"status", "clear"}},
       QJsonObject {{"ok", true}}, "", "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwitchRig t;
    // Replies are scripted by bare path, while the sent path keeps its query:
    // "/api/twitch?list=allowed&q=" is scripted as "/api/twitch".
    const QString path = QString::fromLatin1(c.sent).section(QLatin1Char('?'), 0, 0);
    t.rig.link.reply(path, c.reply);
    c.act(t);
    PaneRig<MacTwitchPage>::settle();
    // Must stop the test on a wrong count, since at(0) on an empty list would abort the program.
    ASSERT_EQ(t.rig.link.sent.size(), 1);
    EXPECT_EQ(t.rig.link.sent.at(0).path, QString::fromLatin1(c.sent));
    EXPECT_EQ(t.rig.link.sent.at(0).body, c.body);
    // An empty view name starts with the terminating zero, which is false, so the status line is
    // read instead.
    EXPECT_EQ(*c.view ? t.text(QString::fromLatin1(c.view)) : t.rig.shown(), QString::fromUtf8(c.shown));
  }
}

TEST(TwitchPage, ACheckCopiesTheChosenSongAndOpensTheCatalogAndAMarkWithoutOneSendsNothing) {
  TwitchRig t;
  t.page().showDecks(QJsonArray {Decks()});
  ASSERT_EQ(t.rig.lists.rows("twitch").size(), 1);
  const MacRow deck = t.rig.lists.rows("twitch").at(0);
  // The row id is the deck's own number as text, not its place in the list: the single row 0 has
  // id 2.
  EXPECT_EQ(deck.rid, QStringLiteral("2"));
  EXPECT_EQ(deck.title, QStringLiteral("Deck 2"));
  EXPECT_EQ(deck.detail, QStringLiteral("Deck Artist - Deck Song  Unknown"));
  // Nothing chosen: nothing to check or mark.
  t.pressShown(QStringLiteral("twitchCheckSong"));
  EXPECT_EQ(t.rig.shown(), QStringLiteral("Pick a song first."));
  t.pressShown(QStringLiteral("allowed"));
  // Covers both presses above, the check and the mark.
  EXPECT_TRUE(t.rig.link.sent.isEmpty());
  EXPECT_TRUE(t.copied.isEmpty());

  t.rig.find<MacTable>(QStringLiteral("twitch"))->selectIndex(0);
  t.pressShown(QStringLiteral("twitchCheckSong"));
  // Built from artist and title, so the row's trailing "Unknown" is not copied.
  EXPECT_EQ(t.copied, QStringLiteral("Deck Artist - Deck Song"));
  EXPECT_EQ(t.opened, QStringLiteral("https://www.twitch.tv/creatorcamp/en/dj-music/"));
  EXPECT_EQ(t.rig.shown(), QStringLiteral("Copied the song. Twitch's catalog is open."));

  // On the library pane the caret's line is the song; a title alone is copied as it stands.
  t.rig.link.reply(QStringLiteral("/api/twitch-search"),
                   QJsonObject {{"songs", QJsonArray {QJsonObject {{"artist", "A"}, {"title", "T"}},
                                                      QJsonObject {{"artist", ""}, {"title", "Solo"}}}}});
  t.rig.press(QStringLiteral("library"));
  t.rig.press(QStringLiteral("twitchFind"));
  ASSERT_EQ(t.page().foundSongs().size(), 2);
  auto* list = t.rig.find<QPlainTextEdit>(QStringLiteral("twitchList"));
  // textCursor returns a copy; moving it changes nothing in the view until setTextCursor puts it
  // back. The end of the text lies on the second line, the song "Solo".
  QTextCursor caret = list->textCursor();
  caret.movePosition(QTextCursor::End);
  list->setTextCursor(caret);
  t.pressShown(QStringLiteral("twitchCheckSong"));
  // With an empty artist the " - " goes too.
  EXPECT_EQ(t.copied, QStringLiteral("Solo"));
  // Back on the decks, the deck row is the song again.
  t.rig.press(QStringLiteral("decks"));
  // The deck row chosen earlier is still selected after the visit to the library. With no song,
  // value_or gives an empty title and a plain failure.
  EXPECT_EQ(t.page().twitchSong().value_or(QJsonObject {}).value("title").toString(), QStringLiteral("Deck Song"));
  t.rig.press(QStringLiteral("twitchCatalog"));
  EXPECT_EQ(t.opened, QStringLiteral("https://www.twitch.tv/creatorcamp/en/dj-music/"));
}

TEST(TwitchPage, TheCaretsLineIsTheSongItShowsWhenTheAnswerHoldsSomethingElseToo) {
  TwitchRig t;
  t.rig.link.reply(QStringLiteral("/api/twitch-search"),
                   QJsonObject {{"songs", QJsonArray {QJsonObject {{"artist", "A"}, {"title", "T"}}, 7, "junk",
                                                      QJsonObject {{"artist", "B"}, {"title", "U"}}}}});
  t.rig.press(QStringLiteral("library"));
  t.rig.press(QStringLiteral("twitchFind"));
  auto* list = t.rig.find<QPlainTextEdit>(QStringLiteral("twitchList"));
  // A song without a status still gets the four spaces that would stand before it.
  ASSERT_EQ(list->toPlainText(), QStringLiteral("A - T    \nB - U    "));
  QTextCursor caret = list->textCursor();
  caret.movePosition(QTextCursor::End);
  list->setTextCursor(caret);
  t.rig.link.sent.clear();
  t.pressShown(QStringLiteral("allowed"));
  ASSERT_EQ(t.rig.link.sent.size(), 1);
  EXPECT_EQ(t.rig.link.sent.at(0).body, (QJsonObject {{"title", "U"}, {"artist", "B"}, {"status", "allowed"}}));
  // The kept songs leave out the two entries that are not objects, so they match the shown lines
  // one to one.
  EXPECT_EQ(t.page().foundSongs().size(), 2);
}

TEST(TwitchPage, ImportSendsTheChosenFileAndExportSavesWhatTheWallSent) {
  QDir().mkpath(boothfiles::Home());
  const QString csv = boothfiles::Home() + QStringLiteral("/tavro-twitch-page.csv");
  {
    // The inner block closes the file, which flushes it to disk before the page reads it.
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The letter outside ASCII shows that the file is read as UTF-8: read as Latin-1 it would
    // reach the body as two characters.
    f.write("artist,title\nA,Ç\n");
  }
  const struct {
    const char* name;
    std::optional<QJsonObject> reply;
    const char* shown;
  } imports[] = {
      {"taken", QJsonObject {{"ok", true}}, "Catalog imported."},
      {"refused", Refused("No songs in that file."), "No songs in that file."},
      {"unanswered", std::nullopt, "The wall did not answer."},
  };
  for (const auto& c : imports) {
    SCOPED_TRACE(c.name);
    TwitchRig t;
    t.chosen = csv;
    t.rig.link.reply(QStringLiteral("/api/twitch-catalog-import"), c.reply);
    t.rig.press(QStringLiteral("lists"));
    t.rig.press(QStringLiteral("twitchImport"));
    EXPECT_EQ(t.asked, QStringList {QStringLiteral("csv,txt")});
    ASSERT_EQ(t.rig.link.sent.size(), 1);
    EXPECT_EQ(t.rig.link.sent.at(0).body, (QJsonObject {{"csv", QStringLiteral("artist,title\nA,Ç\n")}}));
    EXPECT_EQ(t.rig.shown(), QString::fromUtf8(c.shown));
  }
  {
    SCOPED_TRACE("a cancelled panel");
    TwitchRig t;
    t.rig.press(QStringLiteral("lists"));
    t.rig.press(QStringLiteral("twitchImport"));
    // chosen was never set, so the panel returns a null path and no request may go out.
    EXPECT_TRUE(t.rig.link.sent.isEmpty());
  }

  const QString saved = boothfiles::Home() + QStringLiteral("/tavro-twitch-export.csv");
  const struct {
    const char* name;
    // An empty array is an answer with no bytes, no value is no answer; both must show the same
    // failure and write no file.
    std::optional<QByteArray> bytes;
    QString saveTo;
    const char* shown;
    QByteArray file;
  } exports[] = {
      {"saved", QByteArray("artist,title,status\nA,B,Allowed\n"), saved, "Library exported.",
       "artist,title,status\nA,B,Allowed\n"},
      {"a cancelled panel", QByteArray("x\n"), QString(), "before", ""},
      {"an empty answer", QByteArray(), saved, "Could not export the library.", ""},
      {"no answer", std::nullopt, saved, "Could not export the library.", ""},
      {"a folder that cannot be written", QByteArray("x\n"), boothfiles::Home() + QStringLiteral("/no/such/dir/x.csv"),
       "Could not export the library.", ""},
  };
  for (const auto& c : exports) {
    SCOPED_TRACE(c.name);
    // Removes what an earlier case saved, so its bytes cannot pass for this one's.
    QFile::remove(saved);
    TwitchRig t;
    t.saveTo = c.saveTo;
    if (c.bytes) t.rig.link.file(QStringLiteral("/api/twitch-export-library"), *c.bytes);
    t.rig.press(QStringLiteral("lists"));
    t.rig.press(QStringLiteral("twitchExport"));
    EXPECT_EQ(t.rig.shown(), QString::fromUtf8(c.shown));
    QFile f(saved);
    // Looks at the usual save path even when the case saves elsewhere. A file that is not there
    // counts as empty, which is what the cancelled and failed cases expect.
    EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), c.file);
  }
  QFile::remove(saved);
  QFile::remove(csv);
}

TEST(TwitchPage, TheWallsSafeCheckIsShownOnTheSwitchWithoutPosting) {
  TwitchRig t;
  auto* check = t.rig.find<QCheckBox>(QStringLiteral("twitchCheck"));
  // Goes both ways and ends on true, so the press at the end has a known state to flip.
  for (const bool on : {true, false, true}) {
    t.binder.apply(QJsonObject {{"twitchSafeCheck", on}});
    t.rig.pane->sync(QJsonObject {{"settings", QJsonObject {{"twitchSafeCheck", on}}}});
    EXPECT_EQ(check->isChecked(), on);
  }
  PaneRig<MacTwitchPage>::settle();
  // Setting the switch from the wall's state must not count as a press; otherwise each poll would
  // post the setting back.
  EXPECT_TRUE(t.rig.link.sent.isEmpty());
  t.rig.press(QStringLiteral("twitchCheck"));
  ASSERT_EQ(t.rig.link.sent.size(), 1);
  // The switch stood at true, so one real press posts false.
  EXPECT_EQ(t.rig.link.sent.at(0).body, (QJsonObject {{"twitchSafeCheck", false}}));
}
