// The touch games: the game pop-up, the round length and "Every tap counts",
// the help of the chosen game, and the shared buttons stood in a column
// beside the game (Begin, Start, then Pause and End side by side; no Next).
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesCommon.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

void MacBoothController::buildTouchPane() {
  if (_touchPick) wire(_touchPick, &MacBoothController::touchModeChanged);

  QLabel* caption = label(QStringLiteral("Round length (min)"));
  caption->setWordWrap(false);
  caption->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(QStringLiteral("touchMin"));
  slider->setToolTip(QStringLiteral("Round length (min)"));
  slider->setRange(0, 30);
  slider->setValue(0);
  slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  wire(slider, &MacBoothController::gameSlide);
  _sliders.insert(QStringLiteral("touchMin"), slider);
  QLabel* value = label(QStringLiteral("Open"));
  value->setWordWrap(false);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  value->setMinimumWidth(36);
  value->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  _sliderCaps.insert(QStringLiteral("touchMin"), value);

  _touchHelp = label(touchHelpText());
  _touchHelp->setMinimumHeight(48);
  QPalette pal = _touchHelp->palette();
  pal.setColor(QPalette::WindowText, MacRgb(200, 198, 210));
  _touchHelp->setPalette(pal);

  putTopPane(QStringLiteral("touch.play"),
             {_touchPick, row({caption, slider, value}),
              flagRow(QStringLiteral("touchUnlimited"), QStringLiteral("Every tap counts"), false), _touchHelp});
}

QString MacBoothController::touchHelpText() const {
  const QString id =
      _touchPick && _touchPick->currentIndex() >= 0 ? _touchPick->currentData(kItemIdRole).toString() : QString();
  if (id == QLatin1String("pong"))
    return QStringLiteral(
        "Up and down move the paddle. The first round waits 30 seconds so the room can open the QR code. A loss "
        "shows the score, then the next round. End game stops it and shows the score.");
  if (id == QLatin1String("break"))
    return QStringLiteral(
        "Left and right move the paddle. Clear the bricks. The first round waits 30 seconds so the room can open the "
        "QR code. A loss shows the score, then the next round. End game stops it and shows the score.");
  return QStringLiteral(
      "Arrows steer. Centre boosts. The first round waits 30 seconds so the room can open the QR code. A loss shows "
      "the score for 10 seconds, then the next round. End game stops it and shows the score.");
}

void MacBoothController::touchModeChanged(QWidget*) {
  if (_touchHelp) MacSetCaption(_touchHelp, touchHelpText());
}

void MacBoothController::fillStack(QWidget* stack, const QList<QWidget*>& views) {
  auto* box = stack ? qobject_cast<QBoxLayout*>(stack->layout()) : nullptr;
  if (!box) return;
  while (QLayoutItem* item = box->takeAt(0)) delete item;
  for (QWidget* v : views)
    if (v) box->addWidget(v, 1);
}

void MacBoothController::clearTouchSpans() {
  for (QWidget* v : _touchSpans)
    if (v)
      v->setSizePolicy(static_cast<QSizePolicy::Policy>(v->property("macSpanPolicy").toInt()),
                       v->sizePolicy().verticalPolicy());
  _touchSpans.clear();
}

void MacBoothController::span(QWidget* view, QWidget* other) {
  if (!view || !other) return;
  // As wide as the holder: the view takes the holder's full width until the
  // tie is cleared, which gives it back its own way of sizing.
  view->setProperty("macSpanPolicy", static_cast<int>(view->sizePolicy().horizontalPolicy()));
  view->setSizePolicy(QSizePolicy::Expanding, view->sizePolicy().verticalPolicy());
  _touchSpans << view;
}

void MacBoothController::layoutTouchActions() {
  QWidget* page = _pages.value(QStringLiteral("games"));
  QWidget* actions = findId(QStringLiteral("game-actions"), page);
  QWidget* column = findId(QStringLiteral("touch-actions"), page);
  QWidget* half = findId(QStringLiteral("touch-half"), page);
  QWidget* begin = findId(QStringLiteral("game-begin"), page);
  QWidget* start = findId(QStringLiteral("game-start"), page);
  QWidget* pause = findId(QStringLiteral("pause"), page);
  QWidget* next = findId(QStringLiteral("game-next"), page);
  QWidget* end = findId(QStringLiteral("game-end"), page);
  auto isStack = [](QWidget* w) { return w && qobject_cast<QBoxLayout*>(w->layout()); };
  if (!isStack(actions) || !isStack(column) || !isStack(half) || !begin || !start || !pause || !next || !end) return;
  auto holds = [](QWidget* stack, QWidget* v) { return stack->layout()->indexOf(v) >= 0; };

  if (_gameKind == QLatin1String("touch")) {
    if (!(holds(column, begin) && holds(half, pause))) {
      clearTouchSpans();
      fillStack(column, {begin, start, half});
      fillStack(half, {pause, end});
      fillStack(actions, {next});
      span(begin, column);
      span(start, column);
      span(half, column);
    }
    actions->hide();
    column->show();
    half->show();
    next->hide();
  } else {
    if (!(holds(actions, begin) && holds(actions, pause))) {
      clearTouchSpans();
      fillStack(actions, {begin, start, pause, next, end});
      fillStack(half, {});
      fillStack(column, {half});
    }
    actions->show();
    column->hide();
  }
}
