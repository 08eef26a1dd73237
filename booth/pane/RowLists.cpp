// The booth's named row lists, their _tables, their row menus and selections.
#include "booth/pane/RowLists.h"

#include "booth/BoothCommon.h"
#include "booth/BoothPhrases.h"
#include "booth/MacViews.h"
#include "booth/link/LinkCommon.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QVariantMap>

namespace {

QString Text(const QJsonObject& o, const char* key) { return MacStr(o.value(QLatin1String(key))); }
// A value that is not a JSON boolean, such as 1 or "true", reads as false here, and so does a
// missing key.
bool Flag(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toBool(); }
qint64 Int(const QJsonObject& o, const char* key) { return MacWhole(o.value(QLatin1String(key))); }

// Draws each row-menu item in its own ink (green, rose or near-white).
class MacMenuInkStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const auto* menu = qobject_cast<const QMenu*>(widget);
    // The style option does not name its action, so the action is found by comparing texts. When
    // two items share a text, the first one with a valid ink colours both.
    if (element == CE_MenuItem && item && menu) {
      for (QAction* a : menu->actions()) {
        const QColor ink = a->property("macInk").value<QColor>();
        if (a->text() != item->text || !ink.isValid()) continue;
        // The option arrives const, so the ink goes into a copy. Four palette roles are set
        // because the underlying style picks which of them it draws text with.
        QStyleOptionMenuItem inked(*item);
        for (QPalette::ColorRole role :
             {QPalette::Text, QPalette::ButtonText, QPalette::WindowText, QPalette::HighlightedText})
          inked.palette.setColor(role, ink);
        QProxyStyle::drawControl(element, &inked, painter, widget);
        return;
      }
    }
    // Reached by everything that is not a menu item, and by items whose action has no valid ink.
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

// Compares the English act, not the translated title, so colours stay the same in each language.
// The kind matters for two acts only: "Kick" is rose for "quizplayer" and near-white for another
// kind, and "Delete team" is rose for "quizteam".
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

// The menu owns the action, so the menu's clear() deletes it. The payload travels as the action's
// data for runMenuItem, and "macInk" is what MacMenuInkStyle reads when it paints.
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

// Fills the row by general rules first, then lets the "twitch", "runner" and music kinds overwrite
// what they show differently. A field that a kind's branch leaves alone keeps its general value.
MacRow MacRowFrom(const QJsonObject& item, const QString& kind) {
  MacRow r;
  r.rid = Text(item, "id");
  if (r.rid.isEmpty()) r.rid = Text(item, "voter");
  QString name = Text(item, "name");
  if (name.isEmpty()) name = Text(item, "title");
  if (name.isEmpty()) name = QStringLiteral("Guest");
  r.typeName = Text(item, "type");
  r.hot = Flag(item, "hot");
  r.amber = Flag(item, "amber");
  r.lastAt = item.value(QStringLiteral("lastAt")).toDouble();
  if (r.lastAt <= 0) r.lastAt = item.value(QStringLiteral("createdAt")).toDouble();
  // Type "Photo" and name "Anna" give "Photo   Anna". MacLineInkFor picks the ink by how the title
  // starts, so the type has to stay in front.
  r.title = r.typeName.isEmpty() ? name : QStringLiteral("%1   %2").arg(r.typeName, name);
  // The first key with text wins: an item with an artist and a status shows the artist. With none
  // of them the detail ends up empty.
  for (const char* key : {"text", "artist", "activity", "status"}) {
    r.detail = Text(item, key);
    if (!r.detail.isEmpty()) break;
  }
  r.kind = kind;
  r.text = Text(item, "text");
  r.who = Text(item, "name");
  r.photo = Text(item, "photo");
  if (r.photo.isEmpty()) r.photo = Text(item, "image");
  r.mark = Text(item, "mark");
  r.artist = Text(item, "artist");
  r.decade = Text(item, "decade");
  r.duet = Text(item, "duet");
  r.whenText = Text(item, "when");
  if (r.whenText.isEmpty()) r.whenText = Text(item, "ago");
  r.added = Flag(item, "added");
  r.pinned = Flag(item, "pinned");
  // A missing, zero or negative count becomes 1, so MacFullLine never speaks of "0 requests".
  r.count = std::max<qint64>(Int(item, "count"), 1);
  r.bpm = Int(item, "bpm");
  r.waitMin = Int(item, "waitMin");
  r.keyStep = Int(item, "key");
  if (r.keyStep == 0) r.keyStep = Int(item, "keyStep");

  if (kind == QLatin1String("twitch")) {
    // Here the item's title goes to text and its text to detail. A name, when given, replaces the
    // heading without the type prefix.
    r.text = Text(item, "title");
    r.artist = Text(item, "artist");
    const QString deckName = Text(item, "name");
    if (!deckName.isEmpty()) r.title = deckName;
    r.detail = Text(item, "text");
  } else if (kind == QLatin1String("runner")) {
    // Runners are identified by voter alone, so an id in the item is dropped.
    r.rid = Text(item, "voter");
    QString runner = Text(item, "name");
    if (runner.isEmpty()) runner = QStringLiteral("Guest");
    const QString code = Text(item, "code");
    const bool bet = Flag(item, "bet");
    const bool win = Flag(item, "win");
    const bool confirmed = Flag(item, "confirmed");
    const qint64 horse = Int(item, "horse");
    r.horseWin = win && !confirmed;
    // A winner is marked "bet" even without the bet flag, because that mark is what gives the
    // runner its green row in MacLineInkFor.
    r.mark = (win || bet) ? QStringLiteral("bet") : QString();
    // The order of the cases decides the title. With win set, confirmed unset and code 417 it ends
    // in "Winning code 417"; once confirmed it says "Claimed" whatever the code. A win without a
    // code falls through to the bet case.
    if (win && confirmed)
      r.title = QStringLiteral("%1    Claimed").arg(runner);
    else if (win && !code.isEmpty())
      r.title = QStringLiteral("%1    Winning code %2").arg(runner, code);
    else if (bet)
      r.title = QStringLiteral("%1    horse %2").arg(runner).arg(horse);
    else
      r.title = QStringLiteral("%1    waiting").arg(runner);
    r.detail.clear();
  } else if (kind == QLatin1String("musicSong") || kind == QLatin1String("musicRound") ||
             kind == QLatin1String("musicPlayed") || kind == QLatin1String("musicPerson") ||
             kind == QLatin1String("musicTeam")) {
    // Music rows drop the "Guest" fallback and the type prefix set above, and their detail is the
    // artist alone, not the text or status. A played row marked "now" with artist "Trio" reads
    // "Trio   · now".
    r.title = Text(item, "title");
    if (r.title.isEmpty()) r.title = Text(item, "name");
    if (r.title.isEmpty()) r.title = QStringLiteral("—");
    r.detail = Text(item, "artist");
    if (kind == QLatin1String("musicPlayed") && r.mark == QLatin1String("now"))
      r.detail = r.detail.isEmpty() ? QStringLiteral("· now") : r.detail + QStringLiteral("   · now");
    if (kind == QLatin1String("musicSong") && r.mark == QLatin1String("missing"))
      r.detail = r.detail.isEmpty() ? QStringLiteral("missing") : r.detail + QStringLiteral("   missing");
  }
  return r;
}

// Tips and requests have their own layouts. For other kinds the first of text, photo, detail and
// "(no message)" that applies is returned. A null row gives an empty string.
QString MacFullLine(const MacRow* row) {
  if (!row) return {};
  const QString who = row->who.isEmpty() ? QStringLiteral("Guest") : row->who;
  if (row->kind == QLatin1String("tip")) {
    const QString message = !row->text.isEmpty()    ? row->text
                            : !row->photo.isEmpty() ? QStringLiteral("(photo)")
                                                    : QStringLiteral("(no message)");
    // The two-argument arg() replaces both places in one pass, so a "%2" inside a guest's name is
    // left as typed.
    return QStringLiteral(
               "%1 %2\n\nCheck the money in your app, then right-click and choose Approve and show. Coins and hearts "
               "play on the wall.")
        .arg(who, message);
  }
  if (row->kind == QLatin1String("req")) {
    // Count 3, name Anna and time "5 min" start the text with "3 requests · last Anna · 5 min". A
    // count of 1 drops the "s", and an empty time drops its dot too.
    QString line = QStringLiteral("%1 request%2 · last %3%4\n\n%5")
                       .arg(row->count)
                       .arg(row->count == 1 ? QString() : QStringLiteral("s"))
                       .arg(who)
                       .arg(row->whenText.isEmpty() ? QString() : QStringLiteral(" · %1").arg(row->whenText))
                       .arg(row->text);
    // The extra line is added only when at least one of its parts has something to show, so a
    // plain request does not end in a blank line.
    if (row->bpm > 0 || !row->decade.isEmpty() || row->waitMin > 0 || row->pinned || !row->duet.isEmpty() ||
        row->keyStep != 0) {
      line += QLatin1Char('\n');
      if (row->pinned) line += QStringLiteral("Pinned  ");
      if (row->waitMin > 0) line += QStringLiteral("Waiting %1 min  ").arg(row->waitMin);
      if (!row->decade.isEmpty()) line += QStringLiteral("%1  ").arg(row->decade);
      if (row->bpm > 0) line += QStringLiteral("%1 BPM  ").arg(row->bpm);
      if (!row->duet.isEmpty()) line += QStringLiteral("Duet %1").arg(row->duet);
      // The sign is written apart from the number, so 2 shows as "+2" and -2 as "-2"; 0 shows
      // nothing.
      if (row->keyStep != 0)
        line += QStringLiteral("  %1%2")
                    .arg(row->keyStep > 0 ? QStringLiteral("+") : QStringLiteral("-"))
                    .arg(row->keyStep > 0 ? row->keyStep : -row->keyStep);
    }
    return line;
  }
  if (!row->text.isEmpty()) return row->text;
  if (!row->photo.isEmpty()) return QStringLiteral("(photo)");
  if (!row->detail.isEmpty()) return row->detail;
  return QStringLiteral("(no message)");
}

QList<MacMenuItem> MacMenuItems(const QStringList& acts) {
  QList<MacMenuItem> items;
  for (const QString& act : acts) items << MacMenuItem {act, {}, {}};
  return items;
}

MacTable* MacRowLists::table(const QString& name) {
  auto* table = new MacTable(this, name);
  table->setMenu(new QMenu(name, table));
  // The name must be in the hash before fill will accept rows for it. The insert also puts an
  // empty list in place of rows already held under that name, so fill the list after its tables
  // are made.
  _rows.insert(name, {});
  _tables << table;
  // A table deleted before the lists leaves them, so nothing walks it later.
  connect(table, &QObject::destroyed, this, [this, table] { _tables.removeOne(table); });
  return table;
}

MacRowLists::~MacRowLists() {
  // A table made for a list whose page was never placed is the lists'.
  const QList<MacTable*> loose = _tables;
  // Walks a copy, because each delete fires the destroyed handler, which removes the table from
  // _tables. Tables that have a parent are left for that parent to delete.
  for (MacTable* table : loose)
    if (!table->parent()) delete table;
}

void MacRowLists::setLocked(bool locked) {
  if (_locked == locked) return;
  // Only the painting depends on the lock, so the queue tables repaint and their rows and
  // selection are left as they are.
  _locked = locked;
  for (MacTable* t : _tables)
    if (MacQueueName(t->name())) t->viewport()->update();
}

void MacRowLists::fill(const QString& name, const QJsonArray& items, const QString& kind) {
  auto it = _rows.find(name);
  // A name for which no table was made is ignored, so a state that arrives before the page is
  // built leaves no rows behind.
  if (it == _rows.end()) return;
  QVector<MacRow> rows;
  rows.reserve(std::min<qsizetype>(items.size(), kTableRowsMax));
  for (const QJsonValue& v : items) {
    // The cap counts rows kept, not items read: entries that are not objects are skipped and use
    // up no place.
    if (rows.size() >= kTableRowsMax) break;
    if (v.isObject()) rows.append(MacRowFrom(v.toObject(), kind));
  }
  *it = std::move(rows);
  // Linking comes first, so that a new table's selection is already connected when the reload
  // runs.
  linkTables();
  reload(name);
}

void MacRowLists::reload(const QString& name) {
  for (MacTable* t : _tables)
    if (t->name() == name) t->reload();
}

// The first table made for the name decides, even if it has no selection and a later one does. The
// result is a copy, so it outlives a refill of the list.
std::optional<MacRow> MacRowLists::selected(const QString& name) const {
  for (MacTable* table : _tables) {
    if (table->name() != name) continue;
    const int index = table->selectedIndex();
    const QVector<MacRow> list = _rows.value(name);
    if (index < 0 || index >= list.size()) return std::nullopt;
    return list.at(index);
  }
  return std::nullopt;
}

void MacRowLists::linkTables() {
  for (MacTable* table : _tables) {
    // The mark keeps each table to one set of connections, however often fill and the pages call
    // this. Without it a menu choice would run once per call.
    if (table->property("macLinked").toBool()) continue;
    table->setProperty("macLinked", true);
    QObject::connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint& at) {
      const QModelIndex index = table->indexAt(at);
      // The menu is filled before the empty check below, so a click beneath the last row (-1), or
      // on a row without items, pops up nothing.
      openMenu(table, index.isValid() ? index.row() : -1);
      auto* menu = table->menu();
      if (menu && !menu->isEmpty()) menu->popup(table->viewport()->mapToGlobal(at));
    });
    if (auto* menu = table->menu())
      QObject::connect(menu, &QMenu::triggered, this, [this](QAction* item) { runMenuItem(item); });
    // A table needs its selection model by now: it is already marked as linked, so a later call
    // will not come back to connect it.
    if (table->selectionModel())
      QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                       [this, table] { selectionChanged(table); });
  }
}

