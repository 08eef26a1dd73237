// Row menus of the booth tables and the moderation actions they carry.
// Every item keeps its English text as its act, so the action is the same in
// every booth language.
#include "booth/BoothCommon.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacViews.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QVariantMap>

namespace {

// Draws each row-menu item in its own ink (green, rose or near-white).
class MacMenuInkStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const auto* menu = qobject_cast<const QMenu*>(widget);
    if (element == CE_MenuItem && item && menu) {
      for (QAction* a : menu->actions()) {
        const QColor ink = a->property("macInk").value<QColor>();
        if (a->text() != item->text || !ink.isValid()) continue;
        QStyleOptionMenuItem inked(*item);
        for (QPalette::ColorRole role :
             {QPalette::Text, QPalette::ButtonText, QPalette::WindowText, QPalette::HighlightedText})
          inked.palette.setColor(role, ink);
        QProxyStyle::drawControl(element, &inked, painter, widget);
        return;
      }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

QColor InkOf(const QString& act, const QString& kind) {
  static const QStringList kGreen = {QStringLiteral("Approve and show"),  QStringLiteral("Mark played"),
                                     QStringLiteral("Added to playlist"), QStringLiteral("Restore"),
                                     QStringLiteral("Unblock"),           QStringLiteral("Confirm")};
  static const QStringList kRose = {QStringLiteral("Reject"), QStringLiteral("Refuse"),      QStringLiteral("Remove"),
                                    QStringLiteral("Clear"),  QStringLiteral("Block guest"), QStringLiteral("Block")};
  if (kGreen.contains(act)) return MacRgb(52, 211, 153);
  if (kRose.contains(act)) return MacRgb(251, 113, 133);
  if ((act == QLatin1String("Kick") && kind == QLatin1String("quizplayer")) ||
      (act == QLatin1String("Delete team") && kind == QLatin1String("quizteam")))
    return MacRgb(251, 113, 133);
  return MacRgb(245, 245, 250);
}

QAction* AddItem(QMenu* menu, const QString& title, const QString& act, const QString& kind,
                 const QVariantMap& payload) {
  auto* item = new QAction(title, menu);
  QFont font = MacFont(13, QFont::DemiBold);
  item->setFont(font);
  item->setData(payload);
  item->setProperty("macAct", act);
  item->setProperty("macInk", InkOf(act, kind));
  menu->addAction(item);
  return item;
}

}  // namespace

void MacBoothController::openRowMenu(MacTable* table, int row) {
  if (!table) return;
  table->setProperty("macClicked", row);
  if (auto* menu = table->menu()) menuNeedsUpdate(menu);
}

void MacBoothController::menuNeedsUpdate(QMenu* menu) {
  if (!menu) return;
  static QPointer<MacMenuInkStyle> ink;
  if (!ink) ink = new MacMenuInkStyle;
  if (menu->style() != ink) {
    menu->setStyle(ink);
    // A dark menu, as the booth's own pages: the near-white items read on it.
    QPalette pal = menu->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
      pal.setColor(role, MacRgb(40, 40, 52));
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
      pal.setColor(role, MacTextWhite());
    pal.setColor(QPalette::Highlight, MacRgb(66, 66, 84));
    menu->setPalette(pal);
  }
  menu->clear();
  MacDirectWindow(menu);
  MacTable* table = nullptr;
  for (MacTable* t : _tables)
    if (t->menu() == menu) table = t;
  if (!table) return;
  const QString name = table->name();
  const int clicked = table->property("macClicked").isValid() ? table->property("macClicked").toInt() : -1;
  const QVector<MacRow> rows = _rows.value(name);
  if (clicked < 0 || clicked >= rows.size()) return;
  table->selectIndex(clicked);
  const MacRow row = rows.at(clicked);
  const QString lang = MacAppliedLang();

  // The table's own menu, else the menu of the row's kind, else the default.
  const QString key = _rowMenus.contains(name) ? name : _rowMenus.contains(row.kind) ? row.kind : QString();
  const MacRowMenu rowMenu = _rowMenus.value(key);
  if (!rowMenu.items) return;
  const QString inkKind = rowMenu.inkKind.isEmpty() ? row.kind : rowMenu.inkKind;
  for (const MacMenuItem& item : rowMenu.items(row)) {
    const QString title =
        item.suffix.isEmpty() ? MacPhrase(lang, item.act) : MacPhrase(lang, item.act + QLatin1Char(' ')) + item.suffix;
    AddItem(menu, title, item.act, inkKind,
            QVariantMap {{QStringLiteral("menu"), key},
                         {QStringLiteral("act"), item.act},
                         {QStringLiteral("suffix"), item.suffix},
                         {QStringLiteral("extra"), item.extra},
                         {QStringLiteral("row"), QVariant::fromValue(row)}});
  }
}

QList<MacMenuItem> MacMenuItems(const QStringList& acts) {
  QList<MacMenuItem> items;
  for (const QString& act : acts) items << MacMenuItem {act, {}, {}};
  return items;
}

void MacBoothController::addRowMenu(const QString& key, const MacRowMenu& menu) { _rowMenus.insert(key, menu); }

void MacBoothController::menuAct(QAction* item) {
  if (!item) return;
  const QVariantMap payload = item->data().toMap();
  const QVariant rowValue = payload.value(QStringLiteral("row"));
  if (!rowValue.canConvert<MacRow>()) return;
  const MacRowMenu menu = _rowMenus.value(payload.value(QStringLiteral("menu")).toString());
  if (!menu.run) return;
  menu.run(
      MacMenuItem {payload.value(QStringLiteral("act")).toString(), payload.value(QStringLiteral("suffix")).toString(),
                   payload.value(QStringLiteral("extra")).toMap()},
      rowValue.value<MacRow>());
}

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
    } else if (is("Show again")) {
      post(QStringLiteral("/api/highlight"), byId);
    } else if (is("Approve and show")) {
      post(QStringLiteral("/api/show"), byId);
    } else if (is("Remove") && kindIs("live")) {
      post(QStringLiteral("/api/remove"), byId);
    } else if (is("Remove") && kindIs("couple")) {
      post(QStringLiteral("/api/couple/drop"), byId);
    } else if (is("Reject")) {
      post(QStringLiteral("/api/reject"), byId);
    } else if (is("Refuse")) {
      post(QStringLiteral("/api/request-mark"), {{"id", id}, {"mark", "refuse"}});
    } else if (is("Clear")) {
      post(QStringLiteral("/api/drop"), byId);
    } else if (is("Mark played")) {
      const QString mark = row.mark == QLatin1String("played") ? QString() : QStringLiteral("played");
      post(kindIs("couple") ? QStringLiteral("/api/couple/mark") : QStringLiteral("/api/request-mark"),
           {{"id", id}, {"mark", mark}});
    } else if (is("Added to playlist")) {
      post(QStringLiteral("/api/couple/mark"), {{"id", id}, {"added", !row.added}});
    } else if (is("Search in VirtualDJ")) {
      post(QStringLiteral("/api/vdj-search"), byId);
      if (_status) MacSay(_status, QStringLiteral("Searching VirtualDJ for that song."));
    } else if (is("Restore")) {
      post(QStringLiteral("/api/restore"), byId);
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
  // A fixed list of items; rows with a photo offer it just before blocking.
  auto fixed = [run](QStringList acts, bool photo) {
    return MacRowMenu {[acts, photo](const MacRow& row) {
                         QStringList shown = acts;
                         if (photo && !row.photo.isEmpty()) {
                           const int at = shown.indexOf(QStringLiteral("Block guest"));
                           shown.insert(at >= 0 ? at : shown.size(), QStringLiteral("View photo"));
                         }
                         return MacMenuItems(shown);
                       },
                       run,
                       {}};
  };
  const QStringList posts = {"Approve and show", "Reject", "Block guest"};
  addRowMenu(QString(), fixed(posts, false));
  addRowMenu(QStringLiteral("msg"), fixed(posts, true));
  addRowMenu(QStringLiteral("req"),
             fixed({"Search in VirtualDJ", "Mark played", "Refuse", "Clear", "Block guest"}, false));
  addRowMenu(QStringLiteral("live"), fixed({"Show again", "Remove", "Block guest"}, true));
  addRowMenu(QStringLiteral("rej"), fixed({"Restore", "Block guest", "Unblock"}, true));
  addRowMenu(QStringLiteral("client"), fixed({"Block", "Unblock"}, false));
  addRowMenu(QStringLiteral("block"), fixed({"Unblock"}, false));
  addRowMenu(QStringLiteral("twitch"), MacRowMenu {[](const MacRow&) { return QList<MacMenuItem>(); }, nullptr, {}});
  // The couple's lists: the banned list has nothing to mark played.
  const MacRowMenu must = fixed({"Search in VirtualDJ", "Mark played", "Added to playlist", "Remove"}, false);
  const MacRowMenu ban = fixed({"Search in VirtualDJ", "Added to playlist", "Remove"}, false);
  addRowMenu(QStringLiteral("couple"), MacRowMenu {[this, must, ban](const MacRow& row) {
                                                     return _spotList == QLatin1String("ban") ? ban.items(row)
                                                                                              : must.items(row);
                                                   },
                                                   run,
                                                   {}});
}
