// The queue pages alone, against a scripted link: the rows they show from the
// state, the read-out of a selected row, and what each row-menu item sends.
#include "FakeLink.h"

#include "booth/BoothCommon.h"
#include "booth/queue/ClientsPage.h"
#include "booth/queue/LivePage.h"
#include "booth/queue/MessagesPage.h"
#include "booth/queue/RequestsPage.h"
#include "booth/queue/TipsPage.h"
#include "booth/settings/SettingBinder.h"

#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QJsonArray>
#include <QSettings>

using namespace linktest;

namespace {

// The single id fills both "id" and "voter", so the same helper serves pages whose requests name a
// row by id and the clients page, which names it by voter. An empty text is still written as an
// empty string, not left out.
QJsonObject Item(const char* id, const char* name, const char* text) {
  return QJsonObject {{"id", id}, {"voter", id}, {"name", name}, {"text", text}};
}

// A row-menu item and what it should send.
struct MenuCase {
  // Names the item for chooseInMenu, and is printed with a failed check to tell which case of the
  // table broke.
  const char* act;
  const char* path;
  // Compared as a whole object, so a missing key and an extra one both fail the case. A request
  // sent without a body does not match either. Where a table leaves this empty, the item fetches a
  // photo and the body is not compared.
  QJsonObject body;
};

}  // namespace

TEST(TipsPage, ShowsTheStatesTipsAndTheSelectedOnesFullText) {
  PaneRig<MacTipsPage> rig;
  auto* detail = rig.find<QLineEdit>(QStringLiteral("detailTip"));
  ASSERT_NE(detail, nullptr);
  EXPECT_TRUE(detail->isReadOnly());
  EXPECT_EQ(detail->text(), QStringLiteral("Select a tip to confirm it. Right-click a row to interact."));
  // The middle entry is a plain string, not an object. The page has to skip it without losing the
  // tip behind it, so three entries give two rows.
  rig.pane->sync(
      QJsonObject {{"tips", QJsonArray {Item("t1", "Fay", "for the DJ"), "not a row", Item("t2", "Gil", "")}}});
  ASSERT_EQ(rig.lists.rows("tip").size(), 2);
  rig.find<MacTable>(QStringLiteral("tip"))->selectIndex(0);
  EXPECT_TRUE(detail->text().startsWith(QStringLiteral("Fay for the DJ\n\nCheck the money")))
      << detail->text().toStdString();
  // Filling the page and selecting a row are local steps; a request goes out only from a row's
  // menu in these tests.
  EXPECT_TRUE(rig.link.sent.isEmpty());
}

TEST(TipsPage, EachMenuItemSendsItsRequestAndARefusalIsShown) {
  const MenuCase cases[] = {
      {"Approve and show", "/api/show", {{"id", "t1"}}},
      {"Reject", "/api/reject", {{"id", "t1"}}},
      {"Block guest", "/api/block", {{"id", "t1"}}},
  };
  for (const MenuCase& c : cases) {
    // A new rig for each case starts with nothing sent and its own status line, so the refusal of
    // one case cannot satisfy the check of the next.
    PaneRig<MacTipsPage> rig;
    rig.pane->sync(QJsonObject {{"tips", QJsonArray {Item("t1", "Fay", "for the DJ")}}});
    // The answer is scripted before the item is chosen, because the checks that follow read the
    // outcome at once, without waiting for it.
    rig.link.reply(QString::fromLatin1(c.path), QJsonObject {{"ok", false}, {"error", "Unknown id t1"}});
    rig.chooseInMenu(QStringLiteral("tip"), 0, QString::fromLatin1(c.act));
    // This one is an ASSERT because at(0) below needs an entry. A failure here ends the whole
    // test, so the remaining cases do not run.
    ASSERT_EQ(rig.link.sent.size(), 1) << c.act;
    EXPECT_EQ(rig.link.sent.at(0).path, QString::fromLatin1(c.path)) << c.act;
    EXPECT_EQ(rig.link.sent.at(0).body, c.body) << c.act;
    EXPECT_EQ(rig.shown(), QStringLiteral("Unknown id t1")) << c.act;
  }
}

