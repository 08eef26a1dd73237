// The raffle booth: up to six coloured tickets with a number range each (or
// slips of several numbers), the bar seconds and the TV tallies, kept in the
// user defaults; the shared Next button draws a winner.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesTab.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace {

// The index that follows a fixed prefix of an identifier, or -1.
int IndexAfter(const QWidget* w, int prefix) {
  if (!w) return -1;
  bool ok = false;
  const int n = w->objectName().mid(prefix).toInt(&ok);
  return ok ? n : -1;
}

}  // namespace

QWidget* MacBoothController::raffleSlider(const QString& ident, const QString& title, double min, double max,
                                          double value) {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(ident);
  slider->setToolTip(title);
  slider->setRange(static_cast<int>(std::lround(min)), static_cast<int>(std::lround(max)));
  slider->setValue(static_cast<int>(std::lround(value)));
  slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  wire(slider, &MacBoothController::gameSlide);
  _sliders.insert(ident, slider);
  QLabel* caption = label(QStringLiteral("%1 %2").arg(title).arg(slider->value()));
  caption->setObjectName(QStringLiteral("dyn"));
  caption->setWordWrap(false);
  caption->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  _sliderCaps.insert(ident, caption);
  return row({caption, slider});
}

QWidget* MacBoothController::raffleYn(const QString& ident, const QString& title, bool on, QLabel** titleLabel) {
  const QString key = QStringLiteral("keep.") + ident;
  QLabel* text = label(title);
  text->setWordWrap(false);
  if (titleLabel) *titleLabel = text;
  MacBtn* yes = localYes(key, false);
  MacBtn* no = localNo(key, false);
  yes->setFixedWidth(52);
  no->setFixedWidth(52);
  setYn(key, on);
  // After the yes/no store took the tap: the tickets, the Next title and the
  // stored set-up follow, and a running raffle gets its tallies.
  for (MacBtn* b : {yes, no})
    connect(b, &QAbstractButton::clicked, this, [this, key] {
      layoutRaffleTickets();
      syncRaffleChrome();
      if (_gamesTab) _gamesTab->syncGameChrome();
      saveRaffleSetup();
      if (key == QLatin1String("keep.raffleSlips")) return;
      const QJsonObject game = MacObj(_state, "game");
      if (_state.value(QStringLiteral("game")).isObject() && MacText(game, "kind") == QLatin1String("raffle") &&
          !MacFlag(game, "finished"))
        post(QStringLiteral("/api/game-action"), {{"action", "raffle-tally"},
                                                  {"showCalled", kept(QStringLiteral("raffleShowCalled"))},
                                                  {"showLeft", kept(QStringLiteral("raffleShowLeft"))}});
    });
  return row({text, yes, no});
}

