// The quiz pane alone, against a scripted link: what the build pane's
// buttons and the roster's menus send and what its status line shows for
// each reply, the quiz's keys of the start body for every kind, and its
// refusal to start without a list built for its plan.
#include "FakeLink.h"

#include "booth/games/GamesQuiz.h"

#include <QJsonArray>
#include <functional>

using namespace linktest;

namespace {

// Opens the quiz on Play at once, so each case starts from the same untouched controls.
struct QuizRig : PaneRig<MacQuizPane> {
  QuizRig() { pane->show(QStringLiteral("quiz"), QStringLiteral("play")); }
  void open(const char* name) { pane->show(QStringLiteral("quiz"), QString::fromLatin1(name)); }
  // The game actions sent, leaving out the plan uploads of the open build pane.
  QList<QJsonObject> actions() const {
    // A request without a body is left out as well; testing for the body first also keeps the
    // lookup of its action from reading an empty optional.
    QList<QJsonObject> out;
    for (const FakeLink::Sent& s : link.to(QStringLiteral("/api/game-action")))
      if (s.body && s.body->value("action").toString() != QLatin1String("quiz-own-sync")) out << *s.body;
    return out;
  }
  // The one action sent (none: nothing went).
  void expectSent(const std::optional<QJsonObject>& body) const {
    const QList<QJsonObject> sent = actions();
    if (!body) {
      EXPECT_TRUE(sent.isEmpty());
      return;
    }
    // A failed ASSERT leaves just this helper, not the test that called it. It is needed here so
    // that the first entry isn't read from an empty list.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0), *body);
  }
  QString statusText() const { return pane->statusLine()->text(); }
};

// What Play gives when nobody has touched it: one round of mixed questions at no set difficulty,
// ten questions long. The build requests repeat these keys, and so does the start of every kind
// below, so a new default on Play has to be changed here too.
const QJsonObject kOnePlan {
    {"source", "own"},
    {"rounds", 1},
    {"roundPlan", QJsonArray {QJsonObject {{"category", 0}, {"difficulty", ""}, {"subject", "Mixed"}}}},
    {"category", 0},
    {"difficulty", ""},
    {"amount", 10}};

// The body comes in by value, so `kOnePlan` itself stays as it is. On equal names the added key
// wins.
QJsonObject With(QJsonObject body, const QJsonObject& more) {
  for (auto it = more.begin(); it != more.end(); ++it) body.insert(it.key(), it.value());
  return body;
}

// A wall's own quiz of one round with one fetched question, and a team.
QJsonObject ReadyState() {
  // The question is marked as coming from the web, and the team "t1" is the one the roster menu
  // cases rename and delete.
  return {
      {"quizOwn",
       QJsonObject {
           {"status", "ready"},
           {"rounds",
            QJsonArray {QJsonObject {
                {"questions", QJsonArray {QJsonObject {{"question", "Q1"}, {"correct", "A1"}, {"source", "web"}}}}}}}}},
      {"game", QJsonObject {{"teams", QJsonArray {QJsonObject {{"id", "t1"}, {"name", "Owls"}}}}}}};
}

}  // namespace

