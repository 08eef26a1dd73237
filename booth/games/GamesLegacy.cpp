/*
 * Adapts the controller's "boxes" game to the Games tab's pane interface. The adapter adds no
 * state of its own: it keeps a reference to the controller, which must outlive it, and reads the
 * controller's state and pane table directly. Start keys, the check before a start and polled
 * states are passed on to the controller.
 */
#include "booth/games/GamesLegacy.h"

#include "booth/BoothMirror.h"
#include "booth/MacBoothController.h"

MacControllerGames::MacControllerGames(const MacPaneDoors& doors, MacBoothController& booth, QObject* parent)
    : MacGamePane(doors, parent), _booth(booth) {}

QStringList MacControllerGames::kinds() const { return {QStringLiteral("boxes")}; }

QStringList MacControllerGames::panes(const QString& kind) const {
  static const QHash<QString, QStringList> panes {{"boxes", {"settings", "prizes", "live"}}};
  return panes.value(kind, {QStringLiteral("play")});
}

QString MacControllerGames::pickPane(const QString& kind) {
  if (kind != QLatin1String("boxes")) return QStringLiteral("play");
  const QJsonObject game = MacObj(_booth._state, "game");
  const bool live = MacFlag(_booth._state, "gameActive") && MacText(game, "kind") == QLatin1String("boxes");
  // Picking a pane also records on the controller whether boxes is live, so this call is not a
  // plain query.
  _booth._boxWasLive = live;
  return live ? QStringLiteral("live") : QStringLiteral("settings");
}

void MacControllerGames::buildViews() {
  _booth.primeGameControls();
  // Keys have the form "boxes.live"; the part before the dot is the kind.
  for (auto it = _booth._gamePanes.constBegin(); it != _booth._gamePanes.constEnd(); ++it)
    if (kinds().contains(it.key().section(QLatin1Char('.'), 0, 0))) addView(it.key(), it.value());
}

void MacControllerGames::show(const QString& kind, const QString& pane) { MacGamePane::show(kind, pane); }

void MacControllerGames::addToStart(QJsonObject& body, const QString&) const {
  const QJsonObject own = _booth.legacyStartBody();
  // insert() replaces a key that the body already holds.
  for (auto it = own.constBegin(); it != own.constEnd(); ++it) body.insert(it.key(), it.value());
}

bool MacControllerGames::readyToStart(const QString& kind) { return _booth.legacyReadyToStart(kind); }

void MacControllerGames::syncState(const QJsonObject& state) { _booth.legacySyncGames(state); }
