// The Vote page alone, against a scripted link: what each press sends with
// what the DJ typed, the wall's answer on the vote's line, and the vote of a
// polled state on that line (without posting anything).
#include "FakeLink.h"

#include "BoothFiles.h"
#include "booth/MacBtn.h"
#include "booth/queue/VotePage.h"
#include "booth/settings/SettingBinder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <functional>

using namespace linktest;

namespace {

// The page with the Settings tab's binder and a file panel that answers with `chosen`.
struct VoteRig {
  // The link, voice and lists live inside the rig, so the binder can be given them only here,
  // after the rig is built.
  VoteRig() : rig(binder, Desk(&chosen)) { binder.setDoors({&rig.link, &rig.voice, &rig.lists}); }
  static MacDeskSeams Desk(QString* chosen) {
    MacDeskSeams desk;
    // Holds a pointer, so a test can change the choice after the rig is built. An empty string
    // acts as a cancelled panel.
    desk.chooseOpenFile = [chosen](const QStringList&) { return *chosen; };
    return desk;
  }
  MacVotePage& page() { return *rig.pane; }
  // Types into a field the DJ can reach (its text replaced).
  void type(QWidget* field, const QString& text) {
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible() && field->isEnabled()) << "the field cannot be typed in";
    field->setFocus();
    // The key presses below add to what is there, so the default text has to go first.
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->clear();
    if (auto* box = qobject_cast<QPlainTextEdit*>(field)) box->clear();
    QTest::keyClicks(field, text);
  }
  void clock(const char* h, const char* m, const char* s) {
    type(page().clockField(0), QString::fromLatin1(h));
    type(page().clockField(1), QString::fromLatin1(m));
    type(page().clockField(2), QString::fromLatin1(s));
  }
  void question(const QString& q, const QStringList& answers) {
    type(page().question(), q);
    // value(i) gives an empty string past the end of the list, so a short list empties the
    // remaining answer rows.
    for (int i = 0; i < 4; ++i) type(page().answer(i), answers.value(i));
  }

  // The order of these three members matters. The rig's constructor receives the binder and the
  // address of the chosen path, so both must be built before it and outlive it.
  MacSettingBinder binder;
  QString chosen;
  PaneRig<MacVotePage> rig;
};

QJsonObject Refused(const char* error) { return QJsonObject {{"ok", false}, {"error", error}}; }

}  // namespace

