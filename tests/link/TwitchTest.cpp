// The Twitch page: search, the chosen song, marks, lists, import and export.
#include "LinkSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrlQuery>

#include "booth/MacBtn.h"

using namespace linktest;

class Twitch : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    wall.json("/api/state", {});
    wall.json("/api/twitch", {{"decks", QJsonArray {QJsonObject {{"deck", 1}, {"title", "Deck Song"}, {"artist", "Deck Artist"}, {"line", "Deck 1"}}}}});
    Build();
    ASSERT_TRUE(WaitFor([&] { return booth->_rows.value("twitch").size() == 1; }));
    wall.clearLog();
  }
  MacBtn* Named(const char* id) {
    return qobject_cast<MacBtn*>(MacBoothController::findId(id, booth->_pages.value("twitch")));
  }
  QJsonObject LastMark() {
    WaitFor([&] { return wall.countOf("/api/twitch-catalog-mark") > 0; }, 2000);
    const QJsonObject body = wall.requestsTo("/api/twitch-catalog-mark").last().json();
    wall.clearLog();
    return body;
  }
};

TEST_F(Twitch, SearchEncodesTheQueryAndListsTheSongs) {
  wall.json("/api/twitch-search", {{"songs", QJsonArray {QJsonObject {{"artist", "A1"}, {"title", "T1"}, {"status", "Allowed"}},
                                                         QJsonObject {{"artist", "A2"}, {"title", "T2"}, {"status", "Unknown"}}}}});
  booth->_twitchSearch->setText("Rock & Roll = 1+1 #2");
  booth->_twitchFilter->setCurrentIndex(2);  // Not safe
  booth->twitchFind(nullptr);
  ASSERT_TRUE(WaitFor([&] { return booth->_twitchList->toPlainText().contains("T2"); }));
  const Recorded r = wall.requestsTo("/api/twitch-search").at(0);
  const QUrlQuery query(QString::fromLatin1(r.target.mid(r.target.indexOf('?') + 1)));
  EXPECT_EQ(query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("Rock & Roll = 1+1 #2"));
  EXPECT_EQ(query.queryItemValue("status"), QStringLiteral("unsafe"));
  EXPECT_FALSE(r.target.contains(' '));
  EXPECT_EQ(booth->_twitchList->toPlainText(), QStringLiteral("A1 - T1    Allowed\nA2 - T2    Unknown"));

  wall.json("/api/twitch-search", {{"songs", QJsonArray {}}});
  booth->_twitchFilter->setCurrentIndex(0);
  booth->twitchFind(nullptr);
  ASSERT_TRUE(WaitFor([&] { return booth->_twitchList->toPlainText() == QStringLiteral("No songs."); }));
  EXPECT_TRUE(booth->_twitchSongs.isEmpty());
  EXPECT_TRUE(wall.requestsTo("/api/twitch-search").last().target.endsWith("status=all"));
}

TEST_F(Twitch, TheCaretLineOrTheDeckRowIsTheSong) {
  // No search yet: the selected deck row.
  EXPECT_FALSE(booth->twitchSong().has_value());
  Table("twitch")->selectIndex(0);
  booth->twitchCheckSong(nullptr);
  EXPECT_EQ(copied, QStringLiteral("Deck Artist - Deck Song"));
  EXPECT_EQ(booth->_status->text(), QStringLiteral("Copied the song. Twitch's catalog is open."));

  wall.json("/api/twitch-search", {{"songs", QJsonArray {QJsonObject {{"artist", "A1"}, {"title", "T1"}},
                                                         QJsonObject {{"artist", ""}, {"title", "T2"}}}}});
  booth->twitchTab(Named("library"));
  booth->twitchFind(nullptr);
  ASSERT_TRUE(WaitFor([&] { return booth->_twitchSongs.size() == 2; }));
  QTextCursor caret = booth->_twitchList->textCursor();
  caret.movePosition(QTextCursor::End);
  booth->_twitchList->setTextCursor(caret);
  booth->twitchCheckSong(nullptr);
  EXPECT_EQ(copied, QStringLiteral("T2"));
  caret.movePosition(QTextCursor::Start);
  booth->_twitchList->setTextCursor(caret);
  booth->twitchCheckSong(nullptr);
  EXPECT_EQ(copied, QStringLiteral("A1 - T1"));

  // A caret past the listed songs chooses none, and a mark then sends nothing.
  booth->_twitchList->setPlainText(booth->_twitchList->toPlainText() + QStringLiteral("\n\n"));
  caret = booth->_twitchList->textCursor();
  caret.movePosition(QTextCursor::End);
  booth->_twitchList->setTextCursor(caret);
  EXPECT_FALSE(booth->twitchSong().has_value());
  copied.clear();
  booth->twitchCheckSong(nullptr);
  EXPECT_TRUE(copied.isEmpty());
  EXPECT_EQ(booth->_status->text(), QStringLiteral("Pick a song first."));
  wall.clearLog();
  Named("allowed")->click();
  Settle(150);
  EXPECT_EQ(wall.countOf("/api/twitch-catalog-mark"), 0);
}

