// The Display page: the TV's look, text size, highlight and fire settings,
// the feed colours and wall strength, the booth's own zoom, the QR card and
// the TV profiles (their actions live in SettingsQr.cpp and
// SettingsProfiles.cpp), and the page's button row.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/settings/SettingsFrame.h"
#include "booth/settings/SettingsParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <cmath>

namespace {

constexpr char kWellColor[] = "tavroWellColor";

}  // namespace

QWidget* MacBoothController::displayPage() {
  // Left column: the TV.
  QWidget* editLayout = check(QStringLiteral("Edit layout"), QStringLiteral("editLayout"));
  QLabel* editHelp = label(QStringLiteral("With Edit on, drag a box on the TV to move or resize it."));
  _theme = MacSettingsPop({QStringLiteral("Club"), QStringLiteral("Wedding"), QStringLiteral("Event"),
                           QStringLiteral("Lounge"), QStringLiteral("Garden"), QStringLiteral("Neon")},
                          180);
  _theme->setObjectName(QStringLiteral("theme"));
  QObject::connect(_theme, &QComboBox::activated, this, [this] { themeChanged(_theme); });
  _textSizeLabel = label(QStringLiteral("Screen text size 100%"));
  _textSize = MacSettingsSlider(QStringLiteral("textSize"), 25, 400, 100, this, [this] { textSizeChanged(nullptr); });
  _modZoom = MacSettingsPop({QStringLiteral("Normal"), QStringLiteral("Large"), QStringLiteral("Extra large")}, 160);
  _modZoom->setObjectName(QStringLiteral("modZoom"));
  _modZoom->setCurrentIndex(_boothZoom >= 150 ? 2 : _boothZoom >= 125 ? 1 : 0);
  QObject::connect(_modZoom, &QComboBox::activated, this, [this] { modZoomChanged(_modZoom); });
  _opacityLabel = label(QStringLiteral("Wall strength 100%"));
  _opacity = MacSettingsSlider(QStringLiteral("opacity"), 20, 100, 100, this, [this] { opacityChanged(nullptr); });
  QWidget* tv = MacGroup(
      {MacSection(QStringLiteral("TV")), editLayout, editHelp,
       MacSettingsLine(label(QStringLiteral("Wall look")), _theme), MacSettingsLine(_textSizeLabel, _textSize),
       MacSettingsLine(label(QStringLiteral("Moderator text")), _modZoom), MacSettingsLine(_opacityLabel, _opacity)});

  // Right column: the highlight and the hot post.
  _durationLabel = label(QStringLiteral("Highlight stays 7 seconds"));
  _duration = MacSettingsSlider(QStringLiteral("duration"), 3, 60, 7, this, [this] { durationChanged(nullptr); });
  QWidget* hotFx = check(QStringLiteral("Fire emojis on a busy chat"), QStringLiteral("allowHotFx"));
  _hotNeedLabel = label(QStringLiteral("Reacts to fire  8"));
  _hotNeed = MacSettingsSlider(QStringLiteral("hotNeed"), 3, 30, 8, this, [this] { hotChanged(nullptr); });
  _hotWindowLabel = label(QStringLiteral("Fire lasts  60 s"));
  _hotWindow = MacSettingsSlider(QStringLiteral("hotWindow"), 10, 180, 60, this, [this] { hotChanged(nullptr); });
  _hotNeedRow = MacSettingsLine(_hotNeedLabel, _hotNeed);
  _hotWindowRow = MacSettingsLine(_hotWindowLabel, _hotWindow);
  QWidget* highlight =
      MacGroup({MacSection(QStringLiteral("HIGHLIGHT")), MacSettingsLine(_durationLabel, _duration),
                MacSection(QStringLiteral("HOT POST")), hotFx, _hotNeedRow, _hotWindowRow,
                label(QStringLiteral("Reacts after the post goes live. Then fire emojis float up that chat."))});
  for (QLabel* l : {_textSizeLabel, _durationLabel, _hotNeedLabel, _hotWindowLabel, _opacityLabel}) {
    l->setWordWrap(false);
    l->setMinimumWidth(210);
  }

  // On the TV | when a post arrives.
  QList<QWidget*> onTv {MacSection(QStringLiteral("ON THE TV"))};
  const std::pair<const char*, const char*> tvKeys[] = {{"Beat on the wall", "beat"},
                                                        {"QR code on the TV", "showQr"},
                                                        {"Time bar on the highlight", "heroTimer"},
                                                        {"Fly from the chat", "heroZoom"},
                                                        {"Big photo", "photoFocus"},
                                                        {"Live reactions card", "showReactCard"},
                                                        {"Top tippers card", "showTippersCard"}};
  for (const auto& [caption, key] : tvKeys) onTv << check(QString::fromUtf8(caption), QString::fromUtf8(key));
  QList<QWidget*> arrives {
      MacSection(QStringLiteral("WHEN A POST ARRIVES")),
      check(QStringLiteral("Approve by itself"), QStringLiteral("autoApprove")),
      check(QStringLiteral("Replay when quiet"), QStringLiteral("repeatMessages")),
      MacChoice(QStringLiteral("New post alert"), localYes(QStringLiteral("local.notify"), _notifyNew),
                localNo(QStringLiteral("local.notify"), _notifyNew))};
  const std::pair<const char*, const char*> fxKeys[] = {{"Word backdrops", "allowWordFx"},
                                                        {"Tip coins and hearts", "allowTipFx"},
                                                        {"Venue flames", "allowVenueFx"},
                                                        {"Show tips on the wall", "showTipsOnWall"}};
  for (const auto& [caption, key] : fxKeys) arrives << check(QString::fromUtf8(caption), QString::fromUtf8(key));

  // Colour wells.
  QList<QWidget*> wells;
  const std::tuple<const char*, const char*, QColor, QWidget**> wellDefs[] = {
      {"Shoutout", "colShout", QColor(255, 255, 255), &_colShout},
      {"Request", "colReq", QColor::fromRgbF(0.133f, 0.827f, 0.933f), &_colReq},
      {"Photo", "colPhoto", QColor::fromRgbF(0.957f, 0.447f, 0.714f), &_colPhoto},
      {"Venue", "colVenue", QColor::fromRgbF(1.0f, 0.294f, 0.122f), &_colVenue}};
  for (const auto& [caption, ident, start, slot] : wellDefs) {
    auto* well = new QPushButton;
    well->setObjectName(QString::fromUtf8(ident));
    well->setFixedSize(44, 24);
    *slot = well;
    paintWell(well, QJsonArray {start.red(), start.green(), start.blue()});
    QObject::connect(well, &QPushButton::clicked, this, [this, well] {
      const QColor now = well->property(kWellColor).value<QColor>();
      const QColor picked = _chooseColor ? _chooseColor(now) : QColorDialog::getColor(now, well);
      if (!picked.isValid()) return;
      paintWell(well, QJsonArray {picked.red(), picked.green(), picked.blue()});
      colorChanged(well);
    });
    wells << MacActions({label(QString::fromUtf8(caption)), well});
  }
  QWidget* wellRow = row(wells);

  // QR card.
  _qrWhich =
      MacSettingsPop({QStringLiteral("Wi-Fi"), QStringLiteral("Shout"), QStringLiteral("Song"), QStringLiteral("Photo"),
                      QStringLiteral("Vote"), QStringLiteral("Game"), QStringLiteral("Tip"), QStringLiteral("React"),
                      QStringLiteral("Custom 1"), QStringLiteral("Custom 2"), QStringLiteral("Custom 3"),
                      QStringLiteral("Custom 4"), QStringLiteral("Custom 5")},
                     160);
  _qrWhich->setObjectName(QStringLiteral("qrWhich"));
  QObject::connect(_qrWhich, &QComboBox::activated, this, [this] { qrPickChanged(_qrWhich); });
  _qrOn = button(QStringLiteral("On"), &MacBoothController::qrExtraToggle);
  _qrOn->setObjectName(QStringLiteral("on"));
  _qrOff = button(QStringLiteral("Off"), &MacBoothController::qrExtraToggle);
  _qrOff->setObjectName(QStringLiteral("off"));
  _qrOff->setOn(true);
  MacBtn* apply = button(QStringLiteral("Apply"), &MacBoothController::saveQr);
  apply->setObjectName(QStringLiteral("qrApply"));
  _qrHide = tick(QStringLiteral("Hide text by the QR code"), &MacBoothController::qrCaption);
  _qrHide->setObjectName(QStringLiteral("qrHide"));
  _qrA = field(QString());
  _qrA->setObjectName(QStringLiteral("qrA"));
  _qrA->setPlaceholderText(QStringLiteral("Top line by the QR"));
  _qrB = field(QString());
  _qrB->setObjectName(QStringLiteral("qrB"));
  _qrB->setPlaceholderText(QStringLiteral("Second line"));

  // TV profiles.
  _profileName = field(QString());
  _profileName->setObjectName(QStringLiteral("profileName"));
  _profileName->setPlaceholderText(QStringLiteral("Venue name"));
  _profileName->setFixedWidth(180);
  _profiles = MacSettingsPop({QStringLiteral("No saved profiles")}, 180);
  _profiles->setObjectName(QStringLiteral("profiles"));
  MacBtn* save = button(QStringLiteral("Save profile"), &MacBoothController::saveProfile);
  save->setObjectName(QStringLiteral("saveProfile"));
  MacBtn* load = button(QStringLiteral("Load"), &MacBoothController::loadProfile);
  load->setObjectName(QStringLiteral("loadProfile"));
  MacBtn* remove = button(QStringLiteral("Delete"), &MacBoothController::deleteProfile);
  remove->setObjectName(QStringLiteral("deleteProfile"));

  MacBtn* next = button(QStringLiteral("Show next"), &MacBoothController::showNext);
  MacBtn* skipBtn = button(QStringLiteral("Skip"), &MacBoothController::skip);
  MacBtn* clearBtn = button(QStringLiteral("Clear chat"), &MacBoothController::clearChat);
  MacBtn* page = button(QStringLiteral("Booth page"), &MacBoothController::boothPage);

  return MacSettingsPage({MacSideBySide({tv, highlight}), MacSideBySide({MacGroup(onTv), MacGroup(arrives)}),
                          label(QStringLiteral("No words: the photo fills the highlight. Words sit beside the photo.")),
                          wellRow, MacSection(QStringLiteral("QR CARD")),
                          MacActions({_qrWhich, _qrOn, _qrOff, apply, _qrHide}), MacSideBySide({_qrA, _qrB}),
                          MacSection(QStringLiteral("TV PROFILES")),
                          MacSideBySide({MacActions({_profileName, save}), MacActions({_profiles, load, remove})}),
                          MacActions({next, skipBtn, clearBtn, page})});
}

