// The Display page: the TV's look, text size, highlight and fire settings,
// the feed colours and wall strength, the booth's own text size, the QR card
// and the TV profiles, and the night's buttons.
#include "booth/settings/SettingsDisplay.h"

#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/SettingBinder.h"
#include "booth/settings/SettingsFrame.h"
#include "booth/settings/SettingsProfiles.h"
#include "booth/settings/SettingsQr.h"
#include "booth/settings/SettingsTab.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <cmath>

namespace {

// Builds the Display page and keeps its controls in step with the wall's settings. build() makes
// each control with a starting value and hands the settings controls to the shared binder; when
// the DJ changes one, its handler posts a JSON object holding just the keys it covers. When state
// arrives, syncState() shows or hides the fire rows, repaints the value labels and, when the
// binder's latest walk calls for it, the colour wells and profiles. The slider handlers always
// repaint their labels but post only while syncing() is false, so a value from the wall is not
// echoed back. Each well carries its colour in a property under this name.
constexpr char kWellColor[] = "tavroWellColor";

}  // namespace

// The binder and the seams are held by reference, so both must outlive the page. No control exists
// yet: boothZoom is only stored until build() picks the pop-up entry from it.
MacDisplayPage::MacDisplayPage(const MacPaneDoors& doors, MacSettingBinder& binder, MacSettingsSeams& seams,
                               int boothZoom, QObject* parent)
    : MacPane(doors, parent),
      _binder(binder),
      _seams(seams),
      _qr(new MacQrCard(doors, binder, this)),
      _tvProfiles(new MacTvProfiles(doors, binder, this)),
      _boothZoom(boothZoom) {}

