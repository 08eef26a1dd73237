#pragma once
// Small views that settle how the booth's pages size, scroll and show rows.
#include "booth/MacRow.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QWidget>

class MacRowLists;
class QMenu;

// The booth window's content: prefers 1020 x 720.
class MacClip : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override { return QSize(1020, 720); }
};

// A row of buttons that share its width equally; its natural width gives
// every button the width of the widest.
class MacEqualRow : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

// A page root; its labels wrap at their own width, never below 160.
class MacPageHost : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// A scroll view without a preferred size of its own.
class MacFillScroll : public QScrollArea {
  Q_OBJECT
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return QSize(40, 40); }
};

// A one-line label that cuts its text at the end with an ellipsis.
class MacLineLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override { return QSize(10, QLabel::minimumSizeHint().height()); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The rows of one named booth list.
class MacRowModel : public QAbstractListModel {
  Q_OBJECT
 public:
  MacRowModel(MacRowLists* lists, const QString& name, QObject* parent);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const MacRow* rowAt(int row) const;
  void reset();

 private:
  MacRowLists* _lists;
  QString _name;
};

// Width of a one-line cell's title: its whole natural width (never cut),
// at most two thirds of the cell when a detail follows it.
int MacLineTitleWidth(const QFont& font, const QString& title, bool withDetail, int cellWidth);

// Draws queue cards, or one-line cells for the other lists.
class MacRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  MacRowDelegate(MacRowLists* lists, bool queue, QObject* parent);
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  MacRowLists* _lists;
  bool _queue;
};

// A booth table: one column of rows from the row list of its name.
class MacTable : public QListView {
  Q_OBJECT
 public:
  MacTable(MacRowLists* lists, const QString& name, QWidget* parent = nullptr);
  QString name() const { return objectName(); }
  MacRowModel* rowModel() const { return _model; }
  // Reloads the rows; the selected row stays selected by its id when it is
  // still in the list (a refill never moves the selection onto another row).
  void reload();
  int selectedIndex() const;
  void selectIndex(int row);
  QString selectedRid() const;
  // The row menu titled with the table's name; the row-menu code fills it
  // when the DJ right-clicks (customContextMenuRequested).
  QMenu* menu() const { return _menu; }
  void setMenu(QMenu* menu) { _menu = menu; }

 private:
  MacRowModel* _model;
  QString _pickedRid;
  QMenu* _menu = nullptr;
};
