// The widget builders every booth page is made of.
#include "booth/BoothCommon.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/SettingBinder.h"
#include "booth/settings/SettingsFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSlider>
#include <cmath>

namespace {

// Item identifier of a pop-up entry.
constexpr int kItemIdRole = Qt::UserRole;

}  // namespace

void MacBoothController::wire(QWidget* control, Action action) {
  if (!control || !action) return;
  if (auto* b = qobject_cast<QAbstractButton*>(control)) {
    // Only the user's click runs the action, never a change made by code.
    QObject::connect(b, &QAbstractButton::clicked, this, [this, b, action] { (this->*action)(b); });
  } else if (auto* s = qobject_cast<QSlider*>(control)) {
    QObject::connect(s, &QSlider::actionTriggered, this, [this, s, action] { (this->*action)(s); });
    QObject::connect(s, &QSlider::sliderMoved, this, [this, s, action] { (this->*action)(s); });
  } else if (auto* c = qobject_cast<QComboBox*>(control)) {
    QObject::connect(c, &QComboBox::activated, this, [this, c, action] { (this->*action)(c); });
  }
}

QLabel* MacBoothController::label(const QString& text) { return MacLabel(text); }

QLineEdit* MacBoothController::field(const QString& text) { return MacField(text); }

QCheckBox* MacBoothController::tick(const QString& title, Action action) {
  QCheckBox* c = MacTick(title);
  wire(c, action);
  return c;
}

MacBtn* MacBoothController::button(const QString& title, Action action) {
  MacBtn* b = MacButton(title);
  wire(b, action);
  return b;
}

MacTable* MacBoothController::tableNamed(const QString& name) { return _lists->table(name); }

QScrollArea* MacBoothController::scrollTable(MacTable* table) { return MacScrollTable(table); }

bool MacBoothController::viewGrows(QWidget* view) { return MacViewGrows(view); }

QWidget* MacBoothController::sliderRow(const QString& key, const QString& title, double min, double max, double value) {
  QSlider* slider = nullptr;
  QLabel* valueCap = nullptr;
  QWidget* r = MacSliderRow(key, title, static_cast<int>(std::lround(min)), static_cast<int>(std::lround(max)),
                            static_cast<int>(std::lround(value)), &slider, &valueCap);
  wire(slider, &MacBoothController::gameSlide);
  _sliders.insert(key, slider);
  _sliderCaps.insert(key, valueCap);
  return r;
}

QWidget* MacBoothController::flagRow(const QString& ident, const QString& title, bool on) {
  const QString key = QStringLiteral("keep.") + ident;
  QWidget* r = check(title, key);
  setYn(key, on);
  return r;
}

QComboBox* MacBoothController::popNamed(const QString& name, const QStringList& titles, const QStringList& ids) {
  QComboBox* pop = MacPopUp(titles, ids);
  _pops.insert(name, pop);
  return pop;
}

QLineEdit* MacBoothController::gField(const QString& key, const QString& text) {
  QLineEdit* f = field(text);
  f->setMinimumWidth(120);
  _gameFields.insert(key, f);
  return f;
}

QLineEdit* MacBoothController::narrow(const QString& key, const QString& text, int width) {
  QLineEdit* f = field(text);
  f->setFixedWidth(width);
  _gameFields.insert(key, f);
  return f;
}

MacBtn* MacBoothController::act(const QString& title, const QString& ident) {
  MacBtn* b = button(title, &MacBoothController::gameAct);
  b->setObjectName(ident);
  return b;
}

MacBtn* MacBoothController::sizedAct(const QString& title, const QString& ident, int width) {
  MacBtn* b = act(title, ident);
  b->setFixedWidth(width);
  return b;
}

QWidget* MacBoothController::countLine(const QString& title, const QString& key) {
  return countLineView(label(title), key);
}

QWidget* MacBoothController::countLineView(QLabel* caption, const QString& key) {
  caption->setWordWrap(false);
  caption->setFixedWidth(188);
  return row({caption, narrow(key, QStringLiteral("0"), 72)});
}

QWidget* MacBoothController::noteScroll(QPlainTextEdit** out, bool editable) {
  QPlainTextEdit* text = MacNoteBox(editable);
  if (out) *out = text;
  return text;
}

void MacBoothController::reloadTables(const QString& name) { _lists->reload(name); }

// ----- Yes/no pairs ---------------------------------------------------------------------------

QWidget* MacBoothController::check(const QString& caption, const QString& key) {
  QLabel* text = label(caption);
  text->setWordWrap(false);
  const bool on = MacSettingStartsOn(key);
  MacBtn* yes = localYes(key, on);
  MacBtn* no = localNo(key, on);
  yes->setFixedWidth(52);
  no->setFixedWidth(52);
  return row({text, yes, no});
}

MacBtn* MacBoothController::localYes(const QString& key, bool on) {
  MacBtn* b = button(QStringLiteral("Yes"), &MacBoothController::ynTap);
  b->setObjectName(key + QStringLiteral("|yes"));
  b->setOnColor(MacRgb(52, 211, 153));
  b->setOn(on);
  _ynButtons << b;
  return b;
}

MacBtn* MacBoothController::localNo(const QString& key, bool on) {
  MacBtn* b = button(QStringLiteral("No"), &MacBoothController::ynTap);
  b->setObjectName(key + QStringLiteral("|no"));
  b->setOnColor(MacRgb(251, 113, 133));
  b->setOn(!on);
  _ynButtons << b;
  return b;
}

void MacBoothController::setYn(const QString& key, bool on) {
  const QString prefix = key + QLatin1Char('|');
  for (MacBtn* b : _ynButtons) {
    if (!b->objectName().startsWith(prefix)) continue;
    b->setOn(b->objectName().endsWith(QLatin1String("|yes")) ? on : !on);
  }
  // The Settings pages' pairs of the key show it too.
  if (_settings) _settings->binder().showPair(key, on);
}

void MacBoothController::ynTap(QWidget* sender) {
  if (_applying || !sender) return;
  const QString ident = sender->objectName();
  const int bar = ident.lastIndexOf(QLatin1Char('|'));
  if (bar <= 0) return;
  const QString key = ident.left(bar);
  const bool on = ident.mid(bar + 1) == QLatin1String("yes");
  setYn(key, on);
  if (key.startsWith(QLatin1String("local.")) || key.startsWith(QLatin1String("keep."))) {
    const auto defaults = MacDefaults();
    if (key == QLatin1String("local.notify")) {
      _notifyNew = on;
      defaults->setValue(QStringLiteral("tavro.notify"), on);
    }
    return;
  }
  post(QStringLiteral("/api/settings"), QJsonObject {{key, on}});
}
