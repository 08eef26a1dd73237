#pragma once
// The pub quiz: Play (prize, singles or teams, rounds and timings), Rounds (a
// subject and a difficulty per round), Build (the wall's own quiz, step by
// step: Quiz, Add, Internet, Picture, Saved) and Players (players and teams
// with their row menus). A start needs the wall's own questions, built for
// the plan the set-up names. The files:
//   GamesQuiz.cpp       the set-up panes, the round plan, the start keys and refusal
//   GamesQuizBuild.cpp  the build pane's steps and what its buttons send
//   GamesQuizSong.cpp   the song preview on this computer
//   GamesQuizLive.cpp   the wall's quiz painted into the panes, the row menus
#include "booth/games/GamePane.h"

#include <QHash>
#include <QList>
#include <functional>
#include <optional>

class MacSongPlayer;
class MacTable;
class QComboBox;
class QScrollArea;

class MacQuizPane : public MacGamePane {
  Q_OBJECT
 public:
  explicit MacQuizPane(const MacPaneDoors& doors, QObject* parent = nullptr);
  ~MacQuizPane() override;

  QStringList kinds() const override { return {QStringLiteral("quiz")}; }
  QStringList panes(const QString& kind) const override;
  void show(const QString& kind, const QString& pane) override;
  void addToStart(QJsonObject& body, const QString& kind) const override;
  bool readyToStart(const QString& kind) override;

  // The round plan the set-up names: source, rounds, roundPlan, the first
  // round's category and difficulty, the amount, and its signature "sig" (the
  // one the wall echoes for a list built for it).
  QJsonObject quizPlan() const;
  // The question selected in the list (false: none, or a round's head row).
  bool quizSelection(int* round, int* index, QString* kind, QString* media) const;
  // The start time typed for a song ("m:ss" or seconds), never below 0.
  int quizCueSeconds() const;
  // Paints the last polled state (the build pane's status, list, pop-ups,
  // players and teams, the live song cue) and uploads a changed plan while
  // the build pane is open.
  void paintQuizFromState();
  // The song preview: plays a file of the media folder from startSec; stops it.
  void previewQuizSong(const QString& path, int startSec);
  void stopQuizPreview();
  // Asks for a team's new name and sends it.
  void renameQuizTeam(const QString& teamId, const QString& current);
  // A text cut to max characters, its last one "…" when it was longer.
  static QString quizClip(const QString& text, int max);

  // Seams: the song preview's players (unset: Qt Multimedia's), a question
  // asking for a text (unset: a dialog; nothing: cancelled), a folder chooser
  // (unset: the folder panel; empty: cancelled).
  using SongPlayers = std::function<MacSongPlayer*(const QString& kind)>;
  using AskText = std::function<std::optional<QString>(const QString&, const QString&, const QString&)>;
  void setSongPlayers(SongPlayers players) { _songPlayers = std::move(players); }
  void setAskText(AskText ask) { _askText = std::move(ask); }
  void setChooseFolder(std::function<QString()> choose) { _chooseFolder = std::move(choose); }

  // Narrow views for tests: a pop-up by name, the build pane's status line,
  // its stack and parts by name, the rows that follow the set-up, the step
  // and letter buttons, the live cue's file, and the preview's players.
  QComboBox* pop(const QString& name) const { return _pops.value(name); }
  QLabel* statusLine() const { return _quizStatus; }
  QWidget* buildStack() const { return _quizBuildStack; }
  QHash<QString, QWidget*> buildParts() const { return _quizBits; }
  QWidget* teamRow() const { return _quizTeamRow; }
  QWidget* secondsRow() const { return _quizSecRow; }
  QWidget* revealRow() const { return _quizRevealRow; }
  QWidget* teamsList() const;
  QList<QWidget*> roundRows() const { return _quizRoundRows; }
  QList<MacBtn*> stepButtons() const { return _quizSteps; }
  QList<MacBtn*> markButtons() const { return _quizMarks; }
  QString cuePath() const { return _quizCuePath; }
  QObject* previewPlayer() const { return _quizPlayer; }
  QObject* previewSound() const { return _quizSound; }

 private:
  void buildViews() override;
  void syncState(const QJsonObject& state) override;
  void slid(const QString& key, int value) override;
  void flagChanged(const QString& flag) override;

  // Builders of the panes.
  QWidget* putQuizPane(const QString& key, const QList<QWidget*>& views);
  QComboBox* popNamed(const QString& name, const QStringList& titles, const QStringList& ids);
  QString popValue(const QString& name, const QString& fallback) const;
  MacBtn* act(const QString& title, const QString& ident);
  void buildQuizPanes();
  void buildBuildParts();
  void addRowMenus();

  // The panes' chrome: the rows that follow mode, timers and rounds; the
  // build pane's parts for the step, selection, folder and saved quizzes.
  void applyQuizChrome();
  void applyQuizBuild();
  void quizMode(QWidget* sender);
  void quizFilesChanged(QWidget* sender);
  void relayout(int step);

  // What the build pane's buttons do; a request whose refusal shows on the status line.
  void quizAct(QWidget* sender);
  void quizMedia(const QString& ident);
  void quizPreview();
  void postQuiz(const QJsonObject& body, const QString& waiting, const QString& fail, MacBoothLink::Done done);
  QString pickedFile() const;
  MacSongPlayer* makeSongPlayer(const QString& kind);

  QJsonObject _state;
  QString _shownKind, _shownPane;
  bool _quizOwnReady = false;
  QString _quizOwnSig;
  int _quizStep = 0, _quizMark = 0;
  bool _quizSyncing = false;
  QString _quizListSig, _quizPeopleSig, _quizLayoutSig, _quizFolder, _quizCuePath;
  int _quizCueStart = 0;
  QObject* _quizSound = nullptr;
  QObject* _quizPlayer = nullptr;
  SongPlayers _songPlayers;
  AskText _askText;
  std::function<QString()> _chooseFolder;

  QHash<QString, QComboBox*> _pops;
  QHash<QString, QWidget*> _quizBits;
  QList<QWidget*> _quizRoundRows;
  QList<MacBtn*> _quizSteps, _quizMarks;
  QWidget *_quizTeamRow = nullptr, *_quizTeamMinRow = nullptr, *_quizSecRow = nullptr, *_quizRevealRow = nullptr;
  QWidget *_quizParked = nullptr, *_quizBuildStack = nullptr;
  QScrollArea* _quizTeamsScroll = nullptr;
  QLabel* _quizStatus = nullptr;
  MacTable *_quizTable = nullptr, *_quizPlayers = nullptr, *_quizTeams = nullptr;
};
