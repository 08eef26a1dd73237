#pragma once
// The race: the prize, the join, pick and race times, the runner count and
// the runner list with its row menu (remove a guest, confirm a winner), and
// the runners' faces, changed by tapping a racer, then an emoji. Runners
// sharing a face take their lane colour, as on the TV.
#include "booth/games/GamePane.h"

#include <QList>

class MacBtn;

class MacRacePane : public MacGamePane {
  Q_OBJECT
 public:
  explicit MacRacePane(const MacPaneDoors& doors, QObject* parent = nullptr);

  QStringList kinds() const override { return {QStringLiteral("horserace")}; }
  QStringList panes(const QString& kind) const override;
  void addToStart(QJsonObject& body, const QString& kind) const override;

  // An action on the selected runner by its identifier ("remove-runner",
  // "confirm-winner"), as an outside driver sends it; false: not one of them.
  bool runnerAct(const QString& ident);

  // The racer buttons, their rows, the palette, the faces and the picked racer.
  QList<MacBtn*> racers() const { return _horseRacers; }
  QList<QWidget*> racerRows() const { return _horseRacerRows; }
  QList<MacBtn*> palette() const { return _horsePalette; }
  QStringList faces() const { return _horseFaces; }
  qint64 pickedRacer() const { return _horsePick; }
  // Gives the racers these faces (an empty or missing one races as the horse).
  void setFaces(const QStringList& faces);

 private:
  void buildViews() override;
  void syncState(const QJsonObject& state) override;
  void slid(const QString& key, int value) override;

  void buildRacePanes();
  int horseCount() const;
  void paintHorseFaces();
  void horseRacerTap(QWidget* sender);
  void horsePaletteTap(QWidget* sender);

  QStringList _horseFaces;
  qint64 _horsePick = 0;
  QList<MacBtn*> _horseRacers, _horsePalette;
  QList<QWidget*> _horseRacerRows;
};
