#pragma once
// The Settings tab's binder: which control shows which key of the wall's
// `settings` object, the yes/no pairs of the settings pages, and the walk that
// brings them in step with a polled state. Pages bind their controls as they
// build them and post their changes through it, so a change the wall did not
// take is shown from the wall again at the next walk.
#include "booth/pane/BoothPane.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class MacBtn;
class QWidget;

// How a settings control shows the value of its server key.
enum class MacSettingKind {
  Check,         // a booth button or check box: on when the value is true
  CheckInverse,  // the same, on when the value is false
  Slider,        // the value as the slider's position
  Percent,       // a slider in per cent: a value of 1 or less is a fraction
  Field,         // a text field or label: the value as text
  ListEntry,     // a text field: entry `index` of the array value
  Pop,           // a pop-up: the item whose identifier is the value
  PopTitle,      // a pop-up: the item whose English title is the value capitalised
};

// A settings control bound to its key in the server's `settings` object.
struct MacSettingBinding {
  QString key;
  MacSettingKind kind = MacSettingKind::Field;
  QPointer<QWidget> control;
  // Written only by the first walk of a run and the first after reload(), so
  // the DJ's own moves stand in between.
  bool once = false;
  // A missing key (or an empty text) writes the control as false or empty
  // instead of leaving it alone.
  bool missingClears = false;
  int index = 0;  // ListEntry: which entry of the array
};

// What the last walk did: whether it was a first one (once-bound controls
// written), and the keys whose post the wall had not taken.
struct MacSettingWalk {
  bool first = false;
  QStringList unsent;
};

// Whether a yes/no setting shows Yes before the wall has said (on until the DJ turns it off).
bool MacSettingStartsOn(const QString& key);

class MacSettingBinder : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The doors its posts go through (given before the first post).
  void setDoors(const MacPaneDoors& doors) { _doors = doors; }

  // Binds a control to its server key; the walk writes bound controls in
  // binding order.
  void bind(QWidget* control, const QString& key, MacSettingKind kind, bool once = false, bool missingClears = false,
            int index = 0);
  const QList<MacSettingBinding>& bindings() const { return _bindings; }
  // The bound keys (each once) in binding order.
  QStringList boundKeys() const;

  // Posts settings; a body the wall did not take marks its keys to be shown
  // from the wall again at the next walk. One post is on its way at a time,
  // so the wall takes changes in the DJ's order (each request has a
  // connection of its own, which could overtake another); a change waiting
  // for its turn gives way to a later one of the same keys.
  void post(const QJsonObject& body);

  // A yes/no line of a settings key: a caption and "Yes" and "No" buttons
  // named "<key>|yes" and "<key>|no"; on "Yes" from the start for the keys
  // that are on until the DJ turns them off.
  QWidget* pair(const QString& caption, const QString& key);
  // The two buttons of a pair its page lays out itself.
  MacBtn* yes(const QString& key, bool on);
  MacBtn* no(const QString& key, bool on);
  // Sets every pair of the key; sends nothing.
  void showPair(const QString& key, bool on);

  // The once-bound controls take the wall's values again at the next walk
  // (after a TV profile load).
  void reload() { _ready = false; }
  bool ready() const { return _ready; }

  // Writes the bound controls and the pairs from the wall's settings. Never
  // posts; a bound text control the DJ is using is left alone.
  void apply(const QJsonObject& settings);
  const MacSettingWalk& lastWalk() const { return _walk; }

 signals:
  // The DJ pressed a pair (after its pairs show it; a server key is posted).
  void pairTapped(const QString& key, bool on);
  // The wall's settings name the booth language.
  void languageFromWall(const QString& code);

 private:
  MacBtn* makePairButton(const QString& key, bool yes, bool on);
  void sendNext();
  void tap(MacBtn* button);

  MacPaneDoors _doors;
  QList<MacSettingBinding> _bindings;
  QList<QPointer<MacBtn>> _pairs;
  QStringList _unsent;
  QList<QJsonObject> _waiting;
  bool _posting = false;
  bool _ready = false;
  MacSettingWalk _walk;
};