TEST(ClientsPage, ShowsThePhonesOfTheStateAndOfTheirOwnReplyAndBlocksByVoter) {
  PaneRig<MacClientsPage> rig;
  rig.pane->sync(QJsonObject {{"clients", QJsonArray {Item("v1", "Ann", "")}}});
  ASSERT_EQ(rig.lists.rows("client").size(), 1);
  // The reply replaces the rows from the state instead of adding to them: v1 is in both, and the
  // count goes from one to two, not to three.
  rig.pane->showClients(QJsonArray {Item("v1", "Ann", ""), Item("v2", "Bo", "")});
  ASSERT_EQ(rig.lists.rows("client").size(), 2);
  const MenuCase cases[] = {
      {"Block", "/api/client-block", {{"voter", "v2"}}},
      {"Unblock", "/api/client-unblock", {{"voter", "v2"}}},
  };
  for (const MenuCase& c : cases) {
    // Both cases share one rig, so the log has to be emptied first; otherwise the second case
    // would find two requests.
    rig.link.sent.clear();
    // A marker text, since this page is expected to say nothing here. If the page wrote to the
    // status line, the marker would be gone and the check at the end of the loop would fail.
    rig.status.setText(QStringLiteral("before"));
    // Row 1 is v2. A page that sent the first row whatever was chosen would send v1 and fail.
    rig.chooseInMenu(QStringLiteral("client"), 1, QString::fromLatin1(c.act));
    ASSERT_EQ(rig.link.sent.size(), 1) << c.act;
    EXPECT_EQ(rig.link.sent.at(0).path, QString::fromLatin1(c.path)) << c.act;
    EXPECT_EQ(rig.link.sent.at(0).body, c.body) << c.act;
    EXPECT_EQ(rig.shown(), QStringLiteral("before")) << c.act;
  }
  // No reply to the poll's own request empties the list until the next one.
  rig.pane->showClients(QJsonArray());
  EXPECT_TRUE(rig.lists.rows("client").isEmpty());
}

TEST(LivePage, ShowsTheFeedAndTheRejectedOneAtATimeWithTheSelectedRowsText) {
  PaneRig<MacLivePage> rig;
  // One state fills both lists, including the one out of view, so switching between them below
  // needs no further sync.
  rig.pane->sync(QJsonObject {{"feed", QJsonArray {Item("p1", "Ann", "on the TV")}},
                              {"rejected", QJsonArray {Item("p2", "Bo", "turned down"), Item("p3", "Cy", "")}}});
  ASSERT_EQ(rig.lists.rows("live").size(), 1);
  ASSERT_EQ(rig.lists.rows("rej").size(), 2);
  auto* live = rig.find(QStringLiteral("liveList"));
  auto* rejected = rig.find(QStringLiteral("rejList"));
  EXPECT_TRUE(live->isVisible());
  EXPECT_FALSE(rejected->isVisible());
  rig.find<MacTable>(QStringLiteral("live"))->selectIndex(0);
  EXPECT_TRUE(rig.find<QLineEdit>(QStringLiteral("detailLive"))->text().startsWith(QStringLiteral("on the TV")));
  // The button swaps the two lists: what was visible is hidden and the other way round. Each list
  // has its own read-out field, detailLive and detailRej.
  rig.press(QStringLiteral("rejected"));
  EXPECT_FALSE(live->isVisible());
  EXPECT_TRUE(rejected->isVisible());
  rig.find<MacTable>(QStringLiteral("rej"))->selectIndex(0);
  EXPECT_TRUE(rig.find<QLineEdit>(QStringLiteral("detailRej"))->text().startsWith(QStringLiteral("turned down")));
  EXPECT_TRUE(rig.link.sent.isEmpty());
}

TEST(LivePage, EachMenuItemOfBothListsSendsItsRequestAndARefusalIsShown) {
  struct ListCase {
    const char* list;
    MenuCase menu;
  };
  // "Block guest" is in both lists and sends the same request from either, while "Unblock" and
  // "Restore" belong to the rejected list alone. That is why the first failed check prints the
  // list as well as the item.
  const ListCase cases[] = {
      {"live", {"Show again", "/api/highlight", {{"id", "p1"}}}},
      {"live", {"Remove", "/api/remove", {{"id", "p1"}}}},
      {"live", {"Block guest", "/api/block", {{"id", "p1"}}}},
      {"rej", {"Restore", "/api/restore", {{"id", "p1"}}}},
      {"rej", {"Block guest", "/api/block", {{"id", "p1"}}}},
      {"rej", {"Unblock", "/api/unblock", {{"id", "p1"}}}},
  };
  for (const ListCase& c : cases) {
    PaneRig<MacLivePage> rig;
    // The same post stands in both lists under the same id, so the bodies differ in nothing and
    // each case is told apart by its list, its item and the path.
    rig.pane->sync(QJsonObject {{"feed", QJsonArray {Item("p1", "Ann", "hi")}},
                                {"rejected", QJsonArray {Item("p1", "Ann", "hi")}}});
    // The page opens on the live list. The rejected one has to be brought into view before its
    // menu is used.
    if (QLatin1String(c.list) == QLatin1String("rej")) rig.press(QStringLiteral("rejected"));
    rig.link.reply(QString::fromLatin1(c.menu.path), QJsonObject {{"ok", false}, {"error", "Unknown id p1"}});
    rig.chooseInMenu(QString::fromLatin1(c.list), 0, QString::fromLatin1(c.menu.act));
    ASSERT_EQ(rig.link.sent.size(), 1) << c.list << " " << c.menu.act;
    EXPECT_EQ(rig.link.sent.at(0).path, QString::fromLatin1(c.menu.path)) << c.menu.act;
    EXPECT_EQ(rig.link.sent.at(0).body, c.menu.body) << c.menu.act;
    EXPECT_EQ(rig.shown(), QStringLiteral("Unknown id p1")) << c.menu.act;
  }
}

