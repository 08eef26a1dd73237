// The Settings tab against a recording fake wall: each change the DJ makes
// posts exactly its key, a change the wall did not take goes back to the
// wall's value, layout.ini keys of the QR card and the network mode, the TV
// profiles, the logo, the album, Go Live and the network check.
#include "LinkSupport.h"
#include "BoothProbe.h"
#include "PrivateServerPort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTextBrowser>
#include <QUrl>
#include <functional>

#include "booth/MacBtn.h"
#include "booth/settings/SettingsConnection.h"
#include "booth/settings/SettingsLogic.h"

using namespace linktest;

// The value label beside a Settings slider (in the slider's own line).
inline QLabel* LabelBeside(QWidget* slider) {
  // A null slider gives null rather than a crash here. The search stops at direct children, so a
  // label nested deeper in the line is not taken by mistake.
  return slider ? slider->parentWidget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The tests drive the real Settings tab by widget ids and read what it sent from the fake wall's
// request log. The helpers are redeclared public because the lambdas in the case table reach them
// through a Settings&, where protected members of a base would be refused.
class Settings : public LinkTest {
 public:
  using LinkTest::booth;
  using LinkTest::Choose;
  using LinkTest::Click;
  using LinkTest::SlideTo;
  using LinkTest::Tap;
  using LinkTest::TypeInto;
  void SetUp() override {
    LinkTest::SetUp();
    // These answers have to be in place before Build(), since the first values the sliders show
    // come from this state. Later checks lean on them: tvTextScale 120 is slider value 120, and
    // opacity 0.9 is slider value 90.
    wall.json("/api/state", QJsonObject {{"settings", QJsonObject {{"tvTextScale", 120}, {"opacity", 0.9}}}});
    wall.json("/api/settings", QJsonObject {{"ok", true}});
    Build();
    booth->showPage("settings");
    booth->contentRoot()->show();
  }
  // Finds a control by its id and casts it to the type asked for. An id that is not on the page,
  // or a widget of another type, gives null, so a wrong template argument looks the same as a
  // missing control.
  template <typename T>
  T* Control(const QString& ident) {
    // The search starts at the Settings page, so a control with the same id on another page of the
    // booth is not picked up.
    QWidget* w = MacBoothController::findId(ident, In(booth)._pages.value("settings"));
    return qobject_cast<T*>(w);
  }
  MacConnectionPage* Connection() { return booth->settingsTab().pane<MacConnectionPage>(); }
  // The bodies posted to a path since the log was cleared, once they arrived.
  QList<QJsonObject> Posted(const QByteArray& path, int atLeast = 1) {
    // The result of the wait is dropped on purpose: after two seconds without enough requests the
    // list is simply shorter, and the caller's size check fails. atLeast counts from the last
    // clearLog(), not from this call.
    WaitFor([&] { return wall.countOf(path) >= atLeast; }, 2000);
    // The short pause lets a surplus post arrive too. Without it a control that posts twice could
    // still pass a check for exactly one body.
    Settle(50);
    QList<QJsonObject> out;
    for (const Recorded& r : wall.requestsTo(path)) out << r.json();
    return out;
  }
};

// The cases run one after another in the same booth, so the page and the values left by one are
// the start of the next.
TEST_F(Settings, EachChangeTheDjMakesPostsExactlyItsKey) {
  // act makes the gesture and body is the complete JSON expected for it. The objects are compared
  // whole, so an extra key fails just as a missing one does.
  struct Case {
    const char* name;
    std::function<void(Settings&)> act;
    QJsonObject body;
  };
  // Some bodies hold more than the control that was touched. Moving hotWindow to 90 also sends
  // hotNeed at its current 8, and one colour well sends all four colours. Opacity is a percentage
  // on the slider and a fraction on the wire: 20 is posted as 0.2.
  const QList<Case> cases = {
      {"text size",
       [](Settings& t) { t.SlideTo(t.Control<QSlider>("textSize"), "textSize", 137); },
       {{"tvTextScale", 137}}},
      {"duration", [](Settings& t) { t.SlideTo(t.Control<QSlider>("duration"), "duration", 12); }, {{"duration", 12}}},
      {"opacity", [](Settings& t) { t.SlideTo(t.Control<QSlider>("opacity"), "opacity", 20); }, {{"opacity", 0.2}}},
      {"either fire slider sends both",
       [](Settings& t) { t.SlideTo(t.Control<QSlider>("hotWindow"), "hotWindow", 90); },
       {{"hotNeed", 8}, {"hotWindowSec", 90}}},
      {"theme",
       [](Settings& t) {
         // Choose() takes the position in the list, while the post carries the theme's own key:
         // position 4 goes out as "garden". Reordering the list breaks this case.
         auto* pop = t.Control<QComboBox>("theme");
         t.Choose(pop, "theme", 4);
       },
       {{"theme", "garden"}}},
      {"qr text hidden",
       [](Settings& t) { t.Click(t.Control<QCheckBox>("qrHide"), "qrHide"); },
       {{"qrCaptionHidden", true}}},
      {"a yes/no pair",
       [](Settings& t) {
         // An ASSERT inside a lambda leaves just the lambda. The loop below then still runs its
         // own check, and finds no body if the last tap was never reached.
         ASSERT_TRUE(t.Tap("guests"));
         ASSERT_TRUE(t.Tap("perm"));
         ASSERT_TRUE(t.Tap("allowPhotos|no"));
       },
       {{"allowPhotos", false}}},
      {"a colour well",
       [](Settings& t) {
         // The seam stands in for the colour dialog and has to be set before the click, which
         // would otherwise have no answer to work with.
         t.booth->settingsTab().seams().chooseColor = [](const QColor&) { return QColor(255, 122, 24); };
         ASSERT_TRUE(t.Tap("display"));
         t.Click(qobject_cast<QAbstractButton*>(t.Control<QWidget>("colReq")), "colReq");
       },
       {{"colors", QJsonObject {{"shoutout", QJsonArray {255, 255, 255}},
                                {"request", QJsonArray {255, 122, 24}},
                                {"photo", QJsonArray {244, 114, 182}},
                                {"venue", QJsonArray {255, 75, 31}}}}}},
      {"website",
       [](Settings& t) {
         // Typing alone must not post: the single body expected for this case is the one from
         // saveBrand.
         ASSERT_TRUE(t.Tap("brand"));
         t.TypeInto(t.Control<QLineEdit>("brandUrl"), "brandUrl", "https://venue.example");
         ASSERT_TRUE(t.Tap("saveBrand"));
       },
       {{"brandUrl", "https://venue.example"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing before the gesture makes the count below belong to this case alone.
    wall.clearLog();
    c.act(*this);
    const QList<QJsonObject> bodies = Posted("/api/settings");
    // This has to be an ASSERT, because first() on an empty list is not allowed. It also ends the
    // whole test, so the cases after a failing one do not run.
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies.first(), c.body);
  }
  // A poll answered meanwhile posts nothing back.
  wall.clearLog();
  // The scripted state still says 120 and 0.9 while the DJ has moved to 137 and 20. Reading such a
  // state must not be taken for a change by the DJ and sent back.
  PollOnce();
  EXPECT_EQ(wall.countOf("/api/settings"), 0);
}

TEST_F(Settings, ASliderValueTheWallNeverTookGoesBackToTheWallsValue) {
  auto* text = Control<QSlider>("textSize");
  // The starting value comes from the state scripted in SetUp, so a failure here means the first
  // state never reached the slider.
  ASSERT_EQ(text->value(), 120);
  // Taken: the DJ's value stays over later polls.
  SlideTo(text, "textSize", 150);
  // Called for its wait alone; the bodies are not looked at. The poll that follows still answers
  // 120, so seeing 150 afterwards shows that an accepted value outranks the polled one.
  Posted("/api/settings");
  PollOnce();
  EXPECT_EQ(text->value(), 150);
  // Not taken (the wall closed the connection): the next poll shows the wall's value.
  wall.script("/api/settings", Scripted {.drop = true});
  // Without this the earlier post of 150 would satisfy the wait below at once, before the post of
  // 60 had arrived.
  wall.clearLog();
  SlideTo(text, "textSize", 60);
  Posted("/api/settings");
  // Posted() returns when the request has reached the wall, not when the booth has noticed the
  // failure. The pause gives the booth time to see it before the next poll.
  Settle(200);
  PollOnce();
  // The slider goes to 120, the value in the polled state, and not to 150, the last one the wall
  // accepted.
  EXPECT_EQ(text->value(), 120);
  // The label has to move with the slider, although no hand moved it.
  EXPECT_EQ(LabelBeside(Control<QSlider>("textSize"))->text(), QStringLiteral("Screen text size 120%"));
  // A refusal counts the same.
  wall.script("/api/settings", Scripted {400, "{\"error\":\"bad\"}"});
  SlideTo(Control<QSlider>("opacity"), "opacity", 30);
  // The log was not cleared, so the post of 60 is still counted and the opacity post is the second
  // one.
  Posted("/api/settings", 2);
  Settle(200);
  PollOnce();
  EXPECT_EQ(Control<QSlider>("opacity")->value(), 90);
}

TEST_F(Settings, QrCaptionsLiveInLayoutIniOrOnTheWall) {
  // The list holds presets first and custom lines after them. Position 8 is custom slot 0 in
  // layout.ini and position 12 is slot 4, so the number in the key is the position minus 8. A
  // preset's position is sent as qrIndex unchanged.
  auto* pick = Control<QComboBox>("qrWhich");
  // No layout.ini: the built-in lines, and custom captions start off.
  EXPECT_EQ(Control<QLineEdit>("qrA")->text(), QStringLiteral("JOIN THE VENUE WI-FI AND SCAN THIS CODE"));
  EXPECT_EQ(Control<QLineEdit>("qrB")->text(), QStringLiteral("It opens on your phone"));
  // The on and off buttons belong to the custom lines; with a preset chosen they stay hidden.
  EXPECT_TRUE(Control<MacBtn>("on")->isHidden());

  Choose(pick, "qrWhich", 8);
  EXPECT_FALSE(Control<MacBtn>("on")->isHidden());
  EXPECT_TRUE(Control<MacBtn>("off")->on());
  ASSERT_TRUE(Tap("on"));
  // Two limits are tried at once: 75 letters are cut to 60, and the line break in the second field
  // becomes one space.
  TypeInto(Control<QLineEdit>("qrA"), "qrA", QString(75, QLatin1Char('a')));
  TypeInto(Control<QLineEdit>("qrB"), "qrB", QStringLiteral("two\nlines"));
  ASSERT_TRUE(Tap("qrApply"));
  EXPECT_EQ(MacLayoutValue("qr_ea_0"), QString(60, QLatin1Char('a')));
  EXPECT_EQ(MacLayoutValue("qr_eb_0"), QStringLiteral("two lines"));
  EXPECT_EQ(MacLayoutValue("qr_on_0"), QStringLiteral("1"));
  // The field itself is rewritten to the shortened text, so the DJ sees what was really saved.
  EXPECT_EQ(Control<QLineEdit>("qrA")->text().size(), 60);
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("Custom QR line saved."));
  // Group and others must have no read permission on layout.ini, which also holds the network key.
  EXPECT_EQ(QFile(MacLayoutPath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

  // Off on Custom 5 writes only its flag.
  Choose(pick, "qrWhich", 12);
  // The flag is written by the tap on off itself, with no qrApply after it.
  ASSERT_TRUE(Tap("off"));
  EXPECT_EQ(MacLayoutValue("qr_on_4"), QStringLiteral("0"));
  EXPECT_EQ(MacLayoutValue("qr_ea_4"), QString());

  // A preset goes to the wall, and "saved" waits for its answer.
  Choose(pick, "qrWhich", 1);
  // A carriage return and a line feed are replaced one by one, so this pair leaves two spaces in
  // the posted text.
  TypeInto(Control<QLineEdit>("qrA"), "qrA", QStringLiteral("SEND\r\nIT"));
  wall.script("/api/settings", Scripted {.hold = true});
  ASSERT_TRUE(Tap("qrApply"));
  const QList<QJsonObject> sent = Posted("/api/settings");
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.first().value("qrIndex").toInt(), 1);
  EXPECT_EQ(sent.first().value("qrA").toString(), QStringLiteral("SEND  IT"));
  // The wall holds its reply at this point. The request has arrived but is unanswered, so the
  // status must not claim success yet.
  EXPECT_NE(In(booth)._status->text(), QStringLiteral("QR line saved."));
  wall.script("/api/settings", Scripted {});
  wall.release();
  EXPECT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("QR line saved."); }));
  wall.script("/api/settings", Scripted {.drop = true});
  ASSERT_TRUE(Tap("qrApply"));
  EXPECT_TRUE(WaitFor([&] { return In(booth)._status->text().startsWith(QStringLiteral("The wall did not save")); }));

  // A layout.ini that cannot be written is reported.
  Choose(pick, "qrWhich", 9);
  // The file has to go first, since mkpath cannot make a folder where a file of that name exists.
  QFile::remove(MacLayoutPath());
  QDir().mkpath(MacLayoutPath());  // a folder where the file should be
  ASSERT_TRUE(Tap("qrApply"));
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("Could not save the custom QR line."));
  // Left in place, the folder would go on blocking writes to layout.ini.
  QDir(MacLayoutPath()).removeRecursively();
}

