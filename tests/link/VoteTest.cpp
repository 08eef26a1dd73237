// The Vote page: durations, end time, options, picture, limits and the
// status line.
#include "LinkSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QTime>

#include "booth/MacBtn.h"

using namespace linktest;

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
    booth->_voteH->setText(h);
    booth->_voteM->setText(m);
    booth->_voteS->setText(s);
    wall.clearLog();
    booth->startVote(nullptr);
    WaitFor([&] { return wall.countOf("/api/vote-start") > 0; });
    return wall.requestsTo("/api/vote-start").value(0).json();
  }
  MacBtn* Named(const char* id) { return qobject_cast<MacBtn*>(MacBoothController::findId(id, booth->_pages.value("vote"))); }
};

TEST_F(Vote, LengthsAreSentInSecondsAtLeastFive) {
  struct Case {
    const char *h, *m, *s;
    int duration;
  };
  for (const Case& c : {Case {"00", "00", "00", 5}, Case {"00", "00", "04", 5}, Case {"00", "00", "05", 5},
                        Case {"00", "00", "07", 7}, Case {"01", "30", "00", 5400}, Case {"00", "75", "00", 59 * 60}}) {
    const QJsonObject body = Start(c.h, c.m, c.s);
    EXPECT_EQ(body.value("duration").toInt(), c.duration) << c.h << ":" << c.m << ":" << c.s;
    EXPECT_FALSE(body.contains("endAt"));
  }
  EXPECT_EQ(booth->_voteM->text(), QStringLiteral("59"));
}

TEST_F(Vote, OptionsAreTrimmedAndEmptyOnesLeftOut) {
  booth->_voteQ->setPlainText("Colour?");
  booth->_voteA->setText("  Red ");
  booth->_voteB->clear();
  booth->_voteC->setText(" Blue");
  booth->_voteD->setText(" ");
  const QJsonObject body = Start("00", "01", "00");
  EXPECT_EQ(body.value("title").toString(), QStringLiteral("Colour?"));
  EXPECT_EQ(body.value("options").toArray(), (QJsonArray {"Red", "Blue"}));
  EXPECT_FALSE(body.contains("photo"));
}

TEST_F(Vote, EndTimeModeTakesTheClockOnceAndKeepsBothTriples) {
  booth->_voteM->setText("02");
  const QTime before = QTime::currentTime();
  booth->voteMode(Named("end"));
  EXPECT_TRUE(booth->_voteEndAt);
  EXPECT_EQ(booth->_voteTagH->text(), QStringLiteral("Hr"));
  EXPECT_EQ(booth->_voteTagS->text(), QStringLiteral("Sec"));
  EXPECT_TRUE(booth->_voteClock->on());
  EXPECT_FALSE(booth->_voteLen->on());
  const int hour = booth->_voteH->text().toInt();
  EXPECT_TRUE(hour == before.hour() || hour == QTime::currentTime().hour());

  booth->_voteH->setText("21");
  booth->_voteM->setText("04");
  booth->_voteS->setText("09");
  booth->voteMode(Named("length"));
  EXPECT_EQ(booth->_voteM->text(), QStringLiteral("02"));
  EXPECT_EQ(booth->_voteTagH->text(), QStringLiteral("H"));
  booth->voteMode(Named("end"));
  EXPECT_EQ(booth->_voteH->text(), QStringLiteral("21"));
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
  for (const Case& c : {Case {"h+", "23", "00"}, Case {"m-", "00", "59"}, Case {"s+", "99", "00"},
                        Case {"h-", "05", "04"}}) {
    QLineEdit* f = c.id[0] == 'h' ? booth->_voteH : c.id[0] == 'm' ? booth->_voteM : booth->_voteS;
    f->setText(c.before);
    MacBtn* nudge = Named(c.id);
    ASSERT_NE(nudge, nullptr) << c.id;
    nudge->click();
    EXPECT_EQ(f->text(), QString::fromLatin1(c.after)) << c.id;
  }
}

TEST_F(Vote, TheReplyDecidesTheStatusLine) {
  Start("00", "01", "00");
  ASSERT_TRUE(WaitFor([&] { return booth->_voteStatus->text() == QStringLiteral("Vote started"); }));
  wall.script("/api/vote-start", Scripted {400, R"({"ok":false,"error":"Give at least two answers."})"});
  Start("00", "01", "00");
  ASSERT_TRUE(WaitFor([&] { return booth->_voteStatus->text() == QStringLiteral("Give at least two answers."); }));
  // No reply is no success.
  wall.script("/api/vote-start", Scripted {.drop = true});
  Start("00", "01", "00");
  ASSERT_TRUE(WaitFor([&] { return booth->_voteStatus->text() == QStringLiteral("The wall did not answer."); }));

  booth->stopVote(nullptr);
  ASSERT_TRUE(WaitFor([&] { return booth->_voteStatus->text() == QStringLiteral("Vote stopped"); }));
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/vote-stop") == 1; }));
  EXPECT_EQ(wall.requestsTo("/api/vote-stop").at(0).body, QByteArray("{}"));
}

