#pragma once
// The booth's second door: show a text to the DJ in the booth language. A
// pane never writes the status line (or another pane's line) itself; it asks
// its voice. The booth's voice speaks on the status line under the tab strip;
// a pane tested alone gets one over a label of its own.
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>

class MacBoothVoice {
 public:
  virtual ~MacBoothVoice() = default;
  // An English text of the booth (its %1, %2 ... filled with args, which are
  // never translated) or one of the wall's texts, shown in the booth
  // language; a language change translates a fixed text again.
  virtual void say(const QString& english, const QStringList& args = {}) = 0;
  // A text shown as it stands (one already in the booth language, such as a
  // refusal of the wall); empty clears the line.
  virtual void show(const QString& text) = 0;
};

// A voice that speaks on one label (nothing while it has none).
class MacLineVoice : public MacBoothVoice {
 public:
  explicit MacLineVoice(QLabel* line = nullptr);
  void setLine(QLabel* line);
  QLabel* line() const;
  void say(const QString& english, const QStringList& args = {}) override;
  void show(const QString& text) override;

 private:
  QPointer<QLabel> _line;
};
