/*
 * Draws the two Open the Box widgets and places what is in them. MacBoxPrizes lays ready-made line
 * edits over a blue and a red panel, and does so again whenever the fields, the count or the size
 * change. MacBoxBoard paints a grid of cells from JSON; its setters only store a value and ask for
 * a repaint, and the repaint rebuilds the click areas that mouseReleaseEvent searches. In both
 * widgets the painting repeats the layout's arithmetic, so the two must be changed together.
 */
#include "booth/games/GamesBoxViews.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

void MacBoxPrizes::setFields(const QList<QLineEdit*>& fields) {
  _fields = fields;
  place();
}

void MacBoxPrizes::setCount(int count) {
  _count = std::clamp(count, 4, 20);
  updateGeometry();
  place();
  update();
}

int MacBoxPrizes::rowsFor() const {
  const int n = _count < 4 ? 8 : std::min(_count, 20);
  // An odd count gives the extra row to blue: 9 prizes make 5 rows, so fields 0 to 4 are blue and
  // 5 to 8 red.
  return (n + 1) / 2;
}

// Each row takes 28 pixels, and 30 more cover the heading and the lower edge: 8 prizes need 4 * 28
// + 30 = 142.
QSize MacBoxPrizes::sizeHint() const { return QSize(240, rowsFor() * 28 + 30); }

void MacBoxPrizes::resizeEvent(QResizeEvent*) { place(); }

void MacBoxPrizes::place() {
  const double w = width();
  // At width 240 the gap is 20 and each column 110, so fields are 98 wide and the red ones start
  // at 110 + 20 + 6 = 136.
  const double gap = std::max(w / 12.0, 12.0);
  const double c = std::max((w - gap) / 2.0, 48.0);
  const int fieldWidth = static_cast<int>(std::max(c - 12, 24.0));
  const int rows = rowsFor();
  for (int i = 0; i < _fields.size(); ++i) {
    QLineEdit* f = _fields.at(i);
    if (!f) continue;
    // Fields past the count are only hidden; they keep their text for when the count goes up
    // again.
    f->setHidden(i >= _count);
    const bool left = i < rows;
    const int p = left ? i : i - rows;
    const double x = left ? 6 : c + gap + 6;
    f->setGeometry(static_cast<int>(x), p * 28 + 22, fieldWidth, 24);
  }
}

void MacBoxPrizes::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The same gap and column width as in place(), or the fields would not sit on their panels.
  const double w = width();
  const double gap = std::max(w / 12.0, 12.0);
  const double c = std::max((w - gap) / 2.0, 48.0);
  const double h = height();
  auto panel = [&](const QRectF& r, const QColor& fill, const QColor& frame, const QString& word, const QColor& ink) {
    p.fillRect(r, fill);
    p.setPen(QPen(frame, 3));
    p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
    QFont f = MacFont(11, QFont::Bold);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRectF(r.x(), 2, c, 16), Qt::AlignCenter, word);
  };
  panel(QRectF(0, 0, c, h), QColor::fromRgbF(0.047f, 0.11f, 0.251f), QColor::fromRgbF(0.275f, 0.549f, 1),
        QStringLiteral("BLUE"), QColor::fromRgbF(0.627f, 0.784f, 1));
  panel(QRectF(c + gap, 0, c, h), QColor::fromRgbF(0.188f, 0.055f, 0.071f), QColor::fromRgbF(0.863f, 0.251f, 0.282f),
        QStringLiteral("RED"), QColor::fromRgbF(1, 0.667f, 0.667f));
}