QWidget* MacDisplayPage::build() {
  // Left column: the TV.
  QWidget* editLayout = _binder.pair(QStringLiteral("Edit layout"), QStringLiteral("editLayout"));
  QLabel* editHelp = MacLabel(QStringLiteral("With Edit on, drag a box on the TV to move or resize it."));
  _theme = MacSettingsPop({QStringLiteral("Club"), QStringLiteral("Wedding"), QStringLiteral("Event"),
                           QStringLiteral("Lounge"), QStringLiteral("Garden"), QStringLiteral("Neon")},
                          180);
  _theme->setObjectName(QStringLiteral("theme"));
  wire(_theme, &MacDisplayPage::themeChanged);
  // The handlers take a sender so that wire() can use them too; sliders pass nullptr, so a handler
  // used here must not touch its argument. The page is the owner of the connection, which ends
  // when the page is destroyed.
  auto slider = [this](const char* ident, int min, int max, int value, void (MacDisplayPage::*action)(QWidget*)) {
    return MacSettingsSlider(QString::fromLatin1(ident), min, max, value, this,
                             [this, action] { (this->*action)(nullptr); });
  };
  _textSizeLabel = MacLabel(QStringLiteral("Screen text size 100%"));
  _textSize = slider("textSize", 25, 400, 100, &MacDisplayPage::textSizeChanged);
  _modZoom = MacSettingsPop({QStringLiteral("Normal"), QStringLiteral("Large"), QStringLiteral("Extra large")}, 160);
  _modZoom->setObjectName(QStringLiteral("modZoom"));
  // Sizes between the steps fall to the lower one: 130 shows Large, 110 shows Normal. The entry is
  // set before the handler is wired, so building the page does not emit boothZoomPicked.
  _modZoom->setCurrentIndex(_boothZoom >= 150 ? 2 : _boothZoom >= 125 ? 1 : 0);
  wire(_modZoom, &MacDisplayPage::modZoomChanged);
  _opacityLabel = MacLabel(QStringLiteral("Wall strength 100%"));
  // The lower bound of 20 means this page never posts a wall strength under 0.2.
  _opacity = slider("opacity", 20, 100, 100, &MacDisplayPage::opacityChanged);
  QWidget* tv = MacGroup({MacSection(QStringLiteral("TV")), editLayout, editHelp,
                          MacSettingsLine(MacLabel(QStringLiteral("Wall look")), _theme),
                          MacSettingsLine(_textSizeLabel, _textSize),
                          MacSettingsLine(MacLabel(QStringLiteral("Moderator text")), _modZoom),
                          MacSettingsLine(_opacityLabel, _opacity)});

  // Right column: the highlight and the hot post.
  _durationLabel = MacLabel(QStringLiteral("Highlight stays 7 seconds"));
  _duration = slider("duration", 3, 60, 7, &MacDisplayPage::durationChanged);
  QWidget* hotFx = _binder.pair(QStringLiteral("Fire emojis on a busy chat"), QStringLiteral("allowHotFx"));
  _hotNeedLabel = MacLabel(QStringLiteral("Reacts to fire  8"));
  _hotNeed = slider("hotNeed", 3, 30, 8, &MacDisplayPage::hotChanged);
  _hotWindowLabel = MacLabel(QStringLiteral("Fire lasts  60 s"));
  _hotWindow = slider("hotWindow", 10, 180, 60, &MacDisplayPage::hotChanged);
  // The whole lines are kept, not just the sliders, so that setHotOpen() hides each caption
  // together with its slider.
  _hotNeedRow = MacSettingsLine(_hotNeedLabel, _hotNeed);
  _hotWindowRow = MacSettingsLine(_hotWindowLabel, _hotWindow);
  QWidget* highlight =
      MacGroup({MacSection(QStringLiteral("HIGHLIGHT")), MacSettingsLine(_durationLabel, _duration),
                MacSection(QStringLiteral("HOT POST")), hotFx, _hotNeedRow, _hotWindowRow,
                MacLabel(QStringLiteral("Reacts after the post goes live. Then fire emojis float up that chat."))});
  // The value labels change with their sliders: the caption walk leaves them alone.
  for (QLabel* l : {_textSizeLabel, _durationLabel, _hotNeedLabel, _hotWindowLabel, _opacityLabel}) {
    // One line and a minimum width of 210 keep the sliders from shifting when a number gains a
    // digit, as from 8 to 30.
    l->setObjectName(QStringLiteral("dyn"));
    l->setWordWrap(false);
    l->setMinimumWidth(210);
  }
  // The controls the walk fills from the wall's settings; the sliders once.
  _binder.bind(_theme, QStringLiteral("theme"), MacSettingKind::PopTitle);
  _binder.bind(_textSize, QStringLiteral("tvTextScale"), MacSettingKind::Slider, true);
  _binder.bind(_duration, QStringLiteral("duration"), MacSettingKind::Slider, true);
  _binder.bind(_hotNeed, QStringLiteral("hotNeed"), MacSettingKind::Slider, true);
  _binder.bind(_hotWindow, QStringLiteral("hotWindowSec"), MacSettingKind::Slider, true);
  // This setting travels as a fraction while the slider counts 20 to 100, hence a kind of its own;
  // opacityChanged() does the opposite conversion.
  _binder.bind(_opacity, QStringLiteral("opacity"), MacSettingKind::Percent, true);
  // The signal brings the key of the tapped pair, so others are passed over here. Acting on the
  // tap opens or closes the fire rows at once, before the wall's next state sets them again in
  // syncState().
  connect(&_binder, &MacSettingBinder::pairTapped, this, [this](const QString& key, bool on) {
    if (key == QLatin1String("allowHotFx")) setHotOpen(on);
  });

  // On the TV | when a post arrives.
  QList<QWidget*> onTv {MacSection(QStringLiteral("ON THE TV"))};
  const std::pair<const char*, const char*> tvKeys[] = {{"Beat on the wall", "beat"},
                                                        {"QR code on the TV", "showQr"},
                                                        {"Time bar on the highlight", "heroTimer"},
                                                        {"Fly from the chat", "heroZoom"},
                                                        {"Big photo", "photoFocus"},
                                                        {"Live reactions card", "showReactCard"},
                                                        {"Top tippers card", "showTippersCard"}};
  for (const auto& [caption, key] : tvKeys) onTv << _binder.pair(QString::fromUtf8(caption), QString::fromUtf8(key));
  // The booth's own alert for a new post, kept in the booth's preferences.
  const bool notify = MacDefaults()->value(QStringLiteral("tavro.notify"), true).toBool();
  // The alert's two buttons both start from the preference read above, which counts as on when
  // nothing has been saved yet.
  QList<QWidget*> arrives {
      MacSection(QStringLiteral("WHEN A POST ARRIVES")),
      _binder.pair(QStringLiteral("Approve by itself"), QStringLiteral("autoApprove")),
      _binder.pair(QStringLiteral("Replay when quiet"), QStringLiteral("repeatMessages")),
      MacChoice(QStringLiteral("New post alert"), _binder.yes(QStringLiteral("local.notify"), notify),
                _binder.no(QStringLiteral("local.notify"), notify))};
  const std::pair<const char*, const char*> fxKeys[] = {{"Word backdrops", "allowWordFx"},
                                                        {"Tip coins and hearts", "allowTipFx"},
                                                        {"Venue flames", "allowVenueFx"},
                                                        {"Show tips on the wall", "showTipsOnWall"}};
  for (const auto& [caption, key] : fxKeys) arrives << _binder.pair(QString::fromUtf8(caption), QString::fromUtf8(key));

  // Colour wells.
  QList<QWidget*> wells;
  // The last entry is the address of the member that the loop fills, which ties each well to the
  // field paintWells() and rgbOf() read later. The fractions become whole channels on the way:
  // Request starts as 34, 211, 238.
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
    // Painting through paintWell() also stores the colour in the property. Without it, rgbOf()
    // would report white for this well until the wall's colours arrive.
    paintWell(well, QJsonArray {start.red(), start.green(), start.blue()});
    wire(well, &MacDisplayPage::pickColor);
    wells << MacActions({MacLabel(QString::fromUtf8(caption)), well});
  }
  QWidget* wellRow = MacRowOf(wells);

  QList<QWidget*> night;
  const std::tuple<const char*, const char*, const char*> nightActs[] = {{"Show next", "setNext", "/api/next"},
                                                                         {"Skip", "setSkip", "/api/skip"},
                                                                         {"Clear chat", "setClear", "/api/clear"},
                                                                         {"Booth page", "setBoothPage", "/mod"}};
  for (const auto& [title, ident, path] : nightActs) {
    MacBtn* b = button(QString::fromUtf8(title), &MacDisplayPage::nightAct);
    b->setObjectName(QString::fromLatin1(ident));
    // The button carries its own path, so the one handler nightAct() can serve the whole row.
    b->setProperty("tavroPath", QString::fromLatin1(path));
    night << b;
  }

  return MacSettingsPage(
      {MacSideBySide({tv, highlight}), MacSideBySide({MacGroup(onTv), MacGroup(arrives)}),
       MacLabel(QStringLiteral("No words: the photo fills the highlight. Words sit beside the photo.")), wellRow,
       _qr->view(), _tvProfiles->view(), MacActions(night)});
}

