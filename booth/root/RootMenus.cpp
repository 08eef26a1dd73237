// Row menus of the booth tables and the moderation actions they carry.
// Every item keeps its English text as its act, so the action is the same in
// every booth language.
#include "booth/BoothCommon.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacViews.h"
#include "booth/queue/QueueMenu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QVariantMap>

void MacBoothController::addQueueRowMenus() {
  // Every queue item: what it does, whatever row it was chosen on.
  auto run = [this](const MacMenuItem& item, const MacRow& row) {
    const QString& act = item.act;
    const QString& kind = row.kind;
    const QString& id = row.rid;
    auto is = [&](const char* a) { return act == QLatin1String(a); };
    auto kindIs = [&](const char* k) { return kind == QLatin1String(k); };
    const QJsonObject byId {{QStringLiteral("id"), id}};
    if (is("Approve and show")) {
      post(QStringLiteral("/api/show"), byId);
    } else if (is("Reject")) {
      post(QStringLiteral("/api/reject"), byId);
    } else if (is("Block guest") || is("Block")) {
      if (kindIs("client"))
        post(QStringLiteral("/api/client-block"), {{"voter", id}});
      else
        post(QStringLiteral("/api/block"), byId);
    } else if (is("Unblock")) {
      if (kindIs("client"))
        post(QStringLiteral("/api/client-unblock"), {{"voter", id}});
      else
        post(QStringLiteral("/api/unblock"), byId);
    }
  };
  auto fixed = [run](const QStringList& acts, bool photo) { return MacQueueMenu(acts, photo, run); };
  const QStringList posts = {"Approve and show", "Reject", "Block guest"};
  _lists->addMenu(QString(), fixed(posts, false));
}
