#pragma once
// The bingo number board: a grid of 15, 30, 75 or 90 numbered cells, the
// called ones yellow and the last one orange.
#include <QSet>
#include <QWidget>
#include <array>

class MacBingoBoard : public QWidget {
 public:
  explicit MacBingoBoard(QWidget* parent = nullptr);
  int balls() const { return _balls; }
  void setBalls(int balls);
  int last() const { return _last; }
  void setLast(int last);
  QSet<int> called() const { return _called; }
  void setCalled(const QSet<int>& called);
  // The ball count n stands for: 15, 30, 75 or 90 as they are, any other as 90.
  static int countOf(qint64 n) { return n == 15 || n == 30 || n == 75 || n == 90 ? static_cast<int>(n) : 90; }
  // The columns and rows of a board of n balls (any other n as 90).
  static std::array<int, 2> gridFor(int balls);
  // Where number k (from 1) is drawn at the current size.
  QRectF cellRect(int k) const;
  // The numbers' font at the current size, in pixels like the cells, so the
  // widest number stays inside its cell on any screen.
  QFont numberFont() const;
  QSize sizeHint() const override { return QSize(400, 140); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _balls = 90;
  int _last = 0;
  QSet<int> _called;
};
