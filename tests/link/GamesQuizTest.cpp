// The pub quiz booth against a recording wall: the round plan and its
// signature, the build pane laid out per step, the live view painted from the
// wall's quiz states, the plan upload, the song preview and its players.
#include "GamesSupport.h"
#include "BoothProbe.h"
#include "booth/MacViews.h"
#include "booth/games/GamesFiles.h"
#include "booth/games/GamesQuiz.h"
#include "booth/games/GamesSong.h"

#include <QDir>
#include <QJsonArray>
#include <functional>

using namespace linktest;

namespace {

// A player that records what it was asked and fails when told to.
struct Recording {
  QStringList started;    // "kind path @start"
  QStringList stopped;    // kinds
  QSet<QString> failing;  // kinds whose start fails
  bool none = false;      // no player of any kind exists
};

// Stands in for a real player and plays nothing. It writes into a log it doesn't own, so the log
// has to outlive each player.
class RecordingPlayer : public MacSongPlayer {
 public:
  RecordingPlayer(Recording* log, QString kind) : _log(log), _kind(std::move(kind)) {}
  void start(const QString& path, int startSec, std::function<void()> failed) override {
    // Notes the file's name without its folder, then the starting second: "media s.mp3 @90".
    _log->started << QStringLiteral("%1 %2 @%3").arg(_kind, QFileInfo(path).fileName()).arg(startSec);
    // The failure is reported from inside `start`, before it returns, so the pane must cope with a
    // player that fails at once.
    if (_log->failing.contains(_kind)) failed();
  }
  void stop() override { _log->stopped << _kind; }

 private:
  Recording* _log;
  QString _kind;
};

// Makes one question as the wall lists it. The extra keys, such as `source` or `music`, decide how
// the booth tags it.
QJsonObject Question(const char* q, const char* correct, const QJsonObject& extra = {}) {
  QJsonObject o {{"question", q}, {"correct", correct}};
  for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
  return o;
}

// Equal questions, for the cases where just their number matters.
QJsonArray Questions(int n) {
  QJsonArray a;
  for (int i = 0; i < n; ++i) a.append(Question("Q", "A"));
  return a;
}

}  // namespace

class GamesQuiz : public GamesTest {
 protected:
  // Chooses by the entry's id and not by its text. A failed check leaves this helper alone, and
  // the calling test goes on with the old choice.
  void Pick(const QString& pop, const QString& id) {
    QComboBox* box = Quiz()->pop(pop);
    ASSERT_NE(box, nullptr) << pop.toStdString();
    const int at = box->findData(id, kItemIdRole);
    ASSERT_GE(at, 0) << id.toStdString();
    Choose(box, pop, at);
  }
  MacQuizPane* Quiz() { return In(booth)._gamesTab->game<MacQuizPane>(); }
  QLineEdit* Field(const QString& name) { return qobject_cast<QLineEdit*>(Find(name)); }
  // The parts the build pane shows, in order, by their names.
  QStringList Parts() {
    // The hash of parts has no order, so the layout is walked from top to bottom and each widget
    // is looked up by its address. A part that isn't in the layout doesn't appear, which is what
    // the step checks rely on.
    QStringList out;
    auto* stack = qobject_cast<QBoxLayout*>(Quiz()->buildStack()->layout());
    const QHash<QString, QWidget*> parts = Quiz()->buildParts();
    for (int i = 0; stack && i < stack->count(); ++i)
      for (auto it = parts.constBegin(); it != parts.constEnd(); ++it)
        if (it.value() == stack->itemAt(i)->widget()) out << it.key();
    return out;
  }
  QString QuizStatus() { return Quiz()->statusLine()->text(); }
  // Joins a row's title and detail with four spaces, or gives the title alone when there is no
  // detail.
  QStringList Titles(const QString& table) {
    QStringList out;
    for (const MacRow& r : In(booth)._lists->rows(table))
      out << (r.detail.isEmpty() ? r.title : r.title + QStringLiteral("    ") + r.detail);
    return out;
  }
  // Tells the lists about the selection directly after setting it, so the pane's parts follow the
  // new row.
  void SelectRow(const QString& table, int row) {
    Table(table)->selectIndex(row);
    In(booth)._lists->selectionChanged(Table(table));
  }
  // The tests empty this with `rec = {}` between steps. The players keep its address, and the
  // assignment leaves that unchanged.
  Recording rec;
  void UsePlayers() {
    // Runs each time the pane wants a player and reads `rec` at that moment, so a test can change
    // what fails between two presses. It hands over a new player, or null for a booth that has
    // none.
    Quiz()->setSongPlayers([this](const QString& kind) -> MacSongPlayer* {
      if (rec.none) return nullptr;
      return new RecordingPlayer(&rec, kind);
    });
  }
};

