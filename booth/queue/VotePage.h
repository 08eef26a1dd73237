#pragma once
// The Vote page: a question with two to four answers, a running time as a
// length or as an end time on this computer's clock, an optional picture,
// whether guests may vote more than once, Start and Stop, and the line of the
// vote the wall runs (from the polled state).
#include "booth/pane/BoothPane.h"
#include "booth/pane/DeskSeams.h"

#include <QString>

class MacBtn;
class MacSettingBinder;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class MacVotePage : public MacPane {
  Q_OBJECT
 public:
  // binder: the Settings tab's, which keeps the "more than once" pair in step
  // with the Guests page; desk: the file panel for the picture.
  MacVotePage(const MacPaneDoors& doors, MacSettingBinder& binder, MacDeskSeams desk, QObject* parent = nullptr);

  // The line of a vote in a polled state: none running, its title and time
  // left and tally, or its title and final tally once closed.
  static QString voteStatusLine(const QJsonObject& state);

  // Narrow reads for tests: the question, answer i (A to D), the clock's
  // value field and tag of unit i (hours, minutes, seconds), the vote's line,
  // the picture's name line, the picture sent with a start (a data address;
  // empty: none), and whether the clock is an end time.
  QPlainTextEdit* question() const { return _voteQ; }
  QLineEdit* answer(int i) const;
  QLineEdit* clockField(int i) const;
  QLabel* clockTag(int i) const;
  QLabel* statusLine() const { return _voteStatus; }
  QLabel* photoName() const { return _votePhotoName; }
  const QString& photo() const { return _votePhoto; }
  bool endsAtClock() const { return _voteEndAt; }

 private:
  QWidget* build() override { return buildVote(); }
  QWidget* buildVote();
  void syncState(const QJsonObject& state) override;

  void voteMode(QWidget* sender);
  void voteStep(QWidget* sender);
  void addVotePhoto(QWidget* sender);
  void clearVotePhoto(QWidget* sender);
  void startVote(QWidget* sender);
  void stopVote(QWidget* sender);
  void showVoteClock();
  static void writeVoteUnit(QLineEdit* field, int value);
  static int voteUnit(QLineEdit* field, int max);
  // Names a field by its limit ("lim:<n>": at most n characters; "lim:<n>d":
  // n digits) and holds it to that as the DJ types or pastes.
  void limitVoteField(QWidget* field, const QString& ident);
  void controlTextDidChange(QWidget* field);

  MacSettingBinder& _binder;
  MacDeskSeams _desk;
  QString _votePhoto;
  bool _voteEndAt = false, _voteEndSet = false;
  int _voteLenH = 0, _voteLenM = 1, _voteLenS = 0, _voteEndH = 0, _voteEndM = 0, _voteEndS = 0;
  QPlainTextEdit* _voteQ = nullptr;
  QLineEdit *_voteA = nullptr, *_voteB = nullptr, *_voteC = nullptr, *_voteD = nullptr;
  QLabel *_voteStatus = nullptr, *_votePhotoName = nullptr;
  QLineEdit *_voteH = nullptr, *_voteM = nullptr, *_voteS = nullptr;
  MacBtn *_voteLen = nullptr, *_voteClock = nullptr;
  QLabel *_voteHint = nullptr, *_voteTagH = nullptr, *_voteTagM = nullptr, *_voteTagS = nullptr;
};