TEST_F(Settings, NetworkModesWriteLayoutIniAndTheCheckBoundsThePort) {
  booth->settingsTab().showSet("connection");
  QList<int> restarts;
  // The seam records the port instead of starting a wall, and must be set before the first tap on
  // restartServer.
  booth->settingsTab().seams().startWall = [&restarts](int port) { restarts << port; };
  ASSERT_TRUE(Tap("1"));
  EXPECT_TRUE(Connection()->netPicked());
  ASSERT_TRUE(Tap("restartServer"));
  EXPECT_EQ(MacLayoutValue("net_mode"), QStringLiteral("1"));
  const QString id = MacLayoutValue("net_id");
  const QString key = MacLayoutValue("net_key");
  // The id is 8 characters and the key 32, both of lowercase letters and digits.
  EXPECT_TRUE(QRegularExpression("^[a-z0-9]{8}$").match(id).hasMatch()) << id.toStdString();
  EXPECT_TRUE(QRegularExpression("^[a-z0-9]{32}$").match(key).hasMatch());
  EXPECT_EQ(QFile(MacLayoutPath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
  // The key is never shown.
  for (QLabel* l : booth->contentRoot()->findChildren<QLabel*>()) EXPECT_FALSE(l->text().contains(key));
  // Applied again: both stay.
  ASSERT_TRUE(Tap("restartServer"));
  // The id and key are made when there are none and reused after that. Applying the same mode
  // twice must not replace them.
  EXPECT_EQ(MacLayoutValue("net_id"), id);
  EXPECT_EQ(MacLayoutValue("net_key"), key);

  // A custom port outside 1..65535 is applied as 8787, and the check is not sent.
  ASSERT_TRUE(Tap("2"));
  TypeInto(Control<QLineEdit>("netPort"), "netPort", "70000");
  ASSERT_TRUE(Tap("restartServer"));
  EXPECT_EQ(MacLayoutValue("net_port"), QStringLiteral("8787"));
  EXPECT_EQ(Control<QLabel>("netNow")->text(), QStringLiteral("Restarting. This Mac serves phones on port 8787."));
  // One entry for each tap on restartServer: twice in mode 1 and once in mode 2, where 70000 fell
  // back to 8787.
  EXPECT_EQ(restarts, (QList<int> {8787, 8787, 8787}));
  // Points the booth at the fake wall, so that a count of zero below means no check was sent, not
  // that it went to another port.
  gPort = wall.port();
  wall.clearLog();
  ASSERT_TRUE(Tap("checkMac"));
  Settle(200);
  EXPECT_EQ(wall.countOf("/api/net-check"), 0);
  // The check judges the typed 70000, not the 8787 that was applied. Restarting and checking
  // therefore treat the same bad input differently: one falls back, the other refuses.
  EXPECT_EQ(Control<QLabel>("netNow")->text(), QStringLiteral("Type a port from 1 to 65535."));
  TypeInto(Control<QLineEdit>("netPort"), "netPort", "9000");
  wall.json("/api/net-check", QJsonObject {{"wifi", "Wi-Fi: Venue"}, {"port", ""}});
  ASSERT_TRUE(Tap("checkMac"));
  EXPECT_TRUE(WaitFor([&] { return Control<QLabel>("wifiLine")->text() == QStringLiteral("Wi-Fi: Venue"); }));
  // The query carries the chosen mode and the port in the field, 9000, although that port has not
  // been applied.
  EXPECT_EQ(wall.requestsTo("/api/net-check").last().target, QByteArray("/api/net-check?mode=2&port=9000"));
  EXPECT_EQ(Control<QLabel>("portLine")->text(), QStringLiteral("Port: —"));
}

TEST_F(Settings, GoLiveSendsOncePerPressAndFollowsTheReply) {
  ASSERT_TRUE(Tap("connection"));
  Click(qobject_cast<QAbstractButton*>(Control<QWidget>("live")), "Go Live page");  // named like the Live tab
  wall.script("/api/go-live", Scripted {.hold = true});
  auto* go = qobject_cast<QAbstractButton*>(Control<QWidget>("goLive"));
  Click(go, "goLive");
  EXPECT_FALSE(go->isEnabled());  // no second press while the first is on its way
  // Calls the method directly, past the disabled button. The request count of one below therefore
  // also proves that the method itself refuses a second send while the first is open.
  Connection()->goLive(nullptr);
  EXPECT_TRUE(WaitFor([&] { return wall.heldCount() == 1; }));
  // Gives a wrong second request time to arrive before the count is read.
  Settle(200);
  EXPECT_EQ(wall.countOf("/api/go-live"), 1);
  EXPECT_TRUE(wall.requestsTo("/api/go-live").first().json().value("on").toBool());
  wall.script("/api/go-live", Scripted {});
  wall.release();
  // The title changes on the wall's reply, not on the press.
  EXPECT_TRUE(WaitFor([&] { return Control<MacBtn>("goLive")->title() == QStringLiteral("Stop Live"); }));
  EXPECT_EQ(Control<QLabel>("liveMsg")->text(), QStringLiteral("You are listed on the live list."));
  // Stop, refused: the title stays and the refusal is shown.
  wall.script("/api/go-live", Scripted {503, "{\"ok\":false,\"error\":\"The live list needs the internet.\"}"});
  // The booth now counts as live, so the same button sends on as false.
  Click(go, "goLive");
  EXPECT_TRUE(WaitFor([&] { return Control<QLabel>("liveMsg")->text() == QStringLiteral("The live list needs the internet."); }));
  EXPECT_FALSE(wall.requestsTo("/api/go-live").last().json().value("on").toBool());
  EXPECT_EQ(Control<MacBtn>("goLive")->title(), QStringLiteral("Stop Live"));
}

TEST_F(Settings, ProfilesListSaveLoadAndDelete) {
  // Four entries become two. The one without a name and the plain string are skipped, and the
  // numeric id 7 is kept as the text "7".
  wall.json("/api/tv-profiles", QJsonObject {{"profiles", QJsonArray {QJsonObject {{"id", "a"}, {"name", "Club"}},
                                                                      QJsonObject {{"id", "b"}}, "plain",
                                                                      QJsonObject {{"id", 7}, {"name", "Barn"}}}}});
  booth->settingsTab().binder().reload();  // the first settings of a run list the profiles
  PollOnce();
  ASSERT_TRUE(WaitFor([&] { return Control<QComboBox>("profiles")->count() == 2; }));
  EXPECT_EQ(Control<QComboBox>("profiles")->itemText(0), QStringLiteral("Club"));
  EXPECT_EQ(Control<QComboBox>("profiles")->itemData(1).toString(), QStringLiteral("7"));
  // Barn, id 7, is selected here, and the save further down must leave it selected.
  Choose(Control<QComboBox>("profiles"), "profiles", 1);

  // Save: the selection stays; no answer is a failure, not "saved".
  TypeInto(Control<QLineEdit>("profileName"), "profileName", "Barn night");
  // Listing and saving share one path, so this body answers both.
  wall.json("/api/tv-profiles", QJsonObject {{"profiles", QJsonArray {QJsonObject {{"id", "a"}, {"name", "Club"}},
                                                                      QJsonObject {{"id", 7}, {"name", "Barn"}}}}});
  ASSERT_TRUE(Tap("saveProfile"));
  QList<Recorded> saves;
  // The log for this path holds list requests as well as the save, so the POSTs are picked out
  // before counting.
  EXPECT_TRUE(WaitFor([&] {
    saves.clear();
    for (const Recorded& r : wall.requestsTo("/api/tv-profiles"))
      if (r.method == "POST") saves << r;
    return !saves.isEmpty();
  }));
  ASSERT_EQ(saves.size(), 1);
  EXPECT_EQ(saves.first().json(), (QJsonObject {{"name", "Barn night"}}));
  EXPECT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("Profile saved."); }));
  // Leaves time for any refill of the list after the save, which could otherwise lose the
  // selection unseen.
  Settle(200);
  EXPECT_EQ(Control<QComboBox>("profiles")->currentData().toString(), QStringLiteral("7"));

  wall.script("/api/tv-profiles/delete", Scripted {.drop = true});
  ASSERT_TRUE(Tap("deleteProfile"));
  EXPECT_TRUE(WaitFor([&] { return In(booth)._status->text().startsWith(QStringLiteral("The wall did not delete")); }));

  // Load: ok false without an error is a failure; ok true fills the sliders once more.
  wall.json("/api/tv-profiles/load", QJsonObject {{"ok", false}});
  ASSERT_TRUE(Tap("loadProfile"));
  EXPECT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("Could not load that profile."); }));
  // An accepted value normally stays over later polls. Moving to 200 first shows that loading a
  // profile lets go of it: the next poll brings the slider back to 120.
  SlideTo(Control<QSlider>("textSize"), "textSize", 200);
  Posted("/api/settings");
  wall.json("/api/tv-profiles/load", QJsonObject {{"ok", true}});
  ASSERT_TRUE(Tap("loadProfile"));
  EXPECT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("Profile loaded."); }));
  wall.clearLog();
  PollOnce();
  EXPECT_EQ(Control<QSlider>("textSize")->value(), 120);
  // Filling the controls after a load must not post those values back to the wall.
  EXPECT_EQ(wall.countOf("/api/settings"), 0);
  PollOnce();
  EXPECT_EQ(wall.countOf("/api/tv-profiles"), 1);  // listed again once after the load
  // Without a real selection nothing is sent.
  Control<QComboBox>("profiles")->clear();
  // The entry is selected but carries no id, since addItem was given text alone. Loading and
  // deleting must go by the id, not by whether something is selected.
  Control<QComboBox>("profiles")->addItem("No saved profiles");
  wall.clearLog();
  ASSERT_TRUE(Tap("loadProfile"));
  ASSERT_TRUE(Tap("deleteProfile"));
  Settle(200);
  // Counts requests to all paths, so not even a poll may happen in this stretch.
  EXPECT_EQ(wall.requests().size(), 0);
}

