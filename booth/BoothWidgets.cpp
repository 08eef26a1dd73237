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

// Connects a control's user signals to a controller method, passing the control as sender so that
// one method can serve several controls. Other kinds of control, and null arguments, are left
// unconnected.
void MacBoothController::wire(QWidget* control, Action action) {
  if (!control || !action) return;
  if (auto* b = qobject_cast<QAbstractButton*>(control)) {
    // Only the user's click runs the action, never a change made by code.
    QObject::connect(b, &QAbstractButton::clicked, this, [this, b, action] { (this->*action)(b); });
  } else if (auto* s = qobject_cast<QSlider*>(control)) {
    // At this signal sliderPosition() is already new but value() is not, so an action needing the
    // new number must read the position.
    QObject::connect(s, &QSlider::actionTriggered, this, [this, s, action] { (this->*action)(s); });
    QObject::connect(s, &QSlider::sliderMoved, this, [this, s, action] { (this->*action)(s); });
  } else if (auto* c = qobject_cast<QComboBox*>(control)) {
    // activated also fires when the user picks the current item again.
    QObject::connect(c, &QComboBox::activated, this, [this, c, action] { (this->*action)(c); });
  }
}

// A null action gives a button that does nothing when clicked.
MacBtn* MacBoothController::button(const QString& title, Action action) {
  MacBtn* b = MacButton(title);
  wire(b, action);
  return b;
}