TEST(LivePage, APhotoRowOffersItsPhotoAndOneTheWallCannotGiveSaysSo) {
  PaneRig<MacLivePage> rig;
  QJsonObject withPhoto = Item("p1", "Ann", "look");
  withPhoto.insert(QStringLiteral("photo"), QStringLiteral("/uploads/night-1.jpg"));
  rig.pane->sync(QJsonObject {{"feed", QJsonArray {withPhoto, Item("p2", "Bo", "no picture")}}});
  // Not in the night's folders: fetched from the wall's uploads by its file
  // name, and a miss is said on the status line.
  rig.chooseInMenu(QStringLiteral("live"), 0, QStringLiteral("View photo"));
  ASSERT_EQ(rig.link.sent.size(), 1);
  EXPECT_EQ(rig.link.sent.at(0).path, QStringLiteral("/uploads/night-1.jpg"));
  EXPECT_EQ(rig.shown(), QStringLiteral("No photo on this post."));
  // A row without a photo has no such item, and its button says so.
  rig.status.clear();
  // The status line was cleared just before, since the first half left the very same sentence
  // there and the last check would otherwise pass without the button doing anything.
  rig.find<MacTable>(QStringLiteral("live"))->selectIndex(1);
  // The object name alone does not single out the button, so visibility and caption narrow it
  // down. If no button matches, nothing is clicked and the check below fails on the cleared status
  // line.
  for (MacBtn* b : rig.pane->view()->findChildren<MacBtn*>(QStringLiteral("live")))
    if (b->isVisible() && b->text() == QStringLiteral("View photo")) b->click();
  EXPECT_EQ(rig.shown(), QStringLiteral("No photo on this post."));
}

namespace {

// A press on the Messages page with what was typed and picked before it, the
// request it sends (none: nullptr), the wall's reply, and what the DJ sees then.
struct MessagesCase {
  const char* name;
  const char* typed;  // into the shout-out text
  const char* look;   // picked in the background pop-up (nullptr: left as it is)
  const char* press;
  // With nullptr the case expects that the press is stopped on the page: no reply is scripted and
  // the log must stay empty.
  const char* path;
  QJsonObject body;  // without the shout-out's retry id
  // An empty optional means the wall gave no answer, which is not the same as a reply with ok
  // false. A refusal shows the wall's own error text, while silence shows a sentence of the page.
  std::optional<QJsonObject> reply;
  const char* shown;  // the status line ("before" when nothing was said)
  // The text is emptied only when the wall took the shout-out. After a refusal or no answer it
  // stays, so the DJ can press again without typing it anew.
  const char* left;   // the shout-out text afterwards
};

}  // namespace

