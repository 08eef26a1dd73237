// The race game's panes and runners: the set-up sliders and the runner list,
// and the faces of the runners, changed by tapping a racer, then an emoji.
// Runners sharing a face take their lane colour, as on the TV.
#include "booth/BoothCommon.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace {

const char* const kPalette[24] = {"🐎",    "🦓", "🦄", "🐪", "🐘", "🦒", "🦘", "🦙",
                                  "🐅",    "🦁", "🐮",    "🐷", "🐸", "🐧",    "🦆", "🦅",
                                  "🏎", "🚗",    "🚙",    "🚕", "🚓", "🛻", "🏍", "🛵"};

QColor Lane(int i) {
  static const QColor lanes[8] = {MacRgb(225, 29, 72),  MacRgb(37, 99, 235),  MacRgb(234, 179, 8),
                                  MacRgb(22, 163, 74),  MacRgb(124, 58, 237), MacRgb(234, 88, 12),
                                  MacRgb(219, 39, 119), MacRgb(13, 148, 136)};
  return lanes[((i % 8) + 8) % 8];
}

const QColor kIdle = QColor::fromRgbF(0.165f, 0.165f, 0.11f);
const QColor kUsed = QColor::fromRgbF(0.086f, 0.471f, 0.282f);
const QColor kPicked = QColor::fromRgbF(0.98f, 0.8f, 0.082f);
const QColor kRepeat = QColor::fromRgbF(0.525f, 0.937f, 0.675f);
const QColor kPlain = QColor::fromRgbF(0.275f, 0.275f, 0.306f);

void Paint(MacBtn* b, bool on, const QColor& fill, const QColor& edge) {
  b->setOnColor(fill);
  b->setEdgeColor(edge);
  b->setInkColor(QColor(Qt::white));
  b->setOn(on);
  b->update();
}

}  // namespace

void MacBoothController::buildRacePanes() {
  QLineEdit* prize = gField(QStringLiteral("horsePrize"), QString());
  prize->setPlaceholderText(QStringLiteral("Prize"));
  MacTable* runners = tableNamed(QStringLiteral("runner"));
  putTopPane(
      QStringLiteral("horserace.play"),
      {label(QStringLiteral("Prize (optional)")), prize,
       sliderRow(QStringLiteral("horseJoin"), QStringLiteral("Join time (min)"), 1, 10, 2),
       sliderRow(QStringLiteral("betSec"), QStringLiteral("Time to pick (sec)"), 15, 90, 45),
       sliderRow(QStringLiteral("horses"), QStringLiteral("Runners"), 4, 8, 6),
       sliderRow(QStringLiteral("raceSec"), QStringLiteral("Race length (sec)"), 10, 120, 16),
       label(QStringLiteral("Right-click a person to remove them, or confirm a winner.")), scrollTable(runners)});

  QList<QWidget*> views {label(QStringLiteral("Tap a racer, then an emoji. A repeat takes that bar's colour."))};
  _horseRacers.clear();
  _horseRacerRows.clear();
  for (int r = 0; r < 4; ++r) {
    QList<QWidget*> pair;
    for (int i = 2 * r; i < 2 * r + 2; ++i) {
      MacBtn* b = button(_horseFaces.value(i, QStringLiteral("🐎")), &MacBoothController::horseRacerTap);
      b->setObjectName(QStringLiteral("racer-%1").arg(i));
      b->setProperty("tag", i);
      _horseRacers << b;
      pair << b;
    }
    QWidget* line = row(pair);
    _horseRacerRows << line;
    views << line;
  }
  _horsePalette.clear();
  for (int line = 0; line < 3; ++line) {
    QList<QWidget*> eight;
    for (int k = line * 8; k < line * 8 + 8; ++k) {
      MacBtn* b = button(QString::fromUtf8(kPalette[k]), &MacBoothController::horsePaletteTap);
      b->setObjectName(QStringLiteral("palette-%1").arg(k));
      b->setProperty("tag", k);
      _horsePalette << b;
      eight << b;
    }
    views << row(eight);
  }
  putTopPane(QStringLiteral("horserace.runners"), views);
  paintHorseFaces();
}

int MacBoothController::horseCount() const { return std::clamp(slide(QStringLiteral("horses"), 6), 4, 8); }

void MacBoothController::paintHorseFaces() {
  const int n = horseCount();
  if (_horsePick < 0 || _horsePick >= n) _horsePick = 0;
  QHash<QString, int> shown;
  for (int i = 0; i < n && i < _horseFaces.size(); ++i)
    if (!_horseFaces.at(i).isEmpty()) ++shown[_horseFaces.at(i)];
  for (int i = 0; i < _horseRacers.size(); ++i) {
    MacBtn* b = _horseRacers.at(i);
    const QString face = _horseFaces.value(i);
    b->setTitle(face.isEmpty() ? QStringLiteral("🐎") : face);
    b->setHidden(i >= n);
    const bool repeat = !face.isEmpty() && i < n && shown.value(face) >= 2;
    const bool picked = i == _horsePick;
    Paint(b, picked || repeat, repeat ? Lane(i) : kIdle, picked ? kPicked : repeat ? kRepeat : kPlain);
  }
  for (int r = 0; r < _horseRacerRows.size(); ++r) {
    bool any = false;
    for (int i = 2 * r; i < 2 * r + 2 && i < _horseRacers.size(); ++i) any = any || !_horseRacers.at(i)->isHidden();
    _horseRacerRows.at(r)->setHidden(!any);
  }
  const QString current = _horsePick < _horseFaces.size() ? _horseFaces.at(_horsePick) : QString();
  for (MacBtn* b : _horsePalette) {
    const QString t = b->title();
    const bool isCurrent = !current.isEmpty() && t == current;
    const bool used = !t.isEmpty() && shown.contains(t);
    Paint(b, isCurrent || used, used ? kUsed : kIdle, isCurrent ? kPicked : used ? kRepeat : kPlain);
  }
}

void MacBoothController::horseRacerTap(QWidget* sender) {
  const int t = sender ? sender->property("tag").toInt() : -1;
  if (t < 0 || t >= _horseFaces.size()) return;
  _horsePick = t;
  paintHorseFaces();
}

void MacBoothController::horsePaletteTap(QWidget* sender) {
  if (_horsePick < 0 || _horsePick >= _horseFaces.size()) _horsePick = 0;
  if (_horseFaces.isEmpty()) return;
  auto* b = qobject_cast<MacBtn*>(sender);
  const QString face = b && !b->title().isEmpty() ? b->title() : QStringLiteral("🐎");
  _horseFaces[static_cast<int>(_horsePick)] = face;
  paintHorseFaces();
}
