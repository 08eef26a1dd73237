/*
 * Lists guests' tips and lets the DJ approve, reject or block from a row menu. The constructor
 * sets up that menu and the selection signal, buildTips creates the table and the detail field,
 * and syncState refills the rows from the "tips" array. A menu act only posts the row's id; no
 * handler here changes the list itself.
 */
#include "booth/queue/TipsPage.h"

#include "booth/BoothMirror.h"
#include "booth/MacViews.h"
#include "booth/pane/PaneKit.h"
#include "booth/pane/RowLists.h"

#include <QLineEdit>

MacTipsPage::MacTipsPage(const MacPaneDoors& doors, QObject* parent) : MacPane(doors, parent) {
  lists().addMenu(QStringLiteral("tip"),
                  MacRowMenu {[](const MacRow&) {
                                // The same three items for each row, whatever it holds; the row
                                // argument is unused.
                                return MacMenuItems({QStringLiteral("Approve and show"), QStringLiteral("Reject"),
                                                     QStringLiteral("Block guest")});
                              },
                              [this](const MacMenuItem& item, const MacRow& row) {
                                const QJsonObject byId {{QStringLiteral("id"), row.rid}};
                                // The comparison uses the act texts given above, so both places
                                // must change together. An unknown act posts nothing.
                                if (item.act == QLatin1String("Approve and show"))
                                  post(QStringLiteral("/api/show"), byId);
                                else if (item.act == QLatin1String("Reject"))
                                  post(QStringLiteral("/api/reject"), byId);
                                else if (item.act == QLatin1String("Block guest"))
                                  post(QStringLiteral("/api/block"), byId);
                              },
                              {}});
  QObject::connect(&lists(), &MacRowLists::rowPicked, this, &MacTipsPage::rowPicked);
}

QWidget* MacTipsPage::buildTips() {
  MacTable* tip = lists().table(QStringLiteral("tip"));
  _detailTip = MacField(QStringLiteral("Select a tip to confirm it. Right-click a row to interact."));
  _detailTip->setObjectName(QStringLiteral("detailTip"));
  _detailTip->setReadOnly(true);
  QWidget* page = MacPageFill({MacLabel(QStringLiteral("Tips")),
                               MacLabel(QStringLiteral("Right-click a row to approve, reject, or block.")),
                               MacScrollTable(tip), _detailTip});
  lists().linkTables();
  return page;
}

void MacTipsPage::syncState(const QJsonObject& state) {
  lists().fill(QStringLiteral("tip"), MacArr(state, "tips"), QStringLiteral("tip"));
}

void MacTipsPage::rowPicked(const QString& list, const MacRow& row) {
  // A pick can be signalled before buildTips has created the field, hence the null check.
  if (list != QLatin1String("tip") || !_detailTip) return;
  _detailTip->setText(MacFullLine(&row));
  // Shows the start of a long line, since setText leaves the cursor at its end.
  _detailTip->setCursorPosition(0);
}
