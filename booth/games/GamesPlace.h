#pragma once
// The place game (Geo Guesser): Play (prize, singles or teams, the timings
// and the roster with its right-click menu), Build (the photos, a tile per
// place) and Setup (the street-photo access token, shown masked only and never
// written to a log). A start needs a finished build of enough photos.
#include "booth/games/GamePane.h"

#include <QJsonArray>
#include <functional>
#include <optional>

class QComboBox;
class QImage;
class QMenu;
class QPlainTextEdit;
class QPoint;

class MacPlacePane : public MacGamePane {
  Q_OBJECT
 public:
  explicit MacPlacePane(const MacPaneDoors& doors, QObject* parent = nullptr);

  QStringList kinds() const override { return {QStringLiteral("place")}; }
  QStringList panes(const QString& kind) const override;
  void addToStart(QJsonObject& body, const QString& kind) const override;
  bool readyToStart(const QString& kind) override;
  void paneOpened(const QString& kind, const QString& pane) override;

  // The roster's menu for a point of the roster view: the acts on the player
  // (and team) of the line under it; none below the last line.
  QMenu* placeRosterMenu(const QPoint& at);
  // The photos of the build's tiles, in tile order.
  QJsonArray shotPhotos() const { return _shotPhotos; }
  // Asks for a text (title, prompt, current); nothing: cancelled. Unset: a dialog.
  using AskText = std::function<std::optional<QString>(const QString&, const QString&, const QString&)>;
  void setAskText(AskText ask) { _askText = std::move(ask); }

 signals:
  // The DJ opened a photo of the build.
  void photoWanted(const QImage& image);

 private:
  void buildViews() override;
  void syncState(const QJsonObject& state) override;

  MacBtn* act(const QString& title, const QString& ident);
  void placeAct(QWidget* sender);
  void placeMode(QWidget* sender);
  bool teams() const;
  QWidget* placeShotView(int index, const QString& photo, const QString& credit);
  void lockPlaceRefresh(bool locked);
  void showPlaceBuild(const QJsonObject& build, bool live);
  void showRoster(const QJsonObject& game);
  void loadPlaceToken();
  void placeTokenReply(const std::optional<QJsonObject>& reply, const QString& notSaved, const QString& failed);
  void placeRosterRename(const QJsonObject& entry);
  void wirePlaceRoster();

  QJsonObject _state;
  QJsonArray _roster, _shotPhotos;
  QString _buildSig;
  bool _buildBusy = false;
  AskText _askText;
  QComboBox* _mode = nullptr;
  QWidget *_teamSize = nullptr, *_teamMin = nullptr, *_buildStack = nullptr;
  QPlainTextEdit* _people = nullptr;
  QLabel *_buildStatus = nullptr, *_tokenStatus = nullptr;
  MacBtn* _buildBtn = nullptr;
};
