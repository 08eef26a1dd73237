#pragma once
// The raffle: up to six coloured tickets with a number range each (or slips
// of several numbers), the bar seconds and the TV tallies, kept in the user
// defaults; the tab's Next button draws a winner.
#include "booth/games/GamePane.h"

#include <QList>
#include <array>

class QLabel;
class QSlider;

class MacRafflePane : public MacGamePane {
  Q_OBJECT
 public:
  explicit MacRafflePane(const MacPaneDoors& doors, QObject* parent = nullptr);

  QStringList kinds() const override { return {QStringLiteral("raffle")}; }
  void show(const QString& kind, const QString& pane) override;
  void addToStart(QJsonObject& body, const QString& kind) const override;
  bool readyToStart(const QString& kind) override;
  std::optional<MacNextLook> nextLook(const QJsonObject& state) const override;
  bool next(const QString& kind) override;
  void languageChanged(const QString& lang) override;

  // The tickets shown, the one whose colour chips are open (-1: none), a ticket's colour.
  int ticketCount() const { return _count; }
  int pickedTicket() const { return _pick; }
  int ticketColour(int ticket) const;

 private:
  void buildViews() override;
  void syncState(const QJsonObject& state) override;
  void flagChanged(const QString& flag) override;

  QWidget* raffleSlider(const QString& ident, const QString& title, int min, int max, int value);
  void raffleSlid(QWidget* sender);
  void paintSliderCaptions();
  void layoutRaffleTickets();
  void loadRaffleSetup();
  void saveRaffleSetup();
  void raffleSwatch(QWidget* sender);
  void raffleChip(QWidget* sender);
  void raffleAdd(QWidget* sender);
  void raffleRemove(QWidget* sender);

  QJsonObject _state;
  int _count = 1;
  int _pick = -1;
  std::array<int, 6> _colours {2, 0, 1, 3, 4, 5};
  QSlider *_sec = nullptr, *_slip = nullptr;
  QLabel *_secCap = nullptr, *_slipCap = nullptr, *_calledLab = nullptr, *_leftLab = nullptr;
  QWidget *_slipRow = nullptr, *_chipHost = nullptr;
  QList<QWidget*> _rows;
  QList<MacBtn*> _swatches, _chips;
  QList<QLineEdit*> _from, _to;
  MacBtn* _add = nullptr;
};