void MacRowLists::selectionChanged(MacTable* table) {
  if (!table) return;
  const QString name = table->name();
  const int index = table->selectedIndex();
  const QVector<MacRow> list = _rows.value(name);
  // An emptied selection, or an index beyond the current rows, emits nothing, so listeners keep
  // showing the last picked row.
  if (index < 0 || index >= list.size()) return;
  if (MacQueueName(name)) table->viewport()->update();
  emit rowPicked(name, list.at(index));
}

// A second menu under the same key replaces the first.
void MacRowLists::addMenu(const QString& key, const MacRowMenu& menu) { _menus.insert(key, menu); }

void MacRowLists::openMenu(MacTable* table, int row) {
  if (!table) return;
  // prepareMenu gets only the menu, so the clicked row is left on the table for it and must be
  // stored before the call.
  table->setProperty("macClicked", row);
  if (auto* menu = table->menu()) prepareMenu(menu);
}

// Rebuilds the menu for the row stored by openMenu. It is emptied before the checks, so an early
// return leaves no items from the previous row.
void MacRowLists::prepareMenu(QMenu* menu) {
  if (!menu) return;
  // One style serves all the menus. setStyle does not take ownership, and the QPointer turns null
  // if the style is ever deleted, so that a new one is made.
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
  const QVector<MacRow> list = _rows.value(name);
  if (clicked < 0 || clicked >= list.size()) return;
  // Selects the clicked row so that the selection and the menu speak of the same one. The list was
  // copied above, so the row stays the clicked one even if a listener refills the list.
  table->selectIndex(clicked);
  const MacRow row = list.at(clicked);
  const QString lang = MacAppliedLang();

  // The table's own menu, else the menu of the row's kind, else the default.
  const QString key = _menus.contains(name) ? name : _menus.contains(row.kind) ? row.kind : QString();
  const MacRowMenu rowMenu = _menus.value(key);
  // A key nobody registered, the empty default included, yields a menu without functions, and so
  // no items.
  if (!rowMenu.items) return;
  const QString inkKind = rowMenu.inkKind.isEmpty() ? row.kind : rowMenu.inkKind;
  for (const MacMenuItem& item : rowMenu.items(row)) {
    // The suffix is appended untranslated. Act "Kick" with suffix "Anna" looks up the phrase "Kick
    // " with its trailing space, then adds "Anna".
    const QString title =
        item.suffix.isEmpty() ? MacPhrase(lang, item.act) : MacPhrase(lang, item.act + QLatin1Char(' ')) + item.suffix;
    // The payload holds the row itself, not its index, so a refill while the menu is open cannot
    // turn the choice onto another row.
    AddItem(menu, title, item.act, inkKind,
            QVariantMap {{QStringLiteral("menu"), key},
                         {QStringLiteral("act"), item.act},
                         {QStringLiteral("suffix"), item.suffix},
                         {QStringLiteral("extra"), item.extra},
                         {QStringLiteral("row"), QVariant::fromValue(row)}});
  }
}

// The reverse of the payload built in prepareMenu: it finds the menu by its key again and hands
// run the item and the row. An action without a row in its data is ignored.
void MacRowLists::runMenuItem(QAction* item) {
  if (!item) return;
  const QVariantMap payload = item->data().toMap();
  const QVariant rowValue = payload.value(QStringLiteral("row"));
  if (!rowValue.canConvert<MacRow>()) return;
  const MacRowMenu menu = _menus.value(payload.value(QStringLiteral("menu")).toString());
  if (!menu.run) return;
  menu.run(
      MacMenuItem {payload.value(QStringLiteral("act")).toString(), payload.value(QStringLiteral("suffix")).toString(),
                   payload.value(QStringLiteral("extra")).toMap()},
      rowValue.value<MacRow>());
}

MacTable* MacRowLists::tableOf(const QString& name) const {
  for (MacTable* t : _tables)
    if (t->name() == name) return t;
  return nullptr;
}

// The pointer leads into the list's own storage, so use it at once: fill, setRows or a new table
// can make it invalid.
const MacRow* MacRowLists::rowAt(const QString& name, int row) const {
  auto it = _rows.constFind(name);
  if (it == _rows.constEnd() || row < 0 || row >= it->size()) return nullptr;
  return &it->at(row);
}
