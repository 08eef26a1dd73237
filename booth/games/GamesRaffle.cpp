/*
 * Keeps up to six raffle tickets, each with a colour and a number range, and turns them into the
 * start request. Six rows are built once; _count says how many show and _pick which one has the
 * colour chips open, or -1. Handlers change that state, call layoutRaffleTickets to bring the
 * widgets in line, and call saveRaffleSetup when something stored has changed. buildViews reads
 * the stored set-up back once the widgets exist. The last state from syncState is kept so that a
 * changed tally flag can reach a running raffle.
 */
#include "booth/games/GamesRaffle.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/pane/PaneKit.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSlider>
#include <algorithm>

namespace {

// The index that follows a fixed prefix of an identifier, or -1.
int IndexAfter(const QWidget* w, int prefix) {
  // For "raffle-chip-11" and a prefix of 12 the rest is "11". A name too short or without a number
  // there fails the conversion and gives -1, which the callers refuse.
  if (!w) return -1;
  bool ok = false;
  const int n = w->objectName().mid(prefix).toInt(&ok);
  return ok ? n : -1;
}

void PaintSwatch(MacBtn* button, int colour, bool picked, bool named) {
  if (!button) return;
  const MacRaffleColour& c = MacRafflePalette(colour);
  button->setOnColor(MacRgb(c.r, c.g, c.b));
  // The weights add up to 100, so the sum runs from 0 to 25500 and the limit lies at a grey of
  // 140. Pure red gives 7650 and gets light ink; yellow gives 22695 and gets dark ink.
  const bool dark = 30 * c.r + 59 * c.g + 11 * c.b < 14001;
  button->setInkColor(dark ? QColor::fromRgbF(1, 0.973f, 0.902f) : QColor::fromRgbF(0.094f, 0.071f, 0.047f));
  button->setEdgeColor(picked ? QColor::fromRgbF(0.98f, 0.8f, 0.082f) : QColor::fromRgbF(0.094f, 0.071f, 0.047f));
  if (named)
    MacSetTitle(button, QString::fromLatin1(c.name));
  else
    button->setTitle(QString());
  // The palette colour is set as the on colour, so the button stays on whether picked or not; the
  // edge alone shows the pick.
  button->setOn(true);
  button->update();
}

}  // namespace

MacRafflePane::MacRafflePane(const MacPaneDoors& doors, QObject* parent) : MacGamePane(doors, parent) {}

int MacRafflePane::ticketColour(int ticket) const {
  // The ticket number is tested before the lookup, and a colour outside the twelve falls back to
  // 2, as in loadRaffleSetup.
  return ticket >= 0 && ticket < 6 && _colours.at(ticket) >= 0 && _colours.at(ticket) < 12 ? _colours.at(ticket) : 2;
}

// ----- The pane --------------------------------------------------------------------------------

QWidget* MacRafflePane::raffleSlider(const QString& ident, const QString& title, int min, int max, int value) {
  // Any identifier other than raffleSec is stored as the slip slider and its caption, so a third
  // slider would overwrite those unless it got members of its own.
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(ident);
  slider->setToolTip(title);
  slider->setRange(min, max);
  slider->setValue(value);
  slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Wired after the starting value is set, so that building the slider does not set off a repaint
  // and a save.
  wire(slider, &MacRafflePane::raffleSlid);
  // The caption carries the value, so the language walk leaves it alone: it
  // follows the booth language here.
  QLabel* caption = MacLabel(QStringLiteral("%1 %2").arg(title).arg(value));
  caption->setObjectName(QStringLiteral("dyn"));
  caption->setWordWrap(false);
  caption->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  (ident == QLatin1String("raffleSec") ? _sec : _slip) = slider;
  (ident == QLatin1String("raffleSec") ? _secCap : _slipCap) = caption;
  return MacRowOf({caption, slider});
}

