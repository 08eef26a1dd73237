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


// Binds the row menus to the server calls behind them. A shared handler, run, compares the item's
// act, and where needed the row's kind, and posts the row's id to the matching endpoint. The menus
// are registered under a key with _lists, which also opens them, prepares them and runs a chosen
// item; the short methods at the end forward to it. Rows are not changed here: a post's result
// shows when a later poll refills the tables.
void MacBoothController::addQueueRowMenus() {
  // Every queue item: what it does, whatever row it was chosen on.
  auto run = [this](const MacMenuItem& item, const MacRow& row) {
    const QString& act = item.act;
    const QString& kind = row.kind;
    const QString& id = row.rid;
    auto is = [&](const char* a) { return act == QLatin1String(a); };
    auto kindIs = [&](const char* k) { return kind == QLatin1String(k); };
    const QJsonObject byId {{QStringLiteral("id"), id}};
    if (is("View photo")) {
      showPhoto(row);
    } else if (is("Approve and show")) {
      post(QStringLiteral("/api/show"), byId);
    } else if (is("Remove") && kindIs("couple")) {
      // The kind is part of the test, so Remove on a row that is not a couple row matches no
      // branch and posts nothing.
      post(QStringLiteral("/api/couple/drop"), byId);
    } else if (is("Reject")) {
      post(QStringLiteral("/api/reject"), byId);
    } else if (is("Refuse")) {
      post(QStringLiteral("/api/request-mark"), {{"id", id}, {"mark", "refuse"}});
    } else if (is("Clear")) {
      post(QStringLiteral("/api/drop"), byId);
    } else if (is("Mark played")) {
      // Works as a toggle: a row marked "played" sends an empty mark, any other row sends
      // "played".
      const QString mark = row.mark == QLatin1String("played") ? QString() : QStringLiteral("played");
      post(kindIs("couple") ? QStringLiteral("/api/couple/mark") : QStringLiteral("/api/request-mark"),
           {{"id", id}, {"mark", mark}});
    } else if (is("Added to playlist")) {
      // Sends the opposite of the flag the row held when the menu was used.
      post(QStringLiteral("/api/couple/mark"), {{"id", id}, {"added", !row.added}});
    } else if (is("Search in VirtualDJ")) {
      post(QStringLiteral("/api/vdj-search"), byId);
      if (_status) MacSay(_status, QStringLiteral("Searching VirtualDJ for that song."));
    } else if (is("Block guest") || is("Block")) {
      // Client rows go out under "voter" and other rows under "id"; rowFrom puts either one in
      // rid.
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
  // Copies run into the menu, so the handler outlives this function.
  auto fixed = [run](const QStringList& acts, bool photo) { return MacQueueMenu(acts, photo, run); };
  const QStringList posts = {"Approve and show", "Reject", "Block guest"};
  addRowMenu(QString(), fixed(posts, false));
  addRowMenu(QStringLiteral("req"),
             fixed({"Search in VirtualDJ", "Mark played", "Refuse", "Clear", "Block guest"}, false));
  // Yields no items, and linkTables does not pop up an empty menu.
  addRowMenu(QStringLiteral("twitch"), MacRowMenu {[](const MacRow&) { return QList<MacMenuItem>(); }, nullptr, {}});
  // The couple's lists: the banned list has nothing to mark played.
  const MacRowMenu must = fixed({"Search in VirtualDJ", "Mark played", "Added to playlist", "Remove"}, false);
  const MacRowMenu ban = fixed({"Search in VirtualDJ", "Added to playlist", "Remove"}, false);
  // The list is chosen when the items are asked for, so a change of _spotList takes effect without
  // registering the menu again.
  addRowMenu(QStringLiteral("couple"), MacRowMenu {[this, must, ban](const MacRow& row) {
                                                     return _spotList == QLatin1String("ban") ? ban.items(row)
                                                                                              : must.items(row);
                                                   },
                                                   run,
                                                   {}});
}

// linkTables passes row -1 when the click hit no row.
void MacBoothController::openRowMenu(MacTable* table, int row) { _lists->openMenu(table, row); }

void MacBoothController::menuNeedsUpdate(QMenu* menu) { _lists->prepareMenu(menu); }

void MacBoothController::addRowMenu(const QString& key, const MacRowMenu& menu) { _lists->addMenu(key, menu); }

void MacBoothController::menuAct(QAction* item) { _lists->runMenuItem(item); }
