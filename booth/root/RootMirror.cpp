// The state mirror: each answered poll of /api/state brings the controller's
// lines and switches in step with the server and hands the state to every
// pane (each refills its own tables); the Settings and Games tabs mirror their
// own parts (each tab's sync). Nothing written here is posted back: controls are written with
// their signals blocked, the change handlers are bound to user input only,
// and a control the DJ is using is left alone.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesTab.h"
#include "booth/link/LinkCommon.h"
#include "booth/settings/SettingsUpdate.h"

#include <QCheckBox>
#include <QLabel>

void MacShowPinLock(QLabel* line, const QJsonObject& state) {
  if (!line) return;
  const QString text = MacText(MacObj(state, "pinLock"), "text");
  MacSetLabel(line, text.isEmpty() ? QString() : MacWallText(MacAppliedLang(), text));
  line->setVisible(!text.isEmpty());
}

void MacBoothController::pollAnswered(const QJsonObject& state) {
  // 1. Wall on the TV.
  const QJsonValue nightValue = state.value(QStringLiteral("night"));
  const bool hasNight = nightValue.isObject();
  const QJsonObject night = nightValue.toObject();
  _wallOn = !hasNight || !night.contains(QStringLiteral("tv")) || night.value(QStringLiteral("tv")).toBool();
  if (_wall) {
    MacSetTitle(_wall, _wallOn ? QStringLiteral("Wall on screen") : QStringLiteral("Wall off screen"));
    _wall->setOn(_wallOn);
  }

  // 2. Settings: the Settings tab (its bound controls first, the booth
  // language among them, so the lines below are in the new one).
  _settings->sync(state);

  // 3. The venue PIN and the status counts, in the language the settings just set.
  const QString pin = MacStr(state.value(QStringLiteral("venuePin")));
  if (!pin.isEmpty() && _pin)
    MacSay(_pin, QStringLiteral("Venue PIN  %1   Give this to the manager. Same QR, then Venue login."), {pin});

  if (!_setup && !(_updatePage && _updatePage->installing()) && _status) MacSetLabel(_status, MacStatusCounts(state));

  // 4. Messages tab title.
  const qint64 pending = MacListCount(state, "pending");
  for (MacBtn* b : _tabButtons) {
    if (b->objectName() != QLatin1String("messages")) continue;
    const QString word = MacPhrase(MacAppliedLang(), QStringLiteral("Messages"));
    b->setTitle(pending > 0 ? QStringLiteral("%1 (%2)").arg(word).arg(pending) : word);
  }

  // 5. The panes, each from the state it reads.
  for (MacPane* pane : _panes) pane->sync(state);

  // 6. The rest of the booth, the title, and the game lines.
  noteState(state);
  // The venue PIN pause, after the state is kept: a language change on the
  // way redraws it from the kept state.
  MacShowPinLock(_pinLock, state);
  refreshTitle();
}

void MacBoothController::noteState(const QJsonObject& state) {
  // Kept first: the game painters read it.
  _state = state;
  if (_gamesTab) _gamesTab->sync(state);
}
