// The Settings area's part of the state mirror: the server's `settings` object
// reaches the bound controls (bindSetting), then the Settings page's lines of
// the state (join and network lines, house rules and words, brand and guest
// looks, blocked guests, network mode). Nothing written here is posted back:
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

bool gNetPicked = false;

namespace {

// "neon" -> "Neon", "new year" -> "New Year".
QString Capitalised(const QString& text) {
  QString out = text.toLower();
  bool start = true;
  for (QChar& c : out) {
    if (c.isLetterOrNumber()) {
      if (start) c = c.toUpper();
      start = false;
    } else {
      start = true;
    }
  }
  return out;
}

void SelectPop(QComboBox* pop, int at) {
  if (at < 0 || pop->currentIndex() == at) return;
  const QSignalBlocker quiet(pop);
  pop->setCurrentIndex(at);
}

// Writes one bound control from the settings object.
void Apply(const MacSettingBinding& b, const QJsonObject& settings) {
  QWidget* control = b.control;
  if (!control) return;
  const QJsonValue value = settings.value(b.key);
  const bool missing = value.isUndefined();
  switch (b.kind) {
    case MacSettingKind::Check:
    case MacSettingKind::CheckInverse:
      if (missing && !b.missingClears) return;
      MacSetOn(control, value.toBool() != (b.kind == MacSettingKind::CheckInverse));
      return;
    case MacSettingKind::Slider:
    case MacSettingKind::Percent: {
      if (missing) return;
      double v = value.toDouble();
      if (b.kind == MacSettingKind::Percent && v <= 1) v *= 100;
      MacSetSlider(qobject_cast<QSlider*>(control), v);
      return;
    }
    case MacSettingKind::Field:
    case MacSettingKind::ListEntry: {
      if (MacBusy(control)) return;
      QString text;
      if (b.kind == MacSettingKind::ListEntry) {
        const QJsonArray list = value.toArray();
        if (b.index < 0 || b.index >= list.size()) return;
        text = MacStr(list.at(b.index));
      } else {
        text = MacStr(value);
        if (text.isEmpty() && !b.missingClears) return;
      }
      if (auto* f = qobject_cast<QLineEdit*>(control)) {
        if (f->text() != text) f->setText(text);
      } else {
        MacSetViewText(control, text);
      }
      return;
    }
    case MacSettingKind::Pop:
    case MacSettingKind::PopTitle: {
      auto* pop = qobject_cast<QComboBox*>(control);
      const QString text = MacStr(value);
      if (!pop || text.isEmpty() || MacBusy(pop)) return;
      if (b.kind == MacSettingKind::PopTitle) {
        SelectPop(pop, MacFindEnglish(pop, Capitalised(text)));
        return;
      }
      for (int i = 0; i < pop->count(); ++i) {
        if (pop->itemData(i, kItemIdRole).toString() == text) {
          SelectPop(pop, i);
          return;
        }
      }
      return;
    }
  }
}

}  // namespace

void MacBoothController::bindSetting(QWidget* control, const QString& key, MacSettingKind kind, bool once,
                                     bool missingClears, int index) {
  if (!control || key.isEmpty()) return;
  control->setProperty("tavroSettingKey", key);
  _settingBindings << MacSettingBinding {key, kind, control, once, missingClears, index};
}

QStringList MacBoothController::boundSettingKeys() const {
  QStringList keys;
  for (const MacSettingBinding& b : _settingBindings)
    if (b.control && !keys.contains(b.key)) keys << b.key;
  return keys;
}