void MacBoothController::themeChanged(QWidget*) {
  const QString title =
      _theme && _theme->currentIndex() >= 0 ? MacEnglishItem(_theme, _theme->currentIndex()) : QStringLiteral("club");
  _settings->binder().post(QJsonObject {{QStringLiteral("theme"), title.toLower()}});
}

void MacBoothController::paintSliderLabels() { paintHot(); }

void MacBoothController::textSizeChanged(QWidget*) {
  paintSliderLabels();
  if (!_applying && _textSize)
    _settings->binder().post(QJsonObject {{QStringLiteral("tvTextScale"), _textSize->value()}});
}

void MacBoothController::durationChanged(QWidget*) {
  paintSliderLabels();
  if (!_applying && _duration) _settings->binder().post(QJsonObject {{QStringLiteral("duration"), _duration->value()}});
}

void MacBoothController::hotChanged(QWidget*) {
  paintHot();
  if (_applying || !_hotNeed || !_hotWindow) return;
  _settings->binder().post(QJsonObject {{QStringLiteral("hotNeed"), _hotNeed->value()},
                                        {QStringLiteral("hotWindowSec"), _hotWindow->value()}});
}

void MacBoothController::opacityChanged(QWidget*) {
  paintSliderLabels();
  if (!_applying && _opacity)
    _settings->binder().post(QJsonObject {{QStringLiteral("opacity"), _opacity->value() / 100.0}});
}

