#pragma once
// The touch games: the game pop-up (snake, pong, breakout), the round length
// ("Open" at 0) and "Every tap counts", and the help of the chosen game. The
// tab stands its shared buttons in a column beside the game.
#include "booth/games/GamePane.h"

class QComboBox;
class QLabel;
class QSlider;

class MacTouchPane : public MacGamePane {
  Q_OBJECT
 public:
  explicit MacTouchPane(const MacPaneDoors& doors, QObject* parent = nullptr);

  QStringList kinds() const override { return {QStringLiteral("touch")}; }
  void show(const QString& kind, const QString& pane) override;
  void addToStart(QJsonObject& body, const QString& kind) const override;

 private:
  void buildViews() override;
  QString touchGame() const;
  QString touchHelpText() const;
  void touchModeChanged(QWidget* sender);
  void roundLengthMoved(QWidget* sender);

  QComboBox* _pick = nullptr;
  QSlider* _minutes = nullptr;
  QLabel *_minutesCap = nullptr, *_help = nullptr;
};
