// The pub quiz's set-up: the Play, Rounds, Build and Players panes, the build
// pane laid out step by step (Quiz, Add, Internet, Picture, Saved), the round
// plan with its signature, and the selected question of the list.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/pane/PaneKit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <algorithm>

namespace {

struct Subject {
  const char* title;
  const char* id;
};
constexpr Subject kSubjects[] = {{"Mixed", "0"},        {"General knowledge", "9"},
                                 {"Music", "12"},       {"Film", "11"},
                                 {"Television", "14"},  {"Sport", "21"},
                                 {"Geography", "22"},   {"History", "23"},
                                 {"Video games", "15"}, {"Science & nature", "17"},
                                 {"Celebrities", "26"}, {"Animals", "27"}};

const char* const kAnswerFields[] = {"ownA", "wrong1", "wrong2", "wrong3"};

QStringList SubjectTitles() {
  QStringList out;
  for (const Subject& s : kSubjects) out << QString::fromUtf8(s.title);
  return out;
}

QStringList SubjectIds() {
  QStringList out;
  for (const Subject& s : kSubjects) out << QString::fromLatin1(s.id);
  return out;
}

// The English title of a subject pop-up's selected item; "Mixed" when none.
QString SubjectOf(const QComboBox* pop) {
  if (!pop || pop->currentIndex() < 0) return QStringLiteral("Mixed");
  const QString id = pop->currentData(kItemIdRole).toString();
  for (const Subject& s : kSubjects)
    if (id == QLatin1String(s.id)) return QString::fromUtf8(s.title);
  return QStringLiteral("Mixed");
}

// A row of views side by side, centred vertically; hidden views take no room.
QWidget* Line(const QList<QWidget*>& views, bool equal = false) {
  auto* w = new QWidget;
  auto* box = new QHBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(6);
  for (QWidget* v : views) box->addWidget(v, equal ? 1 : 0, Qt::AlignVCenter);
  return w;
}

}  // namespace

QWidget* MacBoothController::putQuizPane(const QString& name, const QList<QWidget*>& views) {
  QWidget* stack = nullptr;
  _gamePanes.insert(name, MacStackPane(views, &stack));
  return stack;
}

