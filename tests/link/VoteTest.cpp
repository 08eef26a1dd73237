// The Vote page: durations, end time, options, picture, limits and the
// status line.
#include "LinkSupport.h"
#include "BoothProbe.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QTime>

#include "booth/MacBtn.h"
#include "booth/queue/VotePage.h"

using namespace linktest;

// Runs the Vote page inside the whole booth against a scripted wall, and checks the bodies it
// posts, its fields and the vote's line. Replies that accept a start and a stop are in place
// before the booth is built, and a test scripts its own reply where it needs a refusal or silence.
// Most bodies come from one helper that fills the clock, presses the start button and returns the
// request that follows. It waits for the request, not for the reply, so a test that reads the
// status line has to wait again. The last test needs no booth and gives states straight to the
// function that writes the line.
class Vote : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    wall.json("/api/state", {});
    wall.json("/api/vote-start", {{"ok", true}});
    wall.json("/api/vote-stop", {{"ok", true}});
    Build();
    wall.clearLog();
  }
  QJsonObject Start(const char* h, const char* m, const char* s) {
    // setText writes to the values of the mode now shown, so a test picks length or end time
    // before calling this.
    V().clockField(0)->setText(h);
    V().clockField(1)->setText(m);
    V().clockField(2)->setText(s);
    // Requests from earlier starts must go, or the first one in the log would not belong to this
    // press.
    wall.clearLog();
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(Tap("startVote"));
    WaitFor([&] { return wall.countOf("/api/vote-start") > 0; });
    // value(0) gives a default Recorded when nothing was sent, so the caller's comparisons fail
    // instead of reading past an empty list.
    return wall.requestsTo("/api/vote-start").value(0).json();
  }
  MacVotePage& V() { return booth->votePage(); }
  MacBtn* Named(const char* id) { return qobject_cast<MacBtn*>(MacBoothController::findId(id, In(booth)._pages.value("vote"))); }
};

TEST_F(Vote, LengthsAreSentInSecondsAtLeastFive) {
  struct Case {
    const char *h, *m, *s;
    int duration;
  };
  // Lengths of 0, 4 and 5 seconds all run 5. An hour and a half is 3600 + 1800 = 5400. 75 minutes
  // are held at 59, giving 3540.
  for (const Case& c : {Case {"00", "00", "00", 5}, Case {"00", "00", "04", 5}, Case {"00", "00", "05", 5},
                        Case {"00", "00", "07", 7}, Case {"01", "30", "00", 5400}, Case {"00", "75", "00", 59 * 60}}) {
    const QJsonObject body = Start(c.h, c.m, c.s);
    EXPECT_EQ(body.value("duration").toInt(), c.duration) << c.h << ":" << c.m << ":" << c.s;
    EXPECT_FALSE(body.contains("endAt"));
  }
  // The last case typed 75, so the field itself is corrected as well as the number sent.
  EXPECT_EQ(V().clockField(1)->text(), QStringLiteral("59"));
}

TEST_F(Vote, OptionsAreTrimmedAndEmptyOnesLeftOut) {
  V().question()->setPlainText("Colour?");
  V().answer(0)->setText("  Red ");
  // An empty answer between two filled ones checks that the rest close up and keep their order.
  V().answer(1)->clear();
  V().answer(2)->setText(" Blue");
  V().answer(3)->setText(" ");
  const QJsonObject body = Start("00", "01", "00");
  EXPECT_EQ(body.value("title").toString(), QStringLiteral("Colour?"));
  EXPECT_EQ(body.value("options").toArray(), (QJsonArray {"Red", "Blue"}));
  // Without a picture the key is absent altogether.
  EXPECT_FALSE(body.contains("photo"));
}

TEST_F(Vote, EndTimeModeTakesTheClockOnceAndKeepsBothTriples) {
  // Marks the length's minutes, so that they can be recognised when the page switches back to
  // length.
  V().clockField(1)->setText("02");
  const QTime before = QTime::currentTime();
  Click(Named("end"), "end");
  EXPECT_TRUE(V().endsAtClock());
  EXPECT_EQ(V().clockTag(0)->text(), QStringLiteral("Hr"));
  EXPECT_EQ(V().clockTag(2)->text(), QStringLiteral("Sec"));
  EXPECT_TRUE(Named("end")->on());
  EXPECT_FALSE(Named("length")->on());
  const int hour = V().clockField(0)->text().toInt();
  // The hour may turn between the first reading and the click, so either hour is accepted.
  EXPECT_TRUE(hour == before.hour() || hour == QTime::currentTime().hour());

  V().clockField(0)->setText("21");
  V().clockField(1)->setText("04");
  V().clockField(2)->setText("09");
  Click(Named("length"), "length");
  // The times typed in end mode must not have touched the length's minutes.
  EXPECT_EQ(V().clockField(1)->text(), QStringLiteral("02"));
  EXPECT_EQ(V().clockTag(0)->text(), QStringLiteral("H"));
  Click(Named("end"), "end");
  // On the second visit the typed 21 is still there: the computer's clock fills these fields on
  // the first visit only.
  EXPECT_EQ(V().clockField(0)->text(), QStringLiteral("21"));
  const QJsonObject body = Start("21", "04", "09");
  EXPECT_EQ(body.value("endAt").toString(), QStringLiteral("21:04:09"));
  EXPECT_FALSE(body.contains("duration"));
}

