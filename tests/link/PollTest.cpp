// The heartbeat: misses and their lines, one state request at a time, the
// follow-up requests, the reply rules of a request, and the window title.
#include "LinkSupport.h"
#include "BoothProbe.h"
#include "booth/settings/SettingsUpdate.h"

#include <QLabel>
#include <QThread>
#include <atomic>
#include <memory>

using namespace linktest;

namespace {

// Scripts what the wall answers to the state request and reads the booth's inner side through
// In(booth): the miss counter, the status line, the table rows and the alert mark. A case sets the
// reply first, then calls Build, which makes the first poll, and moves on beat by beat with
// PollOnce; two cases let the timer do the polling instead. Item makes the small row used in the
// message, request and live lists, where the id is what tells a new post from one already seen.
QJsonObject Item(const QString& id, const QString& name = QStringLiteral("Ann")) {
  return QJsonObject {{"id", id}, {"name", name}, {"text", "hi"}};
}

}  // namespace

// Adds no set-up of its own, because each case has to script the state reply before it calls
// Build.
class Poll : public LinkTest {};

TEST_F(Poll, MissesSayStartingThenNotAnsweringAndAnAnswerShowsTheCounts) {
  wall.script("/api/state", Scripted {.drop = true});
  Build();
  // The poll inside Build was already the first miss. Misses one to three keep the starting line,
  // and the fourth changes it to not answering.
  ASSERT_EQ(In(booth)._wallMiss, 1);
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("Guest phones are starting."));
  PollOnce();
  PollOnce();
  EXPECT_EQ(In(booth)._wallMiss, 3);
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("Guest phones are starting."));
  PollOnce();
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("Guest phones are not answering."));
  // A miss sends nothing else and keeps the tables.
  EXPECT_EQ(wall.countOf("/api/clients"), 0);

  wall.json("/api/state", {{"pending", QJsonArray {Item("a"), Item("b")}},
                           {"requests", QJsonArray {Item("r")}},
                           {"tips", QJsonArray {}},
                           {"feed", QJsonArray {Item("f"), Item("g"), Item("h")}}});
  PollOnce();
  // One answer takes the counter straight from 4 to 0. The line below counts the rows of each
  // list: two pending, one request, no tips, three in the feed.
  EXPECT_EQ(In(booth)._wallMiss, 0);
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("2 messages    1 requests    0 tips    3 live"));
}

// Another program on the wall's port answers 404 to the state: the line says
// the port is taken, whatever body came, and fills no table.
TEST_F(Poll, A404ForTheStateSaysAnotherProgramHoldsThePort) {
  // An HTML body and a JSON object are both tried, since the 404 status alone decides the line.
  // Build runs for each, so both are judged on a first poll.
  for (const Scripted& reply : {Scripted {404, "<html>Not Found</html>", "text/html"},
                                Scripted {404, "{\"error\":\"no such route\"}"}}) {
    wall.script("/api/state", reply);
    Build();
    EXPECT_EQ(In(booth)._status->text(),
              QStringLiteral("Another program uses port %1, so the wall cannot start there. Close it, or choose a "
                             "Custom port in Settings, Connection.")
                  .arg(wall.port()));
    EXPECT_EQ(wall.countOf("/api/clients"), 0);
  }
}

TEST_F(Poll, SetUpModeAndInstallsLeaveTheLineAndTheCounterAlone) {
  wall.script("/api/state", Scripted {.drop = true});
  Build(true);
  ASSERT_TRUE(In(booth)._setup);
  const QString line = In(booth)._status->text();
  PollOnce();
  // The state request is still dropped here, yet in set-up mode a miss is not counted and the line
  // stays.
  EXPECT_EQ(In(booth)._wallMiss, 0);
  EXPECT_EQ(In(booth)._status->text(), line);

  // An install runs (held until the case ends); its own line stays.
  auto release = std::make_shared<std::atomic<bool>>(false);
  In(booth)._updatePage->installers().node = [release](std::string&, PlatformProgressFn, void*) {
    while (!*release) QThread::msleep(5);
    return false;
  };
  ASSERT_TRUE(Tap(QStringLiteral("nodeBtn")));
  ASSERT_TRUE(In(booth)._updatePage->installing());
  const QString installLine = In(booth)._status->text();
  // Set-up mode is switched off so that the running install alone has to keep the counter and the
  // line still.
  In(booth)._setup = false;
  PollOnce();
  EXPECT_EQ(In(booth)._wallMiss, 0);
  EXPECT_EQ(In(booth)._status->text(), installLine);
  *release = true;
  // The installer has to finish before the booth is torn down, so the case waits for it after
  // releasing it.
  EXPECT_TRUE(WaitFor([this] { return !In(booth)._updatePage->installing(); }));
}

