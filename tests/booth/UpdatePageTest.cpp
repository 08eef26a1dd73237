// The Update page alone, with a scripted link and a status line of its own:
// what a press starts, what the update service or the installer answers, and
// what the page, the status line and its asks to the booth (the header badge,
// set-up mode, showing the page, starting the wall) come to. Installs that
// can reach the loopback services run the platform's installers; the others
// run an installer of the case.
#include "BoothTestSupport.h"
#include "LoopbackService.h"
#include "link/FakeLink.h"

#include "booth/MacBtn.h"
#include "booth/settings/SettingsUpdate.h"
#include "platform/ServerControl.h"
#include "platform/WallFiles.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

using namespace boothtest;

namespace {

// The page as the booth holds it: set-up mode worked out again when it asks,
// and every ask written down in order.
struct UpdateRig {
  explicit UpdateRig(bool setup) : rig(setup) {
    MacUpdatePage* page = rig.pane.get();
    QObject::connect(page, &MacUpdatePage::badgeChanged, [this](const QString& title, bool upToDate) {
      asks << (title.isEmpty() ? QStringLiteral("badge hidden")
                               : QStringLiteral("badge ") + title + (upToDate ? QStringLiteral(" (on)") : QString()));
    });
    QObject::connect(page, &MacUpdatePage::setupChanged, [this, page] {
      asks << QStringLiteral("setup");
      page->setSetup(!(PlatformOwnNode() && PlatformWebsiteUpdated()));
    });
    QObject::connect(page, &MacUpdatePage::shown, [this] { asks << QStringLiteral("shown"); });
    QObject::connect(page, &MacUpdatePage::wallReady, [this] { asks << QStringLiteral("wall"); });
  }
  MacUpdatePage& page() { return *rig.pane; }
  MacBtn* button(const char* name) { return rig.find<MacBtn>(QString::fromLatin1(name)); }
  // The update check as the booth runs it at start, waited for.
  void check() {
    const qsizetype before = asks.size();
    page().checkUpdate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asks.size() > before; }, 15000));
  }

  linktest::PaneRig<MacUpdatePage> rig;
  QStringList asks;
};

// The wall files as an update leaves them.
void PutWallFiles() {
  WriteFile(DataFolder() + QStringLiteral("/server/server.js"), "//\n");
  WriteFile(DataFolder() + QStringLiteral("/web/index.html"), "<p>\n");
}

class UpdatePage : public BoothTest {
 protected:
  void SetUp() override {
    BoothTest::SetUp();
    qputenv("TAVRO_SERVICE_CA", QByteArray::fromStdString(TestCaFile()));
    WriteFile(root.path() + QStringLiteral("/mac/update.json"),
              R"({"version":"0.90.0","url":"https://127.0.0.1/mac/plugin.zip","sha256":")" + QByteArray(64, 'a') +
                  R"(","changelog":"Added - Wheel"})");
    WriteFile(root.path() + QStringLiteral("/mac/plugin.zip"), QByteArray(4096, 'z'));
    service = std::make_unique<LoopbackHttps>(root.path().toStdString());
    qputenv("TAVRO_UPDATE_SERVICE", QByteArray("https://127.0.0.1:") + QByteArray::number(service->port()));
    qputenv("TAVRO_NODE_DIST", QByteArray("https://127.0.0.1:") + QByteArray::number(UnusedPort()));
  }
  void TearDown() override {
    service.reset();
    qunsetenv("TAVRO_SERVICE_CA");
    qunsetenv("TAVRO_NODE_DIST");
    BoothTest::TearDown();
  }
  QTemporaryDir root;
  std::unique_ptr<LoopbackHttps> service;
};

}  // namespace

