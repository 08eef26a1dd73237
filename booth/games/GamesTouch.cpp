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
