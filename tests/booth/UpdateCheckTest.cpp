// The Update page against the update service on loopback (https, a test
// certificate): what the check tells the DJ for newer, same, older and
// unreadable descriptions and an unreachable service, and an install that
// leaves set-up mode (or fails on a bad checksum and stays in it).
#include "BoothTestSupport.h"
#include "BoothProbe.h"
#include "PrivateServerPort.h"
#include "LoopbackService.h"
#include "booth/MacBtn.h"
#include "booth/settings/InfoView.h"
#include "booth/settings/SettingsUpdate.h"
#include "platform/UpdateInstall.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace boothtest;

// Runs the booth controller against a loopback https server and checks what its Update page and
// header badge show, then what an install changes. Serve writes the description into the served
// folder, Point puts the server's address in the environment, and Checked builds a controller and
// waits for its first check to end. Serve and Point therefore come before Checked. The served
// folder and the list of wall starts belong to the fixture, so passes of a loop within one test
// share them.
class UpdateCheck : public BoothTest {
 protected:
  void SetUp() override {
    BoothTest::SetUp();
    qputenv("TAVRO_SERVICE_CA", QByteArray::fromStdString(TestCaFile()));
  }
  void TearDown() override {
    // The environment belongs to the whole process; left set, this would carry over into later
    // tests of the same run.
    qunsetenv("TAVRO_SERVICE_CA");
    BoothTest::TearDown();
  }
  // The service's files: update.json, and a plug-in archive when asked.
  QString Serve(const QByteArray& description) {
    // The returned folder is the server's root, so the description is found under
    // /mac/update.json. Each call overwrites the one before.
    WriteFile(root.path() + QStringLiteral("/mac/update.json"), description);
    return root.path();
  }
  void Point(uint16_t port) {
    qputenv("TAVRO_UPDATE_SERVICE", QByteArray("https://127.0.0.1:") + QByteArray::number(port));
  }
  std::unique_ptr<MacBoothController> Checked() {
    auto b = std::make_unique<MacBoothController>();
    // Set before build, so that a start asked for while the booth is being built is recorded too,
    // and no wall is launched.
    b->settingsTab().seams().startWall = [this](int port) { started << port; };
    b->build();
    // The status moves off this text whether the check succeeds or fails. EXPECT is used because
    // ASSERT cannot return from a function that gives back a value; after a timeout the caller
    // still gets its controller.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return In(b)._updatePage->statusText() != QStringLiteral("Checking for updates..."); }, 15000));
    return b;
  }
  // The page's Update button.
  static MacBtn* UpdateButton(MacBoothController& b) {
    return In(b)._updatePage->view()->findChild<MacBtn*>(QStringLiteral("updGo"));
  }
  QTemporaryDir root;
  // Ports the booth asked to start the wall on, in order.
  QList<int> started;
};

TEST_F(UpdateCheck, WhatTheCheckTellsTheDj) {
  struct Case {
    const char* name;
    QByteArray description;  // empty: the service is not there
    // Whether the from-website file is in the data folder.
    bool marker;
    const char* status;
    const char* latest;
    bool go;
    // nullptr: the badge is not checked for this case.
    const char* badge;
  };
  const Case cases[] = {
      {"newer", R"({"version":"0.90.0","changelog":"Added - Wheel"})", true, "Update available", "Latest  0.90.0", true,
       "UPDATE AVAILABLE. CLICK TO UPDATE"},
      {"newer, with a letter", R"({"version":"v0.90.0"})", true, "Update available", "Latest  v0.90.0", true,
       "UPDATE AVAILABLE. CLICK TO UPDATE"},
      {"same", R"({"version":"0.89.4","notes":"Fix - Clock"})", true, "TAVRO VDJ Plugin is up to date.",
       "Latest  0.89.4", false, "VDJ PLUGIN UP TO DATE"},
      {"older", R"({"version":"0.80.0"})", true, "TAVRO VDJ Plugin is up to date.", "Latest  0.80.0", false,
       "VDJ PLUGIN UP TO DATE"},
      {"no marker", R"({"version":"0.89.4"})", false, "Tap Update. TAVRO downloads from the update server.",
       "Latest  0.89.4", true, nullptr},
      {"not an object", "[1,2]", true, "Could not reach the update server.", "Latest  Not available", false, nullptr},
      {"no service", "", true, "Could not reach the update server.", "Latest  Not available", false, nullptr},
  };
  // With the wall files present throughout, "no marker" differs from "same" in the marker, and
  // Update is offered although the version is equal.
  WriteFile(DataFolder() + QStringLiteral("/server/server.js"), "//\n");
  WriteFile(DataFolder() + QStringLiteral("/web/index.html"), "<p>\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallRuntime(true, c.marker);
    // Earlier cases used the same data folder with the marker in it, so it has to be deleted here.
    if (!c.marker) QFile::remove(DataFolder() + QStringLiteral("/from-website"));
    std::unique_ptr<LoopbackHttps> service;
    // Nothing listens on the unused port, so the check fails to connect. Otherwise service,
    // declared before the controller, keeps the server up until the controller is gone.
    if (c.description.isEmpty()) {
      Point(UnusedPort());
    } else {
      service = std::make_unique<LoopbackHttps>(Serve(c.description).toStdString());
      Point(service->port());
    }
    auto b = Checked();
    EXPECT_EQ(In(b)._updatePage->statusText(), QString::fromLatin1(c.status));
    EXPECT_EQ(In(b)._updatePage->latestText(), QString::fromLatin1(c.latest));
    // isHidden reads the button's own flag; isVisible would also need its window and parents
    // shown, which this test does not do.
    EXPECT_EQ(!UpdateButton(*b)->isHidden(), c.go);
    if (c.badge) {
      EXPECT_EQ(In(b)._updateBadge->title(), QString::fromLatin1(c.badge));
      // The badge is lit just for the up-to-date title. The QByteArray makes == compare the text
      // and not two pointers.
      EXPECT_EQ(In(b)._updateBadge->on(), QByteArray(c.badge) == "VDJ PLUGIN UP TO DATE");
      EXPECT_FALSE(In(b)._updateBadge->isHidden());
    }
    // The change list is read from "changelog" in the first case and from "notes" in the second.
    if (QByteArray(c.name) == "newer") {
      EXPECT_EQ(In(b)._updatePage->notesText(), QStringLiteral("Added - Wheel"));
    } else if (QByteArray(c.name) == "same") {
      EXPECT_EQ(In(b)._updatePage->notesText(), QStringLiteral("Fix - Clock"));
    }
  }
}