TEST_F(Settings, TheLogoIsCheckedCroppedAndItsResultReported) {
  booth->settingsTab().showSet("brand");
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* status;
  };
  // A readable 4 by 4 picture padded with zero bytes to exactly kLogoMaxBytes. PNG readers stop at
  // the end chunk, so the padding does no harm. It tests the limit from both sides: this size is
  // accepted further down, one byte more is refused.
  QByteArray exact = PngBytes(4, 4);
  exact.append(QByteArray(kLogoMaxBytes - exact.size(), '\0'));
  // The first three fail on the signature or the size. The last has the full eight-byte signature
  // but nothing that decodes, so it gets as far as the picture reader and its different message.
  const Case refused[] = {
      {"not a png", QByteArray("GIF89a......"), "Use a PNG under 2 MB."},
      {"too short", QByteArray("\x89PNG\r\n", 6), "Use a PNG under 2 MB."},
      {"one byte over", exact + QByteArray(1, '\0'), "Use a PNG under 2 MB."},
      {"png head, no picture", QByteArray("\x89PNG\r\n\x1a\n0000000000"), "Could not read that PNG."}};
  chosenFile = Home() + QStringLiteral("/logo.png");
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    WriteFile(chosenFile, c.bytes);
    ASSERT_TRUE(Tap("chooseLogo"));
    EXPECT_EQ(Control<QLabel>("logoStatus")->text(), QString::fromLatin1(c.status));
  }
  // Covers all four refused files together: none was sent.
  EXPECT_EQ(wall.countOf("/api/brand-logo"), 0);

  // No answer: a failure, and the website is not posted.
  TypeInto(Control<QLineEdit>("brandUrl"), "brandUrl", "https://venue.example");
  wall.script("/api/brand-logo", Scripted {.drop = true});
  WriteFile(chosenFile, PngBytes(1000, 200));
  ASSERT_TRUE(Tap("chooseLogo"));
  EXPECT_TRUE(WaitFor(
      [&] { return Control<QLabel>("logoStatus")->text().startsWith(QStringLiteral("The wall did not save")); }));
  // The website waits for the logo to be accepted, so the filled-in address must not have been
  // posted.
  EXPECT_EQ(wall.countOf("/api/settings"), 0);
  // A refusal shows the wall's words.
  wall.script("/api/brand-logo", Scripted {400, "{\"error\":\"PNG only.\"}"});
  ASSERT_TRUE(Tap("chooseLogo"));
  EXPECT_TRUE(WaitFor([&] { return Control<QLabel>("logoStatus")->text() == QStringLiteral("PNG only."); }));
  // Taken: the cropped picture went, then the website.
  wall.json("/api/brand-logo", QJsonObject {{"ok", true}});
  wall.clearLog();
  WriteFile(chosenFile, exact);
  ASSERT_TRUE(Tap("chooseLogo"));
  EXPECT_TRUE(WaitFor([&] { return Control<QLabel>("logoStatus")->text() == QStringLiteral("Logo saved."); }));
  const QImage sent = QImage::fromData(
      QByteArray::fromBase64(wall.requestsTo("/api/brand-logo").last().json().value("png").toString().toLatin1()));
  // The source was 4 by 4, so small pictures are enlarged to 512 by 512 as well.
  EXPECT_EQ(sent.size(), QSize(512, 512));
  // value(0) gives an empty object when nothing was posted, so a missing post fails the comparison
  // instead of crashing.
  EXPECT_EQ(Posted("/api/settings").value(0), (QJsonObject {{"brandUrl", "https://venue.example"}}));
}

