#pragma once
// The prize wheel: twelve wedge fields (a blank one is no wedge), the spin
// time and the result line, kept in the user defaults; the tab's Next button
// spins it.
#include "booth/games/GamePane.h"

#include <QList>

class QLabel;
class QLineEdit;

class MacWheelPane : public MacGamePane {
  Q_OBJECT
 public:
  explicit MacWheelPane(const MacPaneDoors& doors, QObject* parent = nullptr);

  QStringList kinds() const override { return {QStringLiteral("wheel")}; }
  void show(const QString& kind, const QString& pane) override;
  void addToStart(QJsonObject& body, const QString& kind) const override;
  bool readyToStart(const QString& kind) override;
  bool next(const QString& kind) override;

  // The wedge fields in order and the result line.
  QList<QLineEdit*> wedgeFields() const { return _wedgeFields; }
  const QLabel* winLine() const { return _wheelWin; }

 private:
  void buildViews() override;
  void syncState(const QJsonObject& state) override;
  void slid(const QString& key, int value) override;

  void buildWheelPane();
  // Moves the typed wedges up over blank rows, in their order.
  void closeWedgeGaps();
  void saveWheelSetup();
  void wedgeFocus(QWidget* sender);
  // The spin time the slider shows, in seconds (3 to 20).
  int spinSeconds() const;
  void syncWheelChrome();

  QJsonObject _state;
  bool _picked = false;
  QList<QLineEdit*> _wedgeFields;
  QLabel* _wheelWin = nullptr;
};
