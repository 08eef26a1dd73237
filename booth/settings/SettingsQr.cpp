// The QR card's captions: eight preset lines the wall keeps and five custom
// lines (with their on flags) kept in layout.ini, which the plug-in reads.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/settings/SettingsParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kPresets = 8;
constexpr int kCaptions = 13;
constexpr int kLineMax = 60;
const char* const kJoin = "Join the venue Wi-Fi and scan this code";
const char* const kBuiltIn[kPresets][2] = {{"JOIN THE VENUE WI-FI AND SCAN THIS CODE", "It opens on your phone"},
                                           {"SEND A SHOUTOUT", kJoin},
                                           {"REQUEST A SONG", kJoin},
                                           {"SEND A PHOTO", kJoin},
                                           {"VOTE IN LIVE POLLS", kJoin},
                                           {"PLAY GAMES FROM YOUR PHONE WHEN LIVE", kJoin},
                                           {"TIP THE DJ", kJoin},
                                           {"REACT LIVE WITH EMOJIS", kJoin}};

QString Key(const char* prefix, int n) { return QString::fromLatin1(prefix) + QString::number(n); }

void Say(QLabel* status, const QString& text) {
  if (status) status->setText(text);
}

}  // namespace

void MacBoothController::loadQrFromDisk() {
  for (int n = 0; n < kPresets; ++n) {
    const QString a = MacLayoutValue(Key("qr_ba_", n));
    const QString b = MacLayoutValue(Key("qr_bb_", n));
    _qrLineA[n] = a.isEmpty() ? QString::fromUtf8(kBuiltIn[n][0]) : a;
    _qrLineB[n] = b.isEmpty() ? QString::fromUtf8(kBuiltIn[n][1]) : b;
  }
  for (int n = 0; n < 5; ++n) {
    _qrLineA[kPresets + n] = MacLayoutValue(Key("qr_ea_", n));
    _qrLineB[kPresets + n] = MacLayoutValue(Key("qr_eb_", n));
    _qrExtraOn[n] = MacLayoutValue(Key("qr_on_", n)) == QLatin1String("1");
  }
  qrPickChanged(nullptr);
}

void MacBoothController::qrPickChanged(QWidget*) {
  int at = _qrWhich ? _qrWhich->currentIndex() : 0;
  if (at < 0 || at >= kCaptions) at = 0;
  if (_qrA && !_qrA->hasFocus()) _qrA->setText(_qrLineA.value(at));
  if (_qrB && !_qrB->hasFocus()) _qrB->setText(_qrLineB.value(at));
  const bool custom = at >= kPresets;
  if (_qrOn) _qrOn->setVisible(custom);
  if (_qrOff) _qrOff->setVisible(custom);
  if (custom) {
    const bool on = _qrExtraOn.value(at - kPresets);
    if (_qrOn) _qrOn->setOn(on);
    if (_qrOff) _qrOff->setOn(!on);
  }
}

void MacBoothController::qrExtraToggle(QWidget* sender) {
  const int n = (_qrWhich ? _qrWhich->currentIndex() : -1) - kPresets;
  if (n < 0 || n > 4) return;
  const bool on = sender && sender->objectName() == QLatin1String("on");
  _qrExtraOn[n] = on;
  if (_qrOn) _qrOn->setOn(on);
  if (_qrOff) _qrOff->setOn(!on);
  if (!MacLayoutSet(Key("qr_on_", n), on ? QStringLiteral("1") : QStringLiteral("0")))
    Say(_status, QStringLiteral("Could not save the custom QR line."));
}

void MacBoothController::saveQr(QWidget*) {
  int at = _qrWhich ? _qrWhich->currentIndex() : 0;
  if (at < 0 || at >= kCaptions) at = 0;
  const QString a = clip(_qrA ? _qrA->text() : QString(), kLineMax);
  const QString b = clip(_qrB ? _qrB->text() : QString(), kLineMax);
  if (_qrA) _qrA->setText(a);
  if (_qrB) _qrB->setText(b);
  _qrLineA[at] = a;
  _qrLineB[at] = b;
  if (at >= kPresets) {
    const int n = at - kPresets;
    const bool on = _qrOn && _qrOn->on();
    _qrExtraOn[n] = on;
    const bool saved = MacLayoutSet(Key("qr_ea_", n), a) && MacLayoutSet(Key("qr_eb_", n), b) &&
                       MacLayoutSet(Key("qr_on_", n), on ? QStringLiteral("1") : QStringLiteral("0"));
    Say(_status,
        saved ? QStringLiteral("Custom QR line saved.") : QStringLiteral("Could not save the custom QR line."));
    return;
  }
  // A preset is the wall's: "saved" only once it answered that it took it.
  Say(_status, QStringLiteral("Saving the QR line…"));
  api(QStringLiteral("POST"), QStringLiteral("/api/settings"),
      QJsonObject {{QStringLiteral("qrIndex"), at}, {QStringLiteral("qrA"), a}, {QStringLiteral("qrB"), b}},
      [this](const std::optional<QJsonObject>& r) {
        Say(_status, MacTaken(r) ? QStringLiteral("QR line saved.")
                                 : QStringLiteral("The wall did not save the QR line. Try again."));
      });
}

void MacBoothController::qrCaption(QWidget*) {
  if (_qrHide) _settings->binder().post(QJsonObject {{QStringLiteral("qrCaptionHidden"), _qrHide->isChecked()}});
}