// A state without a settings object changes nothing, and a missing or non-boolean allowHotFx
// leaves the fire rows as they are. The labels are repainted on each settings state because they
// show the sliders' current values, which the wall may have moved.
void MacDisplayPage::syncState(const QJsonObject& state) {
  const QJsonValue value = state.value(QStringLiteral("settings"));
  if (!value.isObject()) return;
  const QJsonObject settings = value.toObject();
  const QJsonValue hotFx = settings.value(QStringLiteral("allowHotFx"));
  if (hotFx.isBool()) setHotOpen(hotFx.toBool());
  paintHot();
  // The colours reach the booth with the once-bound values, and again when
  // the DJ's last change did not reach the wall.
  const MacSettingWalk& walk = _binder.lastWalk();
  if (walk.first || walk.unsent.contains(QStringLiteral("colors"))) paintWells(MacObj(settings, "colors"));
  // Later walks do not refresh the profiles from here, so ordinary state updates cause no further
  // refresh.
  if (walk.first) _tvProfiles->refreshProfiles();
}

void MacDisplayPage::languageChanged(const QString&) { paintHot(); }

// The English title is used whatever language the pop-up shows, so the posted name does not depend
// on translation: Wedding is sent as "wedding". With no entry selected, "club" is sent.
void MacDisplayPage::themeChanged(QWidget*) {
  const QString title =
      _theme->currentIndex() >= 0 ? MacEnglishItem(_theme, _theme->currentIndex()) : QStringLiteral("club");
  _binder.post(QJsonObject {{QStringLiteral("theme"), title.toLower()}});
}

