#pragma once
// Open the Box: the set-up sliders and the twenty prizes (kept in the user
// defaults), and the live view of a running game: its code line, the board
// the DJ opens boxes on, the offer and the prizes shown on the board. The
// DJ is taken to the live pane when a game starts and back when it ends; the
// tab's Start button continues the game once the player has picked a box.
#include "booth/games/GamePane.h"

#include <QList>

class MacBoxBoard;
class MacBoxPrizes;
class QLabel;
class QLineEdit;

class MacBoxPane : public MacGamePane {
  Q_OBJECT
 public:
  explicit MacBoxPane(const MacPaneDoors& doors, QObject* parent = nullptr);

  QStringList kinds() const override { return {QStringLiteral("boxes")}; }
  QStringList panes(const QString& kind) const override;
  QString pickPane(const QString& kind) override;
  void show(const QString& kind, const QString& pane) override;
  void addToStart(QJsonObject& body, const QString& kind) const override;
  bool readyToStart(const QString& kind) override;

  // The prize editor and its fields, the board and the live code line.
  MacBoxPrizes* prizeEditor() const { return _boxPrizes; }
  QList<QLineEdit*> prizeFields() const { return _boxPrizeFields; }
  MacBoxBoard* board() const { return _boxBoard; }
  const QLabel* codeLine() const { return _boxCodeLine; }
  const MacBtn* prizesButton() const { return _boxEye; }

 private:
  void buildViews() override;
  void syncState(const QJsonObject& state) override;
  void slid(const QString& key, int value) override;

  void buildBoxPanes();
  void pinBoxPane(const QString& id);
  void saveBoxSetup();
  void boxPrizeEdited(QLineEdit* field);
  void layoutBoxPrizes();
  QStringList boxPrizeLines() const;
  void refreshBoxes();
  void sendOffer(QWidget* sender);
  void togglePrizes(QWidget* sender);

  QJsonObject _state;
  bool _picked = false;
  bool _boxShowPrizes = false, _boxWasLive = false;
  QList<QLineEdit*> _boxPrizeFields;
  MacBoxPrizes* _boxPrizes = nullptr;
  MacBoxBoard* _boxBoard = nullptr;
  QLabel* _boxCodeLine = nullptr;
  QWidget* _boxOfferRow = nullptr;
  MacBtn *_boxOffer = nullptr, *_boxEye = nullptr;
};
