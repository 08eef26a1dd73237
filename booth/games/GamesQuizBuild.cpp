// The pub quiz's build pane: its parts (steps, the typed question and its
// answers, the internet's questions, the media folder's files, the saved
// quizzes) and what its buttons send. Each request shows its waiting text on
// the pane's status line, and the wall's refusal (or the failure text) there
// when it comes; a refusal of the booth's own sends nothing.
#include "booth/games/GamesQuiz.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesFiles.h"
#include "booth/pane/PaneKit.h"
#include "booth/pane/RowLists.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <algorithm>

namespace {

// In letter order: positions 0 to 3 belong to the buttons A to D and to _quizMark. The names do
// not tell which answer is right. With the mark on B, the field "wrong1" holds the right answer
// and "ownA" a wrong one, and quizAct sorts them out when it sends.
const char* const kAnswerFields[] = {"ownA", "wrong1", "wrong2", "wrong3"};

}  // namespace

// Makes every part of the pane once and files it in _quizBits under a name, so that applyQuizBuild
// and paintQuizFromState can find it later. Nothing is laid out here: the stack is made empty near
// the end and the loose parts are parked beside it.
void MacQuizPane::buildBuildParts() {
  _quizBits.clear();
  _quizSteps.clear();
  const char* stepTitles[] = {"Quiz", "Add", "Internet", "Picture", "Saved"};
  QList<QWidget*> steps;
  for (int i = 0; i < 5; ++i) {
    // The number at the end of the ident is the step. quizAct reads it back from the button's
    // object name, so the titles' order, the idents and the cases in StepHint must stay in line.
    MacBtn* b = act(QString::fromLatin1(stepTitles[i]), QStringLiteral("quiz-step-%1").arg(i));
    b->setStrip(true);
    b->setOn(i == 0);
    // Ignored makes the layout disregard the title's own width, so a long title does not claim
    // more of the strip than a short one.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _quizSteps << b;
    steps << b;
  }
  _quizBits.insert(QStringLiteral("steps"), MacCentredRow(steps, true));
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
    // Letter i stands beside the field kAnswerFields[i]. quizAct depends on that pairing when it
    // picks the right answer from the marked letter.
    MacBtn* letter = act(QString::fromLatin1(letters[i]), QStringLiteral("quiz-mark-%1").arg(i));
    letter->setFixedWidth(72);
    letter->setOnColor(MacRgb(52, 211, 153));
    // Matches _quizMark, which starts at 0.
    letter->setOn(i == 0);
    _quizMarks << letter;
    QLineEdit* answer = gField(QString::fromLatin1(kAnswerFields[i]), QString());
    answer->setPlaceholderText(QStringLiteral("Answer"));
    answerStack->addWidget(MacCentredRow({letter, answer}));
  }
  _quizBits.insert(QStringLiteral("answers"), answers);
  _quizBits.insert(QStringLiteral("add"), act(QStringLiteral("Add"), QStringLiteral("quiz-own-add")));
  // Filed under its own name and also placed in the "web" row below. The name lets
  // paintQuizFromState change its title and disable it, while the row decides where it stands.
  MacBtn* replace = act(QStringLiteral("Replace whole quiz"), QStringLiteral("quiz-build"));
  _quizBits.insert(QStringLiteral("replace"), replace);
  _quizBits.insert(QStringLiteral("web"),
                   MacCentredRow({act(QStringLiteral("Add one"), QStringLiteral("quiz-web-one")), replace}, true));
  _quizStatus = MacLabel(QStringLiteral("Nothing here yet. Use Add or Internet."));
  _quizStatus->setObjectName(QStringLiteral("quiz-status"));
  MacSetCaption(_quizStatus, QStringLiteral("Nothing here yet. Use Add or Internet."));
  _quizBits.insert(QStringLiteral("status"), _quizStatus);
  // The table is known to the row lists as "quizq". paintQuizFromState sets its rows under the
  // same key, and the picked-row handler in addRowMenus tests for it.
  _quizTable = lists().table(QStringLiteral("quizq"));
  QScrollArea* list = MacScrollTable(_quizTable);
  list->setMinimumHeight(200);
  _quizBits.insert(QStringLiteral("list"), list);
  MacBtn* refresh = act(QStringLiteral("New question"), QStringLiteral("quiz-refresh"));
  _quizBits.insert(QStringLiteral("refresh"), refresh);
  _quizBits.insert(QStringLiteral("remove"),
                   MacCentredRow({act(QStringLiteral("Remove"), QStringLiteral("quiz-own-remove")), refresh}, true));
  QComboBox* files = popNamed(QStringLiteral("quizFiles"), {}, {});
  files->setObjectName(QStringLiteral("dyn"));  // file names
  files->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  wire(files, &MacQuizPane::quizFilesChanged);
  _quizBits.insert(QStringLiteral("files"), files);
  MacBtn* folder = act(QStringLiteral("Choose folder"), QStringLiteral("quiz-folder"));
  folder->setFixedWidth(150);
  // The pop-up gets its parent here, before the parking loop runs, which is why the loop leaves it
  // in this row.
  _quizBits.insert(QStringLiteral("folderRow"), MacCentredRow({folder, files}));
  _quizBits.insert(QStringLiteral("pic"),
                   act(QStringLiteral("Put this picture on the question"), QStringLiteral("quiz-pic")));
  QLineEdit* cue = gField(QStringLiteral("quizCue"), QStringLiteral("0:00"));
  cue->setFixedWidth(64);
  _quizBits.insert(
      QStringLiteral("song"),
      MacCentredRow({cue, act(QStringLiteral("Put this song on the question"), QStringLiteral("quiz-song")),
                     act(QStringLiteral("Play"), QStringLiteral("quiz-play")),
                     act(QStringLiteral("Stop"), QStringLiteral("quiz-halt"))}));
  _quizBits.insert(QStringLiteral("clear"), act(QStringLiteral("Take off"), QStringLiteral("quiz-clear")));
  QLineEdit* packName = gField(QStringLiteral("packName"), QString());
  packName->setPlaceholderText(QStringLiteral("Quiz name"));
  _quizBits.insert(QStringLiteral("save"),
                   MacCentredRow({packName, act(QStringLiteral("Save"), QStringLiteral("quiz-pack-save"))}));
  QComboBox* packs = popNamed(QStringLiteral("quizPacks"), {}, {});
  packs->setObjectName(QStringLiteral("dyn"));  // the DJ's quiz names
  _quizBits.insert(QStringLiteral("packs"), packs);
  _quizBits.insert(QStringLiteral("open"),
                   MacCentredRow({act(QStringLiteral("Open"), QStringLiteral("quiz-pack-load")),
                                  act(QStringLiteral("Delete"), QStringLiteral("quiz-pack-delete"))},
                                 true));
  _quizBits.insert(QStringLiteral("peopleHint"), MacLabel(QStringLiteral("Right-click a player to kick them.")));
  // Made with no views of its own, and needed before the next step because the parking widget
  // becomes a child of the stack's parent.
  _quizBuildStack = putQuizPane(QStringLiteral("quiz.build"), {});
  // Parts off the current step wait, hidden, in the pane (so language
  // changes reach them too). Pieces already placed inside a row (Replace
  // whole quiz, New question, the file pop-up) stay in their row.
  _quizParked = new QWidget(_quizBuildStack->parentWidget());
  _quizParked->hide();
  // The parent test works only because every row is complete by now. "replace" already sits in the
  // "web" row and is passed over, while the "web" row itself has no parent yet and is parked with
  // its buttons inside.
  for (auto it = _quizBits.constBegin(); it != _quizBits.constEnd(); ++it)
    if (it.key() != QLatin1String("peopleHint") && !it.value()->parentWidget()) {
      // An explicit hide survives the move to a new parent. Showing that parent later does not
      // bring the part back, so code that places a part must also show it.
      it.value()->hide();
      // The parking widget now owns the part and would delete it along with itself, so a part has
      // to be moved out before that widget may go.
      it.value()->setParent(_quizParked);
    }
}