// The label is repainted even while the wall's values are being written in, and only the post is
// held back. The value goes out as a whole percentage, so 150 on the slider posts 150.
void MacDisplayPage::textSizeChanged(QWidget*) {
  paintHot();
  if (!syncing()) _binder.post(QJsonObject {{QStringLiteral("tvTextScale"), _textSize->value()}});
}

void MacDisplayPage::durationChanged(QWidget*) {
  paintHot();
  if (!syncing()) _binder.post(QJsonObject {{QStringLiteral("duration"), _duration->value()}});
}

// Both fire sliders share this handler, and it cannot tell which one moved, so it sends both.
// Moving the first to 12 while the second stands at 60 posts hotNeed 12 and hotWindowSec 60.
void MacDisplayPage::hotChanged(QWidget*) {
  paintHot();
  if (syncing()) return;
  _binder.post(QJsonObject {{QStringLiteral("hotNeed"), _hotNeed->value()},
                            {QStringLiteral("hotWindowSec"), _hotWindow->value()}});
}

void MacDisplayPage::opacityChanged(QWidget*) {
  paintHot();
  // The divisor must stay a double: 85 becomes 0.85, while an integer division would turn
  // everything below 100 into 0.
  if (!syncing()) _binder.post(QJsonObject {{QStringLiteral("opacity"), _opacity->value() / 100.0}});
}

void MacDisplayPage::pickColor(QWidget* well) {
  const QColor now = well->property(kWellColor).value<QColor>();
  // A chooser supplied through the seams takes the place of the dialog. A cancelled dialog returns
  // an invalid colour, and the next line then leaves without painting or posting.
  const QColor picked = _seams.chooseColor ? _seams.chooseColor(now) : QColorDialog::getColor(now, well);
  if (!picked.isValid()) return;
  // The well is painted before colorChanged() runs, because that method reads the colours back
  // from the wells. In the other order the old colour would be posted.
  paintWell(well, QJsonArray {picked.red(), picked.green(), picked.blue()});
  colorChanged(well);
}

// The full set goes out even when one well changed, read from the wells rather than from the
// argument. Each colour must therefore already be stored in its well.
void MacDisplayPage::colorChanged(QWidget*) {
  _binder.post(QJsonObject {{QStringLiteral("colors"), QJsonObject {{QStringLiteral("shoutout"), rgbOf(_colShout)},
                                                                    {QStringLiteral("request"), rgbOf(_colReq)},
                                                                    {QStringLiteral("photo"), rgbOf(_colPhoto)},
                                                                    {QStringLiteral("venue"), rgbOf(_colVenue)}}}});
}

void MacDisplayPage::modZoomChanged(QWidget*) {
  const int at = _modZoom->currentIndex();
  // The reverse of the choice in build(): entry 2 gives 150, entry 1 gives 125, and anything else,
  // including no selection, gives 100. The result leaves only through the signal; nothing is
  // posted to the wall.
  _boothZoom = at >= 2 ? 150 : at == 1 ? 125 : 100;
  emit boothZoomPicked(_boothZoom);
}

// The booth page is opened on this computer at the current port with the desktop's handler; the
// other paths are posted as commands.
void MacDisplayPage::nightAct(QWidget* sender) {
  const QString path = sender->property("tavroPath").toString();
  if (path == QLatin1String("/mod"))
    MacOpenAddress(QStringLiteral("http://127.0.0.1:%1/mod").arg(gPort));
  else
    post(path, {});
}

