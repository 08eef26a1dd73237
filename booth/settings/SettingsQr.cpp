// The QR card's captions: eight preset lines the wall keeps and five custom
// lines (with their on flags) kept in layout.ini, which the plug-in reads.
#include "booth/settings/SettingsQr.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/MacBtn.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/SettingBinder.h"
#include "booth/settings/SettingsFrame.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Edits thirteen two-line captions through one pop-up and one pair of fields. A caption's number
// is its row in the pop-up and its index in _qrLineA and _qrLineB: 0 to 7 are presets, 8 to 12 are
// custom lines, whose on flags sit in _qrExtraOn at the number less 8. loadQrFromDisk fills the
// lists, qrPickChanged shows the chosen entry, and saveQr writes the fields back, to the wall for
// a preset and to layout.ini for a custom line.
constexpr int kPresets = 8;
// The eight presets plus five custom lines; it must match the pop-up's item count and the "qr_e*"
// and "qr_on_" loops, which run to 5.
constexpr int kCaptions = 13;
constexpr int kLineMax = 60;
const char* const kJoin = "Join the venue Wi-Fi and scan this code";
// In the order of the pop-up's first eight items, top line first, then second line.
const char* const kBuiltIn[kPresets][2] = {{"JOIN THE VENUE WI-FI AND SCAN THIS CODE", "It opens on your phone"},
                                           {"SEND A SHOUTOUT", kJoin},
                                           {"REQUEST A SONG", kJoin},
                                           {"SEND A PHOTO", kJoin},
                                           {"VOTE IN LIVE POLLS", kJoin},
                                           {"PLAY GAMES FROM YOUR PHONE WHEN LIVE", kJoin},
                                           {"TIP THE DJ", kJoin},
                                           {"REACT LIVE WITH EMOJIS", kJoin}};

// Makes the numbered layout.ini names; Key("qr_ba_", 3) gives "qr_ba_3".
QString Key(const char* prefix, int n) { return QString::fromLatin1(prefix) + QString::number(n); }

}  // namespace

MacQrCard::MacQrCard(const MacPaneDoors& doors, MacSettingBinder& binder, QObject* parent)
    : MacPane(doors, parent), _binder(binder) {
  // The lists get their full length here because loading and saving assign by index, which needs
  // the entry to exist already.
  for (int i = 0; i < kCaptions; ++i) {
    _qrLineA << QString();
    _qrLineB << QString();
  }
  for (int i = 0; i < 5; ++i) _qrExtraOn << false;
}

QWidget* MacQrCard::build() {
  _qrWhich =
      MacSettingsPop({QStringLiteral("Wi-Fi"), QStringLiteral("Shout"), QStringLiteral("Song"), QStringLiteral("Photo"),
                      QStringLiteral("Vote"), QStringLiteral("Game"), QStringLiteral("Tip"), QStringLiteral("React"),
                      QStringLiteral("Custom 1"), QStringLiteral("Custom 2"), QStringLiteral("Custom 3"),
                      QStringLiteral("Custom 4"), QStringLiteral("Custom 5")},
                     160);
  _qrWhich->setObjectName(QStringLiteral("qrWhich"));
  wire(_qrWhich, &MacQrCard::qrPickChanged);
  _qrOn = button(QStringLiteral("On"), &MacQrCard::qrExtraToggle);
  // qrExtraToggle serves both buttons and tells them apart by this object name, so renaming it
  // would make On act as Off.
  _qrOn->setObjectName(QStringLiteral("on"));
  _qrOff = button(QStringLiteral("Off"), &MacQrCard::qrExtraToggle);
  _qrOff->setObjectName(QStringLiteral("off"));
  _qrOff->setOn(true);
  MacBtn* apply = button(QStringLiteral("Apply"), &MacQrCard::saveQr);
  apply->setObjectName(QStringLiteral("qrApply"));
  _qrHide = tick(QStringLiteral("Hide text by the QR code"), &MacQrCard::qrCaption);
  _qrHide->setObjectName(QStringLiteral("qrHide"));
  // The binder fills the tick from the wall's settings, and qrCaption posts the same key when the
  // DJ changes it, so the two names must stay equal.
  _binder.bind(_qrHide, QStringLiteral("qrCaptionHidden"), MacSettingKind::Check, true, true);
  _qrA = MacField(QString());
  _qrA->setObjectName(QStringLiteral("qrA"));
  _qrA->setPlaceholderText(QStringLiteral("Top line by the QR"));
  _qrB = MacField(QString());
  _qrB->setObjectName(QStringLiteral("qrB"));
  _qrB->setPlaceholderText(QStringLiteral("Second line"));

  auto* card = new QWidget;
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(MacSection(QStringLiteral("QR CARD")));
  column->addWidget(MacActions({_qrWhich, _qrOn, _qrOff, apply, _qrHide}));
  column->addWidget(MacSideBySide({_qrA, _qrB}));
  // The caption lists come with the card.
  loadQrFromDisk();
  return card;
}