TEST_F(Vote, ASmallWindowScrollsThePageInsteadOfPilingItsRowsUp) {
  QWidget* root = booth->contentRoot();
  root->resize(640, 440);  // the smallest the booth window may be
  root->show();
  booth->showPage(QStringLiteral("vote"));
  QApplication::processEvents();
  QWidget* page = booth->_pages.value("vote");
  ASSERT_NE(page->findChild<MacFillScroll*>(), nullptr);
  QWidget* clock = booth->_voteH->parentWidget();
  MacBtn* start = nullptr;
  for (MacBtn* b : page->findChildren<MacBtn*>())
    if (b->text() == QStringLiteral("Start vote")) start = b;
  ASSERT_NE(start, nullptr);
  // Each row keeps its height, one below the other.
  EXPECT_EQ(booth->_voteQ->height(), 56);
  EXPECT_EQ(clock->height(), 96);
  EXPECT_EQ(start->height(), 24);
  const int clockBottom = clock->mapTo(page, QPoint(0, clock->height())).y();
  const int questionBottom = booth->_voteQ->mapTo(page, QPoint(0, booth->_voteQ->height())).y();
  EXPECT_GT(start->mapTo(page, QPoint(0, 0)).y(), clockBottom);
  EXPECT_GT(booth->_voteA->mapTo(page, QPoint(0, 0)).y(), questionBottom);
  EXPECT_GT(booth->_voteStatus->mapTo(page, QPoint(0, 0)).y(), start->mapTo(page, QPoint(0, start->height())).y());
  // The answer rows and the start and stop buttons still span the page.
  EXPECT_GT(booth->_voteA->width(), page->width() / 2);
  EXPECT_GT(start->width(), page->width() / 3);
  root->hide();
}

TEST_F(Vote, PicturesUpToTwoMebibytesGoWithTheVote) {
  chosenFile = Home() + QStringLiteral("/tavro-link-vote.webp");  // the program's private folder
  WriteFile(chosenFile, QByteArray(2097152, 'w'));
  booth->addVotePhoto(nullptr);
  EXPECT_TRUE(booth->_votePhoto.startsWith(QStringLiteral("data:image/webp;base64,")));
  EXPECT_EQ(booth->_votePhotoName->text(), QStringLiteral("tavro-link-vote.webp"));
  const QString kept = booth->_votePhoto;
  WriteFile(chosenFile, QByteArray(2097153, 'w'));
  booth->addVotePhoto(nullptr);
  EXPECT_EQ(booth->_voteStatus->text(), QStringLiteral("Picture must be under 2 MB."));
  EXPECT_EQ(booth->_votePhoto, kept);
  WriteFile(chosenFile, QByteArray(23, 'w'));
  booth->addVotePhoto(nullptr);
  EXPECT_EQ(booth->_votePhoto, kept);
  EXPECT_TRUE(Start("00", "01", "00").value("photo").toString().startsWith(QStringLiteral("data:image/webp")));
  booth->clearVotePhoto(nullptr);
  EXPECT_EQ(booth->_votePhotoName->text(), QStringLiteral("No picture"));
  QFile::remove(chosenFile);
}

TEST_F(Vote, FieldLimitsHoldWhatIsTypedOrPasted) {
  booth->_voteS->clear();
  booth->_voteS->setFocus();
  QTest::keyClicks(booth->_voteS, "1a2b3");
  EXPECT_EQ(booth->_voteS->text(), QStringLiteral("12"));

  booth->_voteA->setText(QString(28, QLatin1Char('a')));
  booth->_voteA->setCursorPosition(28);
  QTest::keyClicks(booth->_voteA, "z");
  EXPECT_EQ(booth->_voteA->text(), QString(28, QLatin1Char('a')));

  // An emoji that would cross the limit is left out whole.
  booth->_voteB->setText(QString(27, QLatin1Char('b')));
  booth->_voteB->setCursorPosition(27);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("😀"));
  QApplication::sendEvent(booth->_voteB, &press);
  EXPECT_EQ(booth->_voteB->text(), QString(27, QLatin1Char('b')));

  booth->_voteQ->setPlainText(QString(120, QLatin1Char('q')));
  EXPECT_EQ(booth->_voteQ->toPlainText().size(), 96);
}

TEST(VoteLine, RunningClosedAndIdleVotes) {
  const auto line = [](const char* json) {
    return MacBoothController::voteStatusLine(QJsonDocument::fromJson(json).object());
  };
  EXPECT_EQ(line(R"({})"), QStringLiteral("No vote running."));
  EXPECT_EQ(line(R"({"voteActive":true,"voteTitle":"Q","voteSummary":"A 1","voteRemain":59.2})"),
            QStringLiteral("Q\n1:00 left\nA 1"));
  EXPECT_EQ(line(R"({"voteActive":true,"voteTitle":"Q","voteSummary":"A 1","voteRemain":3599.5})"),
            QStringLiteral("Q\n1:00:00 left\nA 1"));
  EXPECT_EQ(line(R"({"voteActive":true,"voteTitle":"Q","voteSummary":"A 1","voteRemain":-4})"),
            QStringLiteral("Q\n0:00 left\nA 1"));
  EXPECT_EQ(line(R"({"voteActive":true,"voteClosed":true,"voteTitle":"Q","voteSummary":"A 1","voteRemain":9})"),
            QStringLiteral("Q\nA 1"));
}