void MacBoothController::buildQuizPanes() {
  QComboBox* mode =
      popNamed(QStringLiteral("gameMode"), {QStringLiteral("Singles"), QStringLiteral("Teams")}, {"singles", "teams"});
  wire(mode, &MacBoothController::quizMode);

  _quizTeamRow = sliderRow(QStringLiteral("teamSize"), QStringLiteral("Players in a team"), 2, 8, 4);
  _quizTeamMinRow = sliderRow(QStringLiteral("teamMin"), QStringLiteral("Minutes to join"), 1, 15, 3);
  _quizSecRow = sliderRow(QStringLiteral("seconds"), QStringLiteral("Seconds to answer"), 10, 60, 20);
  _quizRevealRow = sliderRow(QStringLiteral("revealSec"), QStringLiteral("Answer stays (sec)"), 3, 15, 6);
  QWidget* lobby = sliderRow(QStringLiteral("quizLobby"), QStringLiteral("Join time (min)"), 1, 30, 3);
  QWidget* rounds = sliderRow(QStringLiteral("quizRounds"), QStringLiteral("Rounds"), 1, 10, 1);
  QWidget* amount = sliderRow(QStringLiteral("quizAmt"), QStringLiteral("Questions a round"), 5, 20, 10);
  QWidget* timers = flagRow(QStringLiteral("timers"), QStringLiteral("Timers"), true);
  // The timer rows follow the flag: the chrome runs after the tap has set it.
  for (MacBtn* b : _ynButtons)
    if (b->objectName().startsWith(QLatin1String("keep.timers|")))
      connect(b, &QAbstractButton::clicked, this, [this] { applyQuizChrome(); });

  QLineEdit* prize = gField(QStringLiteral("prize"), QString());
  putQuizPane(QStringLiteral("quiz.play"),
              {label(QStringLiteral("Prize (optional)")), prize, MacCaptionPair(QStringLiteral("Singles or teams"), mode),
               _quizTeamRow, _quizTeamMinRow, lobby, rounds, amount, timers, _quizSecRow, _quizRevealRow});

  // Rounds: a subject and a difficulty for each of up to ten rounds.
  QLabel* roundsHelp = label(QStringLiteral("Pick a subject and difficulty for each round."));
  QList<QWidget*> roundViews {roundsHelp};
  _quizRoundRows.clear();
  for (int i = 0; i < 10; ++i) {
    QLabel* n = label(QString::number(i + 1));
    n->setObjectName(QStringLiteral("dyn"));
    n->setFixedWidth(28);
    QComboBox* cat = popNamed(QStringLiteral("rndcat%1").arg(i), SubjectTitles(), SubjectIds());
    cat->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    wire(cat, &MacBoothController::quizFilesChanged);
    QComboBox* diff =
        popNamed(QStringLiteral("rnddiff%1").arg(i),
                 {QStringLiteral("Any"), QStringLiteral("Easy"), QStringLiteral("Medium"), QStringLiteral("Hard")},
                 {QString(), "easy", "medium", "hard"});
    diff->setFixedWidth(110);
    QWidget* r = Line({n, cat, diff});
    _quizRoundRows << r;
    roundViews << r;
  }
  putQuizPane(QStringLiteral("quiz.rounds"), roundViews);

  // The build pane's parts.
  _quizBits.clear();
  _quizSteps.clear();
  const char* stepTitles[] = {"Quiz", "Add", "Internet", "Picture", "Saved"};
  QList<QWidget*> steps;
  for (int i = 0; i < 5; ++i) {
    MacBtn* b = act(QString::fromLatin1(stepTitles[i]), QStringLiteral("quiz-step-%1").arg(i));
    b->setStrip(true);
    b->setOn(i == 0);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _quizSteps << b;
    steps << b;
  }
  _quizBits.insert(QStringLiteral("steps"), Line(steps, true));
  QComboBox* round = popNamed(QStringLiteral("quizRound"), {QStringLiteral("Round 1 · Mixed")}, {"0"});
  round->setObjectName(QStringLiteral("dyn"));  // titles made of a phrase and a subject
  _quizBits.insert(QStringLiteral("round"), round);
  QLineEdit* question = gField(QStringLiteral("ownQ"), QString());
  question->setPlaceholderText(QStringLiteral("Question"));
  _quizBits.insert(QStringLiteral("question"), question);
  auto* answers = new QWidget;
  auto* answerStack = new QVBoxLayout(answers);
  answerStack->setContentsMargins(0, 0, 0, 0);
  answerStack->setSpacing(6);
  _quizMarks.clear();
  const char* letters[] = {"A", "B", "C", "D"};
  for (int i = 0; i < 4; ++i) {
    MacBtn* letter = act(QString::fromLatin1(letters[i]), QStringLiteral("quiz-mark-%1").arg(i));
    letter->setFixedWidth(72);
    letter->setOnColor(MacRgb(52, 211, 153));
    letter->setOn(i == 0);
    _quizMarks << letter;
    QLineEdit* answer = gField(QString::fromLatin1(kAnswerFields[i]), QString());
    answer->setPlaceholderText(QStringLiteral("Answer"));
    answerStack->addWidget(Line({letter, answer}));
  }
  _quizBits.insert(QStringLiteral("answers"), answers);
  _quizBits.insert(QStringLiteral("add"), act(QStringLiteral("Add"), QStringLiteral("quiz-own-add")));
  MacBtn* replace = act(QStringLiteral("Replace whole quiz"), QStringLiteral("quiz-build"));
  _quizBits.insert(QStringLiteral("replace"), replace);
  _quizBits.insert(QStringLiteral("web"),
                   Line({act(QStringLiteral("Add one"), QStringLiteral("quiz-web-one")), replace}, true));
  _quizStatus = label(QStringLiteral("Nothing here yet. Use Add or Internet."));
  _quizStatus->setObjectName(QStringLiteral("quiz-status"));
  MacSetCaption(_quizStatus, QStringLiteral("Nothing here yet. Use Add or Internet."));
  _quizBits.insert(QStringLiteral("status"), _quizStatus);
  _quizTable = tableNamed(QStringLiteral("quizq"));
  QScrollArea* list = scrollTable(_quizTable);
  list->setMinimumHeight(200);
  _quizBits.insert(QStringLiteral("list"), list);
  MacBtn* refresh = act(QStringLiteral("New question"), QStringLiteral("quiz-refresh"));
  _quizBits.insert(QStringLiteral("refresh"), refresh);
  _quizBits.insert(QStringLiteral("remove"),
                   Line({act(QStringLiteral("Remove"), QStringLiteral("quiz-own-remove")), refresh}, true));
  QComboBox* files = popNamed(QStringLiteral("quizFiles"), {}, {});
  files->setObjectName(QStringLiteral("dyn"));  // file names
  files->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  wire(files, &MacBoothController::quizFilesChanged);
  _quizBits.insert(QStringLiteral("files"), files);
  _quizBits.insert(QStringLiteral("folderRow"),
                   Line({sizedAct(QStringLiteral("Choose folder"), QStringLiteral("quiz-folder"), 150), files}));
  _quizBits.insert(QStringLiteral("pic"),
                   act(QStringLiteral("Put this picture on the question"), QStringLiteral("quiz-pic")));
  QLineEdit* cue = narrow(QStringLiteral("quizCue"), QStringLiteral("0:00"), 64);
  cue->setObjectName(QStringLiteral("dyn"));
  _quizBits.insert(QStringLiteral("song"),
                   Line({cue, act(QStringLiteral("Put this song on the question"), QStringLiteral("quiz-song")),
                         act(QStringLiteral("Play"), QStringLiteral("quiz-play")),
                         act(QStringLiteral("Stop"), QStringLiteral("quiz-halt"))}));
  _quizBits.insert(QStringLiteral("clear"), act(QStringLiteral("Take off"), QStringLiteral("quiz-clear")));
  QLineEdit* packName = gField(QStringLiteral("packName"), QString());
  packName->setPlaceholderText(QStringLiteral("Quiz name"));
  _quizBits.insert(QStringLiteral("save"),
                   Line({packName, act(QStringLiteral("Save"), QStringLiteral("quiz-pack-save"))}));
  QComboBox* packs = popNamed(QStringLiteral("quizPacks"), {}, {});
  packs->setObjectName(QStringLiteral("dyn"));  // the DJ's quiz names
  _quizBits.insert(QStringLiteral("packs"), packs);
  _quizBits.insert(QStringLiteral("open"), Line({act(QStringLiteral("Open"), QStringLiteral("quiz-pack-load")),
                                                 act(QStringLiteral("Delete"), QStringLiteral("quiz-pack-delete"))},
                                                true));
  QLabel* peopleHint = label(QStringLiteral("Right-click a player to kick them."));
  _quizBits.insert(QStringLiteral("peopleHint"), peopleHint);
  _quizBuildStack = putQuizPane(QStringLiteral("quiz.build"), {});
  // Parts off the current step wait, hidden, in the pane (so language
  // changes reach them too). Pieces already placed inside a row (Replace
  // whole quiz, New question, the file pop-up) stay in their row.
  _quizParked = new QWidget(_quizBuildStack->parentWidget());
  _quizParked->hide();
  for (auto it = _quizBits.constBegin(); it != _quizBits.constEnd(); ++it)
    if (it.key() != QLatin1String("peopleHint") && !it.value()->parentWidget()) {
      it.value()->hide();
      it.value()->setParent(_quizParked);
    }

  _quizPlayers = tableNamed(QStringLiteral("quizp"));
  _quizTeams = tableNamed(QStringLiteral("quizt"));
  QScrollArea* players = scrollTable(_quizPlayers);
  _quizTeamsScroll = scrollTable(_quizTeams);
  peopleHint->show();
  putQuizPane(QStringLiteral("quiz.players"), {peopleHint, players, _quizTeamsScroll});

  applyQuizChrome();
  applyQuizBuild();
}