void MacBoothController::buildRafflePane() {
  QLabel* hint = label(
      QStringLiteral("Click a ticket and pick its colour. Left number to right number is its range. + adds a ticket."));
  QList<QWidget*> views {
      hint, raffleSlider(QStringLiteral("raffleSec"), QStringLiteral("Bar on the TV (sec)"), 1, 30, 1),
      raffleYn(QStringLiteral("raffleSlips"), QStringLiteral("Slips"), false, nullptr),
      raffleYn(QStringLiteral("raffleShowCalled"), QStringLiteral("Tickets called"), true, &_raffleCalledLab),
      raffleYn(QStringLiteral("raffleShowLeft"), QStringLiteral("Tickets left"), true, &_raffleLeftLab)};
  _raffleSlipRow = raffleSlider(QStringLiteral("raffleSlip"), QStringLiteral("Numbers on a slip"), 2, 20, 5);
  views << _raffleSlipRow;

  for (int i = 0; i < 6; ++i) {
    MacBtn* swatch = button(QStringLiteral("Gold"), &MacBoothController::raffleSwatch);
    swatch->setObjectName(QStringLiteral("raffle-swatch-%1").arg(i));
    swatch->setFixedWidth(96);
    QLineEdit* from = field(QStringLiteral("1"));
    from->setObjectName(QStringLiteral("raffle-num-from-%1").arg(i));
    from->setFixedWidth(52);
    QLineEdit* to = field(QStringLiteral("100"));
    to->setObjectName(QStringLiteral("raffle-num-to-%1").arg(i));
    to->setFixedWidth(52);
    for (QLineEdit* f : {from, to})
      connect(f, &QLineEdit::editingFinished, this, [this, f] { controlTextDidEndEditing(f); });
    _gameFields.insert(QStringLiteral("raffleFrom%1").arg(i), from);
    _gameFields.insert(QStringLiteral("raffleTo%1").arg(i), to);
    QLabel* toLabel = label(QStringLiteral("to"));
    toLabel->setAlignment(Qt::AlignCenter);
    toLabel->setFixedWidth(22);
    MacBtn* remove = button(QStringLiteral("x"), &MacBoothController::raffleRemove);
    remove->setObjectName(QStringLiteral("raffle-del-%1").arg(i));
    remove->setFixedWidth(28);
    auto* spacer = new QWidget;
    QWidget* r = row({swatch, from, toLabel, to, remove, spacer});
    _raffleSwatches << swatch;
    _raffleFromFields << from;
    _raffleToFields << to;
    _raffleRows << r;
    views << r;
  }

  QList<QWidget*> chipRows;
  for (int line = 0; line < 2; ++line) {
    QList<QWidget*> chips;
    for (int k = line * 6; k < line * 6 + 6; ++k) {
      MacBtn* chip = button(QString(), &MacBoothController::raffleChip);
      chip->setObjectName(QStringLiteral("raffle-chip-%1").arg(k));
      _raffleChips << chip;
      chips << chip;
    }
    chipRows << row(chips);
  }
  _raffleChipHost = new QWidget;
  auto* chipStack = new QVBoxLayout(_raffleChipHost);
  chipStack->setContentsMargins(0, 0, 0, 0);
  chipStack->setSpacing(6);
  for (QWidget* r : chipRows) chipStack->addWidget(r);
  views << _raffleChipHost;

  _raffleAdd = button(QStringLiteral("+"), &MacBoothController::raffleAdd);
  _raffleAdd->setObjectName(QStringLiteral("raffle-add"));
  _raffleAdd->setFixedWidth(44);
  views << row({_raffleAdd, new QWidget});
  putTopPane(QStringLiteral("raffle.play"), views);
}

void MacBoothController::paintRaffleSwatch(MacBtn* button, int colour, bool picked, bool named) {
  if (!button) return;
  const MacRaffleColour& c = MacRafflePalette(colour);
  button->setOnColor(MacRgb(c.r, c.g, c.b));
  const bool dark = 30 * c.r + 59 * c.g + 11 * c.b < 14001;
  button->setInkColor(dark ? QColor::fromRgbF(1, 0.973f, 0.902f) : QColor::fromRgbF(0.094f, 0.071f, 0.047f));
  button->setEdgeColor(picked ? QColor::fromRgbF(0.98f, 0.8f, 0.082f) : QColor::fromRgbF(0.094f, 0.071f, 0.047f));
  if (named)
    MacSetTitle(button, QString::fromLatin1(c.name));
  else
    button->setTitle(QString());
  button->setOn(true);
  button->update();
}