TEST_F(UpdateCheck, AnInstallLeavesSetUpModeAndABadChecksumDoesNot) {
  // The plug-in bundle with its wall files, zipped as the service serves it.
  QTemporaryDir stage;
  const QString bundle = stage.path() + QLatin1Char('/') + QString::fromLatin1(kPluginBundleName);
  WriteFile(bundle + QStringLiteral("/Contents/Info.plist"),
            "<plist><dict><key>CFBundleShortVersionString</key><string>0.89.4</string></dict></plist>\n");
  WriteFile(bundle + QStringLiteral("/Contents/Resources/video-wall/server/server.js"), "//\n");
  WriteFile(bundle + QStringLiteral("/Contents/Resources/video-wall/web/index.html"), "<p>\n");
  const QString zip = root.path() + QStringLiteral("/mac/plugin.zip");
  QDir().mkpath(QFileInfo(zip).absolutePath());
  // Packing from inside the stage folder puts the bundle at the top of the archive, and -a picks
  // the zip format from the file's suffix.
  ASSERT_EQ(0, Shell("cd " + ShellQuote(stage.path().toStdString()) + " && /usr/bin/bsdtar -a -cf " +
                     ShellQuote(zip.toStdString()) + " ."));
  // Taken from the finished archive, since packing again could change its bytes.
  const QByteArray digest = QCryptographicHash::hash(ReadFile(zip), QCryptographicHash::Sha256).toHex();
  auto describe = [](const QByteArray& sha) {
    return QByteArray(R"({"version":"0.89.4","url":"https://127.0.0.1/mac/plugin.zip","sha256":")") + sha + "\"}";
  };
  InstallRuntime(true, false);
  // The failing pass goes first: it leaves set-up mode in force, which the good pass needs at its
  // start and then ends.
  for (const bool good : {false, true}) {
    SCOPED_TRACE(good ? "good checksum" : "bad checksum");
    // 64 hex digits have the form of a SHA-256, so the refusal comes from the comparison and not
    // from a malformed value.
    LoopbackHttps service(Serve(describe(good ? digest : QByteArray(64, 'a'))).toStdString());
    Point(service.port());
    auto b = Checked();
    ASSERT_TRUE(In(b)._setup);
    UpdateButton(*b)->click();
    UpdateButton(*b)->click();  // a second tap while it runs does nothing
    // installing() turns false after success and failure alike; the wait keeps the event loop
    // running meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !In(b)._updatePage->installing(); }, 30000));
    if (!good) {
      EXPECT_EQ(In(b)._updatePage->statusText(), QStringLiteral("Could not download the update."));
      EXPECT_TRUE(In(b)._setup);
      EXPECT_TRUE(started.isEmpty());
      continue;
    }
    // Installed: the wall files, and the plug-in where VirtualDJ keeps it.
    EXPECT_TRUE(In(b)._updatePage->statusText() == QStringLiteral("The wall files are on this Mac.") ||
                In(b)._updatePage->statusText().startsWith(QStringLiteral("Quit VirtualDJ and open it again.")))
        << In(b)._updatePage->statusText().toStdString();
    EXPECT_FALSE(In(b)._setup);
    EXPECT_EQ(In(b)._page, QStringLiteral("messages"));
    // Exactly one start: the second tap added none, and neither did the failed pass, which shares
    // this list.
    EXPECT_EQ(started, QList<int> {gPort});
    EXPECT_NE(In(b)._timer, nullptr);  // polling
    EXPECT_EQ(In(b)._updatePage->percentText(), QStringLiteral("100%"));
  }
}
