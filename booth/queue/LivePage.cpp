/*
 * Keeps two lists of posts, one visible at a time, and sends the DJ's menu choices to the server.
 * Each state refills both lists, the hidden one too, so switching tabs needs no reload. Picking a
 * row puts its full text in the field under its list, while the photo buttons act on the
 * selection. A menu choice only posts a request; the rows change with a later state.
 */
#include "booth/queue/LivePage.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/pane/PaneKit.h"
#include "booth/pane/RowLists.h"
#include "booth/queue/PhotoWindow.h"
#include "booth/queue/QueueMenu.h"

#include <QLineEdit>

MacLivePage::MacLivePage(const MacPaneDoors& doors, QObject* parent) : MacPane(doors, parent) {
  auto run = [this](const MacMenuItem& item, const MacRow& row) { menuAct(item, row); };
  lists().addMenu(QStringLiteral("live"), MacQueueMenu({"Show again", "Remove", "Block guest"}, true, run));
  lists().addMenu(QStringLiteral("rej"), MacQueueMenu({"Restore", "Block guest", "Unblock"}, true, run));
  QObject::connect(&lists(), &MacRowLists::rowPicked, this, &MacLivePage::rowPicked);
}

QWidget* MacLivePage::buildLive() {
  _liveBtn = button(QStringLiteral("Live"), &MacLivePage::liveTab);
  _liveBtn->setObjectName(QStringLiteral("live"));
  _liveBtn->setOn(true);
  _rejBtn = button(QStringLiteral("Rejected"), &MacLivePage::liveTab);
  // liveTab tells the two buttons apart by this name; a sender with another name, or none, shows
  // the live list.
  _rejBtn->setObjectName(QStringLiteral("rejected"));
  MacTable* live = lists().table(QStringLiteral("live"));
  MacTable* rej = lists().table(QStringLiteral("rej"));
  _detailLive = MacField(QStringLiteral("Select a post to read the full message. Right-click a row to interact."));
  _detailLive->setObjectName(QStringLiteral("detailLive"));
  _detailRej = MacField(QStringLiteral("Select a rejected post to read it. Right-click a row to interact."));
  _detailRej->setObjectName(QStringLiteral("detailRej"));
  for (QLineEdit* f : {_detailLive, _detailRej}) f->setReadOnly(true);
  MacBtn* viewLive = button(QStringLiteral("View photo"), &MacLivePage::viewPhoto);
  // This must be the list's name, since viewPhoto passes it straight to selected().
  viewLive->setObjectName(QStringLiteral("live"));
  MacBtn* viewRej = button(QStringLiteral("View photo"), &MacLivePage::viewPhoto);
  viewRej->setObjectName(QStringLiteral("rej"));
  _liveList = MacPageFill({MacLabel(QStringLiteral("Right-click a row to show it again or remove it.")),
                           MacScrollTable(live), _detailLive, viewLive});
  _liveList->setObjectName(QStringLiteral("liveList"));
  _rejList = MacPageFill(
      {MacLabel(QStringLiteral("Right-click a row to restore or unblock.")), MacScrollTable(rej), _detailRej, viewRej});
  _rejList->setObjectName(QStringLiteral("rejList"));
  // Matches the Live button, which starts switched on.
  _rejList->hide();
  QWidget* page = MacSubTabPage(MacRowOf({_liveBtn, _rejBtn}), {_liveList, _rejList});
  // Must follow the making of both tables, or their menus and selections stay unconnected until
  // the next fill.
  lists().linkTables();
  return page;
}

void MacLivePage::syncState(const QJsonObject& state) {
  lists().fill(QStringLiteral("live"), MacArr(state, "feed"), QStringLiteral("live"));
  lists().fill(QStringLiteral("rej"), MacArr(state, "rejected"), QStringLiteral("rej"));
}

void MacLivePage::liveTab(QWidget* sender) {
  const bool rejected = sender && sender->objectName() == QLatin1String("rejected");
  _liveList->setVisible(!rejected);
  _rejList->setVisible(rejected);
  _liveBtn->setOn(!rejected);
  _rejBtn->setOn(rejected);
}

void MacLivePage::viewPhoto(QWidget* sender) {
  const QString list = sender ? sender->objectName() : QString();
  MacShowRowPhoto(link(), voice(), lists().selected(list.isEmpty() ? QStringLiteral("live") : list));
}

void MacLivePage::rowPicked(const QString& list, const MacRow& row) {
  // The signal is shared by the lists held in lists(), so names other than these two are ignored.
  QLineEdit* detail = list == QLatin1String("live") ? _detailLive : list == QLatin1String("rej") ? _detailRej : nullptr;
  if (!detail) return;
  detail->setText(MacFullLine(&row));
  // setText leaves the cursor at the end, which would scroll a long message to its last words;
  // this shows its start.
  detail->setCursorPosition(0);
}

// Works on the row the menu was opened on, which comes with the choice, not on the current
// selection. An act not named here does nothing.
void MacLivePage::menuAct(const MacMenuItem& item, const MacRow& row) {
  const QJsonObject byId {{QStringLiteral("id"), row.rid}};
  const QString& act = item.act;
  if (act == QLatin1String("View photo"))
    MacShowRowPhoto(link(), voice(), row);
  else if (act == QLatin1String("Show again"))
    post(QStringLiteral("/api/highlight"), byId);
  else if (act == QLatin1String("Remove"))
    post(QStringLiteral("/api/remove"), byId);
  else if (act == QLatin1String("Restore"))
    post(QStringLiteral("/api/restore"), byId);
  else if (act == QLatin1String("Block guest"))
    post(QStringLiteral("/api/block"), byId);
  else if (act == QLatin1String("Unblock"))
    post(QStringLiteral("/api/unblock"), byId);
}