void MacBoothController::layoutRaffleTickets() {
  const bool slips = kept(QStringLiteral("raffleSlips"));
  MacSetCaption(_raffleCalledLab, slips ? QStringLiteral("Slips called") : QStringLiteral("Tickets called"));
  MacSetCaption(_raffleLeftLab, slips ? QStringLiteral("Slips left") : QStringLiteral("Tickets left"));
  if (_raffleSlipRow) _raffleSlipRow->setHidden(!slips);
  _raffleCount = std::clamp(_raffleCount, 1, 6);
  for (int i = 0; i < _raffleRows.size() && i < 6; ++i) {
    QWidget* r = _raffleRows.at(i);
    r->setHidden(i >= _raffleCount);
    paintRaffleSwatch(_raffleSwatches.value(i), _raffleColourIdx.at(i), i == _rafflePick, true);
    if (QWidget* del = findId(QStringLiteral("raffle-del-%1").arg(i), r)) del->setHidden(_raffleCount < 2);
  }
  const int chosen = _rafflePick >= 0 && _rafflePick < _raffleCount ? _raffleColourIdx.at(_rafflePick) : -1;
  if (_raffleChipHost) _raffleChipHost->setHidden(chosen == -1);
  for (int k = 0; k < _raffleChips.size(); ++k) paintRaffleSwatch(_raffleChips.at(k), k, k == chosen, false);
  if (_raffleAdd && _raffleAdd->parentWidget()) _raffleAdd->parentWidget()->setHidden(_raffleCount > 5);
}

void MacBoothController::raffleSwatch(QWidget* sender) {
  const int n = IndexAfter(sender, 14);
  if (n < 0 || n >= _raffleCount) return;
  _rafflePick = _rafflePick == n ? -1 : n;
  layoutRaffleTickets();
}

void MacBoothController::raffleChip(QWidget* sender) {
  const int n = IndexAfter(sender, 12);
  if (_rafflePick < 0 || _rafflePick >= _raffleCount || n < 0 || n > 11) return;
  _raffleColourIdx.at(_rafflePick) = n;
  _rafflePick = -1;
  layoutRaffleTickets();
  saveRaffleSetup();
}

void MacBoothController::raffleAdd(QWidget*) {
  if (_raffleCount >= 6) return;
  const int n = std::max(_raffleCount, 1);
  const int previous =
      _raffleColourIdx.at(n - 1) >= 0 && _raffleColourIdx.at(n - 1) < 12 ? _raffleColourIdx.at(n - 1) : 2;
  _raffleColourIdx.at(n) = (previous + 1) % 12;
  if (QLineEdit* f = _raffleFromFields.value(n)) f->setText(QStringLiteral("1"));
  if (QLineEdit* f = _raffleToFields.value(n)) f->setText(QStringLiteral("100"));
  _rafflePick = n;
  _raffleCount = n + 1;
  layoutRaffleTickets();
  saveRaffleSetup();
}

void MacBoothController::raffleRemove(QWidget* sender) {
  const int n = IndexAfter(sender, 11);
  if (_raffleCount <= 1 || n < 0 || n >= _raffleCount) return;
  for (int i = n; i + 1 < _raffleCount && i + 1 < 6; ++i) {
    _raffleColourIdx.at(i) = _raffleColourIdx.at(i + 1);
    QLineEdit* fromHere = _raffleFromFields.value(i);
    QLineEdit* toHere = _raffleToFields.value(i);
    const QString from = _raffleFromFields.value(i + 1) ? _raffleFromFields.value(i + 1)->text() : QString();
    const QString to = _raffleToFields.value(i + 1) ? _raffleToFields.value(i + 1)->text() : QString();
    if (fromHere) fromHere->setText(from.isEmpty() ? QStringLiteral("1") : from);
    if (toHere) toHere->setText(to.isEmpty() ? QStringLiteral("100") : to);
  }
  --_raffleCount;
  if (_rafflePick == n)
    _rafflePick = -1;
  else if (_rafflePick > n)
    --_rafflePick;
  layoutRaffleTickets();
  saveRaffleSetup();
}