TEST_F(Poll, WhatCountsAsAnAnswer) {
  struct Case {
    const char* name;
    Scripted reply;
    bool answered;
  };
  // What counts is a JSON object as the body, not the status: an array, an empty body, HTML or
  // broken JSON is a miss, while an object is an answer even with a 404.
  const Case cases[] = {
      {"array", Scripted {200, "[1,2]"}, false},
      {"empty body", Scripted {200, ""}, false},
      {"html 500", Scripted {500, "<html>oops</html>", "text/html"}, false},
      {"not json", Scripted {200, "{nope"}, false},
      {"json 404", Scripted {404, "{\"ok\":false,\"error\":\"x\"}"}, true},
      {"object", Scripted {200, "{}"}, true},
  };
  wall.script("/api/state", Scripted {.drop = true});
  Build();
  for (const Case& c : cases) {
    // Starting from 1 makes the two outcomes differ from each other and from the start: an answer
    // gives 0, a miss gives 2.
    In(booth)._wallMiss = 1;
    wall.script("/api/state", c.reply);
    PollOnce();
    EXPECT_EQ(In(booth)._wallMiss, c.answered ? 0 : 2) << c.name;
  }
}

TEST_F(Poll, OnlyOneStateRequestIsOutAtATime) {
  wall.json("/api/state", {});
  Build();
  wall.clearLog();
  wall.script("/api/state", Scripted {.hold = true});
  booth->poll();
  // The first request must have reached the wall and be held there before the extra polls, or they
  // would prove nothing about a request still out.
  ASSERT_TRUE(WaitFor([&] { return wall.heldCount() == 1; }));
  booth->poll();
  booth->poll();
  Settle(100);
  EXPECT_EQ(wall.countOf("/api/state"), 1);
  EXPECT_TRUE(In(booth)._polling);
  // The normal reply is put back before the release, so the later poll is answered and not held
  // too.
  wall.json("/api/state", {});
  wall.release();
  // A poll made while _polling is still set is skipped, so the flag must fall before the next one
  // can raise the count to 2.
  ASSERT_TRUE(WaitFor([&] { return !In(booth)._polling; }));
  booth->poll();
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/state") == 2; }));
}

TEST_F(Poll, TheTimerPollsOnItsOwn) {
  wall.json("/api/state", {});
  Build();
  In(booth)._timer->start();
  // The log still holds the poll made by Build, so the second request is the one the timer must
  // send.
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/state") >= 2; }, 3500));
}

TEST_F(Poll, AnAnswerIsFollowedByClientsAndTwitchDecks) {
  wall.json("/api/state", {{"clients", QJsonArray {QJsonObject {{"voter", "v1"}, {"name", "Ann"}}}}});
  // The state names one client and this reply two; the table must end with two rows, so the
  // separate clients reply has the last word.
  wall.json("/api/clients", {{"clients", QJsonArray {QJsonObject {{"voter", "v1"}}, QJsonObject {{"voter", "v2"}}}}});
  wall.json("/api/twitch", {{"decks", QJsonArray {QJsonObject {{"deck", 2}, {"line", "Deck 2: A - B · Allowed"},
                                                               {"title", "B"}, {"artist", "A"}},
                                                  "not an object", 7}}});
  Build();
  // The two follow-up requests are independent and may finish in either order, so both tables are
  // awaited together. Of the three deck entries, the text and the number are skipped, which leaves
  // one row.
  ASSERT_TRUE(WaitFor([&] { return In(booth)._lists->rows("twitch").size() == 1 && In(booth)._lists->rows("client").size() == 2; }));
  EXPECT_EQ(wall.countOf("/api/clients"), 1);
  EXPECT_EQ(wall.countOf("/api/twitch"), 1);
  EXPECT_EQ(In(booth)._lists->rows("client").size(), 2);
  const QVector<MacRow> decks = In(booth)._lists->rows("twitch");
  ASSERT_EQ(decks.size(), 1);
  // The deck number 2 becomes the text id "2" and the title "Deck 2"; the track title goes to text
  // and the whole line to detail.
  EXPECT_EQ(decks.at(0).rid, QStringLiteral("2"));
  EXPECT_EQ(decks.at(0).title, QStringLiteral("Deck 2"));
  EXPECT_EQ(decks.at(0).text, QStringLiteral("B"));
  EXPECT_EQ(decks.at(0).artist, QStringLiteral("A"));
  EXPECT_EQ(decks.at(0).detail, QStringLiteral("Deck 2: A - B · Allowed"));

  // Without answers the two tables empty.
  wall.script("/api/clients", Scripted {.drop = true});
  wall.script("/api/twitch", Scripted {.drop = true});
  PollOnce();
  EXPECT_TRUE(WaitFor([&] { return In(booth)._lists->rows("client").isEmpty(); }));
  EXPECT_TRUE(WaitFor([&] { return In(booth)._lists->rows("twitch").isEmpty(); }));
}

