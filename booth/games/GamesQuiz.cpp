// The pub quiz's set-up: the Play, Rounds and Players panes (the Build pane's
// parts are made in GamesQuizBuild.cpp), the rows that follow the mode, the
// timers and the rounds, the build pane laid out step by step, the round plan
// with its signature, the selected question of the list, and the quiz's keys
// of the start body with its refusal.
#include "booth/games/GamesQuiz.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"
#include "booth/pane/RowLists.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <algorithm>

namespace {

// One quiz subject: its English title, which is also the phrase to translate, and the id that the
// pop-ups carry and quizPlan turns into the category number.
struct Subject {
  const char* title;
  const char* id;
};
// The pop-ups follow the order of this table. "Mixed" with id 0 is also what SubjectOf and
// quizPlan fall back on.
constexpr Subject kSubjects[] = {{"Mixed", "0"},        {"General knowledge", "9"},
                                 {"Music", "12"},       {"Film", "11"},
                                 {"Television", "14"},  {"Sport", "21"},
                                 {"Geography", "22"},   {"History", "23"},
                                 {"Video games", "15"}, {"Science & nature", "17"},
                                 {"Celebrities", "26"}, {"Animals", "27"}};

// Must give the same order and length as SubjectIds, because popNamed receives the two lists side
// by side.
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
  // Looks the subject up by id and not by the shown text, so the answer stays English when the
  // pop-up is translated. An id outside the table gives "Mixed".
  const QString id = pop->currentData(kItemIdRole).toString();
  for (const Subject& s : kSubjects)
    if (id == QLatin1String(s.id)) return QString::fromUtf8(s.title);
  return QStringLiteral("Mixed");
}

bool OneOf(const QString& kind, std::initializer_list<const char*> kinds) {
  for (const char* k : kinds)
    if (kind == QLatin1String(k)) return true;
  return false;
}

}  // namespace

MacQuizPane::MacQuizPane(const MacPaneDoors& doors, QObject* parent) : MacGamePane(doors, parent) { addRowMenus(); }

// Stops a running preview while the pane's members still exist.
MacQuizPane::~MacQuizPane() { stopQuizPreview(); }

// The same four panes are offered whatever kind is asked for.
QStringList MacQuizPane::panes(const QString&) const {
  return {QStringLiteral("play"), QStringLiteral("rounds"), QStringLiteral("build"), QStringLiteral("players")};
}

QWidget* MacQuizPane::teamsList() const { return _quizTeamsScroll; }

// ----- Builders --------------------------------------------------------------------------------

QWidget* MacQuizPane::putQuizPane(const QString& key, const QList<QWidget*>& views) {
  QWidget* stack = nullptr;
  addView(key, MacStackPane(views, &stack));
  return stack;
}

// Makes a pop-up and files it in _pops under its name, the key by which popValue and the layout
// code find it. Names must be unique, since a second insert replaces the first.
QComboBox* MacQuizPane::popNamed(const QString& name, const QStringList& titles, const QStringList& ids) {
  QComboBox* pop = MacPopUp(titles, ids);
  pop->setObjectName(name);
  _pops.insert(name, pop);
  return pop;
}

// Gives the fallback for a pop-up that is missing, has nothing selected, or has an empty id
// selected. "Any" difficulty has such an empty id, so it reads as whatever fallback the caller
// passes.
QString MacQuizPane::popValue(const QString& name, const QString& fallback) const {
  QComboBox* pop = _pops.value(name);
  const QString id = pop && pop->currentIndex() >= 0 ? pop->currentData(kItemIdRole).toString() : QString();
  return id.isEmpty() ? fallback : id;
}

// All buttons made here share the quizAct handler; the object name is what tells them apart.
MacBtn* MacQuizPane::act(const QString& title, const QString& ident) {
  MacBtn* b = button(title, &MacQuizPane::quizAct);
  b->setObjectName(ident);
  return b;
}