// Runs each case on a page of its own: script the reply, act, then compare the one request sent
// and the text on the vote's line.
TEST(VotePage, EachPressSendsWhatTheDjSetAndTheAnswerIsShownOnTheVotesLine) {
  const QString picture = boothfiles::Home() + QStringLiteral("/tavro-vote-page.png");
  // QFile does not create missing folders, so the folder has to exist before the file is opened.
  QDir().mkpath(boothfiles::Home());
  {
    // The inner block closes the file, and so flushes it, before a page reads it.
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Kept at 24 bytes because the page turns down 23, as the picture test in VoteTest.cpp shows.
    f.write(QByteArray(24, 'p'));
  }
  // The bytes are no real PNG, so the image/png type has to come from the file's name.
  const QString pictureData =
      QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray(24, 'p').toBase64());
  struct Case {
    const char* name;
    std::function<void(VoteRig&)> act;
    const char* path;
    QJsonObject body;
    // Without a value the link gives no answer, which the page must tell apart from a refusal.
    std::optional<QJsonObject> reply;
    const char* shown;  // the vote's line
  };
  const Case cases[] = {
      {"a length with two answers (blank ones left out, the others trimmed)",
       [](VoteRig& v) {
         // Of the four rows one is empty and one is a single blank, so two options remain, in
         // their order.
         v.question(QStringLiteral("Best song?"),
                    {QStringLiteral(" Red "), QString(), QStringLiteral("Blue"), QStringLiteral(" ")});
         // 2 * 60 + 30 gives the 150 seconds expected below.
         v.clock("00", "02", "30");
         v.rig.press(QStringLiteral("startVote"));
       },
       "/api/vote-start",
       {{"title", "Best song?"}, {"options", QJsonArray {"Red", "Blue"}}, {"duration", 150}},
       QJsonObject {{"ok", true}},
       "Vote started"},
      {"a length under five seconds runs five",
       [](VoteRig& v) {
         // Three seconds are raised to the minimum of 5. The title and answers expected here are
         // the page's own defaults.
         v.clock("00", "00", "03");
         v.rig.press(QStringLiteral("startVote"));
       },
       "/api/vote-start",
       {{"title", "Who is having the best night?"}, {"options", QJsonArray {"Yes", "No"}}, {"duration", 5}},
       Refused("Give at least two answers."),
       "Give at least two answers."},
      {"an end time on this computer's clock",
       [](VoteRig& v) {
         // The mode is switched before the time is typed, because each mode keeps its own three
         // clock values.
         v.rig.press(QStringLiteral("end"));
         v.clock("21", "04", "09");
         v.rig.press(QStringLiteral("startVote"));
       },
       "/api/vote-start",
       {{"title", "Who is having the best night?"}, {"options", QJsonArray {"Yes", "No"}}, {"endAt", "21:04:09"}},
       std::nullopt,
       "The wall did not answer."},
      {"a picture goes with the vote",
       [&picture](VoteRig& v) {
         // Set before the press, as the panel answers at once. The refusal in this case has no
         // error text, so the page shows its own sentence.
         v.chosen = picture;
         v.rig.press(QStringLiteral("addVotePhoto"));
         v.rig.press(QStringLiteral("startVote"));
       },
       "/api/vote-start",
       {{"title", "Who is having the best night?"},
        {"options", QJsonArray {"Yes", "No"}},
        {"duration", 60},
        {"photo", pictureData}},
       QJsonObject {{"ok", false}},
       "The wall did not start the vote. Try again."},
      {"a removed picture does not",
       [&picture](VoteRig& v) {
         v.chosen = picture;
         v.rig.press(QStringLiteral("addVotePhoto"));
         // Once cleared, the photo key must be missing from the body, not sent empty.
         v.rig.press(QStringLiteral("clearVotePhoto"));
         v.rig.press(QStringLiteral("startVote"));
       },
       "/api/vote-start",
       {{"title", "Who is having the best night?"}, {"options", QJsonArray {"Yes", "No"}}, {"duration", 60}},
       QJsonObject {{"ok", true}},
       "Vote started"},
      {"stop",
       [](VoteRig& v) { v.rig.press(QStringLiteral("stopVote")); },
       "/api/vote-stop",
       {},
       QJsonObject {{"ok", true}},
       "Vote stopped"},
      {"a stop the wall refused",
       [](VoteRig& v) { v.rig.press(QStringLiteral("stopVote")); },
       "/api/vote-stop",
       {},
       QJsonObject {{"ok", false}},
       "The wall did not stop the vote. Try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VoteRig v;
    // Scripted before the press, so that the answer is ready when the request is made.
    v.rig.link.reply(QString::fromLatin1(c.path), c.reply);
    c.act(v);
    PaneRig<MacVotePage>::settle();
    // Fatal, because the lines below read the first request. It also catches a press that sends
    // twice.
    ASSERT_EQ(v.rig.link.sent.size(), 1);
    EXPECT_EQ(v.rig.link.sent.at(0).path, QString::fromLatin1(c.path));
    // A request without a body is treated like an empty object, which is what the stop cases
    // expect.
    EXPECT_EQ(v.rig.link.sent.at(0).body.value_or(QJsonObject {}), c.body);
    EXPECT_EQ(v.page().statusLine()->text(), QString::fromUtf8(c.shown));
  }
  // Removed after the loop, since two cases read the picture.
  QFile::remove(picture);
}