void MacBoothController::colorChanged(QWidget*) {
  _settings->binder().post(
      QJsonObject {{QStringLiteral("colors"), QJsonObject {{QStringLiteral("shoutout"), rgbOf(_colShout)},
                                                           {QStringLiteral("request"), rgbOf(_colReq)},
                                                           {QStringLiteral("photo"), rgbOf(_colPhoto)},
                                                           {QStringLiteral("venue"), rgbOf(_colVenue)}}}});
}

void MacBoothController::modZoomChanged(QWidget*) {
  const int at = _modZoom ? _modZoom->currentIndex() : 0;
  _boothZoom = at >= 2 ? 150 : at == 1 ? 125 : 100;
  MacDefaults()->setValue(QStringLiteral("tavro.boothZoom"), _boothZoom);
  applyBoothZoom();
}

// The value labels of the sliders, in the booth language (the language pass
// leaves them alone: their numbers change).
void MacBoothController::paintHot() {
  const QString lang = MacAppliedLang();
  auto phrase = [&lang](const char* english) { return MacPhrase(lang, QString::fromUtf8(english)); };
  if (_hotNeed && _hotNeedLabel)
    MacSetLabel(_hotNeedLabel, QStringLiteral("%1  %2").arg(phrase("Reacts to fire")).arg(_hotNeed->value()));
  if (_hotWindow && _hotWindowLabel)
    MacSetLabel(_hotWindowLabel, QStringLiteral("%1  %2 s").arg(phrase("Fire lasts")).arg(_hotWindow->value()));
  if (_textSize && _textSizeLabel) MacSetLabel(_textSizeLabel, phrase("Screen text size %1%").arg(_textSize->value()));
  if (_duration && _durationLabel)
    MacSetLabel(_durationLabel, phrase("Highlight stays %1 seconds").arg(_duration->value()));
  if (_opacity && _opacityLabel) MacSetLabel(_opacityLabel, phrase("Wall strength %1%").arg(_opacity->value()));
}

void MacBoothController::setHotOpen(bool open) {
  if (_hotNeedRow) _hotNeedRow->setVisible(open);
  if (_hotWindowRow) _hotWindowRow->setVisible(open);
}

QJsonArray MacBoothController::rgbOf(QWidget* well) const {
  const QColor c = well ? well->property(kWellColor).value<QColor>() : QColor();
  if (!c.isValid()) return QJsonArray {255, 255, 255};
  return QJsonArray {c.red(), c.green(), c.blue()};
}

void MacBoothController::paintWell(QWidget* well, const QJsonValue& rgb) {
  const QJsonArray parts = rgb.toArray();
  if (!well || !rgb.isArray() || parts.size() < 3) return;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    const QJsonValue p = parts.at(i);
    bool ok = p.isDouble();
    double d = p.toDouble();
    if (p.isString()) d = p.toString().toDouble(&ok);
    if (!ok || !std::isfinite(d)) return;
    v[i] = static_cast<int>(std::lround(std::clamp(d, 0.0, 255.0)));
  }
  const QColor c(v[0], v[1], v[2]);
  well->setProperty(kWellColor, c);
  well->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; border: 1px solid #55556a; border-radius: 4px; }").arg(c.name()));
}
