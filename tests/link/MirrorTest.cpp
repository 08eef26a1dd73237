// The state mirror: a scripted /api/state gives the expected rows, counts,
// lines and control values, and nothing is posted back.
#include "LinkSupport.h"
#include "BoothProbe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <functional>
#include <utility>

#include "booth/MacBtn.h"
#include "booth/queue/VotePage.h"
#include "booth/settings/SettingsBlocked.h"

using namespace linktest;

// The value label beside a Settings slider (in the slider's own line).
inline QLabel* LabelBeside(QWidget* slider) {
  // An empty name matches a label of any name, and the search stays among the direct children of
  // the slider's line, so labels nested deeper are passed over. A null slider gives nullptr.
  return slider ? slider->parentWidget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

namespace {

// The three keys most list rows share. Rows that need a photo, a count or a voter are written out
// in the state itself.
QJsonObject Item(const QString& id, const QString& name, const QString& text) {
  return QJsonObject {{"id", id}, {"name", name}, {"text", text}};
}

// Each call returns a fresh object, so a case can change its copy freely. Many values differ from
// what the booth shows without them: the wall is off, hold and lock are on. The list sizes of 2
// pending, 1 request, 2 tips and 1 in the feed are what the status line is checked against.
QJsonObject FullState() {
  return QJsonObject {
      {"venuePin", 482913},
      {"joinUrl", "http://192.168.1.20:8787/?v=9"},
      {"net", QJsonObject {{"port", 8787}, {"mode", 0}}},
      {"guestReach", QJsonObject {{"lanIp", "192.168.1.20"}}},
      {"pending", QJsonArray {Item("m1", "Ann", "Happy birthday"),
                              QJsonObject {{"id", "m2"}, {"name", "Bo"}, {"photo", "/uploads/p1.jpg"}}}},
      {"requests", QJsonArray {QJsonObject {{"id", "r1"}, {"name", "Cy"}, {"text", "Song - Artist"}, {"count", 2}}}},
      {"feed", QJsonArray {Item("f1", "Di", "on screen")}},
      {"rejected", QJsonArray {Item("x1", "Ed", "no")}},
      {"tips", QJsonArray {Item("t1", "Fay", "for the DJ"), Item("t2", "Gil", "cheers")}},
      {"clients", QJsonArray {QJsonObject {{"voter", "v1"}, {"name", "Ann"}}}},
      {"blocked", QJsonArray {QJsonObject {{"id", "v9"}, {"voter", "v9"}, {"name", "Troll"}}}},
      {"couple", QJsonObject {{"must", QJsonArray {Item("c1", "First dance", ""), Item("c2", "Second", "")}},
                              {"ban", QJsonArray {Item("c3", "Never", "")}}}},
      {"night", QJsonObject {{"tv", false},
                             {"hold", true},
                             {"reqLock", true},
                             {"stars", false},
                             {"rules", QJsonArray {QJsonObject {{"text", "Be kind"}}}},
                             {"words", QJsonArray {QJsonObject {{"w", "darn"}, {"off", true}}}}}},
      {"settings", QJsonObject {{"typedRequests", false},
                                {"twitchSafeCheck", true},
                                {"allowUnlimitedVoting", true},
                                {"lang", "en"},
                                {"opacity", 0.75}}},
      {"voteActive", true},
      {"voteTitle", "Best song?"},
      {"voteSummary", "Red 3 · Blue 1"},
      {"voteRemain", 59.2},
      {"gameStatus", ""},
  };
}

}  // namespace

class Mirror : public LinkTest {};

TEST_F(Mirror, AStateFillsRowsCountsLinesAndControlsAndPostsNothing) {
  // The state is scripted before Build because Build waits for a first poll, which already applies
  // it.
  wall.json("/api/state", FullState());
  wall.json("/api/clients", {{"clients", QJsonArray {QJsonObject {{"voter", "v1"}, {"name", "Ann"}}}}});
  Build();
  // The blocked list's tab may not have been opened yet, so its table is made here, and the poll
  // that follows fills it.
  Ensure("block");
  PollOnce();

  EXPECT_EQ(In(booth)._lists->rows("msg").size(), 2);
  EXPECT_EQ(In(booth)._lists->rows("req").size(), 1);
  EXPECT_EQ(In(booth)._lists->rows("live").size(), 1);
  EXPECT_EQ(In(booth)._lists->rows("rej").size(), 1);
  EXPECT_EQ(In(booth)._lists->rows("tip").size(), 2);
  EXPECT_EQ(In(booth)._lists->rows("client").size(), 1);
  EXPECT_EQ(In(booth)._lists->rows("block").size(), 1);
  // This stops the case if the count is wrong, since at(0) below needs a row. Two rows mean the
  // must list is in view; the ban list holds one.
  ASSERT_EQ(In(booth)._lists->rows("couple").size(), 2);
  EXPECT_EQ(In(booth)._lists->rows("couple").at(0).rid, QStringLiteral("c1"));
  EXPECT_EQ(In(booth)._lists->rows("msg").at(1).photo, QStringLiteral("/uploads/p1.jpg"));

  // The numbers follow the row counts above, and there is no singular form: one request still
  // reads 1 requests.
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("2 messages    1 requests    2 tips    1 live"));
  // Only the start of the line is compared, up to the number and the first words after it.
  EXPECT_TRUE(In(booth)._pin->text().startsWith(QStringLiteral("Venue PIN  482913   Give this")));
  // night.tv is false in the state, and the flag, the button's title and its on state must all
  // agree with that.
  EXPECT_FALSE(In(booth)._wallOn);
  EXPECT_EQ(In(booth)._wall->title(), QStringLiteral("Wall off screen"));
  EXPECT_FALSE(In(booth)._wall->on());
  EXPECT_TRUE(Control<MacBtn>("hold")->on());
  EXPECT_TRUE(Control<QCheckBox>("lockList")->isChecked());
  // This box works the other way round from its setting: typedRequests is false, so library search
  // is ticked.
  EXPECT_TRUE(Control<QCheckBox>("librarySearch")->isChecked());
  auto* check = qobject_cast<QCheckBox*>(MacBoothController::findId("twitchCheck", In(booth)._pages.value("twitch")));
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->isChecked());
  MacBtn* messages = Control<MacBtn>("messages");
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(messages->title(), QStringLiteral("Messages (2)"));
  // The time left is rounded up to whole seconds: 59.2 becomes 60 and reads 1:00. Title, time and
  // summary each take a line.
  EXPECT_EQ(booth->votePage().statusLine()->text(), QStringLiteral("Best song?\n1:00 left\nRed 3 · Blue 1"));
  EXPECT_EQ(booth->settingsTab().pane<MacBlockedPage>()->wordList().size(), 1);
  EXPECT_TRUE(booth->settingsTab().binder().ready());
  EXPECT_EQ(In(booth)._state.value("venuePin").toInt(), 482913);

  // Nothing the mirror wrote went back to the server, over several answers.
  PollOnce();
  PollOnce();
  // The log has not been emptied since the booth was built, so this covers the first poll and all
  // later ones. Writing a value into a control can fire its change signal, and a POST here would
  // mean the mirror had answered the server with its own value.
  for (const Recorded& r : wall.requests()) EXPECT_EQ(r.method, QByteArray("GET")) << r.target.constData();
}

