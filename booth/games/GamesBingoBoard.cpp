/*
 * Paints the numbers as a centred grid whose geometry is worked out from the widget's size at each
 * paint. The setters store a value and ask for a repaint, which Qt does later, so several changes
 * in a row can share one. Painting takes the font and each cell from the same size rule, and a
 * count the board doesn't know is drawn as 90.
 */
#include "booth/games/GamesBingoBoard.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

MacBingoBoard::MacBingoBoard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("bingo-board"));
  setMinimumHeight(64);
  setMaximumHeight(140);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void MacBingoBoard::setBalls(int balls) {
  _balls = balls;
  update();
}
void MacBingoBoard::setLast(int last) {
  _last = last;
  update();
}
void MacBingoBoard::setCalled(const QSet<int>& called) {
  _called = called;
  update();
}

std::array<int, 2> MacBingoBoard::gridFor(int balls) {
  switch (balls) {
    case 15: return {5, 3};
    case 30: return {10, 3};
    case 75: return {15, 5};
    default: return {10, 9};
  }
}

QRectF MacBingoBoard::cellRect(int k) const {
  const int count = countOf(_balls);
  const auto [cols, rows] = gridFor(count);
  const double w = width(), h = height();
  // The tighter direction decides the cell. At 400 by 140 with 90 balls, width allows 36.7 and
  // height (140 - 30) / 9 = 12.2, so cells are 12.2 wide.
  double cell = std::min(std::max(w - 3.0 * (cols + 1), 1.0) / cols, std::max(h - 3.0 * (rows + 1), 1.0) / rows);
  cell = std::clamp(cell, 12.0, 28.0);
  const double left = std::max(0.0, (w - (cols * cell + 3.0 * (cols - 1))) / 2);
  const double top = std::max(0.0, (h - (rows * cell + 3.0 * (rows - 1))) / 2);
  const int i = k - 1;
  return QRectF(left + (i % cols) * (cell + 3), top + (i / cols) * (cell + 3), cell, cell);
}

QFont MacBingoBoard::numberFont() const {
  const double cell = cellRect(1).width();
  QFont f = font();
  f.setWeight(QFont::DemiBold);
  // Sized in pixels against the cell (itself in pixels), then made smaller
  // while the widest number of the board would touch the cell's edges.
  const QString widest = countOf(_balls) >= 10 ? QStringLiteral("88") : QStringLiteral("8");
  // A 28 pixel cell starts at 14. The search ends at 6 even if the number is still too wide.
  for (int px = std::clamp(static_cast<int>(0.5 * cell), 6, 16); px >= 6; --px) {
    f.setPixelSize(px);
    const QFontMetricsF m(f);
    if (m.horizontalAdvance(widest) <= cell - 2 && m.height() <= cell) break;
  }
  return f;
}

void MacBingoBoard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(16, 16, 22));
  p.setFont(numberFont());
  const int count = countOf(_balls);
  for (int k = 1; k <= count; ++k) {
    const QRectF r = cellRect(k);
    // Zero means no number yet. The last number is tested before the called ones, so it stays
    // orange.
    const bool last = _last > 0 && k == _last;
    const bool called = _called.contains(k);
    p.fillRect(r, last ? QColor(255, 122, 24) : called ? QColor(250, 204, 21) : QColor(42, 42, 54));
    p.setPen(last || called ? QColor(20, 16, 8) : QColor(170, 170, 184));
    p.drawText(r, Qt::AlignCenter, QString::number(k));
  }
}