void MacBoothController::quizMode(QWidget*) { applyQuizChrome(); }

void MacBoothController::quizFilesChanged(QWidget*) {
  _quizLayoutSig.clear();
  applyQuizBuild();
}

void MacBoothController::applyQuizChrome() {
  const bool teams = popValue(QStringLiteral("gameMode"), QStringLiteral("singles")) == QLatin1String("teams");
  if (_quizTeamRow) _quizTeamRow->setHidden(!teams);
  if (_quizTeamMinRow) _quizTeamMinRow->setHidden(!teams);
  const bool timers = kept(QStringLiteral("timers"));
  if (_quizSecRow) _quizSecRow->setHidden(!timers);
  if (_quizRevealRow) _quizRevealRow->setHidden(!timers);
  const int rounds = std::clamp(slide(QStringLiteral("quizRounds"), 1), 1, 10);
  for (int i = 0; i < _quizRoundRows.size(); ++i) _quizRoundRows.at(i)->setHidden(i >= rounds);
  if (auto* hint = qobject_cast<QLabel*>(_quizBits.value(QStringLiteral("peopleHint"))))
    MacSetCaption(hint, teams ? QStringLiteral("Right-click a player to kick or move them. Right-click a team to "
                                               "rename or delete it.")
                              : QStringLiteral("Right-click a player to kick them."));
  if (_quizTeamsScroll) _quizTeamsScroll->setHidden(!teams);
}

