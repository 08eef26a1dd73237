// The queue pages alone, against a scripted link: the rows they show from the
// state, the read-out of a selected row, and what each row-menu item sends.
#include "FakeLink.h"

#include "booth/queue/ClientsPage.h"
#include "booth/queue/LivePage.h"
#include "booth/queue/TipsPage.h"

#include <QJsonArray>

using namespace linktest;

namespace {

QJsonObject Item(const char* id, const char* name, const char* text) {
  return QJsonObject {{"id", id}, {"voter", id}, {"name", name}, {"text", text}};
}

// A row-menu item and what it should send.
struct MenuCase {
  const char* act;
  const char* path;
  QJsonObject body;
};

}  // namespace

TEST(TipsPage, ShowsTheStatesTipsAndTheSelectedOnesFullText) {
  PaneRig<MacTipsPage> rig;
  auto* detail = rig.find<QLineEdit>(QStringLiteral("detailTip"));
  ASSERT_NE(detail, nullptr);
  EXPECT_TRUE(detail->isReadOnly());
  EXPECT_EQ(detail->text(), QStringLiteral("Select a tip to confirm it. Right-click a row to interact."));
  rig.pane->sync(
      QJsonObject {{"tips", QJsonArray {Item("t1", "Fay", "for the DJ"), "not a row", Item("t2", "Gil", "")}}});
  ASSERT_EQ(rig.lists.rows.value("tip").size(), 2);
  rig.find<MacTable>(QStringLiteral("tip"))->selectIndex(0);
  EXPECT_TRUE(detail->text().startsWith(QStringLiteral("Fay for the DJ\n\nCheck the money")))
      << detail->text().toStdString();
  EXPECT_TRUE(rig.link.sent.isEmpty());
}

TEST(TipsPage, EachMenuItemSendsItsRequestAndARefusalIsShown) {
  const MenuCase cases[] = {
      {"Approve and show", "/api/show", {{"id", "t1"}}},
      {"Reject", "/api/reject", {{"id", "t1"}}},
      {"Block guest", "/api/block", {{"id", "t1"}}},
  };
  for (const MenuCase& c : cases) {
    PaneRig<MacTipsPage> rig;
    rig.pane->sync(QJsonObject {{"tips", QJsonArray {Item("t1", "Fay", "for the DJ")}}});
    rig.link.reply(QString::fromLatin1(c.path), QJsonObject {{"ok", false}, {"error", "Unknown id t1"}});
    rig.chooseInMenu(QStringLiteral("tip"), 0, QString::fromLatin1(c.act));
    ASSERT_EQ(rig.link.sent.size(), 1) << c.act;
    EXPECT_EQ(rig.link.sent.at(0).path, QString::fromLatin1(c.path)) << c.act;
    EXPECT_EQ(rig.link.sent.at(0).body, c.body) << c.act;
    EXPECT_EQ(rig.shown(), QStringLiteral("Unknown id t1")) << c.act;
  }
}

TEST(ClientsPage, ShowsThePhonesOfTheStateAndOfTheirOwnReplyAndBlocksByVoter) {
  PaneRig<MacClientsPage> rig;
  rig.pane->sync(QJsonObject {{"clients", QJsonArray {Item("v1", "Ann", "")}}});
  ASSERT_EQ(rig.lists.rows.value("client").size(), 1);
  rig.pane->showClients(QJsonArray {Item("v1", "Ann", ""), Item("v2", "Bo", "")});
  ASSERT_EQ(rig.lists.rows.value("client").size(), 2);
  const MenuCase cases[] = {
      {"Block", "/api/client-block", {{"voter", "v2"}}},
      {"Unblock", "/api/client-unblock", {{"voter", "v2"}}},
  };
  for (const MenuCase& c : cases) {
    rig.link.sent.clear();
    rig.status.setText(QStringLiteral("before"));
    rig.chooseInMenu(QStringLiteral("client"), 1, QString::fromLatin1(c.act));
    ASSERT_EQ(rig.link.sent.size(), 1) << c.act;
    EXPECT_EQ(rig.link.sent.at(0).path, QString::fromLatin1(c.path)) << c.act;
    EXPECT_EQ(rig.link.sent.at(0).body, c.body) << c.act;
    EXPECT_EQ(rig.shown(), QStringLiteral("before")) << c.act;
  }
  // No reply to the poll's own request empties the list until the next one.
  rig.pane->showClients(QJsonArray());
  EXPECT_TRUE(rig.lists.rows.value("client").isEmpty());
}

TEST(LivePage, ShowsTheFeedAndTheRejectedOneAtATimeWithTheSelectedRowsText) {
  PaneRig<MacLivePage> rig;
  rig.pane->sync(QJsonObject {{"feed", QJsonArray {Item("p1", "Ann", "on the TV")}},
                              {"rejected", QJsonArray {Item("p2", "Bo", "turned down"), Item("p3", "Cy", "")}}});
  ASSERT_EQ(rig.lists.rows.value("live").size(), 1);
  ASSERT_EQ(rig.lists.rows.value("rej").size(), 2);
  auto* live = rig.find(QStringLiteral("liveList"));
  auto* rejected = rig.find(QStringLiteral("rejList"));
  EXPECT_TRUE(live->isVisible());
  EXPECT_FALSE(rejected->isVisible());
  rig.find<MacTable>(QStringLiteral("live"))->selectIndex(0);
  EXPECT_TRUE(rig.find<QLineEdit>(QStringLiteral("detailLive"))->text().startsWith(QStringLiteral("on the TV")));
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
    rig.pane->sync(QJsonObject {{"feed", QJsonArray {Item("p1", "Ann", "hi")}},
                                {"rejected", QJsonArray {Item("p1", "Ann", "hi")}}});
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
  rig.find<MacTable>(QStringLiteral("live"))->selectIndex(1);
  for (MacBtn* b : rig.pane->view()->findChildren<MacBtn*>(QStringLiteral("live")))
    if (b->isVisible() && b->text() == QStringLiteral("View photo")) b->click();
  EXPECT_EQ(rig.shown(), QStringLiteral("No photo on this post."));
}
