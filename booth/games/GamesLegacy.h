#pragma once
// Transitional: the games that have not become classes of their own yet are
// served to the Games tab by this adapter, which still calls the controller
// (its panes, their start keys and refusals, their painters). Each game that
// moves into its own MacGamePane leaves kinds() here; the adapter and the
// controller members it calls go once the last one has moved.
#include "booth/games/GamePane.h"

class MacBoothController;

class MacControllerGames : public MacGamePane {
  Q_OBJECT
 public:
  MacControllerGames(const MacPaneDoors& doors, MacBoothController& booth, QObject* parent = nullptr);

  QStringList kinds() const override;
  QStringList panes(const QString& kind) const override;
  QString pickPane(const QString& kind) override;
  void show(const QString& kind, const QString& pane) override;
  void addToStart(QJsonObject& body, const QString& kind) const override;
  bool readyToStart(const QString& kind) override;

 private:
  void buildViews() override;
  void syncState(const QJsonObject& state) override;

  MacBoothController& _booth;
};
