// The queue pages alone, against a scripted link: the rows they show from the
// state, the read-out of a selected row, and what each row-menu item sends.
#include "FakeLink.h"

#include "booth/queue/ClientsPage.h"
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