TEST(MessagesPage, EachButtonSendsItsRequestAndShowsWhatTheWallSaid) {
  const QJsonObject refused {{"ok", false}, {"error", "Save failed"}};
  const QJsonObject shout {{"name", "DJ"}, {"text", "Happy birthday Tom"}};
  // For a background, the request carries the picked name in lower case while the status line
  // keeps its spelling: "New Year" is sent as the word "new year" and reported as "New Year is on
  // the TV for 8 seconds."
  const MessagesCase cases[] = {
      {"shout taken", "Happy birthday Tom", nullptr, "postShout", "/api/booth-post", shout, QJsonObject {{"ok", true}},
       "before", ""},
      {"shout refused", "Happy birthday Tom", nullptr, "postShout", "/api/booth-post", shout, refused, "Save failed",
       "Happy birthday Tom"},
      {"shout unanswered", "Happy birthday Tom", nullptr, "postShout", "/api/booth-post", shout, std::nullopt,
       "The wall did not answer.", "Happy birthday Tom"},
      {"shout of nothing",
       "",
       nullptr,
       "postShout",
       nullptr,
       {},
       std::nullopt,
       "Type a shoutout or add a photo first.",
       ""},
      {"hold", "", nullptr, "hold", "/api/night", {{"action", "hold"}}, QJsonObject {{"ok", true}}, "before", ""},
      {"hold refused", "", nullptr, "hold", "/api/night", {{"action", "hold"}}, refused, "Save failed", ""},
      {"look taken",
       "",
       "New Year",
       "trigger",
       "/api/night",
       {{"action", "look"}, {"word", "new year"}},
       QJsonObject {{"ok", true}},
       "New Year is on the TV for 8 seconds.",
       ""},
      {"look unknown",
       "",
       "Neon",
       "trigger",
       "/api/night",
       {{"action", "look"}, {"word", "neon"}},
       QJsonObject {{"ok", false}, {"error", "Unknown look."}},
       "Unknown look.",
       ""},
      {"look unanswered",
       "",
       "Neon",
       "trigger",
       "/api/night",
       {{"action", "look"}, {"word", "neon"}},
       std::nullopt,
       "The wall did not start that background.",
       ""},
  };
  for (const MessagesCase& c : cases) {
    PaneRig<MacMessagesPage> rig{MacDeskSeams {}};
    rig.status.setText(QStringLiteral("before"));
    // Tests the first character, so an empty string types nothing and the field stays as the page
    // made it.
    if (*c.typed) rig.type(QStringLiteral("djText"), QString::fromUtf8(c.typed));
    if (c.look) {
      auto* looks = rig.find<QComboBox>(QStringLiteral("looks"));
      ASSERT_NE(looks, nullptr);
      // Picking by caption keeps the table independent of the order of the entries. findText gives
      // -1 for a caption that is not in the list.
      rig.choose(QStringLiteral("looks"), looks->findText(QString::fromUtf8(c.look)));
    }
    if (c.path) rig.link.reply(QString::fromLatin1(c.path), c.reply);
    rig.press(QString::fromLatin1(c.press));
    if (!c.path) {
      EXPECT_TRUE(rig.link.sent.isEmpty()) << c.name;
    } else {
      ASSERT_EQ(rig.link.sent.size(), 1) << c.name;
      EXPECT_EQ(rig.link.sent.at(0).path, QString::fromLatin1(c.path)) << c.name;
      // A request without a body becomes an empty object here. Each case with a path expects at
      // least one key, so that still fails the comparison instead of reading an empty optional.
      QJsonObject body = rig.link.sent.at(0).body.value_or(QJsonObject());
      // The retry id is not a value the table can predict. The staged photo test below checks how
      // it changes from one post to the next.
      body.remove(QStringLiteral("cid"));
      EXPECT_EQ(body, c.body) << c.name;
    }
    EXPECT_EQ(rig.shown(), QString::fromUtf8(c.shown)) << c.name;
    EXPECT_EQ(rig.find<QLineEdit>(QStringLiteral("djText"))->text(), QString::fromUtf8(c.left)) << c.name;
  }
}