// ----- The panes -------------------------------------------------------------------------------

void MacQuizPane::buildViews() { buildQuizPanes(); }

// Makes the controls of every pane once; later changes only hide, show or move them. The pop-ups
// and rows must exist before the two apply calls at the end, which set the first visible state.
void MacQuizPane::buildQuizPanes() {
  QComboBox* mode =
      popNamed(QStringLiteral("gameMode"), {QStringLiteral("Singles"), QStringLiteral("Teams")}, {"singles", "teams"});
  wire(mode, &MacQuizPane::quizMode);

  // The last number of each slider equals the fallback that addToStart or quizPlan uses for the
  // same key, for example 4 for teamSize. Keep the pairs equal, or a missing value would start a
  // different game from the one shown.
  _quizTeamRow = sliderRow(QStringLiteral("teamSize"), QStringLiteral("Players in a team"), 2, 8, 4);
  _quizTeamMinRow = sliderRow(QStringLiteral("teamMin"), QStringLiteral("Team forming (min)"), 1, 15, 3);
  _quizSecRow = sliderRow(QStringLiteral("seconds"), QStringLiteral("Seconds to answer"), 10, 60, 20);
  _quizRevealRow = sliderRow(QStringLiteral("revealSec"), QStringLiteral("Answer stays (sec)"), 3, 15, 6);
  QWidget* lobby = sliderRow(QStringLiteral("quizLobby"), QStringLiteral("Join time (min)"), 1, 30, 3);
  QWidget* rounds = sliderRow(QStringLiteral("quizRounds"), QStringLiteral("Rounds"), 1, 10, 1);
  QWidget* amount = sliderRow(QStringLiteral("quizAmt"), QStringLiteral("Questions a round"), 5, 20, 10);
  QWidget* timers = flagRow(QStringLiteral("timers"), QStringLiteral("Timers"), true);

  QLineEdit* prize = gField(QStringLiteral("prize"), QString());
  putQuizPane(
      QStringLiteral("quiz.play"),
      {MacLabel(QStringLiteral("Prize (optional)")), prize, MacCaptionPair(QStringLiteral("Singles or teams"), mode),
       _quizTeamRow, _quizTeamMinRow, lobby, rounds, amount, timers, _quizSecRow, _quizRevealRow});

  // Rounds: a subject and a difficulty for each of up to ten rounds.
  QList<QWidget*> roundViews {MacLabel(QStringLiteral("Pick a subject and difficulty for each round."))};
  // All ten rows are made now, and applyQuizChrome hides those beyond the chosen number of rounds.
  // A hidden row keeps its subject and difficulty for when the number goes up again.
  _quizRoundRows.clear();
  for (int i = 0; i < 10; ++i) {
    QLabel* n = MacLabel(QString::number(i + 1));
    n->setObjectName(QStringLiteral("dyn"));
    n->setFixedWidth(28);
    // The names count from zero while the label counts from one: "rndcat0" belongs to round 1.
    // quizPlan and applyQuizBuild rely on this.
    QComboBox* cat = popNamed(QStringLiteral("rndcat%1").arg(i), SubjectTitles(), SubjectIds());
    cat->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The subject appears in the titles of the round pop-up, so a change has to run the build
    // layout again. The difficulty is not shown there and is simply read when a plan is made.
    wire(cat, &MacQuizPane::quizFilesChanged);
    QComboBox* diff =
        popNamed(QStringLiteral("rnddiff%1").arg(i),
                 {QStringLiteral("Any"), QStringLiteral("Easy"), QStringLiteral("Medium"), QStringLiteral("Hard")},
                 {QString(), "easy", "medium", "hard"});
    diff->setFixedWidth(110);
    QWidget* r = MacCentredRow({n, cat, diff});
    _quizRoundRows << r;
    roundViews << r;
  }
  putQuizPane(QStringLiteral("quiz.rounds"), roundViews);

  // Must come before the Players pane, which takes its hint from _quizBits and uses it without a
  // null check.
  buildBuildParts();

  _quizPlayers = lists().table(QStringLiteral("quizp"));
  _quizTeams = lists().table(QStringLiteral("quizt"));
  QScrollArea* players = MacScrollTable(_quizPlayers);
  _quizTeamsScroll = MacScrollTable(_quizTeams);
  QWidget* peopleHint = _quizBits.value(QStringLiteral("peopleHint"));
  peopleHint->show();
  putQuizPane(QStringLiteral("quiz.players"), {peopleHint, players, _quizTeamsScroll});
  lists().linkTables();

  applyQuizChrome();
  applyQuizBuild();
}