void MacBoothController::applyQuizBuild() {
  if (!_quizBuildStack) return;
  const int rounds = std::clamp(slide(QStringLiteral("quizRounds"), 1), 1, 10);

  // 1. The round pop-up's titles.
  if (QComboBox* round = _pops.value(QStringLiteral("quizRound"))) {
    const QString lang = MacAppliedLang();
    QStringList titles;
    for (int n = 1; n <= rounds; ++n)
      titles << MacPhrase(lang, QStringLiteral("Round %1 · %2"))
                    .arg(n)
                    .arg(MacPhrase(lang, SubjectOf(_pops.value(QStringLiteral("rndcat%1").arg(n - 1)))));
    QStringList current;
    for (int i = 0; i < round->count(); ++i) current << round->itemText(i);
    if (titles.join(QLatin1Char('|')) != current.join(QLatin1Char('|'))) {
      const int picked = round->currentIndex();
      const QSignalBlocker quiet(round);
      round->clear();
      round->addItems(titles);
      if (picked >= 0 && picked < rounds) round->setCurrentIndex(picked);
    }
  }

  // 2. Steps and letters.
  for (int i = 0; i < _quizSteps.size(); ++i) _quizSteps.at(i)->setOn(i == _quizStep);
  for (int i = 0; i < _quizMarks.size(); ++i) {
    _quizMarks.at(i)->setOnColor(MacRgb(52, 211, 153));
    _quizMarks.at(i)->setOn(i == _quizMark);
  }

  // 3-4. The layout signature.
  QString kind, media;
  const bool picked = quizSelection(nullptr, nullptr, &kind, &media);
  const QString fileKind = popValue(QStringLiteral("quizFiles"), QString());
  const QJsonObject game = MacObj(_state, "game");
  const bool liveCue = !MacText(MacObj(game, "quizCue"), "path").isEmpty();
  QComboBox* packs = _pops.value(QStringLiteral("quizPacks"));
  const int packCount = packs ? packs->count() : 0;
  const QString sig = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                          .arg(_quizStep)
                          .arg(picked ? 1 : 0)
                          .arg(kind)
                          .arg(rounds)
                          .arg(_quizFolder.size())
                          .arg(liveCue ? 1 : 0)
                          .arg(fileKind)
                          .arg(packCount);
  if (sig == _quizLayoutSig) return;
  _quizLayoutSig = sig;

  QStringList parts {QStringLiteral("steps")};
  const QString roundPart = rounds >= 2 ? QStringLiteral("round") : QString();
  switch (_quizStep) {
    case 1:
      parts << roundPart << "question"
            << "answers"
            << "add"
            << "status";
      break;
    case 2:
      parts << roundPart << "web"
            << "status"
            << "list";
      break;
    case 3:
      parts << "status"
            << "list"
            << "folderRow";
      if (!_quizFolder.isEmpty()) {
        if (fileKind == QLatin1String("picture")) parts << "pic";
        if (fileKind == QLatin1String("music")) parts << "song";
        if (picked && !media.isEmpty()) parts << "clear";
      }
      break;
    case 4:
      parts << "save"
            << "packs";
      if (packCount > 0) parts << "open";
      parts << "status";
      break;
    default:
      parts << "status";
      if (picked) parts << "remove";
      parts << "list";
      break;
  }
  parts.removeAll(QString());

  // The pieces inside the rows follow the same inputs.
  if (QWidget* files = _quizBits.value(QStringLiteral("files"))) files->setHidden(_quizFolder.isEmpty());
  if (QWidget* refresh = _quizBits.value(QStringLiteral("refresh")))
    refresh->setHidden(!(picked && kind == QLatin1String("web")));
  // While the live question has a song, Play and Stop give way to the live
  // cue: the quiz plays it on the wall, and a preview would talk over it.
  if (QWidget* song = _quizBits.value(QStringLiteral("song")))
    if (auto* box = qobject_cast<QBoxLayout*>(song->layout()))
      for (int i = 2; i < 4 && i < box->count(); ++i)
        if (QWidget* w = box->itemAt(i)->widget()) w->setHidden(liveCue);

  auto* stack = qobject_cast<QBoxLayout*>(_quizBuildStack->layout());
  if (!stack) return;
  while (QLayoutItem* item = stack->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(_quizParked);
    }
    delete item;
  }
  for (const QString& name : parts) {
    QWidget* part = _quizBits.value(name);
    if (!part) continue;
    stack->addWidget(part);
    part->show();
  }
}