void MacBoothController::saveRaffleSetup() {
  if (_raffleFromFields.isEmpty()) return;
  const auto d = MacDefaults();
  d->setValue(QStringLiteral("tavro.raffle.n"), _raffleCount);
  QVariantList colours;
  for (int c : _raffleColourIdx) colours << c;
  d->setValue(QStringLiteral("tavro.raffle.col"), colours);
  for (int i = 0; i < 6; ++i) {
    QLineEdit* from = _raffleFromFields.value(i);
    QLineEdit* to = _raffleToFields.value(i);
    d->setValue(QStringLiteral("tavro.raffle.from%1").arg(i), from ? from->text() : QStringLiteral("1"));
    d->setValue(QStringLiteral("tavro.raffle.to%1").arg(i), to ? to->text() : QStringLiteral("100"));
  }
  d->setValue(QStringLiteral("tavro.raffle.sec"), slide(QStringLiteral("raffleSec"), 1));
  d->setValue(QStringLiteral("tavro.raffle.slip"), slide(QStringLiteral("raffleSlip"), 5));
  d->setValue(QStringLiteral("tavro.raffle.slips"), kept(QStringLiteral("raffleSlips")));
  d->setValue(QStringLiteral("tavro.raffle.called"), kept(QStringLiteral("raffleShowCalled")));
  d->setValue(QStringLiteral("tavro.raffle.left"), kept(QStringLiteral("raffleShowLeft")));
}

void MacBoothController::loadRaffleSetup() {
  const auto d = MacDefaults();
  if (!d->contains(QStringLiteral("tavro.raffle.n"))) return;
  _raffleCount = std::clamp(d->value(QStringLiteral("tavro.raffle.n")).toInt(), 1, 6);
  const QVariantList colours = d->value(QStringLiteral("tavro.raffle.col")).toList();
  for (int i = 0; i < 6 && i < colours.size(); ++i) {
    bool ok = false;
    const int c = colours.at(i).toInt(&ok);
    _raffleColourIdx.at(i) = ok && c >= 0 && c <= 11 ? c : 2;
  }
  for (int i = 0; i < 6; ++i) {
    const QString from = d->value(QStringLiteral("tavro.raffle.from%1").arg(i)).toString();
    const QString to = d->value(QStringLiteral("tavro.raffle.to%1").arg(i)).toString();
    if (!from.isEmpty() && _raffleFromFields.value(i)) _raffleFromFields.value(i)->setText(from);
    if (!to.isEmpty() && _raffleToFields.value(i)) _raffleToFields.value(i)->setText(to);
  }
  const std::pair<const char*, const char*> sliders[] = {{"raffleSec", "tavro.raffle.sec"},
                                                         {"raffleSlip", "tavro.raffle.slip"}};
  for (const auto& [ident, key] : sliders) {
    QSlider* s = _sliders.value(QString::fromLatin1(ident));
    if (!s || !d->contains(QString::fromLatin1(key))) continue;
    MacSetSlider(s, d->value(QString::fromLatin1(key)).toDouble());
    if (QLabel* cap = _sliderCaps.value(QString::fromLatin1(ident)))
      MacSetLabel(cap, QStringLiteral("%1 %2").arg(MacPhrase(MacAppliedLang(), MacSliderTitle(s))).arg(s->value()));
  }
  const std::pair<const char*, const char*> flags[] = {{"keep.raffleSlips", "tavro.raffle.slips"},
                                                       {"keep.raffleShowCalled", "tavro.raffle.called"},
                                                       {"keep.raffleShowLeft", "tavro.raffle.left"}};
  for (const auto& [flag, key] : flags)
    if (d->contains(QString::fromLatin1(key)))
      setYn(QString::fromLatin1(flag), d->value(QString::fromLatin1(key)).toBool());
}

void MacBoothController::syncRaffleChrome() {
  // The two slider captions carry their value, so the language walk leaves
  // them alone: they follow the booth language here.
  for (const char* ident : {"raffleSec", "raffleSlip"}) {
    QSlider* s = _sliders.value(QString::fromLatin1(ident));
    if (QLabel* cap = _sliderCaps.value(QString::fromLatin1(ident)); s && cap)
      MacSetLabel(cap,
                  QStringLiteral("%1 %2").arg(MacPhrase(MacAppliedLang(), MacSliderTitle(s))).arg(s->sliderPosition()));
  }
}
