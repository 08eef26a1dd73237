// The Settings area's part of the state mirror: the server's `settings` object
// reaches the bound controls (bindSetting), then the Settings tab's pages, then the
// booth's own yes/no pairs. Nothing written here is posted back:
// the controls are written with their signals blocked and under `_applying`,
// and a control the DJ is using is left alone.
//
// Bound today: `typedRequests` (the Requests page's "Library Only Search",
// inverse), `twitchSafeCheck` (the Twitch page's check), `lang` (the language
// pop-up). The Settings pages bind theirs as they build them, in this order:
//   _theme       "theme"            PopTitle
//   _textSize    "tvTextScale"      Slider, once
//   _duration    "duration"         Slider, once
//   _hotNeed     "hotNeed"          Slider, once
//   _hotWindow   "hotWindowSec"     Slider, once
//   _qrHide      "qrCaptionHidden"  Check, once, missing clears
//   _tip1.._tip3 "tipLinks"         ListEntry 0..2, once
//   _opacity     "opacity"          Percent, once
//   _albumPath   "mediaDir"         Field
//   _brandUrl    "brandUrl"         Field, missing clears
// The labels beside the sliders, the fire labels, the colour wells and the TV
// profiles are repainted below after the once-bindings.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/link/LinkCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

void MacBoothController::syncSettingsFromState(const QJsonObject& state) {
  // The server's settings, into the Settings tab's bound controls and pages.
  const QJsonValue settingsValue = state.value(QStringLiteral("settings"));
  _settings->sync(state);
  if (settingsValue.isObject()) {
    const QJsonObject settings = settingsValue.toObject();
    // The booth's own yes/no pairs (the Vote and Tips pages, the games).
    for (MacBtn* b : QList<MacBtn*>(_ynButtons)) {
      const QStringList parts = b->objectName().split(QLatin1Char('|'));
      if (parts.size() < 2 || parts.at(1) != QLatin1String("yes")) continue;
      const QJsonValue v = settings.value(parts.at(0));
      if (!v.isUndefined()) setYn(parts.at(0), v.toBool());
    }
  }
}
