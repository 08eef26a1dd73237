// The Twitch page: search, the chosen song, marks, lists, import and export.
#include "LinkSupport.h"
#include "BoothProbe.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrlQuery>

#include "booth/MacBtn.h"
#include "booth/queue/TwitchPage.h"

using namespace linktest;

// Drives the booth's Twitch page through its own widgets while a scripted wall answers, and checks
// the requests sent, the text shown, the status line and what was copied. The wall's replies and
// the file choices are state shared with the base class, so a test sets them before the press that
// uses them. Replies arrive later, which is why checks on their effects sit behind WaitFor. The
// request log is shared too: it is emptied once the booth has started, and again where a test
// needs a fresh count.
class Twitch : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    wall.json("/api/state", {});
    // This single deck row is what the wait below counts, and what tests that select row 0 expect
    // as the song.
    wall.json("/api/twitch", {{"decks", QJsonArray {QJsonObject {{"deck", 1}, {"title", "Deck Song"}, {"artist", "Deck Artist"}, {"line", "Deck 1"}}}}});
    Build();
    // A failed ASSERT in SetUp keeps the test body from running, so no test starts without its
    // deck row.
    ASSERT_TRUE(WaitFor([&] { return In(booth)._lists->rows("twitch").size() == 1; }));
    wall.clearLog();
  }
  MacBtn* Named(const char* id) {
    // The search starts at the Twitch page, not the whole booth. A control of another class comes
    // back as null from qobject_cast.
    return qobject_cast<MacBtn*>(MacBoothController::findId(id, In(booth)._pages.value("twitch")));
  }
  template <class W>
  W* Control(const char* id) {
    // W has to name the control's real class or a base of it; a wrong one gives null, which most
    // callers use without a check.
    return qobject_cast<W*>(MacBoothController::findId(id, In(booth)._pages.value("twitch")));
  }
  QPlainTextEdit* List() { return Control<QPlainTextEdit>("twitchList"); }
  // Presses a button of the page the DJ can reach (the Twitch tab opened first).
  void Press(const char* id) { Click(Named(id), id); }
  QJsonObject LastMark() {
    WaitFor([&] { return wall.countOf("/api/twitch-catalog-mark") > 0; }, 2000);
    const QJsonObject body = wall.requestsTo("/api/twitch-catalog-mark").last().json();
    // Emptied after the body is read, so the next call waits for a new mark instead of handing
    // back this one.
    wall.clearLog();
    return body;
  }
};

TEST_F(Twitch, SearchEncodesTheQueryAndListsTheSongs) {
  wall.json("/api/twitch-search", {{"songs", QJsonArray {QJsonObject {{"artist", "A1"}, {"title", "T1"}, {"status", "Allowed"}},
                                                         QJsonObject {{"artist", "A2"}, {"title", "T2"}, {"status", "Unknown"}}}}});
  Press("library");
  // Each special character would damage an unescaped query: & ends the value, # starts a fragment,
  // and + may be read as a space.
  TypeInto(Control<QLineEdit>("twitchSearch"), "twitchSearch", "Rock & Roll = 1+1 #2");
  Choose(Control<QComboBox>("twitchFilter"), "twitchFilter", 2);  // Not safe
  Press("twitchFind");
  // T2 belongs to the last song of the reply, so its arrival means the whole list is in.
  ASSERT_TRUE(WaitFor([&] { return List()->toPlainText().contains("T2"); }));
  const Recorded r = wall.requestsTo("/api/twitch-search").at(0);
  // Takes what follows the first question mark. Without one, indexOf gives -1 and the whole target
  // would be parsed.
  const QUrlQuery query(QString::fromLatin1(r.target.mid(r.target.indexOf('?') + 1)));
  EXPECT_EQ(query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("Rock & Roll = 1+1 #2"));
  EXPECT_EQ(query.queryItemValue("status"), QStringLiteral("unsafe"));
  // A raw space would split the HTTP request line, whose parts are separated by spaces.
  EXPECT_FALSE(r.target.contains(' '));
  EXPECT_EQ(List()->toPlainText(), QStringLiteral("A1 - T1    Allowed\nA2 - T2    Unknown"));

  // Replaces the two-song reply. An empty result has to clear both the text and the songs kept
  // behind it.
  wall.json("/api/twitch-search", {{"songs", QJsonArray {}}});
  Choose(Control<QComboBox>("twitchFilter"), "twitchFilter", 0);
  Press("twitchFind");
  ASSERT_TRUE(WaitFor([&] { return List()->toPlainText() == QStringLiteral("No songs."); }));
  EXPECT_TRUE(booth->twitchPage().foundSongs().isEmpty());
  // The log now holds both searches, so the newer one is last.
  EXPECT_TRUE(wall.requestsTo("/api/twitch-search").last().target.endsWith("status=all"));
}