TEST(QuizPane, BuildButtonsSendTheirBodiesAndShowTheReply) {
  // Two kinds of refusal: one with words from the wall, which are shown as they are, and one
  // without, where the pane falls back on a text of its own for that button.
  const QJsonObject refused {{"ok", false}, {"error", "No trivia today"}};
  const QJsonObject silent {{"ok", false}};
  struct Case {
    const char* name;
    // The number in the step button's name: 0 is the question list, 1 Add, 2 Internet, 3 media and
    // 4 Save.
    int step;
    std::function<void(QuizRig&)> setUp;  // types and picks before the press
    const char* press;
    std::optional<QJsonObject> reply;
    std::optional<QJsonObject> body;  // nothing: no request goes
    const char* shown;
  };
  // Removing picks table row 1 but sends index 0, because row 0 is the round's head. Saving a quiz
  // and choosing a folder send no plan keys. Choosing no folder sends nothing, and the step's own
  // hint is shown.
  const Case cases[] = {
      {"replace whole quiz, taken", 2, nullptr, "quiz-build", QJsonObject {{"ok", true}},
       With(kOnePlan, {{"action", "quiz-build"}}), "Building…"},
      {"replace whole quiz, refused", 2, nullptr, "quiz-build", refused, With(kOnePlan, {{"action", "quiz-build"}}),
       "No trivia today"},
      {"replace whole quiz, no answer", 2, nullptr, "quiz-build", std::nullopt,
       With(kOnePlan, {{"action", "quiz-build"}}), "Questions could not load. Check the internet on this Mac."},
      {"one from the internet", 2, nullptr, "quiz-web-one", silent,
       With(kOnePlan, {{"action", "quiz-web-one"}, {"round", 0}}),
       "Could not load a question. Check the internet on this Mac."},
      {"a typed question, letter B right", 1,
       [](QuizRig& r) {
         // Mark 1 is letter B, whose field is `wrong1`. So "Cardiff" is sent as `correct`, and
         // "Swansea" from letter A moves into the first wrong answer. The two fields left empty
         // are still sent, as empty strings.
         r.press(QStringLiteral("quiz-mark-1"));
         r.type(QStringLiteral("ownQ"), QStringLiteral("Capital of Wales?"));
         r.type(QStringLiteral("ownA"), QStringLiteral("Swansea"));
         r.type(QStringLiteral("wrong1"), QStringLiteral("Cardiff"));
       },
       "quiz-own-add", QJsonObject {{"ok", true}},
       With(kOnePlan, {{"action", "quiz-own-add"},
                       {"round", 0},
                       {"question", "Capital of Wales?"},
                       {"correct", "Cardiff"},
                       {"wrong1", "Swansea"},
                       {"wrong2", ""},
                       {"wrong3", ""}}),
       "Adding that question…"},
      {"a question without its right answer", 1,
       [](QuizRig& r) { r.type(QStringLiteral("ownQ"), QStringLiteral("Only a question")); }, "quiz-own-add",
       std::nullopt, std::nullopt, "Type the question, and type the right answer on the green letter."},
      {"remove the picked question", 0, [](QuizRig& r) { r.find<MacTable>(QStringLiteral("quizq"))->selectIndex(1); },
       "quiz-own-remove", silent, With(kOnePlan, {{"action", "quiz-own-remove"}, {"round", 0}, {"index", 0}}),
       "Could not remove that question."},
      {"save the quiz under a name", 4,
       [](QuizRig& r) { r.type(QStringLiteral("packName"), QStringLiteral("Friday")); }, "quiz-pack-save", refused,
       QJsonObject {{"action", "quiz-pack-save"}, {"name", "Friday"}, {"id", ""}}, "No trivia today"},
      {"a media folder", 3, [](QuizRig& r) { r.pane->setChooseFolder([] { return QStringLiteral("/tmp/songs"); }); },
       "quiz-folder", std::nullopt, QJsonObject {{"action", "quiz-folder"}, {"folder", "/tmp/songs"}},
       "Pick a folder of pictures and songs"},
      {"no folder chosen", 3, [](QuizRig& r) { r.pane->setChooseFolder([] { return QString(); }); }, "quiz-folder",
       std::nullopt, std::nullopt,
       "Pick the question. Choose the folder, pick the file, then put it on the question. A song stays on this Mac."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuizRig rig;
    // The state goes in before the build pane is opened, so the question to be removed is already
    // in the table when the step is chosen.
    rig.pane->sync(ReadyState());
    rig.open("build");
    rig.press(QStringLiteral("quiz-step-%1").arg(c.step));
    if (c.setUp) c.setUp(rig);
    rig.link.reply(QStringLiteral("/api/game-action"), c.reply);
    // Cleared after the set-up, so that just the last press counts and nothing sent while opening
    // the pane or typing.
    rig.link.sent.clear();
    rig.press(QString::fromLatin1(c.press));
    rig.expectSent(c.body);
    EXPECT_EQ(rig.statusText(), QString::fromUtf8(c.shown));
  }
}

TEST(QuizPane, RosterMenusSendTheirActions) {
  struct Case {
    const char* name;
    const char* table;
    const char* act;
    std::optional<QString> typed;  // the rename question's answer
    std::optional<QJsonObject> body;
    const char* shown;
  };
  // A typed " Larks " is trimmed before sending. Blanks alone count as no name: nothing is sent
  // and the pane asks for one.
  const Case cases[] = {
      {"delete a team", "quizt", "Delete team", std::nullopt, QJsonObject {{"action", "delete-team"}, {"teamId", "t1"}},
       "Could not delete that team."},
      {"rename a team", "quizt", "Rename", QStringLiteral(" Larks "),
       QJsonObject {{"action", "rename-team"}, {"teamId", "t1"}, {"teamName", "Larks"}}, "Could not rename that team."},
      {"rename to blanks", "quizt", "Rename", QStringLiteral("  "), std::nullopt, "Name the team"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuizRig rig;
    rig.choose(QStringLiteral("gameMode"), 1);  // teams: the teams list shows
    rig.pane->sync(ReadyState());
    rig.open("players");
    // The delete row leaves its answer empty, as that action has no name to ask for.
    rig.pane->setAskText([&](const QString&, const QString&, const QString&) { return c.typed; });
    // The refusal has no words, so the text shown must be the pane's own for each action.
    rig.link.reply(QStringLiteral("/api/game-action"), QJsonObject {{"ok", false}});
    rig.chooseInMenu(QString::fromLatin1(c.table), 0, QString::fromLatin1(c.act));
    rig.expectSent(c.body);
    EXPECT_EQ(rig.statusText(), QString::fromUtf8(c.shown));
  }
}

// The quiz gives the prize, the mode, the team sliders and the join time of
// the kinds without their own; its plan and timings go with every kind.
TEST(QuizPane, StartKeysFollowTheKindStarted) {
  struct Case {
    const char* kind;
    // Which shared keys the quiz adds for the kind. `teams` stands for the two team sliders and
    // `lobby` for the joining time.
    bool prize, mode, teams, lobby;
  };
  // The wheel takes everything, just as the quiz does. Bingo takes the team sliders alone, the
  // horse race the mode and the sliders, and music bingo none of these keys.
  const Case cases[] = {
      {"quiz", true, true, true, true},        {"wheel", true, true, true, true},
      {"bingo", false, false, true, false},    {"musicbingo", false, false, false, false},
      {"horserace", false, true, true, false},
  };
  QuizRig rig;
  // A prize is typed and teams are chosen first. A key missing below is then left out because of
  // the kind, not because its control was empty.
  rig.type(QStringLiteral("prize"), QStringLiteral("A pint"));
  rig.choose(QStringLiteral("gameMode"), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new body for each kind, since `addToStart` writes into the one it is given and old keys
    // would hide a missing one.
    QJsonObject body;
    rig.pane->addToStart(body, QString::fromLatin1(c.kind));
    // The plan is expected for all kinds, even those that don't play a quiz.
    for (auto it = kOnePlan.begin(); it != kOnePlan.end(); ++it) EXPECT_EQ(body.value(it.key()), it.value());
    EXPECT_EQ(body.value("seconds").toInt(), 20);
    EXPECT_EQ(body.value("revealSec").toInt(), 6);
    EXPECT_EQ(body.value("timers").toBool(), true);
    // `value` returns Undefined for a key that isn't there, so this checks that the key is absent,
    // not merely empty or null.
    EXPECT_EQ(body.value("prize"), c.prize ? QJsonValue("A pint") : QJsonValue(QJsonValue::Undefined));
    EXPECT_EQ(body.value("mode"), c.mode ? QJsonValue("teams") : QJsonValue(QJsonValue::Undefined));
    EXPECT_EQ(body.value("teamSize"), c.teams ? QJsonValue(4) : QJsonValue(QJsonValue::Undefined));
    EXPECT_EQ(body.value("teamMin"), c.teams ? QJsonValue(3) : QJsonValue(QJsonValue::Undefined));
    EXPECT_EQ(body.value("lobbyMin"), c.lobby ? QJsonValue(3) : QJsonValue(QJsonValue::Undefined));
  }
}

TEST(QuizPane, AStartNeedsTheListBuiltForThePlan) {
  struct Case {
    const char* name;
    QJsonObject own;
    bool ready;
  };
  // The signature reads source, amount, then subject and difficulty for each round. "own|10|0:" is
  // the untouched plan; "own|10|9:" has another subject, so it doesn't count. A matching signature
  // isn't enough while the status is still "building".
  const Case cases[] = {
      {"nothing built", {}, false},
      {"built for another plan", {{"status", "ready"}, {"sig", "own|10|9:"}}, false},
      {"still building", {{"status", "building"}, {"sig", "own|10|0:"}}, false},
      {"built for this plan", {{"status", "ready"}, {"sig", "own|10|0:"}}, true},
  };
  const QString finish = QStringLiteral("Finish My questions first. Each round needs the number you set on Play.");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuizRig rig;
    QString wanted;
    // Records the pane asked for. A refused start sends the DJ to Build; an accepted one asks for
    // nothing, and the string stays empty.
    QObject::connect(rig.pane.get(), &MacGamePane::wantsPane, [&](const QString& pane) { wanted = pane; });
    rig.pane->sync({{"quizOwn", c.own}});
    EXPECT_EQ(rig.pane->readyToStart(QStringLiteral("quiz")), c.ready);
    EXPECT_EQ(wanted, c.ready ? QString() : QStringLiteral("build"));
    EXPECT_EQ(rig.shown(), c.ready ? QString() : finish);
    // A refusal shows its text twice, on the Games line and on the quiz's own status line. On
    // success only the Games line is checked.
    if (!c.ready) {
      EXPECT_EQ(rig.statusText(), finish);
    }
  }
}