TEST_F(Mirror, WithoutNightTheWallIsOnAndHoldOffWhileLockIsUntouched) {
  QJsonObject state = FullState();
  wall.json("/api/state", state);
  Build();
  // The lock has to start out ticked. Otherwise the last check could not tell a control left alone
  // from one that was reset.
  ASSERT_TRUE(Control<QCheckBox>("lockList")->isChecked());
  // With night missing, the wall and hold fall back to fixed values, on and off, while the lock
  // keeps what it last had.
  state.remove("night");
  state.remove("settings");
  wall.json("/api/state", state);
  PollOnce();
  EXPECT_TRUE(In(booth)._wallOn);
  EXPECT_EQ(In(booth)._wall->title(), QStringLiteral("Wall on screen"));
  EXPECT_FALSE(Control<MacBtn>("hold")->on());
  EXPECT_TRUE(Control<QCheckBox>("lockList")->isChecked());
}

TEST_F(Mirror, TheSpotifyListInViewDecidesTheCoupleRows) {
  wall.json("/api/state", FullState());
  Build();
  ASSERT_TRUE(Tap("spotify"));
  ASSERT_TRUE(Tap("ban"));
  // The rows are chosen from the list in view when an answer is applied, so the poll has to come
  // after the taps. The ban list has the single row c3.
  PollOnce();
  ASSERT_EQ(In(booth)._lists->rows("couple").size(), 1);
  EXPECT_EQ(In(booth)._lists->rows("couple").at(0).rid, QStringLiteral("c3"));
}