TEST_F(Twitch, TheCaretLineOrTheDeckRowIsTheSong) {
  // No search yet: the selected deck row.
  EXPECT_FALSE(booth->twitchPage().twitchSong().has_value());
  Table("twitch")->selectIndex(0);
  ASSERT_TRUE(Tap("twitchCheckSong"));
  EXPECT_EQ(copied, QStringLiteral("Deck Artist - Deck Song"));
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("Copied the song. Twitch's catalog is open."));

  // The second song has no artist, so its copied text must be the title alone, without the dash.
  wall.json("/api/twitch-search", {{"songs", QJsonArray {QJsonObject {{"artist", "A1"}, {"title", "T1"}},
                                                         QJsonObject {{"artist", ""}, {"title", "T2"}}}}});
  Press("library");
  Press("twitchFind");
  ASSERT_TRUE(WaitFor([&] { return booth->twitchPage().foundSongs().size() == 2; }));
  // textCursor returns a copy; moving it changes nothing on the page until setTextCursor hands it
  // back.
  QTextCursor caret = List()->textCursor();
  caret.movePosition(QTextCursor::End);
  List()->setTextCursor(caret);
  ASSERT_TRUE(Tap("twitchCheckSong"));
  EXPECT_EQ(copied, QStringLiteral("T2"));
  caret.movePosition(QTextCursor::Start);
  List()->setTextCursor(caret);
  ASSERT_TRUE(Tap("twitchCheckSong"));
  EXPECT_EQ(copied, QStringLiteral("A1 - T1"));

  // A caret past the listed songs chooses none, and a mark then sends nothing.
  List()->setPlainText(List()->toPlainText() + QStringLiteral("\n\n"));
  caret = List()->textCursor();
  caret.movePosition(QTextCursor::End);
  List()->setTextCursor(caret);
  // The deck row selected earlier is not used as a fallback once a search has found songs.
  EXPECT_FALSE(booth->twitchPage().twitchSong().has_value());
  // Still holds "A1 - T1" from the press before, which would hide whether this press copied
  // something.
  copied.clear();
  ASSERT_TRUE(Tap("twitchCheckSong"));
  EXPECT_TRUE(copied.isEmpty());
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("Pick a song first."));
  wall.clearLog();
  ASSERT_TRUE(Tap("allowed"));
  // There is no event to wait for when nothing is sent. Without this pause a request still on its
  // way would be missed.
  Settle(150);
  EXPECT_EQ(wall.countOf("/api/twitch-catalog-mark"), 0);
}

TEST_F(Twitch, MarksAreToldApartByIdentifierInAnyLanguage) {
  WriteFile(DataFolder() + QStringLiteral("/web/lang.json"),
            R"({"booth":{"de":{"Mark Allowed":"Erlaubt markieren","Mark Not safe":"Unsicher markieren","Clear mark":"Markierung weg"}}})");
  MacLangReset();
  booth->applyLanguage("de");
  // Stops here unless the German titles are in use, since the presses below would then prove
  // nothing about language.
  ASSERT_EQ(Named("allowed")->title(), QStringLiteral("Erlaubt markieren"));
  Table("twitch")->selectIndex(0);
  Press("allowed");
  // Compares the whole object, so an extra key fails too. With no search made, the song is the
  // deck row.
  EXPECT_EQ(LastMark(), QJsonObject({{"title", "Deck Song"}, {"artist", "Deck Artist"}, {"status", "allowed"}}));
  Press("restricted");
  EXPECT_EQ(LastMark().value("status").toString(), QStringLiteral("restricted"));
  Press("clear");
  EXPECT_EQ(LastMark().value("status").toString(), QStringLiteral("clear"));
  booth->applyLanguage("en");
}