TEST_F(Twitch, MarksAreToldApartByIdentifierInAnyLanguage) {
  WriteFile(DataFolder() + QStringLiteral("/web/lang.json"),
            R"({"booth":{"de":{"Mark Allowed":"Erlaubt markieren","Mark Not safe":"Unsicher markieren","Clear mark":"Markierung weg"}}})");
  MacLangReset();
  booth->applyLanguage("de");
  ASSERT_EQ(Named("allowed")->title(), QStringLiteral("Erlaubt markieren"));
  Table("twitch")->selectIndex(0);
  Named("allowed")->click();
  EXPECT_EQ(LastMark(), QJsonObject({{"title", "Deck Song"}, {"artist", "Deck Artist"}, {"status", "allowed"}}));
  Named("restricted")->click();
  EXPECT_EQ(LastMark().value("status").toString(), QStringLiteral("restricted"));
  Named("clear")->click();
  EXPECT_EQ(LastMark().value("status").toString(), QStringLiteral("clear"));
  booth->applyLanguage("en");
}

TEST_F(Twitch, StoredListsAndRestrictedArtists) {
  wall.json("/api/twitch", {{"catalogRows", QJsonArray {QJsonObject {{"artist", "X"}, {"title", "Y"}}}}});
  booth->_twitchListMode->setCurrentIndex(2);
  booth->_twitchArtist->setText("a b");
  booth->twitchListFind(nullptr);
  auto* view = qobject_cast<QPlainTextEdit*>(MacBoothController::findId("twitch-artists", booth->_twitchListsPage));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitFor([&] { return view->toPlainText() == QStringLiteral("X - Y"); }));
  EXPECT_EQ(wall.requestsTo("/api/twitch").last().target, QByteArray("/api/twitch?list=restricted-catalog&q=a%20b"));
  wall.script("/api/twitch", Scripted {.drop = true});
  booth->_twitchListMode->setCurrentIndex(0);
  booth->twitchListFind(nullptr);
  ASSERT_TRUE(WaitFor([&] { return view->toPlainText() == QStringLiteral("Nothing in that list."); }));

  booth->_twitchArtist->setText("Band");
  booth->twitchArtistAdd(nullptr);
  booth->twitchArtistRemove(nullptr);
  booth->twitchRestore(nullptr);
  booth->twitchClearCatalog(nullptr);
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/twitch-restricted") == 3 && wall.countOf("/api/twitch-catalog-import") == 1; }));
  const QList<Recorded> posts = wall.requestsTo("/api/twitch-restricted");
  QSet<QByteArray> bodies;
  for (const Recorded& r : posts) bodies.insert(r.body);
  EXPECT_TRUE(bodies.contains(R"({"action":"add","artist":"Band"})"));
  EXPECT_TRUE(bodies.contains(R"({"action":"remove","artist":"Band"})"));
  EXPECT_TRUE(bodies.contains(R"({"action":"restore"})"));
  EXPECT_EQ(wall.requestsTo("/api/twitch-catalog-import").at(0).json(), QJsonObject({{"clear", true}}));
}

TEST_F(Twitch, ImportSendsTheFileAndExportSavesTheCsv) {
  chosenFile = Home() + QStringLiteral("/tavro-link-catalog.csv");
  WriteFile(chosenFile, "artist,title\nA,Ç\n");
  wall.json("/api/twitch-catalog-import", {{"ok", true}});
  booth->twitchImport(nullptr);
  ASSERT_TRUE(WaitFor([&] { return booth->_status->text() == QStringLiteral("Catalog imported."); }));
  EXPECT_EQ(openTypes, (QStringList {"csv", "txt"}));
  EXPECT_EQ(wall.requestsTo("/api/twitch-catalog-import").at(0).json().value("csv").toString(),
            QStringLiteral("artist,title\nA,Ç\n"));
  wall.script("/api/twitch-catalog-import", Scripted {400, R"({"ok":false,"error":"No songs in that file."})"});
  booth->twitchImport(nullptr);
  ASSERT_TRUE(WaitFor([&] { return booth->_status->text() == QStringLiteral("No songs in that file."); }));
  QFile::remove(chosenFile);

  Scripted csv;
  csv.body = "artist,title,status\nA,B,Allowed\n";
  csv.type = "text/csv";
  wall.script("/api/twitch-export-library", csv);
  chosenSave = Home() + QStringLiteral("/tavro-link-export.csv");
  booth->twitchExport(nullptr);
  ASSERT_TRUE(WaitFor([&] { return booth->_status->text() == QStringLiteral("Library exported."); }));
  EXPECT_EQ(proposedName, QStringLiteral("tavro-library-twitch-check.csv"));
  EXPECT_EQ(ReadFile(chosenSave), csv.body);
  QFile::remove(chosenSave);

  wall.script("/api/twitch-export-library", Scripted {200, ""});
  booth->twitchExport(nullptr);
  ASSERT_TRUE(WaitFor([&] { return booth->_status->text() == QStringLiteral("Could not export the library."); }));
}