TEST_F(Mirror, NoPendingPostsLeaveTheTabTitleBare) {
  wall.json("/api/state", {{"pending", QJsonArray {}}});
  Build();
  MacBtn* messages = Control<MacBtn>("messages");
  ASSERT_NE(messages, nullptr);
  // A count of zero leaves the brackets out altogether instead of showing (0).
  EXPECT_EQ(messages->title(), QStringLiteral("Messages"));
  EXPECT_EQ(booth->votePage().statusLine()->text(), QStringLiteral("No vote running."));
}

// Settings controls the Settings page binds (built with the booth's own
// builders, put on its page and bound as that page does).
class MirrorBinding : public Mirror {
 protected:
  template <typename T>
  T* Put(T* control, const QString& ident) {
    control->setObjectName(ident);
    In(booth)._pages.value("settings")->layout()->addWidget(control);
    return Control<T>(ident);
  }
  // A widget reports hasFocus only in an active window, so the window is shown and activated
  // before a case calls setFocus.
  void ShowSettings() {
    booth->showPage("settings");
    QWidget* window = booth->contentRoot()->window();
    window->show();
    QApplication::setActiveWindow(window);
  }
};

TEST_F(MirrorBinding, AControlTheDjIsUsingIsNotOverwritten) {
  wall.json("/api/state", FullState());
  Build();
  auto* brand = Control<QLineEdit>("brandUrl");
  ASSERT_NE(brand, nullptr);
  auto* words = Control<QPlainTextEdit>("words");
  // The words box found by identifier must be the Blocked page's own, since the checks below rely
  // on it being the bound one.
  ASSERT_EQ(words, booth->settingsTab().pane<MacBlockedPage>()->words());
  ShowSettings();
  // FullState has no brandUrl, so this is the first time the server offers a value for that field.
  QJsonObject state = FullState();
  QJsonObject settings = state.value("settings").toObject();
  settings.insert("brandUrl", "https://venue.example/");
  state.insert("settings", settings);
  wall.json("/api/state", state);

  // The field's section has to be in view before the field can take focus.
  booth->settingsTab().showSet("brand");
  brand->setText("https://typing.exam");
  brand->setFocus();
  ASSERT_TRUE(WaitFor([&] { return brand->hasFocus(); }, 1000));
  PollOnce();
  // The focused field keeps the typed text although the answer held another address. The words box
  // is not in use, so it follows the server: darn with its off flag reads as the word, three
  // spaces and off.
  EXPECT_EQ(brand->text(), QStringLiteral("https://typing.exam"));
  EXPECT_EQ(words->toPlainText(), QStringLiteral("darn   off"));

  // Now the roles change. Moving focus to the words box frees the website field, which takes the
  // server's address at the next poll, while the words box keeps the edit.
  booth->settingsTab().showSet("blocked");
  words->setPlainText("my edit");
  words->setFocus();
  ASSERT_TRUE(WaitFor([&] { return words->hasFocus(); }, 1000));
  PollOnce();
  EXPECT_EQ(brand->text(), QStringLiteral("https://venue.example/"));
  EXPECT_EQ(words->toPlainText(), QStringLiteral("my edit"));

  // A missing website clears the field (it is bound to clear).
  state.insert("settings", FullState().value("settings"));
  wall.json("/api/state", state);
  // The focus is still in the words box, so nothing protects the website field and the missing key
  // empties it.
  PollOnce();
  EXPECT_EQ(brand->text(), QString());
}

