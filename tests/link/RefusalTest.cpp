// A change the wall refuses (a 503 of a save that failed, a 4xx) shows the
// wall's error where the booth reports that action, never its success text
// and never "The wall did not answer."; a taken change shows its success.
#include "LinkSupport.h"
#include "BoothProbe.h"

#include <QAction>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "booth/MacBtn.h"
#include "booth/queue/VotePage.h"

using namespace linktest;

namespace {

const char* const kSaveFailed = "The wall could not save that, so nothing changed. Try again.";

Scripted SaveFailed() { return Scripted {503, QByteArray(R"({"ok":false,"error":")") + kSaveFailed + "\"}"}; }

}  // namespace

class Refusal : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    wall.json("/api/state", {});
    Build();
    wall.clearLog();
  }

  // One action of the booth, driven as the DJ does, and the line that reports it.
  struct Action {
    const char* name;
    QByteArray path;
    std::function<void()> run;
    QLabel* line;
  };

  QList<Action> Actions() {
    auto menuItem = [this](const char* act) {
      return [this, act] {
        MacTable* t = Ensure(QStringLiteral("msg"));
        In(booth)._lists->fill(QStringLiteral("msg"), QJsonArray {QJsonObject {{"id", "m1"}, {"type", "shoutout"}}},
                    QStringLiteral("msg"));
        In(booth)._lists->openMenu(t, 0);
        for (QAction* a : t->menu()->actions())
          if (a->property("macAct").toString() == QLatin1String(act)) a->trigger();
      };
    };
    auto tapIn = [this](const char* page, const char* ident) {
      return [this, page, ident] {
        auto* b = qobject_cast<MacBtn*>(
            MacBoothController::findId(QString::fromLatin1(ident), In(booth)._pages.value(QString::fromLatin1(page))));
        ASSERT_NE(b, nullptr) << ident;
        b->click();
      };
    };
    auto shout = [this, tapIn] {
      TypeIn("djText", QStringLiteral("Happy birthday Tom"));
      tapIn("messages", "postShout")();
    };
    return {
        {"show", "/api/show", menuItem("Approve and show"), In(booth)._status},
        {"reject", "/api/reject", menuItem("Reject"), In(booth)._status},
        {"block", "/api/block", menuItem("Block guest"), In(booth)._status},
        {"booth post", "/api/booth-post", shout, In(booth)._status},
        {"vote start", "/api/vote-start", tapIn("vote", "startVote"), booth->votePage().statusLine()},
        {"vote stop", "/api/vote-stop", tapIn("vote", "stopVote"), booth->votePage().statusLine()},
    };
  }

  // Runs an action against the scripted reply; the line once the answer was handled.
  QString Run(const Action& a, const Scripted& reply) {
    wall.script(a.path, reply);
    wall.clearLog();
    a.line->setText(QStringLiteral("before"));
    a.run();
    EXPECT_TRUE(WaitFor([&] { return wall.countOf(a.path) == 1; }, 2000)) << a.name;
    Settle(150);
    return a.line->text();
  }
};

TEST_F(Refusal, AFailedSaveShowsTheWallsErrorForEveryAction) {
  for (const Action& a : Actions()) {
    EXPECT_EQ(Run(a, SaveFailed()), QString::fromLatin1(kSaveFailed)) << a.name;
    // An error status without an error text is still no success.
    const QString bare = Run(a, Scripted {503, "{}"});
    EXPECT_NE(bare, QStringLiteral("before")) << a.name;
    for (const char* wrong : {"Vote started", "Vote stopped", "The wall did not answer."})
      EXPECT_NE(bare, QString::fromLatin1(wrong)) << a.name;
  }
}

TEST_F(Refusal, ARefusedShoutOutKeepsItsTextAndItsResendIsANewPost) {
  const Action shout = Actions().at(3);
  Run(shout, SaveFailed());
  EXPECT_EQ(Control<QLineEdit>("djText")->text(), QStringLiteral("Happy birthday Tom"));
  const QString firstCid = wall.requestsTo("/api/booth-post").value(0).json().value("cid").toString();
  // Taken: the field empties, and the refused post's id was not used again.
  Run(shout, Scripted {});
  EXPECT_TRUE(Control<QLineEdit>("djText")->text().isEmpty());
  EXPECT_NE(wall.requestsTo("/api/booth-post").value(0).json().value("cid").toString(), firstCid);
}

TEST_F(Refusal, TakenChangesReportTheirSuccessAndTheRestStayQuiet) {
  for (const Action& a : Actions()) {
    const QString line = Run(a, Scripted {});
    if (QByteArray(a.name) == "vote start")
      EXPECT_EQ(line, QStringLiteral("Vote started"));
    else if (QByteArray(a.name) == "vote stop")
      EXPECT_EQ(line, QStringLiteral("Vote stopped"));
    else
      EXPECT_EQ(line, QStringLiteral("before")) << a.name;
  }
}

TEST_F(Refusal, TheWallsFixedErrorIsShownInTheBoothLanguage) {
  WriteFile(DataFolder() + QStringLiteral("/web/lang.json"),
            ReadFile(QStringLiteral(TAVRO_SOURCE_DIR "/wall/web/lang.json")));
  MacLangReset();
  booth->applyLanguage(QStringLiteral("fr"));
  const QString french = MacPhrase(QStringLiteral("fr"), QString::fromLatin1(kSaveFailed));
  ASSERT_NE(french, QString::fromLatin1(kSaveFailed));
  for (const Action& a : Actions()) EXPECT_EQ(Run(a, SaveFailed()), french) << a.name;
  // A text the wall made up on the spot is shown as it came.
  const Action show = Actions().at(0);
  EXPECT_EQ(Run(show, Scripted {400, R"({"ok":false,"error":"Unknown id m1"})"}), QStringLiteral("Unknown id m1"));
}