TEST_F(Vote, NudgesWrapAroundTheirUnit) {
  struct Case {
    const char* id;
    const char* before;
    const char* after;
  };
  // 23 + 1 wraps to 00 and 0 - 1 to 59. The 99 is out of range and gives 00, as if held at 59
  // first; plain wrapping of 100 by 60 would give 40.
  for (const Case& c : {Case {"h+", "23", "00"}, Case {"m-", "00", "59"}, Case {"s+", "99", "00"},
                        Case {"h-", "05", "04"}}) {
    // The first letter of the identifier picks the field; anything but h or m means seconds.
    QLineEdit* f = c.id[0] == 'h' ? V().clockField(0) : c.id[0] == 'm' ? V().clockField(1) : V().clockField(2);
    f->setText(c.before);
    MacBtn* nudge = Named(c.id);
    ASSERT_NE(nudge, nullptr) << c.id;
    Click(nudge, c.id);
    EXPECT_EQ(f->text(), QString::fromLatin1(c.after)) << c.id;
  }
}

TEST_F(Vote, TheReplyDecidesTheStatusLine) {
  Start("00", "01", "00");
  ASSERT_TRUE(WaitFor([&] { return V().statusLine()->text() == QStringLiteral("Vote started"); }));
  // The text in the refusal's body is shown, not a general message.
  wall.script("/api/vote-start", Scripted {400, R"({"ok":false,"error":"Give at least two answers."})"});
  Start("00", "01", "00");
  ASSERT_TRUE(WaitFor([&] { return V().statusLine()->text() == QStringLiteral("Give at least two answers."); }));
  // No reply is no success.
  wall.script("/api/vote-start", Scripted {.drop = true});
  Start("00", "01", "00");
  ASSERT_TRUE(WaitFor([&] { return V().statusLine()->text() == QStringLiteral("The wall did not answer."); }));

  ASSERT_TRUE(Tap("stopVote"));
  ASSERT_TRUE(WaitFor([&] { return V().statusLine()->text() == QStringLiteral("Vote stopped"); }));
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/vote-stop") == 1; }));
  // Stop posts an empty JSON object, not an empty body.
  EXPECT_EQ(wall.requestsTo("/api/vote-stop").at(0).body, QByteArray("{}"));
}

TEST_F(Vote, ASmallWindowScrollsThePageInsteadOfPilingItsRowsUp) {
  QWidget* root = booth->contentRoot();
  root->resize(640, 440);  // the smallest the booth window may be
  root->show();
  booth->showPage(QStringLiteral("vote"));
  // Lets the pending resize, show and layout events run; positions read before that would be
  // stale.
  QApplication::processEvents();
  QWidget* page = In(booth)._pages.value("vote");
  ASSERT_NE(page->findChild<MacFillScroll*>(), nullptr);
  QWidget* clock = V().clockField(0)->parentWidget();
  MacBtn* start = nullptr;
  // Found by its visible text, so this depends on the booth being in English.
  for (MacBtn* b : page->findChildren<MacBtn*>())
    if (b->text() == QStringLiteral("Start vote")) start = b;
  ASSERT_NE(start, nullptr);
  // Each row keeps its height, one below the other.
  EXPECT_EQ(V().question()->height(), 56);
  // A page that squeezed its rows to fit the small window would report smaller heights here.
  EXPECT_EQ(clock->height(), 96);
  EXPECT_EQ(start->height(), 24);
  // The widgets have different parents, so their edges are mapped into the page's coordinates
  // before they are compared.
  const int clockBottom = clock->mapTo(page, QPoint(0, clock->height())).y();
  const int questionBottom = V().question()->mapTo(page, QPoint(0, V().question()->height())).y();
  EXPECT_GT(start->mapTo(page, QPoint(0, 0)).y(), clockBottom);
  EXPECT_GT(V().answer(0)->mapTo(page, QPoint(0, 0)).y(), questionBottom);
  EXPECT_GT(V().statusLine()->mapTo(page, QPoint(0, 0)).y(), start->mapTo(page, QPoint(0, start->height())).y());
  // The answer rows and the start and stop buttons still span the page.
  EXPECT_GT(V().answer(0)->width(), page->width() / 2);
  EXPECT_GT(start->width(), page->width() / 3);
  root->hide();
}