TEST_F(MirrorBinding, SlidersTakeTheServerValuesOnceUntilAProfileIsLoaded) {
  wall.json("/api/state", FullState());
  // The booth is built in set-up mode and then taken out of it by hand, so the fills checked here
  // come from the polls this case runs itself.
  Build(true);
  In(booth)._setup = false;
  auto* opacity = Control<QSlider>("opacity");
  ASSERT_NE(opacity, nullptr);
  // reload arms a single fill: the next poll writes the sliders, and later polls leave them alone
  // until reload is called again.
  booth->settingsTab().binder().reload();
  PollOnce();
  // The server's fraction 0.75 is shown as 75 percent on the slider and in its label.
  EXPECT_EQ(opacity->value(), 75);
  EXPECT_EQ(LabelBeside(opacity)->text(), QStringLiteral("Wall strength 75%"));
  QJsonObject state = FullState();
  QJsonObject settings = state.value("settings").toObject();
  // This time the strength is a whole number of percent and not a fraction; both forms must be
  // understood.
  settings.insert("opacity", 80);
  state.insert("settings", settings);
  wall.json("/api/state", state);
  PollOnce();
  // The fill was used up by the first poll, so the new 80 is ignored until the reload below.
  EXPECT_EQ(opacity->value(), 75);
  booth->settingsTab().binder().reload();
  PollOnce();
  EXPECT_EQ(opacity->value(), 80);
  EXPECT_EQ(LabelBeside(opacity)->text(), QStringLiteral("Wall strength 80%"));
}

TEST_F(MirrorBinding, NetworkLinesFollowNetAndSettings) {
  QJsonObject state = FullState();
  // Port 0 stands for no usable port, and the line must then name 8787 instead of 0.
  state.insert("net", QJsonObject {{"port", 0}});
  wall.json("/api/state", state);
  Build(true);
  In(booth)._setup = false;
  auto* netLine = Control<QLabel>("netLine");
  ASSERT_NE(netLine, nullptr);
  PollOnce();
  EXPECT_EQ(netLine->text(), QStringLiteral("Phones use the QR on the TV. This Mac serves them on port 8787."));
  // With settings present the line speaks of the QR code. Without them it gives the address, taken
  // from guestReach.lanIp, and the port from net.
  state.remove("settings");
  state.insert("net", QJsonObject {{"port", 9000}});
  wall.json("/api/state", state);
  PollOnce();
  EXPECT_EQ(netLine->text(), QStringLiteral("Address: 192.168.1.20    Port: 9000"));
}