TEST_F(UpdatePage, EachInstallShowsItsOutcomeAndAsksTheBoothForWhatFollows) {
  struct Case {
    const char* name;
    bool node, marker, wallFiles;  // before the press
    const char* press;
    // The case's installer (nullptr: the platform's, against the loopback services).
    std::function<bool(std::string&, PlatformProgressFn, void*)> installer;
    const char* status;  // the page's line
    const char* line;    // the booth's status line
    const char* percent;
    QStringList asks;  // after the check the booth runs at start
    bool goShown;      // the Update button afterwards
  };
  const Case cases[] = {
      {"Node, the mirror not reachable",
       false,
       false,
       false,
       "nodeBtn",
       nullptr,
       "Could not download Node. Check the venue internet.",
       "Could not download Node. Check the venue internet.",
       "0%",
       {"setup"},
       false},
      {"Node installed: the page shows itself and checks",
       false,
       false,
       false,
       "nodeBtn",
       [](std::string&, PlatformProgressFn progress, void* ctx) {
         progress(40, ctx);
         WriteFile(TavroFolder() + QStringLiteral("/runtime/node/bin/node"), "#!/bin/sh\n", true);
         return true;
       },
       "Tap Update. TAVRO downloads from the update server.",
       "Node is installed. Tap Update.",
       "100%",
       {"setup", "shown", "badge TAP UPDATE FOR THE WALL FILES"},
       true},
      {"update with a bad checksum",
       true,
       true,
       true,
       "updGo",
       nullptr,
       "Could not download the update.",
       "Could not download the update.",
       "0%",
       {},
       true},
      {"update brings the wall files: the wall starts",
       true,
       false,
       false,
       "updGo",
       [](std::string& message, PlatformProgressFn progress, void* ctx) {
         progress(85, ctx);
         PutWallFiles();
         WriteFile(DataFolder() + QStringLiteral("/from-website"), "1\n");
         message = "The wall files are on this Mac.";
         return true;
       },
       "The wall files are on this Mac.",
       "The wall files are on this Mac.",
       "100%",
       {"setup", "wall"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(DataFolder()).removeRecursively();
    QDir(TavroFolder() + QStringLiteral("/runtime")).removeRecursively();
    InstallRuntime(c.node, c.marker);
    if (c.wallFiles) PutWallFiles();
    UpdateRig u(!(c.node && c.marker));
    u.page().setSetup(!(c.node && c.marker));
    if (c.node) u.check();
    u.asks.clear();
    if (QByteArray(c.press) == "nodeBtn") {
      u.page().installers().node = c.installer;
    } else {
      u.page().installers().plugin = c.installer;
    }
    u.rig.press(QString::fromLatin1(c.press));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !u.page().installing() && u.asks.size() >= c.asks.size(); }, 30000));
    EXPECT_EQ(u.page().statusText(), QString::fromLatin1(c.status));
    EXPECT_EQ(u.rig.shown(), QString::fromLatin1(c.line));
    EXPECT_EQ(u.page().percentText(), QString::fromLatin1(c.percent));
    EXPECT_EQ(u.asks, c.asks);
    EXPECT_EQ(u.button("updGo")->isVisible(), c.goShown);
    EXPECT_TRUE(u.button("updGo")->isEnabled());
    // The Node button follows the runtime: pressable again after a failure, done after a success.
    EXPECT_EQ(u.button("nodeBtn")->isEnabled(), !PlatformOwnNode());
  }
}

TEST_F(UpdatePage, TheCheckTellsTheHeaderBadgeAndFillsTheChangeList) {
  InstallRuntime(true, true);
  PutWallFiles();
  UpdateRig u(false);
  u.check();
  EXPECT_EQ(u.asks, QStringList {"badge UPDATE AVAILABLE. CLICK TO UPDATE"});
  EXPECT_EQ(u.page().statusText(), QStringLiteral("Update available"));
  EXPECT_EQ(u.page().latestText(), QStringLiteral("Latest  0.90.0"));
  EXPECT_EQ(u.page().notesText(), QStringLiteral("Added - Wheel"));
  EXPECT_TRUE(u.button("updGo")->isVisible());

  // The service gone: the badge is hidden, and so is the Update button.
  service.reset();
  u.asks.clear();
  u.check();
  EXPECT_EQ(u.asks, QStringList {"badge hidden"});
  EXPECT_EQ(u.page().statusText(), QStringLiteral("Could not reach the update server."));
  EXPECT_FALSE(u.button("updGo")->isVisible());
  // Nothing went through the booth link.
  EXPECT_TRUE(u.rig.link.sent.isEmpty());
}
