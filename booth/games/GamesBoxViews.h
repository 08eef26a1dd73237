#pragma once
// The views of Open the Box: the prize editor and the board of a running game.
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

// The Open the Box prize editor: the prize fields in two columns, blue (the
// first half) and red.
class MacBoxPrizes : public QWidget {
 public:
  using QWidget::QWidget;
  QList<QLineEdit*> fields() const { return _fields; }
  void setFields(const QList<QLineEdit*>& fields);
  int count() const { return _count; }
  void setCount(int count);
  int rowsFor() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();
  QList<QLineEdit*> _fields;
  int _count = 8;
};

// The Open the Box board: one cell per box; a click on a box that can be
// opened calls pick with its number.
class MacBoxBoard : public QWidget {
 public:
  explicit MacBoxBoard(QWidget* parent = nullptr);
  QJsonArray cells() const { return _cells; }
  void setCells(const QJsonArray& cells);
  QString phase() const { return _phase; }
  void setPhase(const QString& phase);
  bool showPrizes() const { return _showPrizes; }
  void setShowPrizes(bool on);
  void setPick(std::function<void(int)> pick) { _pick = std::move(pick); }
  // The columns and rows of a board of n boxes.
  static std::array<int, 2> gridFor(int n);
  // The text of one cell and whether it can be clicked (rebuilt at every paint).
  static QString cellText(const QJsonObject& cell, int position, bool showPrizes);
  QList<QRectF> hits() const { return _hits; }
  QList<int> hitNumbers() const { return _hitN; }
  // Lays the cells out for the current size (paint does it too).
  void layoutHits();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QJsonArray _cells;
  QString _phase;
  bool _showPrizes = false;
  std::function<void(int)> _pick;
  QList<QRectF> _hits;
  QList<int> _hitN;
};