// Every settings key bound in the booth today, found by its control's
// identifier in the real window: each of two server values reaches the
// control, and nothing the mirror writes is posted back. A key bound without
// a row here fails the last check.
TEST_F(Mirror, EveryBoundSettingShowsTheServerValueWithoutEcho) {
  struct Case {
    const char* key;
    const char* ident;
    // Two values are used so that the second has to replace the first. A control that merely
    // starts out at one of them cannot pass both.
    QJsonValue a, b;
    std::function<QString(QWidget*)> shown;
    const char* shownA;
    const char* shownB;
  };
  // Ticked reads as 1 and unticked as 0. All these readers return a question mark for a control of
  // the wrong type, which matches none of the expected texts.
  auto checked = [](QWidget* w) {
    if (auto* c = qobject_cast<QCheckBox*>(w)) return QString::number(c->isChecked());
    if (auto* b = qobject_cast<MacBtn*>(w)) return QString::number(b->on());
    return QStringLiteral("?");
  };
  auto position = [](QWidget* w) {
    auto* slider = qobject_cast<QSlider*>(w);
    return slider ? QString::number(slider->value()) : QStringLiteral("?");
  };
  // This reads the text on show, while picked below reads the data stored with the item. The theme
  // is checked by its title and the language by its code.
  auto title = [](QWidget* w) {
    auto* pop = qobject_cast<QComboBox*>(w);
    return pop ? pop->currentText() : QStringLiteral("?");
  };
  auto text = [](QWidget* w) {
    if (auto* f = qobject_cast<QLineEdit*>(w)) return f->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    return QStringLiteral("?");
  };
  auto picked = [](QWidget* w) {
    auto* pop = qobject_cast<QComboBox*>(w);
    return pop ? pop->currentData().toString() : QStringLiteral("?");
  };
  // Some expected texts differ from the value sent. Values outside a slider's range stop at its
  // end: 500 gives 400 for the text size, 2 gives 3 for the duration and 500 gives 180 for the hot
  // window. The theme NEON matches Neon whatever its case, tip2 shows the second link of the
  // array, and opacity takes 0.45 as 45 but 85 as it is.
  const QList<Case> cases = {
      {"typedRequests", "librarySearch", true, false, checked, "0", "1"},
      {"twitchSafeCheck", "twitchCheck", true, false, checked, "1", "0"},
      {"lang", "lang", "de", "en", picked, "de", "en"},
      // Yes/no pairs are bound by their identifier "<key>|yes".
      {"local.reqSilent", "local.reqSilent|yes", true, false, checked, "1", "0"},
      {"theme", "theme", "garden", "NEON", title, "Garden", "Neon"},
      {"tvTextScale", "textSize", 500, 137, position, "400", "137"},
      {"duration", "duration", 2, 30, position, "3", "30"},
      {"hotNeed", "hotNeed", 12, 3, position, "12", "3"},
      {"hotWindowSec", "hotWindow", 90, 500, position, "90", "180"},
      {"qrCaptionHidden", "qrHide", true, false, checked, "1", "0"},
      {"tipLinks", "tip2", QJsonArray {"a", "https://monzo.me/x"}, QJsonArray {"a", "b"}, text, "https://monzo.me/x",
       "b"},
      {"opacity", "opacity", 0.45, 85, position, "45", "85"},
      {"mediaDir", "albumPath", "/music/album", "/tmp/night", text, "/music/album", "/tmp/night"},
      {"brandUrl", "brandUrl", "https://venue.example/", "", text, "https://venue.example/", ""},
  };
  // Building on an empty state means no setting has come from the server before the first row of
  // the table.
  wall.json("/api/state", QJsonObject {});
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QWidget* control = Find(c.ident);
    ASSERT_NE(control, nullptr);
    for (const auto& [value, expected] : {std::pair {c.a, c.shownA}, std::pair {c.b, c.shownB}}) {
      wall.json("/api/state", QJsonObject {{"settings", QJsonObject {{c.key, value}}}});
      // Emptying the log here limits the check for posts to this one value, so a failure names the
      // setting that caused it.
      wall.clearLog();
      booth->settingsTab().binder().reload();  // the once-filled controls take this value too
      PollOnce();
      EXPECT_EQ(c.shown(control), QString::fromLatin1(expected));
      for (const Recorded& r : wall.requests()) EXPECT_EQ(r.method, QByteArray("GET")) << r.target.constData();
    }
  }
  QStringList covered;
  for (const Case& c : cases) covered << QString::fromLatin1(c.key);
  // This goes one way: a bound key without a row in the table fails, and the message gives the
  // key.
  for (const QString& key : booth->settingsTab().binder().boundKeys())
    EXPECT_TRUE(covered.contains(key)) << key.toStdString();
}
