// Helpers the state mirrors of the booth's areas share.
#include "booth/BoothMirror.h"

#include "booth/BoothCommon.h"
#include "booth/MacBtn.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

// Object and array readers return an empty container on a mismatch, so callers can chain lookups
// without testing each level.
QJsonObject MacObj(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toObject(); }
QJsonArray MacArr(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toArray(); }
QString MacText(const QJsonObject& o, const char* key) { return MacStr(o.value(QLatin1String(key))); }
// Only a JSON true counts: the number 1 and the text "true" both read as false.
bool MacFlag(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toBool(); }

bool MacBusy(const QWidget* w) {
  if (!w) return false;
  // A pop-up is judged by its open list alone; one that merely holds the focus is not busy and may
  // be rewritten.
  if (auto* box = qobject_cast<const QComboBox*>(w)) return box->view() && box->view()->isVisible();
  return w->hasFocus();
}

int MacFindEnglish(const QComboBox* box, const QString& english) {
  for (int i = 0; i < box->count(); ++i) {
    const QString key = box->itemData(i, kItemEnglishRole).toString();
    // An item without a stored English key is compared by its visible text. The first match wins,
    // and box must not be null.
    if ((key.isEmpty() ? box->itemText(i) : key) == english) return i;
  }
  return -1;
}

void MacSetOn(QWidget* w, bool on) {
  if (!w) return;
  // Covers both branches below and restores the previous blocking on return; a widget of another
  // kind is left as it is.
  const QSignalBlocker quiet(w);
  if (auto* b = qobject_cast<MacBtn*>(w))
    b->setOn(on);
  else if (auto* c = qobject_cast<QCheckBox*>(w))
    c->setChecked(on);
}

void MacSetSlider(QSlider* s, double value) {
  if (!s) return;
  const QSignalBlocker quiet(s);
  // Rounds halves away from zero, so 2.5 becomes 3; the slider then holds the result within its
  // own range.
  s->setValue(static_cast<int>(std::lround(value)));
}

void MacSetLabel(QLabel* l, const QString& text) {
  if (l && l->text() != text) l->setText(text);
}

void MacSetViewText(QWidget* view, const QString& text) {
  if (auto* t = qobject_cast<QPlainTextEdit*>(view)) {
    // Setting the same text again would still reset the cursor and the undo history, so equal text
    // is skipped.
    if (t->toPlainText() != text) t->setPlainText(text);
  } else if (auto* l = qobject_cast<QLabel*>(view)) {
    MacSetLabel(l, text);
  }
}

QString MacViewText(QWidget* view) {
  if (auto* t = qobject_cast<QPlainTextEdit*>(view)) return t->toPlainText();
  if (auto* l = qobject_cast<QLabel*>(view)) return l->text();
  return {};
}

void MacSetField(QLineEdit* f, const QString& text, bool unlessEditing) {
  if (!f) return;
  if (unlessEditing && f->hasFocus()) return;
  if (f->text() != text) f->setText(text);
}