// The value labels of the sliders, in the booth language (the language pass
// leaves them alone: their numbers change).
void MacDisplayPage::paintHot() {
  // The sliders and labels do not exist until build() has run, so a language change before that
  // ends here. This one check stands for all of them, as build() makes them together.
  if (!_hotNeed) return;
  const QString lang = MacAppliedLang();
  auto phrase = [&lang](const char* english) { return MacPhrase(lang, QString::fromUtf8(english)); };
  // Here the phrase is translated without its number, which is put after it. The three labels
  // further down carry %1 inside the phrase, so a translation can place the number where its
  // grammar wants it; the percent sign after %1 stays as text.
  MacSetLabel(_hotNeedLabel, QStringLiteral("%1  %2").arg(phrase("Reacts to fire")).arg(_hotNeed->value()));
  MacSetLabel(_hotWindowLabel, QStringLiteral("%1  %2 s").arg(phrase("Fire lasts")).arg(_hotWindow->value()));
  MacSetLabel(_textSizeLabel, phrase("Screen text size %1%").arg(_textSize->value()));
  MacSetLabel(_durationLabel, phrase("Highlight stays %1 seconds").arg(_duration->value()));
  MacSetLabel(_opacityLabel, phrase("Wall strength %1%").arg(_opacity->value()));
}

// Only visibility changes: the sliders keep their values while hidden. The rows are used without a
// null check, so build() must have run first.
void MacDisplayPage::setHotOpen(bool open) {
  _hotNeedRow->setVisible(open);
  _hotWindowRow->setVisible(open);
}

// Gives red, green and blue from 0 to 255, the same form paintWell() accepts. A null well, or one
// that has no stored colour, counts as white.
QJsonArray MacDisplayPage::rgbOf(QWidget* well) const {
  const QColor c = well ? well->property(kWellColor).value<QColor>() : QColor();
  if (!c.isValid()) return QJsonArray {255, 255, 255};
  return QJsonArray {c.red(), c.green(), c.blue()};
}

// A colour missing from the object arrives as an undefined value, which paintWell() ignores, so
// that well keeps what it shows.
void MacDisplayPage::paintWells(const QJsonObject& colors) {
  paintWell(_colShout, colors.value(QStringLiteral("shoutout")));
  paintWell(_colReq, colors.value(QStringLiteral("request")));
  paintWell(_colPhoto, colors.value(QStringLiteral("photo")));
  paintWell(_colVenue, colors.value(QStringLiteral("venue")));
}

// Takes a colour whole or not at all: any unusable part returns before the well is touched.
// Numbers and numeric strings both count, values are clamped and rounded, and parts after the
// third are ignored. For example, ["34", 211.4, 300] becomes 34, 211, 255.
void MacDisplayPage::paintWell(QWidget* well, const QJsonValue& rgb) {
  const QJsonArray parts = rgb.toArray();
  if (!well || !rgb.isArray() || parts.size() < 3) return;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    const QJsonValue p = parts.at(i);
    bool ok = p.isDouble();
    double d = p.toDouble();
    if (p.isString()) d = p.toString().toDouble(&ok);
    // Text such as "nan" can parse as a number, and clamping would let it through to the rounding,
    // which has no defined result for it. Infinite values are refused here too instead of being
    // clamped.
    if (!ok || !std::isfinite(d)) return;
    v[i] = static_cast<int>(std::lround(std::clamp(d, 0.0, 255.0)));
  }
  const QColor c(v[0], v[1], v[2]);
  // The property is the record that pickColor() and rgbOf() read, and the style sheet only
  // displays it, so the two must be set together. The colour 34, 211, 238 is shown as #22d3ee.
  well->setProperty(kWellColor, c);
  well->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; border: 1px solid #55556a; border-radius: 4px; }").arg(c.name()));
}