void MacRafflePane::buildViews() {
  QLabel* hint = MacLabel(
      QStringLiteral("Click a ticket and pick its colour. Left number to right number is its range. + adds a ticket."));
  QWidget* called = flagRow(QStringLiteral("raffleShowCalled"), QStringLiteral("Tickets called"), true);
  QWidget* left = flagRow(QStringLiteral("raffleShowLeft"), QStringLiteral("Tickets left"), true);
  // The captions inside the flag rows are kept because layoutRaffleTickets switches them between
  // tickets and slips.
  _calledLab = called->findChild<QLabel*>();
  _leftLab = left->findChild<QLabel*>();
  QList<QWidget*> views {hint,
                         raffleSlider(QStringLiteral("raffleSec"), QStringLiteral("Bar on the TV (sec)"), 1, 30, 1),
                         flagRow(QStringLiteral("raffleSlips"), QStringLiteral("Slips"), false), called, left};
  _slipRow = raffleSlider(QStringLiteral("raffleSlip"), QStringLiteral("Numbers on a slip"), 2, 20, 5);
  views << _slipRow;

  for (int i = 0; i < 6; ++i) {
    MacBtn* swatch = button(QStringLiteral("Gold"), &MacRafflePane::raffleSwatch);
    // The handlers cut the row number out of these names by length: 14 characters here, 11 for the
    // remove button and 12 for a chip. Renaming one means changing the number in its handler.
    swatch->setObjectName(QStringLiteral("raffle-swatch-%1").arg(i));
    swatch->setFixedWidth(96);
    QLineEdit* from = MacField(QStringLiteral("1"));
    from->setObjectName(QStringLiteral("raffle-num-from-%1").arg(i));
    from->setFixedWidth(52);
    QLineEdit* to = MacField(QStringLiteral("100"));
    to->setObjectName(QStringLiteral("raffle-num-to-%1").arg(i));
    to->setFixedWidth(52);
    // editingFinished comes from Return or from leaving the field, not from setText, so raffleAdd
    // and raffleRemove have to save for themselves.
    for (QLineEdit* f : {from, to}) connect(f, &QLineEdit::editingFinished, this, &MacRafflePane::saveRaffleSetup);
    QLabel* toLabel = MacLabel(QStringLiteral("to"));
    toLabel->setAlignment(Qt::AlignCenter);
    toLabel->setFixedWidth(22);
    MacBtn* remove = button(QStringLiteral("x"), &MacRafflePane::raffleRemove);
    remove->setObjectName(QStringLiteral("raffle-del-%1").arg(i));
    remove->setFixedWidth(28);
    QWidget* r = MacRowOf({swatch, from, toLabel, to, remove, new QWidget});
    _swatches << swatch;
    _from << from;
    _to << to;
    _rows << r;
    views << r;
  }

  // One set of twelve chips serves all the tickets; a chosen chip colours whichever ticket _pick
  // names.
  _chipHost = new QWidget;
  _chipHost->setObjectName(QStringLiteral("raffle-chips"));
  auto* chipStack = new QVBoxLayout(_chipHost);
  chipStack->setContentsMargins(0, 0, 0, 0);
  chipStack->setSpacing(6);
  for (int line = 0; line < 2; ++line) {
    QList<QWidget*> chips;
    for (int k = line * 6; k < line * 6 + 6; ++k) {
      MacBtn* chip = button(QString(), &MacRafflePane::raffleChip);
      chip->setObjectName(QStringLiteral("raffle-chip-%1").arg(k));
      _chips << chip;
      chips << chip;
    }
    chipStack->addWidget(MacRowOf(chips));
  }
  views << _chipHost;

  _add = button(QStringLiteral("+"), &MacRafflePane::raffleAdd);
  _add->setObjectName(QStringLiteral("raffle-add"));
  _add->setFixedWidth(44);
  views << MacRowOf({_add, new QWidget});
  addView(QStringLiteral("raffle.play"), MacPaneScroll(MacTopColumn(views, QMargins(10, 10, 10, 10), false)));

  // Loading needs the fields and sliders built above, and the layout needs the loaded count,
  // colours and slips flag, so this order matters.
  loadRaffleSetup();
  layoutRaffleTickets();
}

void MacRafflePane::show(const QString& kind, const QString& pane) {
  MacGamePane::show(kind, pane);
  paintSliderCaptions();
}

void MacRafflePane::languageChanged(const QString&) { paintSliderCaptions(); }