TEST_F(Poll, PostsAlwaysCarryAnObjectAndPlainRequestsCarryNoBody) {
  wall.json("/api/state", {});
  Build();
  wall.clearLog();
  booth->post(QStringLiteral("/api/skip"), {});
  bool called = false;
  // Passing nullopt means no body at all, so no content type is sent either. An empty object, as
  // in the post above, is still a body.
  booth->api(QStringLiteral("GET"), QStringLiteral("/api/tv-profiles"), std::nullopt,
             [&](const std::optional<QJsonObject>& reply) {
               called = true;
               EXPECT_TRUE(reply.has_value());
             });
  ASSERT_TRUE(WaitFor([&] { return called && wall.countOf("/api/skip") == 1; }));
  const Recorded post = wall.requestsTo("/api/skip").at(0);
  EXPECT_EQ(post.method, QByteArray("POST"));
  EXPECT_EQ(post.body, QByteArray("{}"));
  EXPECT_EQ(post.headers.value("content-type"), QByteArray("application/json"));
  const Recorded get = wall.requestsTo("/api/tv-profiles").at(0);
  EXPECT_TRUE(get.body.isEmpty());
  EXPECT_FALSE(get.headers.contains("content-type"));
  EXPECT_FALSE(get.headers.contains("origin"));
}

TEST_F(Poll, AFailedRequestCompletesOnTheMainThreadExactlyOnce) {
  wall.json("/api/state", {});
  Build();
  // Changed only after Build, whose own poll has to reach the wall.
  gPort = 1;  // nothing listens there
  int calls = 0;
  bool onMain = false;
  booth->api(QStringLiteral("POST"), QStringLiteral("/api/next"), QJsonObject {}, [&](const std::optional<QJsonObject>& r) {
    ++calls;
    onMain = QThread::currentThread() == qApp->thread();
    EXPECT_FALSE(r.has_value());
  });
  // A path with a space in it must also end in a completion. A miss adds 1 and a reply 100, so the
  // total is 2 only if both requests missed and completed once each.
  booth->api(QStringLiteral("GET"), QStringLiteral("/bad path"), std::nullopt,
             [&](const std::optional<QJsonObject>& r) { calls += r ? 100 : 1; });
  ASSERT_TRUE(WaitFor([&] { return calls >= 2; }));
  // Gives a second, unwanted completion time to show up before the exact count is checked.
  Settle(100);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(onMain);
}

TEST_F(Poll, CompletionsAfterTheBoothClosedDoNothing) {
  wall.json("/api/state", {});
  Build();
  wall.script("/api/vote-start", Scripted {.hold = true});
  bool called = false;
  booth->api(QStringLiteral("POST"), QStringLiteral("/api/vote-start"), QJsonObject {},
             [&](const std::optional<QJsonObject>&) { called = true; });
  booth->poll();
  wall.script("/api/state", Scripted {.hold = true});
  ASSERT_TRUE(WaitFor([&] { return wall.heldCount() >= 1; }));
  // The booth is destroyed while a request is still held, and the replies are released after that.
  // The callback must then stay uncalled, and the message in the new state has no booth left to
  // fill.
  booth.reset();
  wall.json("/api/state", {{"pending", QJsonArray {Item("a")}}});
  wall.release();
  Settle(200);
  EXPECT_FALSE(called);
}

TEST_F(Poll, TitleCountsWaitingPostsAndKeepsTheNewPostMarkUntilNothingWaits) {
  QJsonObject played = Item("r2");
  played.insert("mark", "played");
  QJsonObject state {{"pending", QJsonArray {Item("a"), Item("b")}}, {"requests", QJsonArray {Item("r1"), played}}};
  wall.json("/api/state", state);
  Build();
  // Two pending posts and r1 make 3; r2 is marked as played and does not wait for anyone. Rows
  // found by the first poll are not new, so the title carries no mark.
  EXPECT_EQ(booth->property("macTitle").toString(), QStringLiteral("Tavro Moderator  •  3 waiting"));

  // The Requests page's "silent" pair takes the requests out of the count.
  ASSERT_TRUE(Tap("local.reqSilent|yes"));
  EXPECT_TRUE(booth->requestsPage().silent());
  // No poll comes between the tap and the check, so the title is refreshed by hand. Without r1 the
  // count falls from 3 to 2.
  booth->refreshTitle();
  EXPECT_EQ(booth->property("macTitle").toString(), QStringLiteral("Tavro Moderator  •  2 waiting"));
  ASSERT_TRUE(Tap("local.reqSilent|no"));
  EXPECT_FALSE(booth->requestsPage().silent());
  booth->refreshTitle();

  state.insert("pending", QJsonArray {Item("a"), Item("b"), Item("c")});
  wall.json("/api/state", state);
  PollOnce();
  // Post c is new, which brings the mark, and three pending plus r1 make 4. The next state leaves
  // one pending and r1, so the count drops to 2 but the mark stays; only the empty state clears
  // it.
  EXPECT_EQ(booth->property("macTitle").toString(), QStringLiteral("Tavro Moderator  •  4 waiting — New Notification"));
  state.insert("pending", QJsonArray {Item("a")});
  wall.json("/api/state", state);
  PollOnce();
  EXPECT_EQ(booth->property("macTitle").toString(), QStringLiteral("Tavro Moderator  •  2 waiting — New Notification"));
  wall.json("/api/state", {});
  PollOnce();
  EXPECT_EQ(booth->property("macTitle").toString(), QStringLiteral("Tavro Moderator"));
  EXPECT_FALSE(In(booth)._alertOn);
}

