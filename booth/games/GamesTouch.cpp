/*
 * Builds the single view of the touch games and turns its controls into three keys of the start
 * body. The pop-up's stored id, not its shown text, decides both the help text and the game sent,
 * through touchGame(). The change handlers just refresh labels; addToStart() reads the controls as
 * they stand. buildViews() has to come before addToStart(), which reads the slider directly.
 */
#include "booth/games/GamesTouch.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/pane/PaneKit.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <algorithm>

MacTouchPane::MacTouchPane(const MacPaneDoors& doors, QObject* parent) : MacGamePane(doors, parent) {}

void MacTouchPane::buildViews() {
  _pick = new QComboBox;
  _pick->setObjectName(QStringLiteral("touchPick"));
  _pick->setFont(MacFont(13));
  const char* touchItems[][2] = {{"Snake", "snake"}, {"Pong", "pong"}, {"Breakout", "break"}};
  for (const auto& item : touchItems) {
    _pick->addItem(QString::fromLatin1(item[0]));
    // The id is stored beside the text because the two differ: Breakout is sent as break.
    _pick->setItemData(_pick->count() - 1, QString::fromLatin1(item[1]), kItemIdRole);
  }
  _pick->setCurrentIndex(0);
  // Wired after the first item is picked: touchModeChanged() writes to _help, which is made
  // further down.
  wire(_pick, &MacTouchPane::touchModeChanged);

  QLabel* caption = MacLabel(QStringLiteral("Round length (min)"));
  caption->setWordWrap(false);
  caption->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  _minutes = new QSlider(Qt::Horizontal);
  _minutes->setObjectName(QStringLiteral("touchMin"));
  _minutes->setToolTip(QStringLiteral("Round length (min)"));
  _minutes->setRange(0, 30);
  _minutes->setValue(0);
  _minutes->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  wire(_minutes, &MacTouchPane::roundLengthMoved);
  // Starts as Open to match the slider's 0, since the handler has not run yet.
  _minutesCap = MacLabel(QStringLiteral("Open"));
  _minutesCap->setWordWrap(false);
  _minutesCap->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  _minutesCap->setMinimumWidth(36);
  _minutesCap->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

  // touchHelpText() reads the pop-up, so the pop-up has to be filled first.
  _help = MacLabel(touchHelpText());
  _help->setObjectName(QStringLiteral("touch-help"));
  _help->setMinimumHeight(48);
  QPalette pal = _help->palette();
  pal.setColor(QPalette::WindowText, MacRgb(200, 198, 210));
  _help->setPalette(pal);

  addView(QStringLiteral("touch.play"),
          MacPaneScroll(MacTopColumn(
              {_pick, MacRowOf({caption, _minutes, _minutesCap}),
               flagRow(QStringLiteral("touchUnlimited"), QStringLiteral("Every tap counts"), false), _help},
              QMargins(10, 10, 10, 10), false)));
}

QString MacTouchPane::touchGame() const {
  // No pop-up, no selection and an item without an id all end as snake, so the start body never
  // carries an empty game.
  const QString id = _pick && _pick->currentIndex() >= 0 ? _pick->currentData(kItemIdRole).toString() : QString();
  return id.isEmpty() ? QStringLiteral("snake") : id;
}

QString MacTouchPane::touchHelpText() const {
  const QString id = touchGame();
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

void MacTouchPane::touchModeChanged(QWidget*) { MacSetCaption(_help, touchHelpText()); }

void MacTouchPane::roundLengthMoved(QWidget*) {
  // The handle's position is read here and in addToStart(), so the caption and the value sent
  // agree even in mid-drag.
  const int v = _minutes->sliderPosition();
  MacSetCaption(_minutesCap, v == 0 ? QStringLiteral("Open") : QString::number(v));
}

void MacTouchPane::show(const QString& kind, const QString& pane) {
  MacGamePane::show(kind, pane);
  if (kinds().contains(kind)) MacSetCaption(_help, touchHelpText());
}

// The kind is not looked at, so the same three keys are written whichever kind starts. A slider at
// 12 sends touchMin 12; at Open it sends 0.
void MacTouchPane::addToStart(QJsonObject& body, const QString&) const {
  body.insert("touchGame", touchGame());
  body.insert("touchMin", std::max(_minutes->sliderPosition(), 0));
  body.insert("touchUnlimited", kept(QStringLiteral("touchUnlimited")));
}
