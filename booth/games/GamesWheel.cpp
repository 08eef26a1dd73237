/*
 * Edits the wheel's twelve prizes and spin time, keeps them in the user defaults, and turns them
 * into the start body and the spin action. Typing and sliding save at once; readyToStart() packs
 * the prizes together and saves again, and addToStart() reads the same fields. The result line is
 * drawn from the last polled state, which syncState() stores even while another kind is picked, so
 * show() can draw it at once. next() sends the spin and leaves the result to a later state.
 */
#include "booth/games/GamesWheel.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/pane/PaneKit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <algorithm>

MacWheelPane::MacWheelPane(const MacPaneDoors& doors, QObject* parent) : MacGamePane(doors, parent) {}

void MacWheelPane::buildViews() { buildWheelPane(); }

void MacWheelPane::buildWheelPane() {
  const auto d = MacDefaults();
  const QVariant savedValue = d->value(QStringLiteral("tavro.wheelPrizes"));
  // A stored value of another type counts as nothing saved, so the default prizes appear.
  const QVariantList saved =
      savedValue.typeId() == QMetaType::QStringList || savedValue.typeId() == QMetaType::QVariantList
          ? savedValue.toList()
          : QVariantList();
  const char* defaults[12] = {"Pint", "Shot", "Shoutout", "Skip a song", "", "", "", "", "", "", "", ""};

  QLabel* hint = MacLabel(QStringLiteral("Each number is a wedge. Type the prize, or leave it blank."));
  auto* cols = new QWidget;
  cols->setObjectName(QStringLiteral("wheel-cols"));
  auto* colsLayout = new QHBoxLayout(cols);
  colsLayout->setContentsMargins(0, 0, 0, 0);
  colsLayout->setSpacing(12);
  QVBoxLayout* columns[2] = {new QVBoxLayout, new QVBoxLayout};
  for (QVBoxLayout* c : columns) {
    c->setSpacing(6);
    colsLayout->addLayout(c, 1);
  }
  _wedgeFields.clear();
  for (int i = 0; i < 12; ++i) {
    const QVariant v = i < saved.size() ? saved.at(i) : QVariant();
    // A saved blank is still a string and stays blank: with an empty text saved first, wedge 1 is
    // empty, not Pint. The default is used just where the list has no string at that place.
    const QString text = v.typeId() == QMetaType::QString ? v.toString() : QString::fromLatin1(defaults[i]);
    const QString ident = QStringLiteral("wedge%1").arg(i);
    QLineEdit* f = MacField(text);
    f->setObjectName(ident);
    f->setPlaceholderText(QStringLiteral("Prize"));
    f->setFont(MacFont(15));
    f->setFixedHeight(36);
    // Every keystroke is kept.
    connect(f, &QLineEdit::textEdited, this, &MacWheelPane::saveWheelSetup);
    _wedgeFields << f;
    MacBtn* number = button(QString::number(i + 1), &MacWheelPane::wedgeFocus);
    number->setObjectName(QStringLiteral("wedgeNo%1").arg(i));
    number->setFixedWidth(36);
    // Fields 0 to 5 go left and 6 to 11 right, so the numbers read 1 to 6 and 7 to 12 down the
    // columns.
    columns[i < 6 ? 0 : 1]->addWidget(MacRowOf({number, f}));
  }

  _wheelWin = MacLabel(QStringLiteral("Winner shows here after the spin."));
  // A saved spin time out of range is no choice of the DJ's: a new wheel's 8.
  int spin = d->value(QStringLiteral("tavro.wheelSpinSec"), 0).toInt();
  if (spin < 3 || spin > 20) spin = 8;
  QWidget* box = MacPageBox(
      {hint, cols, sliderRow(QStringLiteral("spinSec"), QStringLiteral("Spin time (sec)"), 3, 20, spin), _wheelWin});
  if (auto* stack = qobject_cast<QBoxLayout*>(box->layout())) {
    // Every view but a lone caption spreads across the box.
    for (int i = 0; i < stack->count(); ++i) stack->setAlignment(stack->itemAt(i)->widget(), Qt::Alignment());
    stack->addStretch(1);
  }
  addView(QStringLiteral("wheel.play"), MacPaneScroll(box));
}