TEST(VotePage, APictureOverTwoMebibytesIsRefusedAndTheOneBeforeKept) {
  const QString picture = boothfiles::Home() + QStringLiteral("/tavro-vote-page.jpg");
  QDir().mkpath(boothfiles::Home());
  auto write = [&picture](qsizetype size) {
    QFile f(picture);
    // Truncate makes the file exactly the asked size on the second write. The file is closed when
    // the lambda returns.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(size, 'j'));
  };
  VoteRig v;
  v.chosen = picture;
  // 2 * 1024 * 1024 = 2097152 bytes is the largest size accepted; one byte more is refused below.
  write(2097152);
  v.rig.press(QStringLiteral("addVotePhoto"));
  EXPECT_EQ(v.page().photoName()->text(), QStringLiteral("tavro-vote-page.jpg"));
  EXPECT_TRUE(v.page().photo().startsWith(QStringLiteral("data:image/jpeg;base64,")));
  // Copied before the oversized try, to show that a refusal leaves the earlier picture in place.
  const QString kept = v.page().photo();
  write(2097153);
  v.rig.press(QStringLiteral("addVotePhoto"));
  EXPECT_EQ(v.page().statusLine()->text(), QStringLiteral("Picture must be under 2 MB."));
  EXPECT_EQ(v.page().photo(), kept);
  // A cancelled panel changes nothing.
  v.chosen.clear();
  v.rig.press(QStringLiteral("addVotePhoto"));
  EXPECT_EQ(v.page().photo(), kept);
  v.rig.press(QStringLiteral("clearVotePhoto"));
  EXPECT_EQ(v.page().photoName()->text(), QStringLiteral("No picture"));
  EXPECT_TRUE(v.page().photo().isEmpty());
  // Choosing and clearing a picture send nothing by themselves; the picture travels with the
  // vote's start.
  EXPECT_TRUE(v.rig.link.sent.isEmpty());
  QFile::remove(picture);
}

TEST(VotePage, TheStatesVoteIsShownAndThePairFollowsTheWallWithoutPosting) {
  // One rig serves all the states, so each must replace what the one before left on the line.
  VoteRig v;
  // In the first state 59.2 seconds round up to 60 and read 1:00. The closed vote shows no time at
  // all.
  const struct {
    QJsonObject state;
    const char* shown;
  } cases[] = {
      {QJsonObject {{"voteActive", true},
                    {"voteTitle", "Q"},
                    {"voteSummary", "A 1"},
                    {"voteRemain", 59.2},
                    {"settings", QJsonObject {{"allowUnlimitedVoting", true}}}},
       "Q\n1:00 left\nA 1"},
      {QJsonObject {{"voteActive", true},
                    {"voteClosed", true},
                    {"voteTitle", "Q"},
                    {"voteSummary", "A 2"},
                    {"settings", QJsonObject {{"allowUnlimitedVoting", false}}}},
       "Q\nA 2"},
      {QJsonObject {}, "No vote running."},
  };
  for (const auto& c : cases) {
    // The last state has no settings, so an empty object is applied and the pair keeps the "no" of
    // the second state.
    v.binder.apply(c.state.value(QStringLiteral("settings")).toObject());
    v.rig.pane->sync(c.state);
    EXPECT_EQ(v.page().statusLine()->text(), QString::fromUtf8(c.shown));
  }
  EXPECT_FALSE(v.rig.find<MacBtn>(QStringLiteral("allowUnlimitedVoting|yes"))->on());
  // Following the wall must not echo the setting back to it.
  EXPECT_TRUE(v.rig.link.sent.isEmpty());
  // The DJ's press posts the setting.
  v.rig.press(QStringLiteral("allowUnlimitedVoting|yes"));
  ASSERT_EQ(v.rig.link.sent.size(), 1);
  EXPECT_EQ(v.rig.link.sent.at(0).path, QStringLiteral("/api/settings"));
  // The body holds just the setting that was pressed.
  EXPECT_EQ(v.rig.link.sent.at(0).body, (QJsonObject {{"allowUnlimitedVoting", true}}));
  // The button shows the new choice without another state being applied.
  EXPECT_TRUE(v.rig.find<MacBtn>(QStringLiteral("allowUnlimitedVoting|yes"))->on());
}