TEST_F(Settings, TheAlbumOpensOnlyAFolder) {
  // The address the booth hands to the desktop lands here (its setSource slot).
  QTextBrowser catcher;
  // The handler takes file addresses for the whole process, so nothing opens on the desktop. It is
  // removed again further down while catcher still exists.
  QDesktopServices::setUrlHandler("file", &catcher, "setSource");
  ASSERT_TRUE(Tap("guests"));
  ASSERT_TRUE(Tap("album"));
  const QString folder = Home() + QStringLiteral("/Pictures/night");
  QDir().mkpath(folder);
  const QString file = folder + QStringLiteral("/run-me.command");
  WriteFile(file, "#!/bin/sh\n", true);
  // An existing file, a missing folder and a relative path are all refused. The refusal overwrites
  // the label, so the path is set anew in each round.
  for (const QString& path : {file, folder + QStringLiteral("/missing"), QStringLiteral("relative/night")}) {
    Control<QLabel>("albumPath")->setText(path);
    ASSERT_TRUE(Tap("openAlbum"));
    EXPECT_EQ(Control<QLabel>("albumPath")->text(), QStringLiteral("Choose a folder first.")) << path.toStdString();
  }
  // The message alone would not prove it; the empty source shows that nothing was handed over.
  EXPECT_TRUE(catcher.source().isEmpty());
  // A folder the DJ chose, its name with spaces and more, opens by the Open folder button.
  for (const QString& name :
       {QStringLiteral("night"), QStringLiteral("My Photos"), QStringLiteral("Fotos 100% #1 ø")}) {
    const QString chosen = Home() + QStringLiteral("/Pictures/") + name;
    QDir().mkpath(chosen);
    // Reset so that a round cannot pass on the address left by the one before.
    catcher.setSource(QUrl());
    Control<QLabel>("albumPath")->setText(chosen);
    ASSERT_TRUE(Tap("openAlbum"));
    // The percent sign and the # have a meaning of their own in an address, so the path must
    // survive the trip through QUrl unchanged. The expected path is the canonical one, with links
    // resolved.
    EXPECT_EQ(catcher.source().toLocalFile(), QFileInfo(chosen).canonicalFilePath()) << name.toStdString();
  }
  QDesktopServices::unsetUrlHandler("file");

  // Choosing a folder posts it; clearing asks first.
  booth->settingsTab().seams().chooseFolder = [folder] { return folder; };
  wall.clearLog();
  ASSERT_TRUE(Tap("chooseAlbum"));
  EXPECT_EQ(Posted("/api/settings").value(0), (QJsonObject {{"mediaDir", folder}}));
  // The seam captures this by reference, so setting it to true later changes the DJ's answer
  // without a new seam.
  bool answer = false;
  booth->settingsTab().seams().confirm = [&answer](const QString&, const QString&, const QString&) { return answer; };
  ASSERT_TRUE(Tap("clearAlbum"));
  // Time for a wrong request to show up before the count of zero is trusted.
  Settle(200);
  EXPECT_EQ(wall.countOf("/api/clear-media"), 0);
  answer = true;
  ASSERT_TRUE(Tap("clearAlbum"));
  EXPECT_TRUE(WaitFor([&] { return wall.countOf("/api/clear-media") == 1; }));
}
