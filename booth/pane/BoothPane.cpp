/*
 * Gives a pane its lazily built view, its guarded state updates and its requests to the wall.
 * State enters through sync(), which raises a flag around the subclass's syncState(); the actions
 * wired to controls test that flag, so values written from the state are not sent back.
 */
#include "booth/pane/BoothPane.h"

#include "booth/link/LinkCommon.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSlider>

MacPane::MacPane(const MacPaneDoors& doors, QObject* parent) : QObject(parent), _doors(doors) {}

MacPane::~MacPane() {
  // A view never placed in a window is the pane's.
  if (_view && !_view->parent()) delete _view;
}

QWidget* MacPane::view() {
  // The guarded pointer turns null when a window destroys the view, so a later call builds a new
  // one.
  if (!_view) _view = build();
  return _view;
}

void MacPane::sync(const QJsonObject& state) {
  if (!_view) return;
  // Only the outermost sync lowers the flag; a nested one would otherwise open the guard too
  // early.
  const bool outer = !_syncing;
  _syncing = true;
  syncState(state);
  if (outer) _syncing = false;
}

void MacPane::languageChanged(const QString&) {}

void MacPane::syncState(const QJsonObject&) {}

void MacPane::api(const QString& method, const QString& path, const std::optional<QJsonObject>& body,
                  MacBoothLink::Done done) {
  link().send(method, path, body, std::move(done));
}

void MacPane::post(const QString& path, const QJsonObject& body) {
  link().post(path, body, [this](const std::optional<QJsonObject>& reply) {
    // A missing reply stays silent; only an answer that refuses the change is shown.
    if (reply && !MacTaken(reply)) voice().show(MacRefusal(reply));
  });
}

void MacPane::wireAction(QWidget* control, std::function<void(QWidget*)> action) {
  if (!control || !action) return;
  auto run = [this, action](QWidget* sender) {
    if (!_syncing) action(sender);
  };
  if (auto* b = qobject_cast<QAbstractButton*>(control)) {
    // Only the user's click runs the action, never a change made by code.
    QObject::connect(b, &QAbstractButton::clicked, this, [run, b] { run(b); });
  } else if (auto* s = qobject_cast<QSlider*>(control)) {
    QObject::connect(s, &QSlider::actionTriggered, this, [run, s] { run(s); });
    QObject::connect(s, &QSlider::sliderMoved, this, [run, s] { run(s); });
  } else if (auto* c = qobject_cast<QComboBox*>(control)) {
    QObject::connect(c, &QComboBox::activated, this, [run, c] { run(c); });
  }
}

MacBtn* MacPane::makeButton(const QString& title) { return MacButton(title); }

QCheckBox* MacPane::makeTick(const QString& title) { return MacTick(title); }
