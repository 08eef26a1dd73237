/*
 * Shows texts on a single label held by a guarded pointer, so calls made with no label, or after
 * it is destroyed, do nothing.
 */
#include "booth/pane/BoothVoice.h"

#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"

#include <QLabel>

MacLineVoice::MacLineVoice(QLabel* line) : _line(line) {}

void MacLineVoice::setLine(QLabel* line) { _line = line; }

QLabel* MacLineVoice::line() const { return _line; }

void MacLineVoice::say(const QString& english, const QStringList& args) {
  if (_line) MacSay(_line, english, args);
}

void MacLineVoice::show(const QString& text) {
  if (_line) MacSetLabel(_line, text);
}