// Qt no longer clears the background for this widget, so paintEvent has to fill the whole area
// itself, which it does first.
MacBoxBoard::MacBoxBoard(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void MacBoxBoard::setCells(const QJsonArray& cells) {
  _cells = cells;
  update();
}

void MacBoxBoard::setPhase(const QString& phase) {
  _phase = phase;
  update();
}

void MacBoxBoard::setShowPrizes(bool on) {
  _showPrizes = on;
  update();
}

std::array<int, 2> MacBoxBoard::gridFor(int n) {
  // Rows are rounded up: 8 boxes get 3 columns and (8 + 2) / 3 = 3 rows, 20 boxes get 5 columns
  // and 4 rows.
  const int columns = n < 5 ? 2 : n < 10 ? 3 : n < 17 ? 4 : 5;
  return {columns, std::max((n + columns - 1) / columns, 1)};
}

QString MacBoxBoard::cellText(const QJsonObject& cell, int position, bool showPrizes) {
  const QJsonValue nValue = cell.value(QStringLiteral("n"));
  // A cell without a number is numbered by its place, counting from 1. layoutHits follows the same
  // rule, so a click sends the number shown.
  const int number = nValue.isDouble() ? static_cast<int>(nValue.toDouble()) : position + 1;
  QString text = cell.value(QStringLiteral("mine")).toBool() ? QStringLiteral("Players Box") : QString::number(number);
  // While prizes are shown, an opened box is not labelled as such; only its colours tell.
  if (showPrizes) {
    const QString prize = MacStr(cell.value(QStringLiteral("prize")));
    if (!prize.isEmpty()) text += QLatin1Char('\n') + prize;
  } else if (cell.value(QStringLiteral("open")).toBool()) {
    text += QStringLiteral("\nopened");
  }
  return text;
}

void MacBoxBoard::layoutHits() {
  _hits.clear();
  _hitN.clear();
  const int n = static_cast<int>(_cells.size());
  if (n == 0) return;
  const auto [columns, rows] = gridFor(n);
  const double w = std::max((width() - (columns + 1) * 6.0) / columns, 18.0);
  const double h = std::max((height() - (rows + 1) * 6.0) / rows, 18.0);
  for (int i = 0; i < n; ++i) {
    const QJsonObject cell = _cells.at(i).toObject();
    const QRectF r((i % columns) * (w + 6) + 6, (i / columns) * (h + 6) + 6, w, h);
    const QJsonValue nValue = cell.value(QStringLiteral("n"));
    const int number = nValue.isDouble() ? static_cast<int>(nValue.toDouble()) : i + 1;
    // Only a closed box that is not the player's own can be clicked, and only in the play phase;
    // in other phases both lists stay empty.
    if (!cell.value(QStringLiteral("open")).toBool() && !cell.value(QStringLiteral("mine")).toBool() &&
        _phase == QLatin1String("play")) {
      _hits << r;
      _hitN << number;
    }
  }
}

void MacBoxBoard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor::fromRgbF(0.047f, 0.039f, 0.055f));
  layoutHits();
  const int n = static_cast<int>(_cells.size());
  if (n == 0) {
    p.setFont(MacFont(13));
    p.setPen(QColor::fromRgbF(0.604f, 0.604f, 0.651f));
    p.drawText(rect(), Qt::AlignCenter, MacPhrase(MacAppliedLang(), QStringLiteral("Start a game to see the boxes.")));
    return;
  }
  const auto [columns, rows] = gridFor(n);
  // Must give the same rectangles as layoutHits, or clicks would land on a different box from the
  // one drawn.
  const double w = std::max((width() - (columns + 1) * 6.0) / columns, 18.0);
  const double h = std::max((height() - (rows + 1) * 6.0) / rows, 18.0);
  p.setFont(MacFont(12, QFont::DemiBold));
  for (int i = 0; i < n; ++i) {
    const QJsonObject cell = _cells.at(i).toObject();
    const bool opened = cell.value(QStringLiteral("open")).toBool();
    const bool mine = cell.value(QStringLiteral("mine")).toBool();
    const QRectF r((i % columns) * (w + 6) + 6, (i / columns) * (h + 6) + 6, w, h);
    p.fillRect(r, opened ? QColor::fromRgbF(0.11f, 0.11f, 0.133f) : QColor::fromRgbF(0.165f, 0.102f, 0.063f));
    p.setPen(mine ? QPen(QColor::fromRgbF(1, 0.478f, 0.094f), 2) : QPen(QColor::fromRgbF(0.353f, 0.275f, 0.188f), 1));
    p.drawRect(r);
    p.setPen(opened ? QColor::fromRgbF(0.627f, 0.627f, 0.667f) : QColor::fromRgbF(1, 0.925f, 0.824f));
    p.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, cellText(cell, i, _showPrizes));
  }
}

void MacBoxBoard::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  // The two lists run in step: entry i of _hitN is the number for rectangle i. A click in a gap or
  // on a box without a hit area does nothing.
  for (int i = 0; i < _hits.size() && i < _hitN.size(); ++i) {
    if (!_hits.at(i).contains(at)) continue;
    if (_pick) _pick(_hitN.at(i));
    return;
  }
}
