// The state mirror: a scripted /api/state gives the expected rows, counts,
// lines and control values, and nothing is posted back.
#include "LinkSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>

#include "booth/MacBtn.h"

using namespace linktest;

namespace {

QJsonObject Item(const QString& id, const QString& name, const QString& text) {
  return QJsonObject {{"id", id}, {"name", name}, {"text", text}};
}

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
  wall.json("/api/state", FullState());
  wall.json("/api/clients", {{"clients", QJsonArray {QJsonObject {{"voter", "v1"}, {"name", "Ann"}}}}});
  Build();
  Ensure("block");
  PollOnce();

  EXPECT_EQ(booth->_rows.value("msg").size(), 2);
  EXPECT_EQ(booth->_rows.value("req").size(), 1);
  EXPECT_EQ(booth->_rows.value("live").size(), 1);
  EXPECT_EQ(booth->_rows.value("rej").size(), 1);
  EXPECT_EQ(booth->_rows.value("tip").size(), 2);
  EXPECT_EQ(booth->_rows.value("client").size(), 1);
  EXPECT_EQ(booth->_rows.value("block").size(), 1);
  ASSERT_EQ(booth->_rows.value("couple").size(), 2);
  EXPECT_EQ(booth->_rows.value("couple").at(0).rid, QStringLiteral("c1"));
  EXPECT_EQ(booth->_rows.value("msg").at(1).photo, QStringLiteral("/uploads/p1.jpg"));

  EXPECT_EQ(booth->_status->text(), QStringLiteral("2 messages    1 requests    2 tips    1 live"));
  EXPECT_TRUE(booth->_pin->text().startsWith(QStringLiteral("Venue PIN  482913   Give this")));
  EXPECT_FALSE(booth->_wallOn);
  EXPECT_EQ(booth->_wall->title(), QStringLiteral("Wall off screen"));
  EXPECT_FALSE(booth->_wall->on());
  EXPECT_TRUE(booth->_hold->on());
  EXPECT_TRUE(booth->_lockList->isChecked());
  EXPECT_TRUE(booth->_librarySearch->isChecked());
  auto* check = qobject_cast<QCheckBox*>(MacBoothController::findId("twitchCheck", booth->_pages.value("twitch")));
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->isChecked());
  for (MacBtn* b : booth->_ynButtons)
    if (b->objectName() == QLatin1String("allowUnlimitedVoting|yes")) { EXPECT_TRUE(b->on()); }
  for (MacBtn* b : booth->_tabButtons)
    if (b->objectName() == QLatin1String("messages")) { EXPECT_EQ(b->title(), QStringLiteral("Messages (2)")); }
  EXPECT_EQ(booth->_voteStatus->text(), QStringLiteral("Best song?\n1:00 left\nRed 3 · Blue 1"));
  EXPECT_EQ(booth->_wordList.size(), 1);
  EXPECT_FALSE(booth->_applying);
  EXPECT_TRUE(booth->_slidersReady);
  EXPECT_EQ(booth->_state.value("venuePin").toInt(), 482913);

  // Nothing the mirror wrote went back to the server, over several answers.
  PollOnce();
  PollOnce();
  for (const Recorded& r : wall.requests()) EXPECT_EQ(r.method, QByteArray("GET")) << r.target.constData();
}

TEST_F(Mirror, WithoutNightTheWallIsOnAndHoldOffWhileLockIsUntouched) {
  QJsonObject state = FullState();
  wall.json("/api/state", state);
  Build();
  ASSERT_TRUE(booth->_lockList->isChecked());
  state.remove("night");
  state.remove("settings");
  wall.json("/api/state", state);
  PollOnce();
  EXPECT_TRUE(booth->_wallOn);
  EXPECT_EQ(booth->_wall->title(), QStringLiteral("Wall on screen"));
  EXPECT_FALSE(booth->_hold->on());
  EXPECT_TRUE(booth->_lockList->isChecked());
}