// Back to the first step after a question went in.
void MacQuizPane::relayout(int step) {
  // The step buttons come through here too, with any step from 0 to 4.
  _quizStep = step;
  // Emptied before the call, so that applyQuizBuild cannot find the signature of the previous
  // layout still standing.
  _quizLayoutSig.clear();
  applyQuizBuild();
}

// Returns at once; the outcome arrives later in the callback. On success the line keeps the
// waiting text until something else paints it, and done, if given, runs. On failure the line shows
// the wall's own error first, else fail, else a general sentence, and done does not run.
void MacQuizPane::postQuiz(const QJsonObject& body, const QString& waiting, const QString& fail,
                           MacBoothLink::Done done) {
  if (!waiting.isEmpty()) MacSetCaption(_quizStatus, waiting);
  api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), body,
      [this, fail, done](const std::optional<QJsonObject>& reply) {
        // No reply, a reply without "ok" and an "ok" that is not a boolean all count as a refusal,
        // because toBool then gives false.
        if (reply && reply->value(QStringLiteral("ok")).toBool()) {
          // Several callers pass nullptr when the next poll is all they need.
          if (done) done(reply);
          return;
        }
        if (!_quizStatus) return;
        const QString error = reply ? MacStr(reply->value(QStringLiteral("error"))) : QString();
        if (!error.isEmpty())
          _quizStatus->setText(error);
        else
          MacSetCaption(_quizStatus, !fail.isEmpty() ? fail : QStringLiteral("The wall did not answer."));
      });
}