void MacQuizPane::quizMode(QWidget*) { applyQuizChrome(); }

// Clears the signature first, so applyQuizBuild lays the pane out afresh even if its inputs
// compare equal.
void MacQuizPane::quizFilesChanged(QWidget*) {
  _quizLayoutSig.clear();
  applyQuizBuild();
}

void MacQuizPane::slid(const QString& key, int) {
  // Of the sliders, only the number of rounds and the questions per round concern the layout; the
  // others are just read at the start.
  if (key != QLatin1String("quizRounds") && key != QLatin1String("quizAmt")) return;
  _quizLayoutSig.clear();
  applyQuizChrome();
  applyQuizBuild();
}

// The timer rows follow the flag: the chrome runs after the tap has set it.
void MacQuizPane::flagChanged(const QString&) { applyQuizChrome(); }

void MacQuizPane::show(const QString& kind, const QString& pane) {
  MacGamePane::show(kind, pane);
  _shownKind = kind;
  _shownPane = pane;
  // The kind and pane are remembered for every game, but the quiz's own controls are refreshed
  // only when the quiz is shown.
  if (kind != QLatin1String("quiz")) return;
  applyQuizChrome();
  applyQuizBuild();
}

// Shows or hides rows to suit the mode, the timers flag and the number of rounds. It only reads
// values and sets visibility and the hint, so it can be called as often as needed; the null checks
// let it run before the panes exist.
void MacQuizPane::applyQuizChrome() {
  const bool teams = popValue(QStringLiteral("gameMode"), QStringLiteral("singles")) == QLatin1String("teams");
  if (_quizTeamRow) _quizTeamRow->setHidden(!teams);
  if (_quizTeamMinRow) _quizTeamMinRow->setHidden(!teams);
  const bool timers = kept(QStringLiteral("timers"));
  if (_quizSecRow) _quizSecRow->setHidden(!timers);
  if (_quizRevealRow) _quizRevealRow->setHidden(!timers);
  // With three rounds, rows 0 to 2 stay visible and rows 3 to 9 are hidden.
  const int rounds = std::clamp(slide(QStringLiteral("quizRounds"), 1), 1, 10);
  for (int i = 0; i < _quizRoundRows.size(); ++i) _quizRoundRows.at(i)->setHidden(i >= rounds);
  if (auto* hint = qobject_cast<QLabel*>(_quizBits.value(QStringLiteral("peopleHint"))))
    MacSetCaption(hint, teams ? QStringLiteral("Right-click a player to kick or move them. Right-click a team to "
                                               "rename or delete it.")
                              : QStringLiteral("Right-click a player to kick them."));
  if (_quizTeamsScroll) _quizTeamsScroll->setHidden(!teams);
}

