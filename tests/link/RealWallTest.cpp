// Against the real local wall server (Node.js, started here on a free port
// with its own data folder): a guest's posts are moderated from the booth's
// row menus, a vote runs, the DJ posts, and the screen is held and advanced.
#include "LinkSupport.h"
#include "BoothProbe.h"
#include "RealWallServer.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QSlider>

#include "booth/MacBtn.h"
#include "booth/queue/VotePage.h"

using namespace linktest;

// The value label beside a Settings slider (in the slider's own line).
inline QLabel* LabelBeside(QWidget* slider) {
  return slider ? slider->parentWidget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

class RealWall : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    QString why;
    if (!wall.start(&why)) {
      if (why == QLatin1String("Node.js is not installed")) GTEST_SKIP() << why.toStdString();
      FAIL() << why.toStdString();
    }
    port = wall.port;
    gPort = port;
  }
  void TearDown() override {
    LinkTest::TearDown();
    wall.stop();
  }

  // A request of a guest's phone or of the test, waited for.
  QJsonObject Call(const QByteArray& method, const QString& path, const QJsonObject& body = {},
                   const QByteArray& guest = {}) {
    return wall.call(method, path, body, guest);
  }

  QByteArray Join(const QString& name) { return wall.join(name); }

  void Post(const QByteArray& gid, const QString& text) {
    const QJsonObject r = Call("POST", "/api/guest/post", {{"kind", "shoutout"}, {"text", text}}, gid);
    ASSERT_TRUE(r.value("ok").toBool()) << QJsonDocument(r).toJson().constData();
  }

  int IndexOf(const QString& list, const QString& text) {
    const QVector<MacRow> rows = In(booth)._lists->rows(list);
    for (int i = 0; i < rows.size(); ++i)
      if (rows.at(i).text == text) return i;
    return -1;
  }

  // Chooses a row menu item for the row of list showing text, then polls.
  void Act(const QString& list, const QString& text, const QString& act) {
    const int row = IndexOf(list, text);
    ASSERT_GE(row, 0) << list.toStdString() << " lacks " << text.toStdString();
    MacTable* table = Ensure(list);
    In(booth)._lists->openMenu(table, row);
    QAction* item = nullptr;
    for (QAction* a : MenuOf(table)->actions())
      if (a->property("macAct").toString() == act) item = a;
    ASSERT_NE(item, nullptr) << act.toStdString();
    item->trigger();
    Drain();
    PollOnce();
  }

  RealWallServer wall;
  int port = 0;
};

TEST_F(RealWall, TheDjRunsTheNightFromTheBooth) {
  Build();
  Ensure("block");
  ASSERT_EQ(In(booth)._wallMiss, 0);
  const QByteArray ann = Join("Ann");
  const QByteArray bo = Join("Bo");
  Post(ann, "first from Ann");
  Post(ann, "second from Ann");
  Post(bo, "hello from Bo");
  PollOnce();
  ASSERT_EQ(In(booth)._lists->rows("msg").size(), 3);
  EXPECT_TRUE(In(booth)._status->text().startsWith(QStringLiteral("3 messages")));
  EXPECT_EQ(In(booth)._lists->rows("client").size(), 2);

  // Approve: waiting -> on screen.
  Act("msg", "first from Ann", "Approve and show");
  EXPECT_EQ(IndexOf("msg", "first from Ann"), -1);
  EXPECT_GE(IndexOf("live", "first from Ann"), 0);
  // Highlight it again: it stays on screen.
  Act("live", "first from Ann", "Show again");
  EXPECT_GE(IndexOf("live", "first from Ann"), 0);
  // Reject, then restore.
  Act("msg", "second from Ann", "Reject");
  EXPECT_GE(IndexOf("rej", "second from Ann"), 0);
  EXPECT_EQ(IndexOf("msg", "second from Ann"), -1);
  Act("rej", "second from Ann", "Restore");
  EXPECT_GE(IndexOf("msg", "second from Ann"), 0);
  // Block Bo from his post; his guest lands in the blocked list.
  Act("msg", "hello from Bo", "Block guest");
  ASSERT_EQ(In(booth)._lists->rows("block").size(), 1);
  EXPECT_EQ(In(booth)._lists->rows("block").at(0).who, QStringLiteral("Bo"));
  EXPECT_EQ(IndexOf("msg", "hello from Bo"), -1);
  EXPECT_FALSE(Call("POST", "/api/guest/post", {{"kind", "shoutout"}, {"text", "let me in"}}, bo).value("ok").toBool());
  // Unblock him again from the blocked list.
  const MacRow blocked = In(booth)._lists->rows("block").at(0);
  In(booth)._lists->openMenu(Table("block"), 0);
  MenuOf(Table("block"))->actions().value(0)->trigger();
  Drain();
  PollOnce();
  EXPECT_TRUE(In(booth)._lists->rows("block").isEmpty());
  Post(bo, "back again");
  PollOnce();
  EXPECT_GE(IndexOf("msg", "back again"), 0);

  // A vote runs, and the next poll shows it.
  booth->votePage().question()->setPlainText("Best song?");
  booth->votePage().answer(0)->setText("Red");
  booth->votePage().answer(1)->setText("Blue");
  ASSERT_TRUE(Tap("startVote"));
  ASSERT_TRUE(WaitFor([&] { return booth->votePage().statusLine()->text() == QStringLiteral("Vote started"); }));
  PollOnce();
  EXPECT_TRUE(booth->votePage().statusLine()->text().startsWith(QStringLiteral("Best song?\n")))
      << booth->votePage().statusLine()->text().toStdString();
  ASSERT_TRUE(Tap("stopVote"));

  // The DJ's own shout-out goes on screen at once.
  TypeIn("djText", "Last orders at eleven");
  ASSERT_TRUE(Tap("postShout"));
  Drain();
  PollOnce();
  EXPECT_GE(IndexOf("live", "Last orders at eleven"), 0);

  // Hold the screen, then advance it.
  auto* hold = Control<MacBtn>("hold");
  ASSERT_FALSE(hold->on());
  ASSERT_TRUE(Tap("hold"));
  Drain();
  PollOnce();
  EXPECT_TRUE(hold->on());
  ASSERT_TRUE(Tap("hold"));
  Drain();
  PollOnce();
  EXPECT_FALSE(hold->on());
  // "Show next" walks the screen through the posts waiting for their turn,
  // up to the DJ's own.
  QString featured;
  for (int i = 0; i < 4 && featured != QLatin1String("Last orders at eleven"); ++i) {
    // One step a press: the next press only once the screen has moved on.
    const QString before = featured;
    ASSERT_TRUE(Tap("setNext"));
    ASSERT_TRUE(WaitFor([&] {
      featured = Call("GET", "/api/display").value("text").toString();
      return featured != before;
    }));
  }
  EXPECT_EQ(featured, QStringLiteral("Last orders at eleven"));
  ASSERT_TRUE(Tap("setSkip"));
  booth->toggleWall(nullptr);
  Drain();
  PollOnce();
  EXPECT_FALSE(In(booth)._wallOn);
  EXPECT_EQ(Call("GET", "/api/display").value("quiet").toBool(), true);
}