void MacQrCard::loadQrFromDisk() {
  for (int n = 0; n < kPresets; ++n) {
    const QString a = MacLayoutValue(Key("qr_ba_", n));
    const QString b = MacLayoutValue(Key("qr_bb_", n));
    // Each of the two lines falls back by itself: a stored top line with an empty second line is
    // shown with the built-in second line.
    _qrLineA[n] = a.isEmpty() ? QString::fromUtf8(kBuiltIn[n][0]) : a;
    _qrLineB[n] = b.isEmpty() ? QString::fromUtf8(kBuiltIn[n][1]) : b;
  }
  for (int n = 0; n < 5; ++n) {
    // Custom lines have no built-in text and may stay empty; their file numbers run from 0 to 4
    // while their list entries start at 8.
    _qrLineA[kPresets + n] = MacLayoutValue(Key("qr_ea_", n));
    _qrLineB[kPresets + n] = MacLayoutValue(Key("qr_eb_", n));
    _qrExtraOn[n] = MacLayoutValue(Key("qr_on_", n)) == QLatin1String("1");
  }
  qrPickChanged(nullptr);
}

// Keeps the index inside the caption lists: no pop-up, no selection (-1) or a row past the
// thirteenth counts as caption 0.
int MacQrCard::picked() const {
  const int at = _qrWhich ? _qrWhich->currentIndex() : 0;
  return at < 0 || at >= kCaptions ? 0 : at;
}

void MacQrCard::qrPickChanged(QWidget*) {
  const int at = picked();
  // A field with the keyboard focus keeps its text, so a reload of the lists does not wipe what
  // the DJ is typing.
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

void MacQrCard::qrExtraToggle(QWidget* sender) {
  // The raw row is used here: preset row 3 gives -5 and no selection gives -9, both turned away
  // below, while row 10 gives 2, the third custom line.
  const int n = (_qrWhich ? _qrWhich->currentIndex() : -1) - kPresets;
  if (n < 0 || n > 4) return;
  const bool on = sender && sender->objectName() == QLatin1String("on");
  _qrExtraOn[n] = on;
  _qrOn->setOn(on);
  _qrOff->setOn(!on);
  // The flag is written at once, without Apply; the voice speaks up just when the write fails.
  if (!MacLayoutSet(Key("qr_on_", n), on ? QStringLiteral("1") : QStringLiteral("0")))
    voice().say(QStringLiteral("Could not save the custom QR line."));
}

void MacQrCard::saveQr(QWidget*) {
  const int at = picked();
  const QString a = MacClipText(_qrA->text(), kLineMax);
  const QString b = MacClipText(_qrB->text(), kLineMax);
  // The clipped text goes back into the fields, so the DJ sees exactly what is kept and sent.
  _qrA->setText(a);
  _qrB->setText(b);
  _qrLineA[at] = a;
  _qrLineB[at] = b;
  if (at >= kPresets) {
    const int n = at - kPresets;
    const bool on = _qrOn->on();
    _qrExtraOn[n] = on;
    // Row 9, for example, writes qr_ea_1, qr_eb_1 and qr_on_1. The chain stops at the first write
    // that fails; the keys before it are already written.
    const bool saved = MacLayoutSet(Key("qr_ea_", n), a) && MacLayoutSet(Key("qr_eb_", n), b) &&
                       MacLayoutSet(Key("qr_on_", n), on ? QStringLiteral("1") : QStringLiteral("0"));
    voice().say(saved ? QStringLiteral("Custom QR line saved.") : QStringLiteral("Could not save the custom QR line."));
    return;
  }
  // A preset is the wall's: "saved" only once it answered that it took it.
  voice().say(QStringLiteral("Saving the QR line…"));
  api(QStringLiteral("POST"), QStringLiteral("/api/settings"),
      QJsonObject {{QStringLiteral("qrIndex"), at}, {QStringLiteral("qrA"), a}, {QStringLiteral("qrB"), b}},
      [this](const std::optional<QJsonObject>& r) {
        voice().say(MacTaken(r) ? QStringLiteral("QR line saved.")
                                : QStringLiteral("The wall did not save the QR line. Try again."));
      });
}

void MacQrCard::qrCaption(QWidget*) {
  // Posted as soon as the tick changes, apart from the caption texts that wait for Apply.
  _binder.post(QJsonObject {{QStringLiteral("qrCaptionHidden"), _qrHide->isChecked()}});
}