QJsonObject MacBoothController::quizPlan() const {
  const int rounds = std::clamp(slide(QStringLiteral("quizRounds"), 1), 1, 10);
  const int n = slide(QStringLiteral("quizAmt"), 10);
  const int amount = std::clamp(5 * ((n + 2) / 5), 5, 20);
  QString sig = QStringLiteral("own|%1|").arg(amount);
  QJsonArray plan;
  int firstCategory = 0;
  QString firstDifficulty;
  for (int i = 0; i < rounds; ++i) {
    const int category = MacLeadingInt(popValue(QStringLiteral("rndcat%1").arg(i), QStringLiteral("0")));
    const QString difficulty = popValue(QStringLiteral("rnddiff%1").arg(i), QString());
    if (i == 0) {
      firstCategory = category;
      firstDifficulty = difficulty;
    } else {
      sig += QLatin1Char(',');
    }
    sig += QStringLiteral("%1:%2").arg(category).arg(difficulty);
    plan.append(QJsonObject {{"category", category},
                             {"difficulty", difficulty},
                             {"subject", SubjectOf(_pops.value(QStringLiteral("rndcat%1").arg(i)))}});
  }
  return {{"source", "own"},
          {"rounds", rounds},
          {"roundPlan", plan},
          {"category", firstCategory},
          {"difficulty", firstDifficulty},
          {"amount", amount},
          {"sig", sig}};
}

bool MacBoothController::quizSelection(int* round, int* index, QString* kind, QString* media) const {
  if (!_quizTable) return false;
  const int at = _quizTable->selectedIndex();
  const QVector<MacRow> rows = _rows.value(QStringLiteral("quizq"));
  if (at < 0 || at >= rows.size()) return false;
  const MacRow& row = rows.at(at);
  if (row.kind == QLatin1String("quizhead")) return false;
  const QStringList parts = row.rid.split(QLatin1Char(','));
  if (parts.size() < 2) return false;
  if (round) *round = MacLeadingInt(parts.at(0));
  if (index) *index = MacLeadingInt(parts.at(1));
  if (kind) *kind = row.kind;
  if (media) *media = row.mark;
  return true;
}
