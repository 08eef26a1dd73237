/*
 * Gives a game pane its shared base: a stack of views of which at most one shows, and set-up
 * controls found by name. build() lets the game register its views through addView() and lays them
 * all in one grid cell; show() then reveals the one whose "kind.pane" key matches. Sliders, fields
 * and yes/no flags are kept under their identifiers, and a user's change updates the control's own
 * display before the game's hook runs. The remaining virtual methods are neutral defaults that a
 * game overrides where it differs.
 */
#include "booth/games/GamePane.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <cmath>

QStringList MacGamePane::panes(const QString&) const { return {QStringLiteral("play")}; }

QString MacGamePane::pickPane(const QString&) { return QStringLiteral("play"); }

QWidget* MacGamePane::build() {
  _host = new QWidget;
  _host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* grid = new QGridLayout(_host);
  grid->setContentsMargins(0, 0, 0, 0);
  buildViews();
  QStringList keys = _views.keys();
  // A hash has no fixed order, so the keys are sorted to add the views in the same order on each
  // run.
  keys.sort();
  for (const QString& key : keys) {
    QWidget* v = _views.value(key);
    // Each view starts hidden, so the shared cell stays blank until show() picks one.
    v->hide();
    grid->addWidget(v, 0, 0);
  }
  return _host;
}

void MacGamePane::addView(const QString& key, QWidget* view) {
  if (view) _views.insert(key, view);
}

QWidget* MacGamePane::paneView(const QString& kind, const QString& pane) const {
  return _views.value(QStringLiteral("%1.%2").arg(kind, pane));
}

void MacGamePane::show(const QString& kind, const QString& pane) {
  QWidget* host = view();
  const bool mine = kinds().contains(kind);
  // The host is hidden as well when the kind belongs to another game, so this game's container
  // does not stay visible beside that game's.
  host->setHidden(!mine);
  const QString key = QStringLiteral("%1.%2").arg(kind, pane);
  // Hides every view but the matching one. A pane without a view leaves them all hidden.
  for (auto it = _views.constBegin(); it != _views.constEnd(); ++it) it.value()->setHidden(!mine || it.key() != key);
}

void MacGamePane::addToStart(QJsonObject&, const QString&) const {}

bool MacGamePane::readyToStart(const QString&) { return true; }

bool MacGamePane::takeStart(const QString&) { return false; }

std::optional<MacNextLook> MacGamePane::nextLook(const QJsonObject&) const { return std::nullopt; }

bool MacGamePane::next(const QString&) { return false; }

void MacGamePane::paneOpened(const QString&, const QString&) {}

void MacGamePane::postAction(const QJsonObject& body, const QString& fallback) {
  // The fallback text is said at once, before the wall answers; showReply then speaks again with
  // the actual result.
  voice().say(fallback);
  api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), body,
      [this, fallback](const std::optional<QJsonObject>& reply) { showReply(reply, fallback); });
}

void MacGamePane::showReply(const std::optional<QJsonObject>& reply, const QString& fallback) {
  MacSayGameReply(voice(), reply, fallback);
}

// ----- Set-up controls --------------------------------------------------------------------------

QWidget* MacGamePane::sliderRow(const QString& key, const QString& title, int min, int max, int value) {
  QSlider* s = nullptr;
  QLabel* valueCap = nullptr;
  QWidget* row = MacSliderRow(key, title, min, max, value, &s, &valueCap);
  wire(s, &MacGamePane::sliderMoved);
  // sliderMoved looks the caption up by the slider's object name, so that name and this key have
  // to agree.
  _sliders.insert(key, s);
  _sliderCaps.insert(key, valueCap);
  return row;
}

int MacGamePane::slide(const QString& key, int fallback) const {
  QSlider* s = _sliders.value(key);
  // Without a slider of this name the caller's fallback is returned, so a game may ask before its
  // views are built.
  return s ? s->sliderPosition() : fallback;
}

void MacGamePane::sliderMoved(QWidget* sender) {
  auto* s = qobject_cast<QSlider*>(sender);
  if (!s) return;
  if (QLabel* caption = _sliderCaps.value(s->objectName())) MacSetLabel(caption, QString::number(s->sliderPosition()));
  slid(s->objectName(), s->sliderPosition());
}

void MacGamePane::slid(const QString&, int) {}

QLineEdit* MacGamePane::gField(const QString& key, const QString& text) {
  QLineEdit* f = MacField(text);
  f->setObjectName(key);
  f->setMinimumWidth(120);
  _fields.insert(key, f);
  return f;
}

QString MacGamePane::fieldText(const QString& key) const {
  QLineEdit* f = _fields.value(key);
  // Outer spaces are dropped. A missing field reads as empty text, the same as a blank one.
  return f ? f->text().trimmed() : QString();
}

QWidget* MacGamePane::flagRow(const QString& flag, const QString& title, bool on) {
  const QString key = QStringLiteral("keep.") + flag;
  QLabel* text = MacLabel(title);
  text->setWordWrap(false);
  MacBtn* yes = button(QStringLiteral("Yes"), &MacGamePane::flagTap);
  yes->setObjectName(key + QStringLiteral("|yes"));
  yes->setOnColor(MacRgb(52, 211, 153));
  MacBtn* no = button(QStringLiteral("No"), &MacGamePane::flagTap);
  no->setObjectName(key + QStringLiteral("|no"));
  no->setOnColor(MacRgb(251, 113, 133));
  yes->setFixedWidth(52);
  no->setFixedWidth(52);
  _flags << yes << no;
  // Runs after both buttons are in _flags, because setKept finds them only through that list.
  setKept(flag, on);
  return MacRowOf({text, yes, no});
}

// The lit Yes button is itself the stored value; there is no separate variable. An unknown flag
// reads as false.
bool MacGamePane::kept(const QString& flag) const {
  const QString yes = QStringLiteral("keep.") + flag + QStringLiteral("|yes");
  for (MacBtn* b : _flags)
    if (b->objectName() == yes) return b->on();
  return false;
}

void MacGamePane::setKept(const QString& flag, bool on) {
  // The closing bar keeps a flag from also matching a longer one that begins with the same
  // letters.
  const QString prefix = QStringLiteral("keep.") + flag + QLatin1Char('|');
  for (MacBtn* b : _flags)
    if (b->objectName().startsWith(prefix)) b->setOn(b->objectName().endsWith(QLatin1String("|yes")) ? on : !on);
}

void MacGamePane::flagTap(QWidget* sender) {
  const QString ident = sender ? sender->objectName() : QString();
  const int bar = ident.lastIndexOf(QLatin1Char('|'));
  // "keep." fills positions 0 to 4, so a bar at 5 or below means no flag name, and a null sender
  // gives -1. For "keep.sound|no" the bar is at 10, and mid(5, 5) yields "sound".
  if (bar <= 5) return;
  const QString flag = ident.mid(5, bar - 5);
  // Stored before flagChanged, so an override that calls kept() already reads the new value.
  setKept(flag, ident.mid(bar + 1) == QLatin1String("yes"));
  flagChanged(flag);
}

void MacGamePane::flagChanged(const QString&) {}