TEST_F(GamesQuiz, ThePlanAndItsSignatureMatchWhatTheWallEchoes) {
  struct PlanCase {
    const char* name;
    int rounds, amountSlider;
    // An empty list leaves the pop-ups at their first choice, subject 0 with no difficulty.
    QList<QPair<const char*, const char*>> plan;  // subject id, difficulty id per round
    const char* sig;
    int amount;
  };
  // The amount goes to the nearest five: 7 becomes 5, 8 and 12 become 10, and 13 becomes 15. It is
  // this rounded amount that stands in the signature. Rounds follow it with commas between them,
  // so "12:hard" is subject 12 at hard, and a round without a difficulty ends in its colon.
  const PlanCase cases[] = {
      {"fallbacks", 1, 10, {}, "own|10|0:", 10},
      {"two rounds", 2, 10, {{"0", ""}, {"12", "hard"}}, "own|10|0:,12:hard", 10},
      {"three rounds", 3, 10, {{"0", ""}, {"12", "hard"}, {"11", "easy"}}, "own|10|0:,12:hard,11:easy", 10},
      {"seven rounds down to five", 1, 7, {{"22", "hard"}}, "own|5|22:hard", 5},
      {"eight up to ten", 1, 8, {}, "own|10|0:", 10},
      {"twelve to ten", 1, 12, {}, "own|10|0:", 10},
      {"thirteen to fifteen", 1, 13, {}, "own|15|0:", 15},
      {"twenty", 2, 20, {{"9", "medium"}, {"27", ""}}, "own|20|9:medium,27:", 20},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    booth.reset();
    Build();
    // The number of rounds is set first, so the rows of rounds 2 and 3 are in use before their
    // pop-ups are chosen.
    Slide("quizRounds", c.rounds);
    Slide("quizAmt", c.amountSlider);
    for (int i = 0; i < c.plan.size(); ++i) {
      Pick(QStringLiteral("rndcat%1").arg(i), QString::fromLatin1(c.plan[i].first));
      Pick(QStringLiteral("rnddiff%1").arg(i), QString::fromLatin1(c.plan[i].second));
    }
    const QJsonObject plan = Quiz()->quizPlan();
    EXPECT_EQ(plan.value("sig").toString(), QString::fromLatin1(c.sig));
    EXPECT_EQ(plan.value("amount").toInt(), c.amount);
    EXPECT_EQ(plan.value("rounds").toInt(), c.rounds);
    EXPECT_EQ(plan.value("roundPlan").toArray().size(), c.rounds);
    EXPECT_EQ(plan.value("source").toString(), QStringLiteral("own"));
  }
  // Round 1 gives the top-level keys; each round names its subject in English.
  const QJsonObject plan = Quiz()->quizPlan();
  // Still the booth of the last case, whose first round is subject 9 at medium. That case must
  // stay last for these values and for the start below.
  EXPECT_EQ(plan.value("category").toInt(), 9);
  EXPECT_EQ(plan.value("difficulty").toString(), QStringLiteral("medium"));
  EXPECT_EQ(plan.value("roundPlan").toArray().at(1).toObject().value("subject").toString(), QStringLiteral("Animals"));

  // The start carries the plan once the wall's own quiz was built for it.
  ASSERT_TRUE(Tap("quiz"));
  // The signature equals the plan's, and without that the start would be refused.
  State({{"gameActive", false}, {"quizOwn", QJsonObject {{"status", "ready"}, {"sig", "own|20|9:medium,27:"}}}});
  wall.clearLog();
  ASSERT_TRUE(Tap("game-start"));
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-start") == 1; }));
  const QJsonObject body = LastBody("/api/game-start");
  EXPECT_EQ(body.value("roundPlan"), plan.value("roundPlan"));
  EXPECT_EQ(body.value("amount").toInt(), 20);
  EXPECT_EQ(body.value("rounds").toInt(), 2);
  // The signature is for comparing in the booth and isn't part of what is sent.
  EXPECT_FALSE(body.contains("sig"));
}

TEST_F(GamesQuiz, ChromeFollowsModeTimersAndRounds) {
  Build();
  ASSERT_TRUE(Tap("quiz"));
  // `isHidden` tells whether the widget itself was hidden. `isVisible` would also be false
  // whenever a parent or the window isn't shown.
  EXPECT_TRUE(Quiz()->teamRow()->isHidden());
  EXPECT_TRUE(Quiz()->teamsList()->isHidden());
  EXPECT_FALSE(Quiz()->secondsRow()->isHidden());
  EXPECT_EQ(MacEnglishKey(Quiz()->buildParts().value("peopleHint"), "macEng"),
            QStringLiteral("Right-click a player to kick them."));
  Pick("gameMode", "teams");
  EXPECT_FALSE(Quiz()->teamRow()->isHidden());
  EXPECT_FALSE(Quiz()->teamsList()->isHidden());
  // Switching the timers off hides both times, the one for answering and the one for the reveal.
  Flag("timers", false);
  EXPECT_TRUE(Quiz()->secondsRow()->isHidden());
  EXPECT_TRUE(Quiz()->revealRow()->isHidden());
  Slide("quizRounds", 3);
  // The ten rows exist from the start and are just shown or hidden: with 3 rounds, rows 0 to 2
  // show.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Quiz()->roundRows().at(i)->isHidden(), i >= 3) << i;
  // The round pop-up follows the rounds and their subjects, keeping its pick.
  QComboBox* round = Quiz()->pop("quizRound");
  ASSERT_EQ(round->count(), 3);
  ASSERT_TRUE(Tap("build"));
  ASSERT_TRUE(Tap("quiz-step-1"));
  // Round 2 is picked before its subject changes. The change rewrites the entry's text, and the
  // pick must survive that.
  Choose(round, "quizRound", 1);
  Pick("rndcat1", "12");
  EXPECT_EQ(round->itemText(1), QStringLiteral("Round 2 · Music"));
  EXPECT_EQ(round->currentIndex(), 1);
}