TEST_F(Twitch, StoredListsAndRestrictedArtists) {
  wall.json("/api/twitch", {{"catalogRows", QJsonArray {QJsonObject {{"artist", "X"}, {"title", "Y"}}}}});
  Press("lists");
  Choose(Control<QComboBox>("twitchListMode"), "twitchListMode", 2);
  TypeInto(Control<QLineEdit>("twitchArtist"), "twitchArtist", "a b");
  Press("twitchListFind");
  auto* view = Control<QPlainTextEdit>("twitch-artists");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitFor([&] { return view->toPlainText() == QStringLiteral("X - Y"); }));
  // The space must go out as %20, and list index 2 as restricted-catalog.
  EXPECT_EQ(wall.requestsTo("/api/twitch").last().target, QByteArray("/api/twitch?list=restricted-catalog&q=a%20b"));
  // A request without a reply must empty the view rather than leave "X - Y" standing.
  wall.script("/api/twitch", Scripted {.drop = true});
  Choose(Control<QComboBox>("twitchListMode"), "twitchListMode", 0);
  Press("twitchListFind");
  ASSERT_TRUE(WaitFor([&] { return view->toPlainText() == QStringLiteral("Nothing in that list."); }));

  TypeInto(Control<QLineEdit>("twitchArtist"), "twitchArtist", "Band");
  Press("twitchArtistAdd");
  Press("twitchArtistRemove");
  Press("twitchRestore");
  Press("twitchClearCatalog");
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/twitch-restricted") == 3 && wall.countOf("/api/twitch-catalog-import") == 1; }));
  const QList<Recorded> posts = wall.requestsTo("/api/twitch-restricted");
  // The order of arrival is left open. Three requests and three different bodies found in the set
  // mean that each was sent exactly once.
  QSet<QByteArray> bodies;
  for (const Recorded& r : posts) bodies.insert(r.body);
  // Raw bytes can be compared because QJsonObject writes its keys sorted, action before artist.
  EXPECT_TRUE(bodies.contains(R"({"action":"add","artist":"Band"})"));
  EXPECT_TRUE(bodies.contains(R"({"action":"remove","artist":"Band"})"));
  EXPECT_TRUE(bodies.contains(R"({"action":"restore"})"));
  // Clearing goes to the import address with a flag in place of the csv text.
  EXPECT_EQ(wall.requestsTo("/api/twitch-catalog-import").at(0).json(), QJsonObject({{"clear", true}}));
}

TEST_F(Twitch, ImportSendsTheFileAndExportSavesTheCsv) {
  chosenFile = Home() + QStringLiteral("/tavro-link-catalog.csv");
  // The Ç takes two bytes in UTF-8, so a wrong decoding on the way would show in the csv value.
  WriteFile(chosenFile, "artist,title\nA,Ç\n");
  wall.json("/api/twitch-catalog-import", {{"ok", true}});
  Press("lists");
  Press("twitchImport");
  ASSERT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("Catalog imported."); }));
  EXPECT_EQ(openTypes, (QStringList {"csv", "txt"}));
  EXPECT_EQ(wall.requestsTo("/api/twitch-catalog-import").at(0).json().value("csv").toString(),
            QStringLiteral("artist,title\nA,Ç\n"));
  // The refusal's own error text has to reach the status line, even with a 400 status.
  wall.script("/api/twitch-catalog-import", Scripted {400, R"({"ok":false,"error":"No songs in that file."})"});
  Press("twitchImport");
  ASSERT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("No songs in that file."); }));
  QFile::remove(chosenFile);

  Scripted csv;
  csv.body = "artist,title,status\nA,B,Allowed\n";
  csv.type = "text/csv";
  wall.script("/api/twitch-export-library", csv);
  chosenSave = Home() + QStringLiteral("/tavro-link-export.csv");
  Press("twitchExport");
  ASSERT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("Library exported."); }));
  EXPECT_EQ(proposedName, QStringLiteral("tavro-library-twitch-check.csv"));
  // Compared as bytes: the export is saved exactly as the wall sent it.
  EXPECT_EQ(ReadFile(chosenSave), csv.body);
  QFile::remove(chosenSave);

  // A 200 status with an empty body still counts as a failed export.
  wall.script("/api/twitch-export-library", Scripted {200, ""});
  Press("twitchExport");
  ASSERT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("Could not export the library."); }));
}