void MacBoothController::syncSettingsFromState(const QJsonObject& state) {
  // Join and network lines.
  const QString join = MacText(state, "joinUrl");
  if (!join.isEmpty() && _joinLine) MacSay(_joinLine, QStringLiteral("Join link: %1"), {join});
  const QJsonObject net = MacObj(state, "net");
  const QString lanIp = MacText(MacObj(state, "guestReach"), "lanIp");
  if ((!lanIp.isEmpty() || net.contains(QStringLiteral("port"))) && _netLine) {
    const QString port = MacStr(net.value(QStringLiteral("port")));
    MacSay(_netLine, QStringLiteral("Address: %1    Port: %2"),
           {lanIp.isEmpty() ? QStringLiteral("—") : lanIp, port.isEmpty() ? QStringLiteral("—") : port});
  }

  // The server's settings, into the bound controls and the yes/no pairs.
  const QJsonValue settingsValue = state.value(QStringLiteral("settings"));
  if (settingsValue.isObject()) {
    const QJsonObject settings = settingsValue.toObject();
    _applying = true;
    // A once-bound control whose post the wall did not take shows the wall's
    // value again, so a value the server never received does not stay shown.
    const QStringList unsent = _settingsUnsent;
    _settingsUnsent.clear();
    for (const MacSettingBinding& b : QList<MacSettingBinding>(_settingBindings))
      if (!b.once || !_slidersReady || unsent.contains(b.key)) Apply(b, settings);
    for (MacBtn* b : QList<MacBtn*>(_ynButtons)) {
      const QStringList parts = b->objectName().split(QLatin1Char('|'));
      if (parts.size() < 2 || parts.at(1) != QLatin1String("yes")) continue;
      const QJsonValue v = settings.value(parts.at(0));
      if (!v.isUndefined()) setYn(parts.at(0), v.toBool());
    }
    const QJsonValue hotFx = settings.value(QStringLiteral("allowHotFx"));
    if (hotFx.isBool()) setHotOpen(hotFx.toBool());
    paintSliderLabels();
    if (_slidersReady && unsent.contains(QStringLiteral("colors"))) {
      const QJsonObject colors = MacObj(settings, "colors");
      paintWell(_colShout, colors.value(QStringLiteral("shoutout")));
      paintWell(_colReq, colors.value(QStringLiteral("request")));
      paintWell(_colPhoto, colors.value(QStringLiteral("photo")));
      paintWell(_colVenue, colors.value(QStringLiteral("venue")));
    }
    if (!_slidersReady) {
      // The server's slider values reach the booth once a run (and after a TV
      // profile load); afterwards the DJ's own moves are not overwritten.
      const QJsonObject colors = MacObj(settings, "colors");
      paintWell(_colShout, colors.value(QStringLiteral("shoutout")));
      paintWell(_colReq, colors.value(QStringLiteral("request")));
      paintWell(_colPhoto, colors.value(QStringLiteral("photo")));
      paintWell(_colVenue, colors.value(QStringLiteral("venue")));
      refreshProfiles();
      _slidersReady = true;
    }
    const QString code = MacText(settings, "lang");
    if (!code.isEmpty()) applyLanguage(code);
    _applying = false;
    if (state.value(QStringLiteral("net")).isObject() && _netLine) {
      int port = net.value(QStringLiteral("port")).toInt();
      if (port < 1) port = 8787;
      MacSay(_netLine, QStringLiteral("Phones use the QR on the TV. This Mac serves them on port %1."),
             {QString::number(port)});
    }
  }

  // The night: stars, house rules (only while empty), blocked words.
  const QJsonValue nightValue = state.value(QStringLiteral("night"));
  if (nightValue.isObject()) {
    const QJsonObject night = nightValue.toObject();
    MacSetOn(_stars, MacFlag(night, "stars"));
    if (_rules && _rules->toPlainText().isEmpty()) {
      QStringList lines;
      for (const QJsonValue& v : MacArr(night, "rules")) {
        const QString t = MacText(v.toObject(), "text");
        if (v.isObject() && !t.isEmpty()) lines << t;
      }
      if (!lines.isEmpty()) _rules->setPlainText(lines.join(QLatin1Char('\n')));
    }
    _wordList = QJsonArray();
    QStringList lines;
    for (const QJsonValue& v : MacArr(night, "words")) {
      if (!v.isObject()) continue;
      const QString w = MacText(v.toObject(), "w");
      if (w.isEmpty()) continue;
      const bool off = MacFlag(v.toObject(), "off");
      _wordList.append(QJsonObject {{QStringLiteral("w"), w}, {QStringLiteral("off"), off}});
      lines << (off ? w + QStringLiteral("   off") : w);
    }
    if (_words && !MacBusy(_words))
      MacSetViewText(_words, lines.isEmpty() ? QStringLiteral("No words yet. Press Get list, or add one.")
                                             : lines.join(QLatin1Char('\n')));
  }

  // Brand logo.
  if (state.value(QStringLiteral("brand")).isObject() && _logoStatus)
    MacSay(_logoStatus, MacFlag(MacObj(state, "brand"), "customLogo") ? QStringLiteral("Logo saved.")
                                                                      : QStringLiteral("Using the TAVRO logo"));

  // Guest look line.
  const QString bgStatus = MacText(state, "guestBgStatus");
  const QString lookActive = MacText(state, "guestLookActive");
  if (_guestLookStatus) {
    if (!bgStatus.isEmpty())
      MacSay(_guestLookStatus, bgStatus);
    else if (lookActive.isEmpty())
      MacSay(_guestLookStatus, QStringLiteral("Tavro Theme is on phones"));
  }

  // Guest looks pop-up.
  const QJsonArray looks = MacArr(state, "guestLooks");
  if (!looks.isEmpty() && _guestLooks && !MacBusy(_guestLooks)) {
    const QSignalBlocker quiet(_guestLooks);
    const QString remembered =
        _guestLooks->currentIndex() >= 0 ? _guestLooks->currentData(kItemIdRole).toString() : QString();
    _guestLooks->clear();
    for (const QJsonValue& v : looks) {
      const QJsonObject o = v.toObject();
      const QString name = MacText(o, "name");
      if (!v.isObject() || name.isEmpty()) continue;
      _guestLooks->addItem(name);
      _guestLooks->setItemData(_guestLooks->count() - 1, MacText(o, "id"), kItemIdRole);
    }
    const QString pick = remembered.isEmpty() ? lookActive : remembered;
    if (!pick.isEmpty()) {
      const int at = _guestLooks->findData(pick, kItemIdRole);
      if (at >= 0) _guestLooks->setCurrentIndex(at);
    }
  }

  // Blocked guests.
  fill(QStringLiteral("block"), MacArr(state, "blocked"), QStringLiteral("block"));

  // Network mode, until the DJ picks one on the Settings page.
  if (!gNetPicked) {
    _netMode = std::clamp(net.value(QStringLiteral("mode")).toInt(), 0, 2);
    MacSetOn(_netStd, _netMode == 0);
    MacSetOn(_netOnline, _netMode == 1);
    MacSetOn(_netCustom, _netMode == 2);
    if (_netMode == 2 && _netPort && !MacBusy(_netPort)) {
      const QString port = MacStr(net.value(QStringLiteral("port")));
      const QString shown = port.isEmpty() ? QStringLiteral("8787") : port;
      if (_netPort->text() != shown) _netPort->setText(shown);
    }
  }
}
