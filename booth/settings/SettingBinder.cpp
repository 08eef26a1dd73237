// The Settings tab's binder: bound controls, the settings pages' yes/no pairs
// and the walk of the wall's settings over them.
#include "booth/settings/SettingBinder.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/SettingsFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace {

// "neon" -> "Neon", "new year" -> "New Year".
QString Capitalised(const QString& text) {
  // Lowering first makes "NEW YEAR" come out as "New Year". A digit also begins a word, so "80s
  // hits" becomes "80s Hits".
  QString out = text.toLower();
  bool start = true;
  for (QChar& c : out) {
    if (c.isLetterOrNumber()) {
      if (start) c = c.toUpper();
      start = false;
    } else {
      start = true;
    }
  }
  return out;
}

void SelectPop(QComboBox* pop, int at) {
  // A failed lookup (-1) keeps the present choice. Signals are blocked below so that a value from
  // the wall is not taken for a choice by the DJ.
  if (at < 0 || pop->currentIndex() == at) return;
  const QSignalBlocker quiet(pop);
  pop->setCurrentIndex(at);
}

// Writes one bound control from the settings object.
void Apply(const MacSettingBinding& b, const QJsonObject& settings) {
  QWidget* control = b.control;
  if (!control) return;
  const QJsonValue value = settings.value(b.key);
  const bool missing = value.isUndefined();
  switch (b.kind) {
    case MacSettingKind::Check:
    case MacSettingKind::CheckInverse:
      // With missingClears an absent key reads as false: a Check goes off and a CheckInverse goes
      // on.
      if (missing && !b.missingClears) return;
      // The comparison flips the value for the inverse kind: true becomes true != true, so the box
      // is off.
      MacSetOn(control, value.toBool() != (b.kind == MacSettingKind::CheckInverse));
      return;
    case MacSettingKind::Slider:
    case MacSettingKind::Percent: {
      if (missing) return;
      double v = value.toDouble();
      // Accepts a fraction or a whole percentage: 0.4 becomes 40 and 40 stays 40. Exactly 1 reads
      // as 100.
      if (b.kind == MacSettingKind::Percent && v <= 1) v *= 100;
      MacSetSlider(qobject_cast<QSlider*>(control), v);
      return;
    }
    case MacSettingKind::Field:
    case MacSettingKind::ListEntry: {
      // A field in use is skipped, or the walk would overwrite what the DJ is typing.
      if (MacBusy(control)) return;
      QString text;
      if (b.kind == MacSettingKind::ListEntry) {
        const QJsonArray list = value.toArray();
        // An entry beyond the end of the wall's list leaves its field as it is.
        if (b.index < 0 || b.index >= list.size()) return;
        text = MacStr(list.at(b.index));
      } else {
        text = MacStr(value);
        if (text.isEmpty() && !b.missingClears) return;
      }
      if (auto* f = qobject_cast<QLineEdit*>(control)) {
        // Setting equal text again would still move the cursor to the end.
        if (f->text() != text) f->setText(text);
      } else {
        MacSetViewText(control, text);
      }
      return;
    }
    case MacSettingKind::Pop:
    case MacSettingKind::PopTitle: {
      auto* pop = qobject_cast<QComboBox*>(control);
      const QString text = MacStr(value);
      if (!pop || text.isEmpty() || MacBusy(pop)) return;
      if (b.kind == MacSettingKind::PopTitle) {
        // This kind looks the value up by title, so "neon" is sought as "Neon"; the Pop kind below
        // compares the id kept with each item.
        SelectPop(pop, MacFindEnglish(pop, Capitalised(text)));
        return;
      }
      for (int i = 0; i < pop->count(); ++i) {
        if (pop->itemData(i, kItemIdRole).toString() == text) {
          SelectPop(pop, i);
          return;
        }
      }
      return;
    }
  }
}

}  // namespace

// Registers a control for apply to fill; changes made by the DJ are not connected here. With once
// set, the control is written on the first walk and afterwards only when a post of its key was not
// taken. Several controls may share one key.
void MacSettingBinder::bind(QWidget* control, const QString& key, MacSettingKind kind, bool once, bool missingClears,
                            int index) {
  if (!control || key.isEmpty()) return;
  control->setProperty("tavroSettingKey", key);
  _bindings << MacSettingBinding {key, kind, control, once, missingClears, index};
}

QStringList MacSettingBinder::boundKeys() const {
  QStringList keys;
  for (const MacSettingBinding& b : _bindings)
    if (b.control && !keys.contains(b.key)) keys << b.key;
  return keys;
}

// Queues a change so that one request from this queue is under way at a time. A newer body with
// exactly the same keys replaces the waiting one: slider values 10, 20 and 30 posted while 10 is
// still being sent go out as 10, then 30.
void MacSettingBinder::post(const QJsonObject& body) {
  _waiting.removeIf([&body](const QJsonObject& older) { return older.keys() == body.keys(); });
  _waiting << body;
  sendNext();
}

void MacSettingBinder::sendNext() {
  if (_posting || _waiting.isEmpty()) return;
  const QJsonObject body = _waiting.takeFirst();
  // Set before the call, so that a reply arriving at once can clear it; set afterwards, it would
  // stay true and hold up the queue.
  _posting = true;
  _doors.link->post(QStringLiteral("/api/settings"), body, [this, body](const std::optional<QJsonObject>& r) {
    _posting = false;
    if (!MacTaken(r)) {
      // The wall never took it: the next walk shows the wall's value again.
      for (auto it = body.begin(); it != body.end(); ++it)
        if (!_unsent.contains(it.key())) _unsent << it.key();
    }
    // The queue moves on whether or not the wall took this body.
    sendNext();
  });
}