void MacRafflePane::paintSliderCaptions() {
  // sliderPosition follows the handle even during a drag. Either pointer may still be null before
  // the views are built, hence the check.
  for (QSlider* s : {_sec, _slip}) {
    QLabel* cap = s == _sec ? _secCap : _slipCap;
    if (s && cap)
      MacSetLabel(cap,
                  QStringLiteral("%1 %2").arg(MacPhrase(MacAppliedLang(), MacSliderTitle(s))).arg(s->sliderPosition()));
  }
}

void MacRafflePane::raffleSlid(QWidget*) {
  paintSliderCaptions();
  saveRaffleSetup();
}

void MacRafflePane::layoutRaffleTickets() {
  const bool slips = kept(QStringLiteral("raffleSlips"));
  MacSetCaption(_calledLab, slips ? QStringLiteral("Slips called") : QStringLiteral("Tickets called"));
  MacSetCaption(_leftLab, slips ? QStringLiteral("Slips left") : QStringLiteral("Tickets left"));
  _slipRow->setHidden(!slips);
  // The clamped count is written back, so the handlers that run later see it too.
  _count = std::clamp(_count, 1, 6);
  for (int i = 0; i < _rows.size() && i < 6; ++i) {
    QWidget* r = _rows.at(i);
    r->setHidden(i >= _count);
    PaintSwatch(_swatches.value(i), _colours.at(i), i == _pick, true);
    // A lone ticket loses its remove button, matching raffleRemove, which refuses to go below one.
    if (QWidget* del = r->findChild<QWidget*>(QStringLiteral("raffle-del-%1").arg(i))) del->setHidden(_count < 2);
  }
  // -1 stands for no open ticket: it hides the chips and matches none of them. A pick beyond the
  // visible rows counts as none.
  const int chosen = _pick >= 0 && _pick < _count ? _colours.at(_pick) : -1;
  _chipHost->setHidden(chosen == -1);
  for (int k = 0; k < _chips.size(); ++k) PaintSwatch(_chips.at(k), k, k == chosen, false);
  // The parent is hidden so that the whole row goes with the button once there are six tickets.
  _add->parentWidget()->setHidden(_count > 5);
}

// ----- Tickets ---------------------------------------------------------------------------------

void MacRafflePane::raffleSwatch(QWidget* sender) {
  // A second click on the same swatch closes the chips. Nothing is saved, as the pick is not part
  // of the stored set-up.
  const int n = IndexAfter(sender, 14);
  if (n < 0 || n >= _count) return;
  _pick = _pick == n ? -1 : n;
  layoutRaffleTickets();
}

void MacRafflePane::raffleChip(QWidget* sender) {
  const int n = IndexAfter(sender, 12);
  if (_pick < 0 || _pick >= _count || n < 0 || n > 11) return;
  _colours.at(_pick) = n;
  // Choosing a colour closes the chips again; the layout below depends on this being cleared
  // first.
  _pick = -1;
  layoutRaffleTickets();
  saveRaffleSetup();
}

void MacRafflePane::raffleAdd(QWidget*) {
  if (_count >= 6) return;
  // The old count is the index of the new row: with two tickets, n is 2 and the count becomes 3.
  const int n = std::max(_count, 1);
  // The new ticket takes the colour after its neighbour's, and 11 wraps to 0. Picking it below
  // opens the chips for it at once.
  _colours.at(n) = (ticketColour(n - 1) + 1) % 12;
  _from.at(n)->setText(QStringLiteral("1"));
  _to.at(n)->setText(QStringLiteral("100"));
  _pick = n;
  _count = n + 1;
  layoutRaffleTickets();
  saveRaffleSetup();
}

void MacRafflePane::raffleRemove(QWidget* sender) {
  const int n = IndexAfter(sender, 11);
  if (_count <= 1 || n < 0 || n >= _count) return;
  // The rows stay put and their contents move up. Removing ticket 1 of four copies 2 into 1 and 3
  // into 2; row 3 keeps its old text but is hidden, and raffleAdd resets it before showing it
  // again.
  for (int i = n; i + 1 < _count && i + 1 < 6; ++i) {
    _colours.at(i) = _colours.at(i + 1);
    const QString from = _from.at(i + 1)->text();
    const QString to = _to.at(i + 1)->text();
    _from.at(i)->setText(from.isEmpty() ? QStringLiteral("1") : from);
    _to.at(i)->setText(to.isEmpty() ? QStringLiteral("100") : to);
  }
  --_count;
  // The pick stays with its ticket: if ticket 3 was open and ticket 1 goes, it becomes 2. Removing
  // the open ticket closes the chips.
  if (_pick == n)
    _pick = -1;
  else if (_pick > n)
    --_pick;
  layoutRaffleTickets();
  saveRaffleSetup();
}