TEST_F(Poll, NewRequestsMarkOnlyWithAlertsAndNotifications) {
  wall.json("/api/state", {{"requests", QJsonArray {Item("r1")}}});
  Build();
  In(booth)._notifyNew = false;
  // Every step adds one unseen request, because a row already known could not raise the mark. Here
  // r2 arrives with notifications off, r3 comes with alerts off, and only r4 meets both switches
  // on.
  wall.json("/api/state", {{"requests", QJsonArray {Item("r1"), Item("r2")}}});
  PollOnce();
  EXPECT_FALSE(In(booth)._alertOn);
  // Notifications are on again before alerts go off, so the next step tests the alerts switch
  // alone.
  In(booth)._notifyNew = true;
  ASSERT_TRUE(Tap("local.reqAlerts|no"));
  EXPECT_FALSE(booth->requestsPage().alerts());
  wall.json("/api/state", {{"requests", QJsonArray {Item("r1"), Item("r2"), Item("r3")}}});
  PollOnce();
  EXPECT_FALSE(In(booth)._alertOn);
  ASSERT_TRUE(Tap("local.reqAlerts|yes"));
  EXPECT_TRUE(booth->requestsPage().alerts());
  wall.json("/api/state", {{"requests", QJsonArray {Item("r1"), Item("r2"), Item("r3"), Item("r4")}}});
  PollOnce();
  EXPECT_TRUE(In(booth)._alertOn);
}

// A wall that keeps the state reply open (trickling bytes, so no transfer
// time-out fires) is given up at the request deadline: a miss, and polling
// goes on with the next beat.
TEST_F(Poll, AStateReplyThatNeverEndsIsAbortedAsAMissAndPollingGoesOn) {
  MacSetRequestDeadline(800);
  wall.script("/api/state", Scripted {.trickle = true});
  Build();
  // With an 800 ms deadline and a beat every 200 ms, one stuck request costs about a second, so
  // three fit well within the six seconds allowed.
  In(booth)._timer->start(200);
  EXPECT_TRUE(WaitFor([this] { return wall.countOf("/api/state") >= 3; }, 6000))
      << wall.countOf("/api/state") << " state requests";
  // Only one state request is out at a time, so a third one can start only after two have ended as
  // misses.
  EXPECT_GE(In(booth)._wallMiss, 2);
  // The deadline is set through a free function and not on the booth, so it would otherwise
  // outlast this case and cut short requests in later ones.
  MacSetRequestDeadline(0);
}

// A state reply above the size the booth reads (4 MiB) is a miss; one just
// under it is an answer. Rows past what a table builds are not built.
TEST_F(Poll, OversizedStateIsAMissAndLongListsAreCut) {
  // Builds a state with a chosen number of rows and a filler text, so the size of the reply and
  // the length of the list can be varied separately.
  auto stateOf = [](int rows, int pad) {
    QJsonArray pending;
    for (int i = 0; i < rows; ++i) pending.append(QJsonObject {{"id", QString::number(i)}, {"name", "Ann"}, {"text", "hi"}});
    return QJsonObject {{"pending", pending}, {"pad", QString(pad, QLatin1Char('x'))}};
  };
  // The filler alone is 4194304 + 10 characters, past the limit whatever the row adds.
  wall.json("/api/state", stateOf(1, 4 * 1024 * 1024 + 10));
  Build();
  EXPECT_EQ(In(booth)._wallMiss, 1);
  EXPECT_TRUE(In(booth)._lists->rows("msg").isEmpty());

  // The filler takes 3 MiB, so all the rows must fit in the last 1 MiB. At roughly 40 bytes a row
  // that is about 26,000 rows; a kTableRowsMax near that would turn this answer into a miss.
  wall.json("/api/state", stateOf(kTableRowsMax + 300, 3 * 1024 * 1024));
  PollOnce();
  EXPECT_EQ(In(booth)._wallMiss, 0);
  EXPECT_EQ(In(booth)._lists->rows("msg").size(), kTableRowsMax);
}