TEST(MessagesPage, AStagedPhotoGoesWithTheShoutOutAndIsClearedOnceTaken) {
  std::function<QString(const QStringList&)> chooseOpenFile;
  MacDeskSeams desk;
  // The page gets its file chooser when the rig is built, so the seam forwards to a local function
  // that the test can swap later. It holds that function by reference, which is why chooseOpenFile
  // is declared before the rig and outlives it.
  desk.chooseOpenFile = [&](const QStringList& types) { return chooseOpenFile(types); };
  PaneRig<MacMessagesPage> rig(desk);
  const QString path = QDir::tempPath() + QStringLiteral("/tavro-messages-page.png");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The eight bytes of the PNG signature and 64 bytes of filler: no complete image, yet enough for
  // the page to stage it and send it as image/png. The explicit length keeps the byte array to
  // exactly those eight.
  file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'p'));
  // Closing writes the buffered bytes out, so the page finds the whole file when it reads it.
  file.close();
  QStringList asked;
  chooseOpenFile = [&](const QStringList& types) {
    asked = types;
    return path;
  };
  rig.press(QStringLiteral("addPhoto"));
  EXPECT_EQ(asked, (QStringList {"jpg", "jpeg", "png", "webp"}));
  EXPECT_EQ(rig.find<MacBtn>(QStringLiteral("addPhoto"))->title(), QStringLiteral("Change photo"));
  EXPECT_EQ(rig.find<QLabel>(QStringLiteral("photoNote"))->text(), QStringLiteral("Photo: tavro-messages-page.png"));
  // A refused post keeps the photo for the DJ's second press, under the same retry id only when unanswered.
  rig.link.reply(QStringLiteral("/api/booth-post"), QJsonObject {{"ok", false}, {"error", "Save failed"}});
  rig.press(QStringLiteral("postShout"));
  ASSERT_EQ(rig.link.sent.size(), 1);
  const QJsonObject first = rig.link.sent.at(0).body.value_or(QJsonObject());
  // "iVBOR" is how base64 of the PNG signature begins, so the check covers the file's own bytes as
  // well as the declared type. The text is empty in this post: a photo alone is enough to send.
  EXPECT_TRUE(first.value("photo").toString().startsWith(QStringLiteral("data:image/png;base64,iVBOR")));
  EXPECT_EQ(first.value("text").toString(), QString());
  EXPECT_FALSE(rig.pane->stagedPhoto().isEmpty());
  // Three posts follow one another: the first was refused, so the second gets a new retry id; the
  // second goes unanswered, so the third repeats the second's id. Only the third is taken, and
  // only then is the photo dropped.
  rig.link.reply(QStringLiteral("/api/booth-post"), std::nullopt);
  rig.press(QStringLiteral("postShout"));
  rig.link.reply(QStringLiteral("/api/booth-post"), QJsonObject {{"ok", true}});
  rig.press(QStringLiteral("postShout"));
  ASSERT_EQ(rig.link.sent.size(), 3);
  const QString second = rig.link.sent.at(1).body->value("cid").toString();
  EXPECT_NE(second, first.value("cid").toString());
  EXPECT_EQ(rig.link.sent.at(2).body->value("cid").toString(), second);
  EXPECT_TRUE(rig.pane->stagedPhoto().isEmpty());
  EXPECT_EQ(rig.find<MacBtn>(QStringLiteral("addPhoto"))->title(), QStringLiteral("Add photo"));
  EXPECT_EQ(rig.find<QLabel>(QStringLiteral("photoNote"))->text(), QStringLiteral("Type a shoutout."));
  // A file that is no picture stages nothing.
  chooseOpenFile = [](const QStringList&) { return QDir::tempPath() + QStringLiteral("/tavro-none.txt"); };
  rig.press(QStringLiteral("addPhoto"));
  EXPECT_TRUE(rig.pane->stagedPhoto().isEmpty());
  QFile::remove(path);
}

TEST(MessagesPage, ShowsTheWaitingPostsAndHoldAndEachMenuItemSendsItsRequest) {
  const MenuCase cases[] = {
      {"Approve and show", "/api/show", {{"id", "m1"}}},
      {"Reject", "/api/reject", {{"id", "m1"}}},
      {"Block guest", "/api/block", {{"id", "m1"}}},
      {"View photo", "/uploads/m1.jpg", {}},
  };
  for (const MenuCase& c : cases) {
    PaneRig<MacMessagesPage> rig{MacDeskSeams {}};
    QJsonObject withPhoto = Item("m1", "Ann", "happy birthday");
    withPhoto.insert(QStringLiteral("photo"), QStringLiteral("/uploads/m1.jpg"));
    rig.pane->sync(QJsonObject {{"pending", QJsonArray {withPhoto}}, {"night", QJsonObject {{"hold", true}}}});
    EXPECT_TRUE(rig.find<MacBtn>(QStringLiteral("hold"))->on());
    rig.find<MacTable>(QStringLiteral("msg"))->selectIndex(0);
    EXPECT_TRUE(rig.find<QLineEdit>(QStringLiteral("detail"))->text().startsWith(QStringLiteral("happy birthday")));
    rig.link.reply(QString::fromLatin1(c.path), QJsonObject {{"ok", false}, {"error", "Unknown id m1"}});
    rig.chooseInMenu(QStringLiteral("msg"), 0, QString::fromLatin1(c.act));
    ASSERT_EQ(rig.link.sent.size(), 1) << c.act;
    EXPECT_EQ(rig.link.sent.at(0).path, QString::fromLatin1(c.path)) << c.act;
    // An empty body marks the photo case. There the scripted error text is not shown; the page
    // says in its own words that there is no photo.
    if (!c.body.isEmpty()) {
      EXPECT_EQ(rig.link.sent.at(0).body, c.body) << c.act;
      EXPECT_EQ(rig.shown(), QStringLiteral("Unknown id m1")) << c.act;
    } else {
      EXPECT_EQ(rig.shown(), QStringLiteral("No photo on this post.")) << c.act;
    }
    // Without the night's hold the button is off again; nothing is posted back.
    rig.pane->sync(QJsonObject {{"pending", QJsonArray {withPhoto}}});
    EXPECT_FALSE(rig.find<MacBtn>(QStringLiteral("hold"))->on());
    EXPECT_EQ(rig.link.sent.size(), 1) << c.act;
  }
}