void MacRafflePane::flagChanged(const QString& flag) {
  // The tickets, the Next title and the stored set-up follow, and a running
  // raffle gets its tallies.
  layoutRaffleTickets();
  paintSliderCaptions();
  emit chromeChanged();
  saveRaffleSetup();
  // The action below carries just the two tally flags, so a change of slips ends here.
  if (flag == QLatin1String("raffleSlips")) return;
  // This is the copy syncState kept, so the check goes by the last state received.
  const QJsonObject game = MacObj(_state, "game");
  if (_state.value(QStringLiteral("game")).isObject() && MacText(game, "kind") == QLatin1String("raffle") &&
      !MacFlag(game, "finished"))
    post(QStringLiteral("/api/game-action"), {{"action", "raffle-tally"},
                                              {"showCalled", kept(QStringLiteral("raffleShowCalled"))},
                                              {"showLeft", kept(QStringLiteral("raffleShowLeft"))}});
}

// ----- Kept set-up -----------------------------------------------------------------------------

void MacRafflePane::saveRaffleSetup() {
  // Without rows there is nothing to store. The sliders are built before the rows, so once this
  // list has entries they can be read below as well.
  if (_from.isEmpty()) return;
  const auto d = MacDefaults();
  d->setValue(QStringLiteral("tavro.raffle.n"), _count);
  QVariantList colours;
  for (int c : _colours) colours << c;
  d->setValue(QStringLiteral("tavro.raffle.col"), colours);
  // Hidden rows are stored too, so each key keeps matching its row whatever the count.
  for (int i = 0; i < 6; ++i) {
    d->setValue(QStringLiteral("tavro.raffle.from%1").arg(i), _from.at(i)->text());
    d->setValue(QStringLiteral("tavro.raffle.to%1").arg(i), _to.at(i)->text());
  }
  d->setValue(QStringLiteral("tavro.raffle.sec"), _sec->sliderPosition());
  d->setValue(QStringLiteral("tavro.raffle.slip"), _slip->sliderPosition());
  d->setValue(QStringLiteral("tavro.raffle.slips"), kept(QStringLiteral("raffleSlips")));
  d->setValue(QStringLiteral("tavro.raffle.called"), kept(QStringLiteral("raffleShowCalled")));
  d->setValue(QStringLiteral("tavro.raffle.left"), kept(QStringLiteral("raffleShowLeft")));
}

void MacRafflePane::loadRaffleSetup() {
  const auto d = MacDefaults();
  // The count is the sign that a set-up was ever stored; without it the values from buildViews
  // stand.
  if (!d->contains(QStringLiteral("tavro.raffle.n"))) return;
  _count = std::clamp(d->value(QStringLiteral("tavro.raffle.n")).toInt(), 1, 6);
  const QVariantList colours = d->value(QStringLiteral("tavro.raffle.col")).toList();
  for (int i = 0; i < 6 && i < colours.size(); ++i) {
    bool ok = false;
    const int c = colours.at(i).toInt(&ok);
    // A colour that is not a number from 0 to 11 becomes 2. If the stored list is short, the
    // remaining tickets keep the colours they had.
    _colours.at(i) = ok && c >= 0 && c <= 11 ? c : 2;
  }
  for (int i = 0; i < 6; ++i) {
    const QString from = d->value(QStringLiteral("tavro.raffle.from%1").arg(i)).toString();
    const QString to = d->value(QStringLiteral("tavro.raffle.to%1").arg(i)).toString();
    // An empty stored text leaves the field at the 1 or 100 it was built with.
    if (!from.isEmpty()) _from.at(i)->setText(from);
    if (!to.isEmpty()) _to.at(i)->setText(to);
  }
  // Each slider key is checked on its own, because a missing value would convert to 0 and move the
  // slider.
  if (d->contains(QStringLiteral("tavro.raffle.sec")))
    MacSetSlider(_sec, d->value(QStringLiteral("tavro.raffle.sec")).toDouble());
  if (d->contains(QStringLiteral("tavro.raffle.slip")))
    MacSetSlider(_slip, d->value(QStringLiteral("tavro.raffle.slip")).toDouble());
  paintSliderCaptions();
  const std::pair<const char*, const char*> flags[] = {{"raffleSlips", "tavro.raffle.slips"},
                                                       {"raffleShowCalled", "tavro.raffle.called"},
                                                       {"raffleShowLeft", "tavro.raffle.left"}};
  for (const auto& [flag, key] : flags)
    if (d->contains(QString::fromLatin1(key)))
      setKept(QString::fromLatin1(flag), d->value(QString::fromLatin1(key)).toBool());
}