TEST_F(Vote, PicturesUpToTwoMebibytesGoWithTheVote) {
  chosenFile = Home() + QStringLiteral("/tavro-link-vote.webp");  // the program's private folder
  // 2 * 1024 * 1024 bytes, the largest picture accepted. The next write is one byte over.
  WriteFile(chosenFile, QByteArray(2097152, 'w'));
  ASSERT_TRUE(Tap("addVotePhoto"));
  EXPECT_TRUE(V().photo().startsWith(QStringLiteral("data:image/webp;base64,")));
  EXPECT_EQ(V().photoName()->text(), QStringLiteral("tavro-link-vote.webp"));
  const QString kept = V().photo();
  WriteFile(chosenFile, QByteArray(2097153, 'w'));
  ASSERT_TRUE(Tap("addVotePhoto"));
  EXPECT_EQ(V().statusLine()->text(), QStringLiteral("Picture must be under 2 MB."));
  EXPECT_EQ(V().photo(), kept);
  // Too small to be taken: 23 bytes leave the earlier picture in place, just as an oversized file
  // does.
  WriteFile(chosenFile, QByteArray(23, 'w'));
  ASSERT_TRUE(Tap("addVotePhoto"));
  EXPECT_EQ(V().photo(), kept);
  // After two refused files the vote still carries the first picture.
  EXPECT_TRUE(Start("00", "01", "00").value("photo").toString().startsWith(QStringLiteral("data:image/webp")));
  ASSERT_TRUE(Tap("clearVotePhoto"));
  EXPECT_EQ(V().photoName()->text(), QStringLiteral("No picture"));
  QFile::remove(chosenFile);
}

TEST_F(Vote, FieldLimitsHoldWhatIsTypedOrPasted) {
  V().clockField(2)->clear();
  V().clockField(2)->setFocus();
  // The letters are dropped and the 3 finds no room after two digits, which leaves 12.
  QTest::keyClicks(V().clockField(2), "1a2b3");
  EXPECT_EQ(V().clockField(2)->text(), QStringLiteral("12"));

  V().answer(0)->setText(QString(28, QLatin1Char('a')));
  // The caret goes to the end of a full field of 28 characters, so the z would have to be a 29th.
  V().answer(0)->setCursorPosition(28);
  QTest::keyClicks(V().answer(0), "z");
  EXPECT_EQ(V().answer(0)->text(), QString(28, QLatin1Char('a')));

  // An emoji that would cross the limit is left out whole.
  V().answer(1)->setText(QString(27, QLatin1Char('b')));
  V().answer(1)->setCursorPosition(27);
  // The emoji takes two UTF-16 units, so 27 + 2 = 29 passes the limit of 28. One event carries
  // both units; cutting at the limit would leave half a character.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("😀"));
  QApplication::sendEvent(V().answer(1), &press);
  EXPECT_EQ(V().answer(1)->text(), QString(27, QLatin1Char('b')));

  V().question()->setPlainText(QString(120, QLatin1Char('q')));
  // Text set by the program is held to the limit as well: 120 characters are cut to 96.
  EXPECT_EQ(V().question()->toPlainText().size(), 96);
}

TEST(VoteLine, RunningClosedAndIdleVotes) {
  const auto line = [](const char* json) {
    return MacVotePage::voteStatusLine(QJsonDocument::fromJson(json).object());
  };
  EXPECT_EQ(line(R"({})"), QStringLiteral("No vote running."));
  // 59.2 seconds round up to 60, which reads 1:00.
  EXPECT_EQ(line(R"({"voteActive":true,"voteTitle":"Q","voteSummary":"A 1","voteRemain":59.2})"),
            QStringLiteral("Q\n1:00 left\nA 1"));
  // 3599.5 rounds up to 3600, a full hour, and from there the time has an hours part.
  EXPECT_EQ(line(R"({"voteActive":true,"voteTitle":"Q","voteSummary":"A 1","voteRemain":3599.5})"),
            QStringLiteral("Q\n1:00:00 left\nA 1"));
  // A remaining time below zero is held at 0:00.
  EXPECT_EQ(line(R"({"voteActive":true,"voteTitle":"Q","voteSummary":"A 1","voteRemain":-4})"),
            QStringLiteral("Q\n0:00 left\nA 1"));
  // Once a vote is closed its time line is left out, even though the state still gives 9 seconds.
  EXPECT_EQ(line(R"({"voteActive":true,"voteClosed":true,"voteTitle":"Q","voteSummary":"A 1","voteRemain":9})"),
            QStringLiteral("Q\nA 1"));
}