// Gives pair the look of its buttons until apply brings the wall's value. A key not listed starts
// off.
bool MacSettingStartsOn(const QString& key) {
  // Settings that are on until the DJ turns them off.
  static const QStringList kStartOn = {
      QStringLiteral("allowMessages"), QStringLiteral("allowRequests"),  QStringLiteral("allowReactions"),
      QStringLiteral("reqMusic"),      QStringLiteral("reqVideo"),       QStringLiteral("reqKaraoke"),
      QStringLiteral("reqStyles"),     QStringLiteral("reqDecades"),     QStringLiteral("reqArt"),
      QStringLiteral("allowHotFx"),    QStringLiteral("repeatMessages"), QStringLiteral("beat"),
      QStringLiteral("showQr"),        QStringLiteral("heroTimer"),      QStringLiteral("heroZoom"),
      QStringLiteral("photoFocus")};
  return kStartOn.contains(key);
}

QWidget* MacSettingBinder::pair(const QString& caption, const QString& key) {
  QLabel* text = MacLabel(caption);
  text->setWordWrap(false);
  const bool on = MacSettingStartsOn(key);
  MacBtn* y = yes(key, on);
  MacBtn* n = no(key, on);
  y->setFixedWidth(52);
  n->setFixedWidth(52);
  return MacRowOf({text, y, n});
}

MacBtn* MacSettingBinder::yes(const QString& key, bool on) { return makePairButton(key, true, on); }

MacBtn* MacSettingBinder::no(const QString& key, bool on) { return makePairButton(key, false, on); }

MacBtn* MacSettingBinder::makePairButton(const QString& key, bool yes, bool on) {
  MacBtn* b = MacButton(yes ? QStringLiteral("Yes") : QStringLiteral("No"));
  // The name carries both key and side, as in "showQr|yes". tap, showPair and apply all read it
  // back, so the format can only change in all of them together.
  b->setObjectName(key + (yes ? QStringLiteral("|yes") : QStringLiteral("|no")));
  b->setOnColor(yes ? MacRgb(52, 211, 153) : MacRgb(251, 113, 133));
  b->setOn(yes ? on : !on);
  // Only the DJ's click: the walk sets pairs without a click.
  connect(b, &MacBtn::clicked, this, [this, b] { tap(b); });
  _pairs << b;
  return b;
}

void MacSettingBinder::showPair(const QString& key, bool on) {
  // The bar belongs to the prefix so that a key does not match longer keys that begin with it.
  // Every pair made for the key follows, whichever page holds it.
  const QString prefix = key + QLatin1Char('|');
  for (MacBtn* b : std::as_const(_pairs)) {
    if (!b || !b->objectName().startsWith(prefix)) continue;
    b->setOn(b->objectName().endsWith(QLatin1String("|yes")) ? on : !on);
  }
}

void MacSettingBinder::tap(MacBtn* button) {
  const QString ident = button->objectName();
  const int bar = ident.lastIndexOf(QLatin1Char('|'));
  // Refuses a name with no bar (-1) or with nothing before it (0).
  if (bar <= 0) return;
  const QString key = ident.left(bar);
  const bool on = ident.mid(bar + 1) == QLatin1String("yes");
  showPair(key, on);
  // Keys starting with "local." or "keep." are not sent to the wall; for them the signal below is
  // the only outcome besides the buttons' look.
  if (!key.startsWith(QLatin1String("local.")) && !key.startsWith(QLatin1String("keep."))) {
    // Pair clicks bypass the queue in post. A refusal is shown through the captured voice, and no
    // reply at all shows nothing.
    _doors.link->post(QStringLiteral("/api/settings"), QJsonObject {{key, on}},
                      [voice = _doors.voice](const std::optional<QJsonObject>& reply) {
                        if (reply && !MacTaken(reply) && voice) voice->show(MacRefusal(reply));
                      });
  }
  // Emitted without waiting for the wall's answer, so listeners hear of a tap that may yet be
  // refused.
  emit pairTapped(key, on);
}

void MacSettingBinder::apply(const QJsonObject& settings) {
  // A once-bound control whose post the wall did not take shows the wall's
  // value again, so a value the server never received does not stay shown.
  _walk = MacSettingWalk {!_ready, _unsent};
  // The walk holds its own copy of the unsent keys, so each refusal brings one rewrite and a later
  // one is kept for the next walk.
  _unsent.clear();
  for (const MacSettingBinding& b : QList<MacSettingBinding>(_bindings))
    if (!b.once || !_ready || _walk.unsent.contains(b.key)) Apply(b, settings);
  for (MacBtn* b : QList<QPointer<MacBtn>>(_pairs)) {
    // The yes button stands for its pair, because showPair sets both sides. A button that no
    // longer exists reads as null here.
    if (!b || !b->objectName().endsWith(QLatin1String("|yes"))) continue;
    const QString key = b->objectName().section(QLatin1Char('|'), 0, 0);
    const QJsonValue v = settings.value(key);
    if (!v.isUndefined()) showPair(key, v.toBool());
  }
  // Set only after the bindings are written; any earlier and the once-bound controls would miss
  // their first values.
  _ready = true;
  const QString code = MacText(settings, "lang");
  // Emitted last, so a language change finds the controls already holding the wall's values.
  if (!code.isEmpty()) emit languageFromWall(code);
}