// ----- The game --------------------------------------------------------------------------------

void MacRafflePane::syncState(const QJsonObject& state) {
  _state = state;
  paintSliderCaptions();
}

void MacRafflePane::addToStart(QJsonObject& body, const QString&) const {
  QJsonArray tickets;
  const int n = std::clamp(_count, 1, 6);
  for (int i = 0; i < n; ++i) {
    // Zero or less becomes 1 on the left and 100 on the right, and both are capped at 999. The
    // ends may be typed either way round: 250 and 0 become 250 and 100, sent as 100 to 250.
    int a = MacLeadingInt(_from.at(i)->text().trimmed());
    int b = MacLeadingInt(_to.at(i)->text().trimmed());
    a = a <= 0 ? 1 : std::min(a, 999);
    b = b <= 0 ? 100 : std::min(b, 999);
    const MacRaffleColour& colour = MacRafflePalette(ticketColour(i));
    tickets.append(QJsonObject {{"name", QString::fromLatin1(colour.name)},
                                {"color", QString::fromLatin1(colour.hex)},
                                {"from", std::min(a, b)},
                                {"to", std::max(a, b)}});
  }
  // The real ranges travel in the tickets.
  body.insert("raffleFrom", 1);
  body.insert("raffleTo", 100);
  // The floors repeat the sliders' lowest values. The slip size is sent even when slips are off.
  body.insert("raffleSec", std::max(_sec->sliderPosition(), 1));
  body.insert("raffleSlips", kept(QStringLiteral("raffleSlips")));
  body.insert("raffleShowCalled", kept(QStringLiteral("raffleShowCalled")));
  body.insert("raffleShowLeft", kept(QStringLiteral("raffleShowLeft")));
  body.insert("raffleSlip", std::max(_slip->sliderPosition(), 2));
  body.insert("tickets", tickets);
}

// A range typed back to front need not hold up the start, since addToStart puts it in order.
bool MacRafflePane::readyToStart(const QString&) {
  // The stored set-up follows the Start press whatever happens next.
  saveRaffleSetup();
  return true;
}

std::optional<MacNextLook> MacRafflePane::nextLook(const QJsonObject& state) const {
  const QJsonObject game = MacObj(state, "game");
  // A draw needs an active, unfinished raffle that is not already drawing. A pause also disables
  // the button, which then keeps its title and takes the dimmer colours.
  const bool drawable = MacFlag(state, "gameActive") && MacText(game, "kind") == QLatin1String("raffle") &&
                        !MacFlag(game, "finished") && MacText(game, "phase") != QLatin1String("draw");
  MacNextLook look;
  look.enabled = drawable && !MacFlag(game, "paused");
  // The title follows the flag kept here, not the state, which is why flagChanged emits
  // chromeChanged.
  look.title = kept(QStringLiteral("raffleSlips")) ? QStringLiteral("Generate winning slip")
                                                   : QStringLiteral("Generate winning ticket");
  look.on = look.enabled ? QColor::fromRgbF(0.063f, 0.549f, 0.306f) : QColor::fromRgbF(0.071f, 0.282f, 0.18f);
  look.ink = look.enabled ? QColor(Qt::white) : QColor::fromRgbF(0.706f, 0.824f, 0.745f);
  look.lit = true;
  return look;
}

// No winner is chosen here: the request is posted, and the tickets and fields of this pane stay as
// they are.
bool MacRafflePane::next(const QString&) {
  postAction({{"action", "next"}}, QStringLiteral("Drawing…"));
  return true;
}