// Brings the Build pane in line with the current step, selection, folder and packs. The round
// titles and the lit buttons are updated on every call; the widgets are moved only when the layout
// signature has changed.
void MacQuizPane::applyQuizBuild() {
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
    // The pop-up is refilled only when a title really differs, so an ordinary refresh does not
    // disturb it.
    if (titles.join(QLatin1Char('|')) != current.join(QLatin1Char('|'))) {
      const int picked = round->currentIndex();
      // Clearing and refilling would otherwise report index changes that nobody made.
      const QSignalBlocker quiet(round);
      round->clear();
      round->addItems(titles);
      // The earlier pick is restored only if that round still exists. Going from five rounds to
      // three keeps index 2 but not index 4.
      if (picked >= 0 && picked < rounds) round->setCurrentIndex(picked);
    }
  }

  // 2. Steps and letters.
  for (int i = 0; i < _quizSteps.size(); ++i) _quizSteps.at(i)->setOn(i == _quizStep);
  // Done before the signature check because _quizMark is not part of the signature; choosing
  // another letter must light up without a new layout.
  for (int i = 0; i < _quizMarks.size(); ++i) {
    _quizMarks.at(i)->setOnColor(MacRgb(52, 211, 153));
    _quizMarks.at(i)->setOn(i == _quizMark);
  }

  // 3-4. The layout signature.
  QString kind, media;
  // Only the kind and media matter for the layout, so the round and index are not asked for.
  const bool picked = quizSelection(nullptr, nullptr, &kind, &media);
  const QString fileKind = popValue(QStringLiteral("quizFiles"), QString());
  const QJsonObject game = MacObj(_state, "game");
  const bool liveCue = !MacText(MacObj(game, "quizCue"), "path").isEmpty();
  QComboBox* packs = _pops.value(QStringLiteral("quizPacks"));
  const int packCount = packs ? packs->count() : 0;
  // Step 2 with nothing picked, three rounds, no folder, no live cue, no file kind and four packs
  // gives "2|0||3|0|0||4". A new input to the layout has to be added here, or its handler must
  // clear _quizLayoutSig, or its change would not show.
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

  // Names the parts from top to bottom; each name is a key in _quizBits, and the step bar always
  // comes first.
  QStringList parts {QStringLiteral("steps")};
  // With a single round there is nothing to choose, so the name is left empty and removeAll drops
  // it below.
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
      // The picture, song and clear parts need a folder; clear also needs a selected question that
      // already has media.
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
    // Step 0 and any unknown step show the question list, with remove only while a question is
    // selected.
    default:
      parts << "status";
      if (picked) parts << "remove";
      parts << "list";
      break;
  }
  parts.removeAll(QString());

  // The pieces inside the rows follow the same inputs.
  if (QWidget* files = _quizBits.value(QStringLiteral("files"))) files->setHidden(_quizFolder.isEmpty());
  // Only a selected question of kind "web" can be refreshed.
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
  // Empties the stack without destroying anything: takeAt hands over only the layout item, and the
  // widget moves to _quizParked to be used again. Deleting the item does not delete its widget.
  while (QLayoutItem* item = stack->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(_quizParked);
    }
    delete item;
  }
  for (const QString& name : parts) {
    // A name with no widget is skipped. addWidget brings a parked part back under the stack, and
    // show undoes the hide from above.
    QWidget* part = _quizBits.value(name);
    if (!part) continue;
    stack->addWidget(part);
    part->show();
  }
}

// ----- The plan and the start --------------------------------------------------------------------