// The Settings tab against the real wall: a logo is cropped and kept (and
// served), a refused file never leaves the booth, a TV profile comes back
// into the sliders once it is loaded, and a slider's post reaches the
// settings the wall reports.
TEST_F(RealWall, TheDjSetsUpTheTvFromTheSettingsTab) {
  Build();
  booth->showPage("settings");
  booth->settingsTab().showSet("brand");
  qobject_cast<QLineEdit*>(Find("brandUrl"))->setText("https://venue.example");
  chosenFile = Home() + QStringLiteral("/wide-logo.png");
  WriteFile(chosenFile, PngBytes(1000, 200));
  ASSERT_TRUE(Tap("chooseLogo"));
  ASSERT_TRUE(WaitFor([&] { return qobject_cast<QLabel*>(Find("logoStatus"))->text() == QStringLiteral("Logo saved."); }));
  QNetworkReply* logo =
      wall.net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/brand-logo.png").arg(port))));
  WaitFor([&] { return logo->isFinished(); }, 5000);
  EXPECT_EQ(QImage::fromData(logo->readAll()).size(), QSize(800, 200));
  logo->deleteLater();
  ASSERT_TRUE(WaitFor([&] {
    return Call("GET", "/api/state").value("settings").toObject().value("brandUrl") == "https://venue.example";
  }));
  PollOnce();
  EXPECT_EQ(qobject_cast<QLabel*>(Find("logoStatus"))->text(), QStringLiteral("Logo saved."));

  WriteFile(chosenFile, PngBytes(4, 4) + QByteArray(2 * 1024 * 1024, '\0'));
  ASSERT_TRUE(Tap("chooseLogo"));
  EXPECT_EQ(qobject_cast<QLabel*>(Find("logoStatus"))->text(), QStringLiteral("Use a PNG under 2 MB."));
  ASSERT_TRUE(Tap("clearLogo"));
  ASSERT_TRUE(WaitFor([&] { return qobject_cast<QLabel*>(Find("logoStatus"))->text() == QStringLiteral("Using the TAVRO logo"); }));

  // A profile keeps the text size; loading it brings the slider back once.
  booth->settingsTab().showSet("display");
  qobject_cast<QSlider*>(Find("textSize"))->setValue(150);
  ASSERT_TRUE(WaitFor(
      [&] { return Call("GET", "/api/state").value("settings").toObject().value("tvTextScale").toInt() == 150; }));
  qobject_cast<QLineEdit*>(Find("profileName"))->setText("Barn");
  ASSERT_TRUE(Tap("saveProfile"));
  ASSERT_TRUE(WaitFor([&] { return qobject_cast<QComboBox*>(Find("profiles"))->currentText() == QStringLiteral("Barn"); }));
  qobject_cast<QSlider*>(Find("textSize"))->setValue(60);
  ASSERT_TRUE(WaitFor(
      [&] { return Call("GET", "/api/state").value("settings").toObject().value("tvTextScale").toInt() == 60; }));
  ASSERT_TRUE(Tap("loadProfile"));
  ASSERT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("Profile loaded."); }));
  PollOnce();
  EXPECT_EQ(qobject_cast<QSlider*>(Find("textSize"))->value(), 150);
  EXPECT_EQ(LabelBeside(Find("textSize"))->text(), QStringLiteral("Screen text size 150%"));
}