namespace {

// A press on the Requests page after its sub-view and list buttons and the
// playlist link, the request it sends, and what the status line shows for the
// wall's refusal.
struct RequestsCase {
  const char* name;
  // Pressed in this order: "spotify" opens the sub-view first, then "ban" or "must" picks the list
  // that the import is for.
  QStringList before;  // buttons pressed first
  // An empty string differs from nullptr: it is typed into the field, and the import still sends
  // it, as an empty mustUrl.
  const char* link;    // typed into the playlist link (nullptr: nothing)
  const char* press;
  const char* path;
  QJsonObject body;
};

QJsonObject Song(const char* id, const char* mark) {
  QJsonObject song = Item(id, "Ann", "Dancing Queen");
  // An unmarked song has no "mark" key at all, rather than one with an empty value.
  if (*mark) song.insert(QStringLiteral("mark"), QString::fromLatin1(mark));
  return song;
}

}  // namespace

TEST(RequestsPage, EachButtonSendsItsRequestAndARefusalIsShown) {
  // The list in view decides the key of an import, mustUrl or banUrl, and going back to "must"
  // restores the first. The librarySearch box is the reverse of the wall's setting: it starts
  // checked, so one press unchecks it and sends typedRequests true.
  const RequestsCase cases[] = {
      {"lock", {}, nullptr, "lockList", "/api/night", {{"action", "req-lock"}, {"on", true}}},
      {"typed requests", {}, nullptr, "librarySearch", "/api/settings", {{"typedRequests", true}}},
      {"must-play import",
       {"spotify"},
       "https://open.spotify.com/playlist/a",
       "importSpotify",
       "/api/couple/spotify",
       {{"mustUrl", "https://open.spotify.com/playlist/a"}}},
      {"banned import",
       {"spotify", "ban"},
       "https://open.spotify.com/playlist/b",
       "importSpotify",
       "/api/couple/spotify",
       {{"banUrl", "https://open.spotify.com/playlist/b"}}},
      {"back to must-play", {"spotify", "ban", "must"}, "", "importSpotify", "/api/couple/spotify", {{"mustUrl", ""}}},
  };
  for (const RequestsCase& c : cases) {
    // Declared before the rig so that it outlives the page that is built with it.
    MacSettingBinder binder;
    PaneRig<MacRequestsPage> rig(binder);
    for (const QString& b : c.before) rig.press(b);
    if (c.link) rig.type(QStringLiteral("spotLink"), QString::fromUtf8(c.link));
    rig.link.reply(QString::fromLatin1(c.path), QJsonObject {{"ok", false}, {"error", "Save failed"}});
    rig.press(QString::fromLatin1(c.press));
    ASSERT_EQ(rig.link.sent.size(), 1) << c.name;
    EXPECT_EQ(rig.link.sent.at(0).path, QString::fromLatin1(c.path)) << c.name;
    EXPECT_EQ(rig.link.sent.at(0).body, c.body) << c.name;
    EXPECT_EQ(rig.shown(), QStringLiteral("Save failed")) << c.name;
  }
}