TEST_F(GamesQuiz, TheBuildPaneShowsThePartsOfEachStep) {
  Build();
  ASSERT_TRUE(Tap("quiz"));
  ASSERT_TRUE(Tap("build"));
  // One fetched and one typed question, the second with a song, so both kinds of row can be
  // selected. There is no media folder and no saved quiz yet; the second state below adds them.
  const QJsonObject own {{"status", "ready"},
                         {"rounds", QJsonArray {QJsonObject {
                                        {"subject", "Mixed"},
                                        {"questions", QJsonArray {Question("Web one", "A", {{"source", "web"}}),
                                                                  Question("Own one", "B", {{"music", "s.mp3"}})}}}}}};
  State({{"quizOwn", own}});
  using Steps = QStringList;
  EXPECT_EQ(Parts(), (Steps {"steps", "status", "list"}));
  // Row 0 is the round's head, so the questions start at row 1.
  SelectRow("quizq", 1);  // the fetched question
  EXPECT_EQ(Parts(), (Steps {"steps", "status", "remove", "list"}));
  EXPECT_FALSE(Quiz()->buildParts().value("refresh")->isHidden());
  SelectRow("quizq", 2);  // the typed one
  // The remove part stays for a typed question, but fetching a new one in its place makes sense
  // for web questions alone, so that button goes.
  EXPECT_TRUE(Quiz()->buildParts().value("refresh")->isHidden());
  SelectRow("quizq", 0);  // a head row is no question
  EXPECT_EQ(Parts(), (Steps {"steps", "status", "list"}));

  ASSERT_TRUE(Tap("quiz-step-1"));
  EXPECT_EQ(Parts(), (Steps {"steps", "question", "answers", "add", "status"}));
  EXPECT_EQ(MacEnglishKey(Quiz()->statusLine(), "macEng"),
            QStringLiteral("Click the green letter. That one is the right answer."));
  // With one round there is nothing to choose, so the round pop-up joins the Add and Internet
  // steps only from two rounds on.
  Slide("quizRounds", 2);
  EXPECT_EQ(Parts(), (Steps {"steps", "round", "question", "answers", "add", "status"}));
  ASSERT_TRUE(Tap("quiz-step-2"));
  EXPECT_EQ(Parts(), (Steps {"steps", "round", "web", "status", "list"}));
  ASSERT_TRUE(Tap("quiz-step-3"));
  EXPECT_EQ(Parts(), (Steps {"steps", "status", "list", "folderRow"}));
  // The file pop-up stays hidden until the wall names a media folder.
  EXPECT_TRUE(Quiz()->buildParts().value("files")->isHidden());
  ASSERT_TRUE(Tap("quiz-step-4"));
  // There is no "open" part, because the state lists no saved quizzes. It appears at the end of
  // this test, once a pack is sent.
  EXPECT_EQ(Parts(), (Steps {"steps", "save", "packs", "status"}));
  // Only the current step's button is on; so is only the marked letter.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Quiz()->stepButtons().at(i)->on(), i == 4) << i;
  ASSERT_TRUE(Tap("quiz-step-1"));
  ASSERT_TRUE(Tap("quiz-mark-2"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Quiz()->markButtons().at(i)->on(), i == 2) << i;

  // With a media folder and a picked song: the song row, and Take off for a question with media.
  const QString folder = Home() + QStringLiteral("/quiz-media");
  // The folder is made on disk, so the state below names one that exists.
  QDir().mkpath(folder);
  QJsonObject withMedia = own;
  withMedia.insert("mediaDir", folder);
  withMedia.insert("media", QJsonArray {QJsonObject {{"kind", "music"}, {"name", "s.mp3"}}});
  withMedia.insert("packs", QJsonArray {QJsonObject {{"id", "p1"}, {"name", "Friday"}}});
  State({{"quizOwn", withMedia}});
  ASSERT_TRUE(Tap("quiz-step-3"));
  // Row 2 is the typed question with a song on it. That brings "clear", while the music file in
  // the pop-up brings "song".
  SelectRow("quizq", 2);
  EXPECT_EQ(Parts(), (Steps {"steps", "status", "list", "folderRow", "song", "clear"}));
  EXPECT_FALSE(Quiz()->buildParts().value("files")->isHidden());
  ASSERT_TRUE(Tap("quiz-step-4"));
  EXPECT_EQ(Parts(), (Steps {"steps", "save", "packs", "open", "status"}));
}

// What the DJ fetches and puts on questions: Replace whole quiz on the
// Internet step, New question for a fetched question, the folder's file
// pop-up on the media step; each reached in the window and sent.
TEST_F(GamesQuiz, TheDjReachesReplaceNewQuestionAndTheMediaFiles) {
  Build();
  wall.json("/api/game-action", {{"ok", true}});
  const QString folder = Home() + QStringLiteral("/quiz-media");
  QDir().mkpath(folder);
  const QJsonObject own {
      {"status", "ready"},
      {"mediaDir", folder},
      {"media", QJsonArray {QJsonObject {{"kind", "music"}, {"name", "s.mp3"}},
                            QJsonObject {{"kind", "picture"}, {"name", "p.jpg"}}}},
      {"rounds", QJsonArray {QJsonObject {{"questions", QJsonArray {Question("Web one", "A", {{"source", "web"}})}}}}}};
  ASSERT_TRUE(Tap("quiz"));
  State({{"quizOwn", own}});
  ASSERT_TRUE(Tap("build"));
  ASSERT_TRUE(Tap("quiz-step-2"));
  // The log is emptied before each press, so the action read back belongs to that press and not to
  // an earlier one or a plan upload.
  wall.clearLog();
  ASSERT_TRUE(Tap("quiz-build"));
  EXPECT_EQ(SentAction().value("action").toString(), QStringLiteral("quiz-build"));

  ASSERT_TRUE(Tap("quiz-step-0"));
  // Row 1 is the web question; New question is offered only for that kind.
  SelectRow("quizq", 1);
  wall.clearLog();
  ASSERT_TRUE(Tap("quiz-refresh"));
  EXPECT_EQ(SentAction().value("action").toString(), QStringLiteral("quiz-refresh"));

  ASSERT_TRUE(Tap("quiz-step-3"));
  QComboBox* files = Quiz()->pop("quizFiles");
  ASSERT_NE(files, nullptr);
  // Looks for the name anywhere in the entry, so the entry may show more than the file's name. A
  // result of -1 would mean that it isn't listed.
  const int picture = files->findText(QStringLiteral("p.jpg"), Qt::MatchContains);
  ASSERT_GE(picture, 0);
  Choose(files, "quizFiles", picture);
  wall.clearLog();
  ASSERT_TRUE(Tap("quiz-pic"));
  const QJsonObject pic = SentAction();
  EXPECT_EQ(pic.value("action").toString(), QStringLiteral("quiz-media"));
  EXPECT_EQ(pic.value("kind").toString(), QStringLiteral("picture"));
}

TEST_F(GamesQuiz, TheLiveViewPaintsTheWallsQuizStates) {
  struct LiveCase {
    const char* name;
    QJsonObject own;
    int step;
    QString status;  // the status line in English
    bool replaceOn, refreshOn;
  };
  // Building with 0 of 0 is shown as round 1 of 1. A short round is named with its count, here 7
  // of 10 in round 2, but on the Add step that step's hint stays. Building and errors are shown on
  // a step too. Replace is off only while building; New question is on only in the ready case.
  const LiveCase cases[] = {
      {"building from nothing",
       {{"status", "building"}, {"current", 0}, {"total", 0}},
       0,
       "Building round 1 of 1…",
       false,
       false},
      {"building shows also on a step",
       {{"status", "building"}, {"current", 2}, {"total", 3}},
       2,
       "Building round 2 of 3…",
       false,
       false},
      {"short rounds",
       {{"status", ""},
        {"amount", 10},
        {"rounds", QJsonArray {QJsonObject {{"questions", Questions(10)}}, QJsonObject {{"questions", Questions(7)}}}}},
       0,
       "Nothing here yet. Use Add or Internet. Round 2 has 7 of 10.",
       true,
       false},
      {"short rounds on Add",
       {{"status", ""}, {"amount", 10}},
       1,
       "Click the green letter. That one is the right answer.",
       true,
       false},
      {"ready",
       {{"status", "ready"},
        {"rounds",
         QJsonArray {QJsonObject {{"questions", Questions(10)}}, QJsonObject {{"questions", Questions(10)}}}}},
       0,
       "Ready. 20 questions.",
       true,
       true},
      {"error without text",
       {{"status", "error"}},
       3,
       "Questions could not load. Check the internet on this Mac.",
       true,
       false},
      {"error with text", {{"status", "error"}, {"error", "No trivia today"}}, 0, "No trivia today", true, false},
  };
  for (const LiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    booth.reset();
    Build();
    ASSERT_TRUE(Tap("quiz"));
    // Step 0 here means that the build pane isn't opened at all, so these rows check that the
    // texts are also right from Play.
    if (c.step > 0) {
      ASSERT_TRUE(Tap("build"));
      ASSERT_TRUE(Tap(QStringLiteral("quiz-step-%1").arg(c.step)));
    }
    State({{"quizOwn", c.own}});
    EXPECT_EQ(QuizStatus(), c.status);
    auto* replace = qobject_cast<MacBtn*>(Quiz()->buildParts().value("replace"));
    EXPECT_EQ(replace->isEnabled(), c.replaceOn);
    // The button says why it is off: its title changes along with its state.
    EXPECT_EQ(replace->title(), c.replaceOn ? QStringLiteral("Replace whole quiz") : QStringLiteral("Working…"));
    EXPECT_EQ(Quiz()->buildParts().value("refresh")->isEnabled(), c.refreshOn);
  }

  // Rows: head details, tags, clipping, kinds and marks; people.
  booth.reset();
  Build();
  // Longer than a row may show. It is cut to 179 characters and an ellipsis, 180 in all.
  const QString longQ(200, QLatin1Char('x'));
  // The middle entry is a plain string on purpose. It gets no row, yet the question after it keeps
  // its place in the wall's list. The second round has no questions and still gets its head.
  const QJsonObject own {
      {"status", "ready"},
      {"rounds",
       QJsonArray {
           QJsonObject {{"subject", "Music"},
                        {"diffLabel", "Hard"},
                        {"reusing", true},
                        {"questions", QJsonArray {Question("Who?", "Her",
                                                           {{"source", "web"}, {"picture", "p.png"}, {"reused", true}}),
                                                  "not a question", Question(longQ.toUtf8(), "Long")}}},
           QJsonObject {{"reusing", true}, {"questions", QJsonArray {}}}}}};
  // An empty name is shown as "Guest", no tickets are left unmentioned, and one ticket is written
  // in the singular.
  const QJsonObject game {
      {"roster", QJsonArray {QJsonObject {{"voter", "v1"}, {"name", ""}, {"tickets", 0}},
                             QJsonObject {{"voter", "v2"}, {"name", "Ann"}, {"teamName", "Owls"}, {"tickets", 1}}}},
      {"teams", QJsonArray {QJsonObject {{"id", "t1"}, {"name", "Owls"}, {"filled", 1}, {"size", 4}, {"who", ""}}}}};
  State({{"quizOwn", own}, {"game", game}});
  const QStringList want {"Round 1    Music  ·  Hard  ·  Reusing", "Who?    Her    Internet  ·  Picture  ·  Used",
                          longQ.left(179) + QStringLiteral("…    Long"), "Round 2    Reusing"};
  EXPECT_EQ(Titles("quizq"), want);
  const QVector<MacRow> rows = In(booth)._lists->rows("quizq");
  EXPECT_EQ(rows.at(1).kind, QStringLiteral("web"));
  EXPECT_EQ(rows.at(1).mark, QStringLiteral("picture"));
  // The row's id is the round and the question's place in the wall's array, both from 0. If
  // skipped entries moved the count, the buttons would act on the wrong question.
  EXPECT_EQ(rows.at(2).rid, QStringLiteral("0,2"));  // the skipped entry keeps its place
  EXPECT_EQ(rows.at(2).kind, QStringLiteral("own"));
  EXPECT_EQ(Titles("quizp"), (QStringList {"Guest", "Ann   ·   Owls   ·   1 ticket"}));
  EXPECT_EQ(Titles("quizt"), (QStringList {"Owls   1/4"}));
  // A limit of 0 still leaves the ellipsis.
  EXPECT_EQ(MacQuizPane::quizClip(QStringLiteral("abc"), 0), QStringLiteral("…"));

  // A selected question stays selected over a rebuild; a new poll with nothing new leaves the list alone.
  SelectRow("quizq", 2);
  QJsonObject changed = own;
  // A new signature makes the state differ while the questions stay the same, so the selection is
  // put to the test.
  changed.insert("sig", "own|10|0:");
  State({{"quizOwn", changed}, {"game", game}});
  EXPECT_EQ(Table("quizq")->selectedIndex(), 2);
}

TEST_F(GamesQuiz, ThePlanIsUploadedFromTheBuildPaneOneAtATime) {
  Build();
  ASSERT_TRUE(Tap("quiz"));
  // The signature names subject 9 while the untouched plan has 0, so the wall's list is out of
  // date and the plan needs sending.
  const QJsonObject state {{"quizOwn", QJsonObject {{"status", "ready"}, {"sig", "own|10|9:"}}}};
  wall.clearLog();
  State(state);  // the Play pane: no upload
  EXPECT_EQ(wall.countOf("/api/game-action"), 0);
  ASSERT_TRUE(Tap("build"));
  State(state);
  // At least one and not exactly one, since opening the pane and the second state may each cause
  // an upload.
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") >= 1; }));
  const QJsonObject body = LastBody("/api/game-action");
  EXPECT_EQ(body.value("action").toString(), QStringLiteral("quiz-own-sync"));
  EXPECT_FALSE(body.contains("sig"));
  EXPECT_EQ(body.value("amount").toInt(), 10);
  // While one is in flight no second one goes.
  Scripted held;
  // A held request stays without an answer until `release`, which keeps the upload in flight for
  // as long as the check needs.
  held.hold = true;
  wall.script("/api/game-action", held);
  State(state);
  ASSERT_TRUE(WaitFor([&] { return wall.heldCount() == 1; }));
  wall.clearLog();
  // Painting is what starts an upload, so it is called directly here. The signature still differs,
  // and only the open request holds a second one back.
  Quiz()->paintQuizFromState();
  EXPECT_EQ(wall.countOf("/api/game-action"), 0);
  // A building list is left alone.
  wall.script("/api/game-action", Scripted {});
  // The script is replaced before the release, so the next request is answered as usual and not
  // held in turn.
  wall.release();
  Settle(100);
  wall.clearLog();
  // The signature differs here as well, but the wall is busy with the list and the plan isn't sent
  // into that.
  State({{"quizOwn", QJsonObject {{"status", "building"}, {"sig", "own|10|9:"}}}});
  EXPECT_EQ(wall.countOf("/api/game-action"), 0);
  // The same signature needs nothing.
  State({{"quizOwn", QJsonObject {{"status", "ready"}, {"sig", "own|10|0:"}}}});
  EXPECT_EQ(wall.countOf("/api/game-action"), 0);
}

TEST_F(GamesQuiz, BuildActionsSendTheirBodies) {
  Build();
  wall.json("/api/game-action", {{"ok", true}});
  ASSERT_TRUE(Tap("quiz"));
  const QString folder = Home() + QStringLiteral("/quiz-media");
  QDir().mkpath(folder);
  State({{"quizOwn",
          QJsonObject {{"status", "ready"},
                       {"mediaDir", folder},
                       {"media", QJsonArray {QJsonObject {{"kind", "music"}, {"name", "s.mp3"}}}},
                       {"rounds", QJsonArray {QJsonObject {{"questions", QJsonArray {Question("Q", "A")}}}}}}}});
  // Letter C marked: the right answer comes from the third field.
  ASSERT_TRUE(Tap("build"));
  ASSERT_TRUE(Tap("quiz-step-1"));
  // Marks count from 0, so 2 is letter C, and its field is `wrong2`.
  ASSERT_TRUE(Tap("quiz-mark-2"));
  Type("ownQ", "  Capital of Wales?  ");
  Type("ownA", "Swansea");
  Type("wrong1", "Newport");
  Type("wrong2", "Cardiff");
  Type("wrong3", "");
  wall.clearLog();
  ASSERT_TRUE(Tap("quiz-own-add"));
  QJsonObject body = SentAction();
  EXPECT_EQ(body.value("question").toString(), QStringLiteral("Capital of Wales?"));
  EXPECT_EQ(body.value("correct").toString(), QStringLiteral("Cardiff"));
  // The answers not marked move up in order: A becomes the first wrong one and B the second. The
  // empty D stays empty.
  EXPECT_EQ(body.value("wrong1").toString(), QStringLiteral("Swansea"));
  EXPECT_EQ(body.value("wrong2").toString(), QStringLiteral("Newport"));
  EXPECT_EQ(body.value("wrong3").toString(), QString());
  // The fields are emptied once the wall has taken the question. Waiting for that keeps a late
  // clearing from wiping the text typed next.
  ASSERT_TRUE(WaitFor([&] { return Field("ownQ")->text().isEmpty(); }));

  // Refusals send nothing.
  wall.clearLog();
  ASSERT_TRUE(Tap("quiz-step-1"));
  Type("ownQ", "Only a question");
  ASSERT_TRUE(Tap("quiz-own-add"));
  EXPECT_EQ(QuizStatus(), QStringLiteral("Type the question, and type the right answer on the green letter."));
  // With no saved quiz the Save step offers no Open.
  ASSERT_TRUE(Tap("quiz-step-4"));
  // The window isn't shown in this test, so the question is whether the button would be visible
  // within it.
  EXPECT_FALSE(Find("quiz-pack-load")->isVisibleTo(booth->contentRoot()));
  // Waits a little, so that a request sent in spite of the refusal would be in the log.
  Settle(100);
  EXPECT_TRUE(Actions().isEmpty());

  // Cue times: minutes and seconds, clamped.
  ASSERT_TRUE(Tap("quiz-step-3"));
  SelectRow("quizq", 1);
  QComboBox* files = Quiz()->pop("quizFiles");
  Choose(files, "quizFiles", files->findData("music", kItemIdRole));
  // "2:05" is 2 x 60 + 5 = 125 seconds. "400:00" would be 24000 and is held at 10800, three hours.
  // A number without a colon is seconds, and a negative or empty cue starts at 0.
  for (const auto& [cue, sec] : {std::pair {"2:05", 125}, {"400:00", 10800}, {"-3", 0}, {"", 0}, {"45", 45}}) {
    SCOPED_TRACE(cue);
    Type("quizCue", QString::fromLatin1(cue));
    wall.clearLog();
    ASSERT_TRUE(Tap("quiz-song"));
    body = SentAction();
    EXPECT_EQ(body.value("startSec").toInt(), sec);
    EXPECT_EQ(body.value("kind").toString(), QStringLiteral("music"));
  }

  // Renaming a team: only a real name is sent.
  std::optional<QString> answer = QStringLiteral("   ");
  Quiz()->setAskText([&](const QString&, const QString&, const QString&) { return answer; });
  wall.clearLog();
  // Three tries, and one request in all: blanks are refused with a text, a cancel does nothing,
  // and " Larks " goes out trimmed. The count at the end covers all three.
  Quiz()->renameQuizTeam("t1", "Owls");
  EXPECT_EQ(QuizStatus(), QStringLiteral("Name the team"));
  answer = std::nullopt;
  Quiz()->renameQuizTeam("t1", "Owls");
  answer = QStringLiteral(" Larks ");
  Quiz()->renameQuizTeam("t1", "Owls");
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
  EXPECT_EQ(LastBody("/api/game-action"),
            (QJsonObject {{"action", "rename-team"}, {"teamId", "t1"}, {"teamName", "Larks"}}));
}

TEST_F(GamesQuiz, TheSongPreviewChoosesItsPlayerAndPlaysOnlyFilesOfTheFolder) {
  Build();
  UsePlayers();
  ASSERT_TRUE(Tap("quiz"));
  const QString folder = Home() + QStringLiteral("/quiz-media");
  QDir().mkpath(folder);
  WriteFile(folder + QStringLiteral("/s.mp3"), "ID3");
  // This file really exists, so a refusal further down is because of where it is and not because
  // it is missing.
  WriteFile(Home() + QStringLiteral("/outside.mp3"), "ID3");
  // The second name points out of the folder with "../", as a wrong list from the wall could.
  QJsonObject own {{"status", "ready"},
                   {"mediaDir", folder},
                   {"media", QJsonArray {QJsonObject {{"kind", "music"}, {"name", "s.mp3"}},
                                         QJsonObject {{"kind", "music"}, {"name", "../outside.mp3"}}}}};
  State({{"quizOwn", own}});
  ASSERT_TRUE(Tap("build"));
  ASSERT_TRUE(Tap("quiz-step-3"));
  Type("quizCue", "1:30");

  // The media player plays from the cue.
  ASSERT_TRUE(Tap("quiz-play"));
  Settle(50);
  // The cue "1:30" reaches the player as 90 seconds.
  EXPECT_EQ(rec.started, (QStringList {"media s.mp3 @90"}));
  // The next preview stops the last one first; Stop stops it.
  ASSERT_TRUE(Tap("quiz-play"));
  Settle(50);
  EXPECT_EQ(rec.stopped, (QStringList {"media"}));
  ASSERT_TRUE(Tap("quiz-halt"));
  EXPECT_EQ(rec.stopped, (QStringList {"media", "media"}));
  // After Stop the pane holds no player any more.
  EXPECT_EQ(Quiz()->previewPlayer(), nullptr);

  // The media player fails: the plain sound plays from its beginning.
  rec = {};
  rec.failing = {"media"};
  ASSERT_TRUE(Tap("quiz-play"));
  ASSERT_TRUE(WaitFor([&] { return rec.started.size() == 2; }));
  // The first player is asked at the cue and fails. The plain sound then starts at 0, whatever the
  // cue says.
  EXPECT_EQ(rec.started, (QStringList {"media s.mp3 @90", "sound s.mp3 @0"}));
  EXPECT_NE(Quiz()->previewSound(), nullptr);
  // Just one of the two is kept at a time, so Stop knows which one is playing.
  EXPECT_EQ(Quiz()->previewPlayer(), nullptr);

  // Both fail: the booth says so.
  rec = {};
  rec.failing = {"media", "sound"};
  ASSERT_TRUE(Tap("quiz-play"));
  ASSERT_TRUE(WaitFor([&] { return QuizStatus() == QStringLiteral("That song would not play."); }));
  EXPECT_EQ(Quiz()->previewSound(), nullptr);
  // No player at all: the same text.
  rec = {};
  rec.none = true;
  // The step before left this same text on the line. It is overwritten first, or the check below
  // would pass without the pane having done anything.
  MacSetCaption(Quiz()->statusLine(), QStringLiteral("Working…"));
  ASSERT_TRUE(Tap("quiz-play"));
  EXPECT_EQ(QuizStatus(), QStringLiteral("That song would not play."));

  // A name that climbs out of the folder never reaches a player.
  rec = {};
  // Entry 1 is the name with "../" in it.
  Choose(Quiz()->pop("quizFiles"), "quizFiles", 1);
  ASSERT_TRUE(Tap("quiz-play"));
  Settle(50);
  EXPECT_TRUE(rec.started.isEmpty());
  EXPECT_EQ(QuizStatus(), QStringLiteral("That song would not play."));

  // The live cue: written into the field, played in place of the folder file,
  // and a preview stops when the cue goes.
  State({{"quizOwn", own},
         {"game", QJsonObject {{"quizCue", QJsonObject {{"path", folder + "/s.mp3"}, {"startSec", 65}}}}}});
  // 65 seconds are written back in the form the DJ types, with two digits for the seconds.
  EXPECT_EQ(Field("quizCue")->text(), QStringLiteral("1:05"));
  // Uses the path from the live cue and the time read back from the field, so "1:05" must turn
  // into 65 again.
  Quiz()->previewQuizSong(Quiz()->cuePath(), Quiz()->quizCueSeconds());
  Settle(50);
  EXPECT_EQ(rec.started, (QStringList {"media s.mp3 @65"}));
  // The same quiz without the cue: its absence alone must stop the song.
  State({{"quizOwn", own}});
  EXPECT_EQ(rec.stopped, (QStringList {"media"}));
  // A cue outside the folder is refused.
  rec = {};
  // A full path is checked against the media folder just like a name from the list.
  Quiz()->previewQuizSong(Home() + QStringLiteral("/outside.mp3"), 0);
  Settle(50);
  EXPECT_TRUE(rec.started.isEmpty());
}

TEST(GamesFiles, OpenersRefusePathsOutsideTheirFolderAndFilesOfTheWrongKind) {
  const QString root = Home() + QStringLiteral("/opener");
  // Clears what an earlier run may have left, since the link can't be made where one already
  // exists.
  QDir(root).removeRecursively();
  QDir().mkpath(root + QStringLiteral("/album"));
  QDir().mkpath(root + QStringLiteral("/tickets.pdf"));  // a folder with a file's name
  WriteFile(root + QStringLiteral("/t.pdf"), "%PDF");
  WriteFile(root + QStringLiteral("/t.txt"), "x");
  WriteFile(Home() + QStringLiteral("/secret.pdf"), "%PDF");
  // The link lies in the folder but its target doesn't, so a check of the written path alone would
  // let it through.
  QFile::link(Home() + QStringLiteral("/secret.pdf"), root + QStringLiteral("/link.pdf"));
  struct Case {
    const char* name;
    MacEntryKind kind;
    const char* suffix;
    bool ok;
  };
  // Names must match exactly, so "T.PDF" is refused for the suffix "pdf". A name with a slash or
  // backslash is refused even if it would end up inside, as "a/../t.pdf" does. The kind has to fit
  // too: a folder called tickets.pdf is no file. An empty name would mean the folder itself and is
  // refused.
  const Case named[] = {
      {"t.pdf", MacEntryKind::File, "pdf", true},
      {"T.PDF", MacEntryKind::File, "pdf", false},
      {"t.txt", MacEntryKind::File, "pdf", false},
      {"tickets.pdf", MacEntryKind::File, "pdf", false},
      {"../secret.pdf", MacEntryKind::File, "pdf", false},
      {"link.pdf", MacEntryKind::File, "pdf", false},
      {"a/../t.pdf", MacEntryKind::File, "pdf", false},
      {"a\\t.pdf", MacEntryKind::File, "pdf", false},
      {"album", MacEntryKind::Folder, "", true},
      {"t.pdf", MacEntryKind::Folder, "", false},
      {"", MacEntryKind::Folder, "", false},
      {"..", MacEntryKind::Folder, "", false},
  };
  for (const Case& c : named) {
    SCOPED_TRACE(c.name);
    const QString got = MacNamedIn(root, QString::fromLatin1(c.name), c.kind, QString::fromLatin1(c.suffix));
    // An empty result is the refusal; otherwise the path is returned.
    EXPECT_EQ(!got.isEmpty(), c.ok);
  }
  // The same rules for a full path instead of a name. It must be absolute and written without
  // detours: "/album/../t.pdf" is refused although it leads to the accepted file.
  EXPECT_FALSE(MacPathIn(root, root + QStringLiteral("/t.pdf"), MacEntryKind::File, "pdf").isEmpty());
  EXPECT_TRUE(MacPathIn(root, root + QStringLiteral("/album/../t.pdf"), MacEntryKind::File, "pdf").isEmpty());
  EXPECT_TRUE(MacPathIn(root, Home() + QStringLiteral("/secret.pdf"), MacEntryKind::File, "pdf").isEmpty());
  EXPECT_TRUE(MacPathIn(root, QStringLiteral("t.pdf"), MacEntryKind::File, "pdf").isEmpty());
  // Without a folder there is nothing a path could lie in, so even an existing file is refused.
  EXPECT_TRUE(MacPathIn(QString(), root + QStringLiteral("/t.pdf"), MacEntryKind::File, "pdf").isEmpty());
}