QJsonObject MacQuizPane::quizPlan() const {
  // Reads the rounds, amount, subjects and difficulties afresh on each call, so the plan and its
  // signature always describe the controls as they stand.
  const int rounds = std::clamp(slide(QStringLiteral("quizRounds"), 1), 1, 10);
  const int n = slide(QStringLiteral("quizAmt"), 10);
  // Rounds to the nearest multiple of five, then keeps it within 5 to 20: 12 gives 10 and 13 gives
  // 15.
  const int amount = std::clamp(5 * ((n + 2) / 5), 5, 20);
  // The signature lists the amount, then category and difficulty for each round. Ten questions
  // with an easy Music round and a Film round of any difficulty give "own|10|12:easy,11:".
  QString sig = QStringLiteral("own|%1|").arg(amount);
  QJsonArray plan;
  int firstCategory = 0;
  QString firstDifficulty;
  for (int i = 0; i < rounds; ++i) {
    const int category = MacLeadingInt(popValue(QStringLiteral("rndcat%1").arg(i), QStringLiteral("0")));
    const QString difficulty = popValue(QStringLiteral("rnddiff%1").arg(i), QString());
    // The first round's category and difficulty are also returned on their own, next to the full
    // round plan.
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

// Reads the selected row of the question list. Pass null for a value that is not needed; on false
// none of them has been written.
bool MacQuizPane::quizSelection(int* round, int* index, QString* kind, QString* media) const {
  if (!_quizTable) return false;
  const int at = _quizTable->selectedIndex();
  const QVector<MacRow> rows = lists().rows(QStringLiteral("quizq"));
  // Covers both no selection and an index that no longer fits the rows.
  if (at < 0 || at >= rows.size()) return false;
  const MacRow& row = rows.at(at);
  // Heading rows sit in the same list but are not questions.
  if (row.kind == QLatin1String("quizhead")) return false;
  // A question's rid holds its round and index with a comma between, so "2,7" gives round 2 and
  // index 7. With fewer than two parts it counts as no selection.
  const QStringList parts = row.rid.split(QLatin1Char(','));
  if (parts.size() < 2) return false;
  if (round) *round = MacLeadingInt(parts.at(0));
  if (index) *index = MacLeadingInt(parts.at(1));
  if (kind) *kind = row.kind;
  if (media) *media = row.mark;
  return true;
}

void MacQuizPane::addToStart(QJsonObject& body, const QString& kind) const {
  // The round plan and the timings go with every kind. The prize, the mode,
  // the team sliders and the join time are the quiz's for the kinds without
  // their own (bingo, music bingo and the race keep theirs).
  const QJsonObject plan = quizPlan();
  // The plan's sig is left out on purpose of this list: it serves only the comparison in
  // readyToStart.
  for (const char* key : {"source", "rounds", "roundPlan", "category", "difficulty", "amount"})
    body.insert(key, plan.value(QLatin1String(key)));
  // The lower limits here match the sliders' own minimums, so a smaller stored value cannot reach
  // the start body.
  body.insert("seconds", std::max(slide(QStringLiteral("seconds"), 20), 10));
  body.insert("revealSec", std::max(slide(QStringLiteral("revealSec"), 6), 3));
  body.insert("timers", kept(QStringLiteral("timers")));
  // The lists differ from key to key: bingo takes just the team sliders, the race takes the mode
  // and team sliders, and music bingo takes none of these.
  if (!OneOf(kind, {"bingo", "musicbingo", "horserace"})) body.insert("prize", fieldText(QStringLiteral("prize")));
  // Any value other than "teams" is sent as "singles".
  if (!OneOf(kind, {"bingo", "musicbingo"}))
    body.insert("mode", popValue(QStringLiteral("gameMode"), QStringLiteral("singles")) == QLatin1String("teams")
                            ? QStringLiteral("teams")
                            : QStringLiteral("singles"));
  if (!OneOf(kind, {"musicbingo"})) {
    body.insert("teamSize", std::max(slide(QStringLiteral("teamSize"), 4), 2));
    body.insert("teamMin", std::max(slide(QStringLiteral("teamMin"), 3), 1));
  }
  if (!OneOf(kind, {"bingo", "musicbingo", "horserace"}))
    body.insert("lobbyMin", std::max(slide(QStringLiteral("quizLobby"), 3), 1));
}

bool MacQuizPane::readyToStart(const QString&) {
  // The quiz needs its own questions, built for this plan.
  if (_quizOwnReady && _quizOwnSig == quizPlan().value(QStringLiteral("sig")).toString()) return true;
  // A refusal leads to the Build pane and gives the reason twice, spoken and in the status line
  // there.
  emit wantsPane(QStringLiteral("build"));
  const QString text = QStringLiteral("Finish My questions first. Each round needs the number you set on Play.");
  voice().say(text);
  MacSetCaption(_quizStatus, text);
  return false;
}