// Gives the bare file name of the chosen entry. The visible text will not do, since
// paintQuizFromState puts the word for music or picture in front of it. Without a pop-up, a chosen
// entry or a text value the result is empty, which callers treat as nothing picked.
QString MacQuizPane::pickedFile() const {
  QComboBox* files = _pops.value(QStringLiteral("quizFiles"));
  const QVariant value = files && files->currentIndex() >= 0 ? files->currentData(kItemValueRole) : QVariant();
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// One handler for all the pane's buttons, told apart by object name. A null sender gives an empty
// name, which matches no branch, so nothing happens.
void MacQuizPane::quizAct(QWidget* sender) {
  const QString ident = sender ? sender->objectName() : QString();
  // The button's name doubles as the action sent to the wall, so renaming a button changes the
  // request. The signature is taken out because it serves comparison only. ident is captured by
  // reference, so this helper must not outlive the call, for instance inside a reply callback.
  auto plan = [this, &ident] {
    QJsonObject p = quizPlan();
    p.remove(QStringLiteral("sig"));
    p.insert(QStringLiteral("action"), ident);
    return p;
  };
  auto refuse = [this](const QString& text) { MacSetCaption(_quizStatus, text); };
  // Rounds are counted from 0 by their place in the pop-up. With nothing chosen the index is -1,
  // which becomes the first round.
  auto round = [this] {
    QComboBox* pop = _pops.value(QStringLiteral("quizRound"));
    return std::max(pop ? pop->currentIndex() : 0, 0);
  };

  if (auto n = MacNumberAfter(ident, "quiz-step-")) {
    // The step has to change before the paint, because the paint picks its hint from _quizStep.
    relayout(std::clamp(*n, 0, 4));
    paintQuizFromState();
  } else if (auto n = MacNumberAfter(ident, "quiz-mark-")) {
    // The clamp keeps the mark a valid index into kAnswerFields. Only the mark moves; the typed
    // answers stay in their fields.
    _quizMark = std::clamp(*n, 0, 3);
    _quizLayoutSig.clear();
    applyQuizBuild();
  } else if (ident == QLatin1String("quiz-build")) {
    // No follow-up is passed: progress shows through later polls, whose status "building" paints
    // the round being built.
    postQuiz(plan(), QStringLiteral("Building…"),
             QStringLiteral("Questions could not load. Check the internet on this Mac."), nullptr);
  } else if (ident == QLatin1String("quiz-refresh") || ident == QLatin1String("quiz-own-remove")) {
    // Both buttons work on one question row, so a round's head row is refused as well. The pair
    // counts from 0: round 1 with index 3 is the fourth question of the second round.
    int r = 0, index = 0;
    if (!quizSelection(&r, &index, nullptr, nullptr))
      return refuse(QStringLiteral("Pick a question in the list first."));
    QJsonObject body = plan();
    body.insert("round", r);
    body.insert("index", index);
    postQuiz(body, QStringLiteral("Working…"),
             ident == QLatin1String("quiz-refresh") ? QStringLiteral("Could not refresh that question.")
                                                    : QStringLiteral("Could not remove that question."),
             nullptr);
  } else if (ident == QLatin1String("quiz-own-add")) {
    const int m = std::clamp(_quizMark, 0, 3);
    const QString right = fieldText(QString::fromLatin1(kAnswerFields[m]));
    // Only the question and the right answer are required. Wrong answers left blank are sent as
    // they are.
    if (fieldText(QStringLiteral("ownQ")).isEmpty() || right.isEmpty())
      return refuse(QStringLiteral("Type the question, and type the right answer on the green letter."));
    // Collects the three unmarked fields in letter order. With B marked, the "wrong1" field goes
    // out as "correct", and "ownA", "wrong2" and "wrong3" go out as wrong1, wrong2 and wrong3.
    QStringList wrong;
    for (int i = 0; i < 4; ++i)
      if (i != m) wrong << fieldText(QString::fromLatin1(kAnswerFields[i]));
    QJsonObject body = plan();
    // Replaces the source the set-up's plan may have brought along, since insert overwrites a key
    // that is already there.
    body.insert("source", "own");
    body.insert("round", round());
    body.insert("question", fieldText(QStringLiteral("ownQ")));
    body.insert("correct", right);
    body.insert("wrong1", wrong.value(0));
    body.insert("wrong2", wrong.value(1));
    body.insert("wrong3", wrong.value(2));
    postQuiz(body, QStringLiteral("Adding that question…"), QStringLiteral("Could not add that question."),
             [this](const std::optional<QJsonObject>&) {
               // Cleared only once the wall has accepted the question, so a refused one stays
               // typed and can be sent again.
               for (const char* f : {"ownQ", "ownA", "wrong1", "wrong2", "wrong3"})
                 if (QLineEdit* e = field(QString::fromLatin1(f))) e->clear();
               relayout(0);
             });
  } else if (ident == QLatin1String("quiz-web-one")) {
    QJsonObject body = plan();
    // The round comes from the pop-up here, not from the question selected in the list.
    body.insert("round", round());
    postQuiz(body, QStringLiteral("Getting one question from the internet…"),
             QStringLiteral("Could not load a question. Check the internet on this Mac."),
             [this](const std::optional<QJsonObject>&) { relayout(0); });
  } else if (ident == QLatin1String("quiz-pack-save") || ident == QLatin1String("quiz-pack-load") ||
             ident == QLatin1String("quiz-pack-delete")) {
    const QString id = popValue(QStringLiteral("quizPacks"), QString());
    // Saving works with no saved quiz chosen, but opening and deleting need an id to act on.
    if (ident != QLatin1String("quiz-pack-save") && id.isEmpty()) return refuse(QStringLiteral("Save a quiz first."));
    postQuiz({{"action", ident}, {"name", fieldText(QStringLiteral("packName"))}, {"id", id}},
             QStringLiteral("Working…"), QStringLiteral("Could not update that saved quiz."), nullptr);
  } else if (ident == QLatin1String("quiz-folder")) {
    const QString folder =
        _chooseFolder ? _chooseFolder() : QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Choose folder"));
    // An empty path means the DJ cancelled, so the status line stays as it was.
    if (folder.isEmpty()) return;
    // Only the folder's path is sent. The file names come back in the wall's state as "media", and
    // paintQuizFromState fills the pop-up from them.
    postQuiz({{"action", "quiz-folder"}, {"folder", folder}}, QStringLiteral("Reading that folder…"),
             QStringLiteral("Pick a folder of pictures and songs"), nullptr);
  } else if (ident == QLatin1String("quiz-pic") || ident == QLatin1String("quiz-song") ||
             ident == QLatin1String("quiz-clear")) {
    quizMedia(ident);
  } else if (ident == QLatin1String("quiz-halt")) {
    stopQuizPreview();
  } else if (ident == QLatin1String("quiz-play")) {
    quizPreview();
  }
}

// Picture, song and taking off share one action and differ in "kind". Any ident besides the first
// two means clear, so a new media button needs a case of its own here.
void MacQuizPane::quizMedia(const QString& ident) {
  int round = 0, index = 0;
  if (!quizSelection(&round, &index, nullptr, nullptr))
    return MacSetCaption(_quizStatus, QStringLiteral("Pick a question in the list first."));
  const QString file = pickedFile();
  const QString kind = ident == QLatin1String("quiz-pic")    ? QStringLiteral("picture")
                       : ident == QLatin1String("quiz-song") ? QStringLiteral("music")
                                                             : QStringLiteral("clear");
  // Taking off skips both file checks, as it needs a question but no file.
  if (kind == QLatin1String("picture") && file.isEmpty())
    return MacSetCaption(_quizStatus, QStringLiteral("Pick a picture from the folder"));
  if (kind == QLatin1String("music") && file.isEmpty())
    return MacSetCaption(_quizStatus, QStringLiteral("Pick a song from the folder"));
  QJsonObject body {{"action", "quiz-media"}, {"kind", kind}, {"round", round}, {"index", index}, {"file", file}};
  // The start goes along only with a song and is kept between 0 and 10800 seconds. A start of 90
  // is sent unchanged, while 12000 is sent as 10800.
  if (kind == QLatin1String("music")) body.insert("startSec", std::clamp(quizCueSeconds(), 0, 10800));
  postQuiz(body, QStringLiteral("Working…"), QStringLiteral("Could not put that on the question."), nullptr);
}

void MacQuizPane::quizPreview() {
  // The live question's song first; else the song picked from the folder.
  QString path = _quizCuePath;
  // A live cue arrives as a full path and is used directly. A song from the pop-up is only a name
  // and must first be found in the folder.
  if (path.isEmpty()) {
    const QString file = pickedFile();
    // All three must hold: the chosen entry is a song, it has a name, and the wall has reported a
    // folder.
    if (popValue(QStringLiteral("quizFiles"), QString()) != QLatin1String("music") || file.isEmpty() ||
        _quizFolder.isEmpty())
      return MacSetCaption(_quizStatus, QStringLiteral("Pick a song first."));
    path = MacNamedIn(_quizFolder, file, MacEntryKind::File);
    if (path.isEmpty()) return MacSetCaption(_quizStatus, QStringLiteral("That song would not play."));
  }
  // The start comes from the cue field in both cases. For a live song paintQuizFromState has
  // normally written the cue's own start there, and the DJ can type another.
  previewQuizSong(path, quizCueSeconds());
}