// Pint, blank, Shot becomes Pint, Shot, blank: value(i) past the end of the list is empty and
// clears the tail. setText() does not raise textEdited, so nothing is saved here and the caller
// has to save.
void MacWheelPane::closeWedgeGaps() {
  QStringList texts;
  for (QLineEdit* f : _wedgeFields)
    if (!f->text().trimmed().isEmpty()) texts << f->text();
  for (int i = 0; i < _wedgeFields.size(); ++i)
    if (QLineEdit* f = _wedgeFields.at(i); f->text() != texts.value(i)) f->setText(texts.value(i));
}

void MacWheelPane::saveWheelSetup() {
  // Without fields the saved prizes would be overwritten with an empty list.
  if (_wedgeFields.isEmpty()) return;
  QStringList texts;
  for (QLineEdit* f : _wedgeFields) texts << f->text();
  const auto d = MacDefaults();
  d->setValue(QStringLiteral("tavro.wheelPrizes"), texts);
  d->setValue(QStringLiteral("tavro.wheelSpinSec"), spinSeconds());
}

void MacWheelPane::slid(const QString& key, int) {
  if (key == QLatin1String("spinSec")) saveWheelSetup();
}

// Clamped here so that the saved time and the spinMs sent stay within 3 to 20 seconds whatever the
// slider lookup returns.
int MacWheelPane::spinSeconds() const { return std::clamp(slide(QStringLiteral("spinSec"), 8), 3, 20); }

void MacWheelPane::wedgeFocus(QWidget* sender) {
  // "wedgeNo<i>" focuses the field "wedge<i>".
  const QString ident =
      sender ? sender->objectName().replace(QStringLiteral("wedgeNo"), QStringLiteral("wedge")) : QString();
  for (QLineEdit* f : _wedgeFields)
    if (f->objectName() == ident) {
      f->setFocus(Qt::OtherFocusReason);
      f->selectAll();
      return;
    }
}

// ----- The game --------------------------------------------------------------------------------

void MacWheelPane::show(const QString& kind, const QString& pane) {
  MacGamePane::show(kind, pane);
  // Set before the redraw, which does nothing while another kind is picked.
  _picked = kinds().contains(kind);
  syncWheelChrome();
}

void MacWheelPane::syncState(const QJsonObject& state) {
  _state = state;
  syncWheelChrome();
}

void MacWheelPane::syncWheelChrome() {
  // The line follows the state only while the wheel is picked.
  if (!_picked || !_wheelWin) return;
  const QJsonObject game = MacObj(_state, "game");
  const bool spinning = MacFlag(_state, "gameActive") && MacText(game, "kind") == QLatin1String("wheel") &&
                        MacText(game, "phase") == QLatin1String("spinning");
  const QString prize = MacText(game, "wheelPrize");
  // Spinning comes first, so a prize already in the state is not shown during the spin.
  if (spinning)
    MacSetCaption(_wheelWin, QStringLiteral("Spinning"));
  else if (!prize.isEmpty())
    MacSetLabel(_wheelWin, QStringLiteral("%1  %2").arg(MacPhrase(MacAppliedLang(), QStringLiteral("Winner")), prize));
  else
    MacSetCaption(_wheelWin, QStringLiteral("Winner shows here after the spin."));
}

void MacWheelPane::addToStart(QJsonObject& body, const QString&) const {
  // A blank wedge is no wedge.
  QStringList wedges;
  for (QLineEdit* f : _wedgeFields)
    if (const QString w = f->text().trimmed(); !w.isEmpty()) wedges << w;
  // The four default prizes give "Pint,Shot,Shoutout,Skip a song". No wedge number is sent, just
  // the order of the fields.
  body.insert("wedges", wedges.join(QLatin1Char(',')));
  body.insert("spinMs", spinSeconds() * 1000);
}

bool MacWheelPane::readyToStart(const QString&) {
  // The blank rows go to the end first, so the booth's wedge numbers are the
  // TV's order; the set-up is kept whatever happens next.
  closeWedgeGaps();
  saveWheelSetup();
  return true;
}

bool MacWheelPane::next(const QString&) {
  // The time goes with each spin, read from the slider now: 8 seconds is sent as 8000.
  postAction({{"action", "spin"}, {"spinMs", spinSeconds() * 1000}}, QStringLiteral("Spinning…"));
  return true;
}