TEST_F(Mirror, TheSpotifyListInViewDecidesTheCoupleRows) {
  wall.json("/api/state", FullState());
  Build();
  MacBtn ban;
  ban.setObjectName("ban");
  booth->spotTab(&ban);
  PollOnce();
  ASSERT_EQ(booth->_rows.value("couple").size(), 1);
  EXPECT_EQ(booth->_rows.value("couple").at(0).rid, QStringLiteral("c3"));
}

TEST_F(Mirror, NoPendingPostsLeaveTheTabTitleBare) {
  wall.json("/api/state", {{"pending", QJsonArray {}}});
  Build();
  for (MacBtn* b : booth->_tabButtons)
    if (b->objectName() == QLatin1String("messages")) { EXPECT_EQ(b->title(), QStringLiteral("Messages")); }
  EXPECT_EQ(booth->_voteStatus->text(), QStringLiteral("No vote running."));
}

TEST_F(Mirror, AControlTheDjIsUsingIsNotOverwritten) {
  wall.json("/api/state", FullState());
  QWidget window;
  auto* brand = new QLineEdit(&window);
  auto* words = new QPlainTextEdit(&window);
  window.show();
  QApplication::setActiveWindow(&window);
  Build();
  booth->_brandUrl = brand;
  booth->_words = words;
  QJsonObject state = FullState();
  QJsonObject settings = state.value("settings").toObject();
  settings.insert("brandUrl", "https://venue.example/");
  state.insert("settings", settings);
  wall.json("/api/state", state);

  brand->setText("https://typing.exam");
  brand->setFocus();
  ASSERT_TRUE(WaitFor([&] { return brand->hasFocus(); }, 1000));
  PollOnce();
  EXPECT_EQ(brand->text(), QStringLiteral("https://typing.exam"));
  EXPECT_EQ(words->toPlainText(), QStringLiteral("darn   off"));

  words->setPlainText("my edit");
  words->setFocus();
  ASSERT_TRUE(WaitFor([&] { return words->hasFocus(); }, 1000));
  PollOnce();
  EXPECT_EQ(brand->text(), QStringLiteral("https://venue.example/"));
  EXPECT_EQ(words->toPlainText(), QStringLiteral("my edit"));
  booth->_brandUrl = nullptr;
  booth->_words = nullptr;
}

TEST_F(Mirror, SlidersTakeTheServerValuesOnceUntilAProfileIsLoaded) {
  wall.json("/api/state", FullState());
  QSlider opacity;
  opacity.setRange(0, 100);
  QLabel opacityLabel;
  Build(true);
  booth->_setup = false;
  booth->_opacity = &opacity;
  booth->_opacityLabel = &opacityLabel;
  PollOnce();
  EXPECT_EQ(opacity.value(), 75);
  EXPECT_EQ(opacityLabel.text(), QStringLiteral("Wall strength 75%"));
  QJsonObject state = FullState();
  QJsonObject settings = state.value("settings").toObject();
  settings.insert("opacity", 80);
  state.insert("settings", settings);
  wall.json("/api/state", state);
  PollOnce();
  EXPECT_EQ(opacity.value(), 75);
  booth->_slidersReady = false;
  PollOnce();
  EXPECT_EQ(opacity.value(), 80);
  booth->_opacity = nullptr;
  booth->_opacityLabel = nullptr;
}

TEST_F(Mirror, NetworkLinesFollowNetAndSettings) {
  QLabel netLine;
  QJsonObject state = FullState();
  state.insert("net", QJsonObject {{"port", 0}});
  wall.json("/api/state", state);
  Build(true);
  booth->_setup = false;
  booth->_netLine = &netLine;
  PollOnce();
  EXPECT_EQ(netLine.text(), QStringLiteral("Phones use the QR on the TV. This Mac serves them on port 8787."));
  state.remove("settings");
  state.insert("net", QJsonObject {{"port", 9000}});
  wall.json("/api/state", state);
  PollOnce();
  EXPECT_EQ(netLine.text(), QStringLiteral("Address: 192.168.1.20    Port: 9000"));
  booth->_netLine = nullptr;
}
