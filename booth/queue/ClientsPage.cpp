/*
 * Shows the guests' phones and turns a row-menu choice into a block or unblock request. The
 * constructor registers the menu under the same name that buildClients gives the table, which is
 * how the two meet. Both syncState and showClients replace the whole list, and do nothing until
 * buildClients has made it.
 */
#include "booth/queue/ClientsPage.h"

#include "booth/BoothMirror.h"
#include "booth/MacViews.h"
#include "booth/pane/PaneKit.h"
#include "booth/pane/RowLists.h"

MacClientsPage::MacClientsPage(const MacPaneDoors& doors, QObject* parent) : MacPane(doors, parent) {
  lists().addMenu(QStringLiteral("client"),
                  MacRowMenu {[](const MacRow&) {
                                return MacMenuItems({QStringLiteral("Block"), QStringLiteral("Unblock")});
                              },
                              [this](const MacMenuItem& item, const MacRow& row) {
                                // The row's rid is the item's id, or its voter when it has no id.
                                const QJsonObject byVoter {{QStringLiteral("voter"), row.rid}};
                                if (item.act == QLatin1String("Block"))
                                  post(QStringLiteral("/api/client-block"), byVoter);
                                else if (item.act == QLatin1String("Unblock"))
                                  post(QStringLiteral("/api/client-unblock"), byVoter);
                              },
                              {}});
}

QWidget* MacClientsPage::buildClients() {
  MacTable* client = lists().table(QStringLiteral("client"));
  QWidget* page =
      MacPageFill({MacLabel(QStringLiteral("Right-click a phone to block or unblock it.")), MacScrollTable(client)});
  lists().linkTables();
  return page;
}

void MacClientsPage::syncState(const QJsonObject& state) {
  lists().fill(QStringLiteral("client"), MacArr(state, "clients"), QStringLiteral("client"));
}

// An empty array clears the table.
void MacClientsPage::showClients(const QJsonArray& clients) {
  lists().fill(QStringLiteral("client"), clients, QStringLiteral("client"));
}