TEST(RequestsPage, ShowsTheQueueOrTheCouplesListInViewAndTheLockFromTheNight) {
  MacSettingBinder binder;
  PaneRig<MacRequestsPage> rig(binder);
  auto* queue = rig.find(QStringLiteral("reqQueue"));
  auto* spotify = rig.find(QStringLiteral("reqSpot"));
  EXPECT_TRUE(queue->isVisible());
  EXPECT_FALSE(spotify->isVisible());
  const QJsonObject couple {{"must", QJsonArray {Item("c1", "Ann", "First dance")}},
                            {"ban", QJsonArray {Item("c2", "Bo", "Macarena"), Item("c3", "Bo", "Agadoo")}}};
  const QJsonObject state {{"requests", QJsonArray {Song("r1", ""), Song("r2", "played")}},
                           {"couple", couple},
                           {"night", QJsonObject {{"reqLock", true}}}};
  // The couple's table starts on the must-play list, hence one row and not the two banned ones. A
  // song already marked as played still counts as a row of the queue.
  rig.pane->sync(state);
  EXPECT_EQ(rig.lists.rows("req").size(), 2);
  EXPECT_EQ(rig.lists.rows("couple").size(), 1);
  EXPECT_TRUE(rig.find<QCheckBox>(QStringLiteral("lockList"))->isChecked());
  EXPECT_TRUE(rig.lists.locked());
  rig.find<MacTable>(QStringLiteral("req"))->selectIndex(0);
  EXPECT_TRUE(
      rig.find<QLineEdit>(QStringLiteral("detailReq"))->text().contains(QStringLiteral("last Ann\n\nDancing Queen")));
  // The banned list shows from the next state on; a state without the night leaves the lock.
  rig.press(QStringLiteral("spotify"));
  EXPECT_FALSE(queue->isVisible());
  EXPECT_TRUE(spotify->isVisible());
  rig.press(QStringLiteral("ban"));
  QJsonObject later = state;
  later.remove(QStringLiteral("night"));
  rig.pane->sync(later);
  EXPECT_EQ(rig.lists.rows("couple").size(), 2);
  EXPECT_TRUE(rig.lists.locked());
  // This state has no couple's lists, so the table empties, while the lock now follows the night
  // that is given. A missing list clears its rows; a missing night changes nothing.
  rig.pane->sync(QJsonObject {{"night", QJsonObject {{"reqLock", false}}}});
  EXPECT_FALSE(rig.find<QCheckBox>(QStringLiteral("lockList"))->isChecked());
  EXPECT_FALSE(rig.lists.locked());
  EXPECT_TRUE(rig.lists.rows("couple").isEmpty());
  // The wall's typed requests reach "Library Only Search" through the binder.
  binder.apply(QJsonObject {{"typedRequests", true}});
  EXPECT_FALSE(rig.find<QCheckBox>(QStringLiteral("librarySearch"))->isChecked());
  // Without the key, typed requests count as off, which leaves the library-only box checked.
  binder.apply(QJsonObject {});
  EXPECT_TRUE(rig.find<QCheckBox>(QStringLiteral("librarySearch"))->isChecked());
  // Boxes set by sync and by the binder must not send their new value back to the wall as if the
  // DJ had pressed them.
  EXPECT_TRUE(rig.link.sent.isEmpty());
}

TEST(RequestsPage, EachMenuItemOfTheQueueAndTheCouplesListsSendsItsRequest) {
  struct ListCase {
    const char* list;
    // Also the name of the button that brings the list into view. It is not read for rows of the
    // queue.
    const char* shown;  // the couple's list in view
    const char* mark;   // of the row
    MenuCase menu;
  };
  // "Mark played" is a toggle: an unmarked row sends "played", and a row already played sends an
  // empty mark to take it back. The couple's lists mark and drop through paths of their own, while
  // the VirtualDJ search uses one path for all.
  const ListCase cases[] = {
      {"req", "", "", {"Search in VirtualDJ", "/api/vdj-search", {{"id", "r1"}}}},
      {"req", "", "", {"Mark played", "/api/request-mark", {{"id", "r1"}, {"mark", "played"}}}},
      {"req", "", "played", {"Mark played", "/api/request-mark", {{"id", "r1"}, {"mark", ""}}}},
      {"req", "", "", {"Refuse", "/api/request-mark", {{"id", "r1"}, {"mark", "refuse"}}}},
      {"req", "", "", {"Clear", "/api/drop", {{"id", "r1"}}}},
      {"req", "", "", {"Block guest", "/api/block", {{"id", "r1"}}}},
      {"couple", "must", "", {"Search in VirtualDJ", "/api/vdj-search", {{"id", "r1"}}}},
      {"couple", "must", "", {"Mark played", "/api/couple/mark", {{"id", "r1"}, {"mark", "played"}}}},
      {"couple", "must", "", {"Added to playlist", "/api/couple/mark", {{"id", "r1"}, {"added", true}}}},
      {"couple", "must", "", {"Remove", "/api/couple/drop", {{"id", "r1"}}}},
      {"couple", "ban", "", {"Added to playlist", "/api/couple/mark", {{"id", "r1"}, {"added", true}}}},
      {"couple", "ban", "", {"Remove", "/api/couple/drop", {{"id", "r1"}}}},
  };
  for (const ListCase& c : cases) {
    MacSettingBinder binder;
    PaneRig<MacRequestsPage> rig(binder);
    const bool couple = QLatin1String(c.list) == QLatin1String("couple");
    if (couple) {
      rig.press(QStringLiteral("spotify"));
      rig.press(QString::fromLatin1(c.shown));
    }
    const QJsonArray rows {Song("r1", c.mark)};
    // All three lists hold the same row with the same id, so a request built for the wrong list
    // shows up in its path or body and not as a missing row.
    rig.pane->sync(QJsonObject {{"requests", rows}, {"couple", QJsonObject {{"must", rows}, {"ban", rows}}}});
    rig.link.reply(QString::fromLatin1(c.menu.path), QJsonObject {{"ok", false}, {"error", "Unknown id r1"}});
    rig.chooseInMenu(QString::fromLatin1(c.list), 0, QString::fromLatin1(c.menu.act));
    ASSERT_EQ(rig.link.sent.size(), 1) << c.list << " " << c.menu.act;
    EXPECT_EQ(rig.link.sent.at(0).path, QString::fromLatin1(c.menu.path)) << c.list << " " << c.menu.act;
    EXPECT_EQ(rig.link.sent.at(0).body, c.menu.body) << c.list << " " << c.menu.act;
    EXPECT_EQ(rig.shown(), QStringLiteral("Unknown id r1")) << c.list << " " << c.menu.act;
  }
  // The banned list has nothing to mark played; a search taken says what it does.
  MacSettingBinder binder;
  PaneRig<MacRequestsPage> rig(binder);
  rig.press(QStringLiteral("spotify"));
  rig.press(QStringLiteral("ban"));
  rig.pane->sync(QJsonObject {{"couple", QJsonObject {{"ban", QJsonArray {Song("r1", "")}}}}});
  // The menu is opened on the row first so that its items are set for the banned list. Only
  // visible ones are collected, as an item that does not apply can be hidden and still be among
  // the menu's actions.
  rig.lists.openMenu(rig.find<MacTable>(QStringLiteral("couple")), 0);
  QStringList acts;
  for (QAction* a : rig.find<MacTable>(QStringLiteral("couple"))->menu()->actions())
    if (a->isVisible()) acts << a->property("macAct").toString();
  EXPECT_EQ(acts, (QStringList {"Search in VirtualDJ", "Added to playlist", "Remove"}));
  rig.chooseInMenu(QStringLiteral("couple"), 0, QStringLiteral("Search in VirtualDJ"));
  EXPECT_EQ(rig.shown(), QStringLiteral("Searching VirtualDJ for that song."));
}

