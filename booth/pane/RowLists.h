#pragma once
// The booth's named row lists and the tables that show them: every booth
// table (a queue page's, a game pane's) is made here for its list name, shows
// that list's rows, and offers the row menu registered for it. A pane makes
// the tables it owns, refills their lists from the state it syncs, registers
// their menus and hears their selections; it touches no other pane's lists.
#include "booth/MacRow.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <optional>

class MacTable;

// Colours of a one-line table cell for a row of the named list: the text,
// and the background when the cell draws one (the race runners).
struct MacLineInk {
  QColor text;
  QColor background;  // invalid: none
};
MacLineInk MacLineInkFor(const QString& list, const QString& title, const QString& mark);
class QAction;
class QMenu;

// One item of a row menu: its act (English; shown through the booth phrases and
// followed by `suffix`), and what its handler needs beside the row.
struct MacMenuItem {
  QString act;
  QString suffix;
  QVariantMap extra;
};

// The row menu of one kind of row.
struct MacRowMenu {
  // The items a row offers; none: the row has no menu.
  std::function<QList<MacMenuItem>(const MacRow& row)> items;
  // What an item does for the row it was chosen on.
  std::function<void(const MacMenuItem& item, const MacRow& row)> run;
  // The kind the items are inked for; empty: the row's own kind.
  QString inkKind;
};

// Menu items of the given acts, in order.
QList<MacMenuItem> MacMenuItems(const QStringList& acts);

// A row of a list from one JSON item of the state, and the full text a
// detail field shows for a row.
MacRow MacRowFrom(const QJsonObject& item, const QString& kind);
QString MacFullLine(const MacRow* row);

class MacRowLists : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~MacRowLists() override;

  // A new table showing the named list (made empty when it is new).
  MacTable* table(const QString& name);
  // Refills a list from JSON items (at most kTableRowsMax rows) and reloads its tables.
  void fill(const QString& name, const QJsonArray& items, const QString& kind);
  // Reloads every table showing the named list (selection kept by row id).
  void reload(const QString& name);
  // The selected row of the named list's table.
  std::optional<MacRow> selected(const QString& name) const;
  // Queue cards show the request list's lock.
  void setLocked(bool locked);
  bool locked() const { return _locked; }

  // The row-menu table: the menu of a row is looked up by its table's name,
  // then by the row's kind, then under the empty key (the default menu).
  void addMenu(const QString& key, const MacRowMenu& menu);
  // A right click on a row (-1: below the last) of a table: fills its menu.
  void openMenu(MacTable* table, int row);
  void prepareMenu(QMenu* menu);
  void runMenuItem(QAction* item);
  // Hooks up tables made since the last call (menus, selection).
  void linkTables();
  // A table's selection changed: emits rowPicked for its selected row.
  void selectionChanged(MacTable* table);

  // The rows of the named list (none for a list never made).
  QVector<MacRow> rows(const QString& name) const { return _rows.value(name); }
  // Row `row` of the named list as the list holds it; nullptr past its end.
  const MacRow* rowAt(const QString& name, int row) const;
  // A list of that name was made (by its first table).
  bool has(const QString& name) const { return _rows.contains(name); }
  // Puts rows a pane built itself in its list; its tables reload when it asks.
  void setRows(const QString& name, const QVector<MacRow>& rows) { _rows.insert(name, rows); }
  // Every table made here that still exists, oldest first.
  const QList<MacTable*>& tables() const { return _tables; }
  // The table showing the named list made first; nullptr when there is none.
  MacTable* tableOf(const QString& name) const;

 signals:
  void rowPicked(const QString& list, const MacRow& row);

 private:
  bool _locked = false;
  QHash<QString, QVector<MacRow>> _rows;
  QList<MacTable*> _tables;
  QHash<QString, MacRowMenu> _menus;
};