TEST(RequestsPage, AlertsAndSilentAreTheBoothsOwnAndKeptForTheNextRun) {
  {
    // Values kept by an earlier run would hide the defaults checked next, which are alerts on and
    // silent off. The block ends the handle's life before the page is built.
    auto defaults = MacDefaults();
    defaults->remove(QStringLiteral("tavro.reqAlerts"));
    defaults->remove(QStringLiteral("tavro.reqSilent"));
  }
  {
    MacSettingBinder binder;
    PaneRig<MacRequestsPage> rig(binder);
    EXPECT_TRUE(rig.pane->alerts());
    EXPECT_FALSE(rig.pane->silent());
    // The buttons are named by key and value with a bar between them. Each setting has a yes and a
    // no button, of which the chosen one is on and the other off.
    EXPECT_TRUE(rig.find<MacBtn>(QStringLiteral("local.reqAlerts|yes"))->on());
    EXPECT_TRUE(rig.find<MacBtn>(QStringLiteral("local.reqSilent|no"))->on());
    rig.press(QStringLiteral("local.reqAlerts|no"));
    rig.press(QStringLiteral("local.reqSilent|yes"));
    EXPECT_FALSE(rig.pane->alerts());
    EXPECT_TRUE(rig.pane->silent());
    EXPECT_TRUE(rig.find<MacBtn>(QStringLiteral("local.reqSilent|yes"))->on());
    EXPECT_FALSE(rig.find<MacBtn>(QStringLiteral("local.reqSilent|no"))->on());
    EXPECT_TRUE(rig.link.sent.isEmpty());
  }
  {
    // A new binder and page stand for the next run. The first pair is gone by the end of its
    // block, so the choices have to come from what was stored.
    MacSettingBinder binder;
    PaneRig<MacRequestsPage> rig(binder);
    EXPECT_FALSE(rig.pane->alerts());
    EXPECT_TRUE(rig.pane->silent());
    EXPECT_TRUE(rig.find<MacBtn>(QStringLiteral("local.reqAlerts|no"))->on());
    EXPECT_TRUE(rig.find<MacBtn>(QStringLiteral("local.reqSilent|yes"))->on());
  }
  auto defaults = MacDefaults();
  // The store outlives this test, so both keys are removed again and a later page starts from the
  // defaults.
  defaults->remove(QStringLiteral("tavro.reqAlerts"));
  defaults->remove(QStringLiteral("tavro.reqSilent"));
}
