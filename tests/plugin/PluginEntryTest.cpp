// The factory entry, plug-in information and icon, the load log, the booth
// calls and the life of the poll thread.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <regex>
#include <thread>

#include "PrivateServerPort.h"
#include "platform/ServerControl.h"
#include "plugin/PluginTestSupport.h"
#include "plugin/VideoWallPluginMac.h"

// Declared with C linkage so that the call binds to the plain, unmangled name of the entry.
extern "C" HRESULT DllGetClassObject(const VdjGuid* classId, const VdjGuid* interfaceId, void** object);

namespace {

// Stands in for the booth window. The functions are static because BoothCalls takes plain function
// pointers, so their record is shared by all tests and has to be cleared in SetUp. Window returns
// a recognisable marker and is not recorded.
struct BoothRecorder {
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  static void Ensure(const char* a) { Calls().push_back(std::string("ensure ") + a); }
  static void Reload(const char* a) { Calls().push_back(std::string("reload ") + a); }
  static void* Window() { return reinterpret_cast<void*>(0x1234); }
  static void Close() { Calls().push_back("close"); }
};

// Every plug-in here serves on a private custom port, so its stops, shutdown
// posts and settings reads never reach a wall running on 8787.
class EntryTest : public ::testing::Test {
 protected:
  TempHome home;
  const uint16_t port = tavro_test::PrivateServerPort();
  // Built from port, which must therefore be declared above it. Mode 2 matters too: in the other
  // modes the plug-in listens on 8787 whatever net_port says.
  const std::string privateLayout = "net_mode=2\nnet_port=" + std::to_string(port) + "\n";
  void SetUp() override {
    BoothRecorder::Calls().clear();
    // Replaced before a test builds its plug-in, so that booth calls land in the recorder.
    PluginBoothCalls() = BoothCalls{&BoothRecorder::Ensure, &BoothRecorder::Reload, &BoothRecorder::Window,
                                    &BoothRecorder::Close};
    home.WriteData("layout.ini", privateLayout);
  }
  std::string LoadLog() { return home.ReadData("load.log"); }
  std::string BoothAddress(uint16_t p) const { return "http://127.0.0.1:" + std::to_string(p) + "/mod"; }
};

// Both ids must match in full: one flipped bit in the last byte, or one in the upper half of
// data1, is enough for a refusal. A refusal leaves the object pointer null and writes nothing to
// the log.
TEST_F(EntryTest, FactoryAnswersOnlyItsOwnIdsAndLogsTheLoad) {
  VdjGuid cls = VdjPluginClassId(), iid = VdjVideoFxInterfaceId();
  void* object = nullptr;
  VdjGuid wrong = iid;
  wrong.data4[7] ^= 1;
  EXPECT_EQ(DllGetClassObject(&cls, &wrong, &object), kVdjNoClass);
  VdjGuid upper = cls;
  upper.data1 |= 1ull << 40;  // the upper half of the 64-bit first field counts
  EXPECT_EQ(DllGetClassObject(&upper, &iid, &object), kVdjNoClass);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(LoadLog(), "");

  ASSERT_EQ(DllGetClassObject(&cls, &iid, &object), kVdjOk);
  ASSERT_NE(object, nullptr);
  const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d pid=\d+ tid=\d+ ver=0\.89\.4 class load\r\n)");
  // regex_match covers the whole text, so the log must hold exactly this one line, ended by CR LF.
  EXPECT_TRUE(std::regex_match(LoadLog(), line)) << LoadLog();
  auto* plugin = static_cast<IVdjPluginVideoFx8*>(object);
  EXPECT_EQ(plugin->OnGetParameterString(11, nullptr, 0), kVdjNotImplemented);
  EXPECT_EQ(plugin->OnAudioSamples(nullptr, 0), kVdjNotImplemented);
  EXPECT_EQ(plugin->Release(), kVdjOk);
  // Releasing an object that was never loaded still closes the booth, and nothing else is asked of
  // it.
  EXPECT_EQ(BoothRecorder::Calls(), std::vector<std::string>{"close"});
}

TEST_F(EntryTest, PluginInfoFlagsAndMouseInterface) {
  VideoWallPluginMac plugin;
  auto* marker = reinterpret_cast<IVdjVideoMouseCallbacks8*>(0x99);
  TVdjPluginInfo8 info{};
  info.flags = 0x10 | 0x4;
  info.mouse = marker;
  ASSERT_EQ(plugin.OnGetPluginInfo(&info), kVdjOk);
  // From the host's 0x14 the 0x10 bit stays, 0x4 is cleared and 0x40000 is added.
  EXPECT_EQ(info.flags, 0x40010u);
  // The cast matters because a base class can lie at a different address from the object itself,
  // and the host needs the address of the mouse interface.
  EXPECT_EQ(info.mouse, static_cast<IVdjVideoMouseCallbacks8*>(&plugin));
  EXPECT_STREQ(info.name, "Tavro Video Wall");
  EXPECT_STREQ(info.author, "TAVRO");
  EXPECT_STREQ(info.version, "0.89.4");
  EXPECT_STREQ(info.description, "Tavro Video Wall: audience chat, photos and QR overlay for the TV");
  EXPECT_EQ(info.bitmap, nullptr);  // no brand mark anywhere

  TVdjPluginInfo8 plain{};
  plain.mouse = marker;
  plugin.OnGetPluginInfo(&plain);
  EXPECT_EQ(plain.flags, 0x40000u);
  EXPECT_EQ(plain.mouse, marker);  // left untouched
  EXPECT_EQ(plugin.OnGetPluginInfo(nullptr), kVdjFail);
  std::string log = LoadLog();
  EXPECT_NE(log.find(" OnGetPluginInfo enter\r\n"), std::string::npos);
  EXPECT_NE(log.find(" OnGetPluginInfo ok\r\n"), std::string::npos);
}

// The image is cropped to its visible part and the longer side becomes 64. In the second case the
// 50 by 200 area gives 16 by 64, though the whole image is square. Small images are enlarged: 40
// by 20 becomes 64 by 32.
TEST_F(EntryTest, IconIsTheVisibleMarkScaledTo64AndMadeAgainWhenDeleted) {
  struct Case {
    int w, h;
    QRect visible;  // opaque part; the rest transparent
    int iconW, iconH;
  } cases[] = {
      {2000, 500, QRect(0, 0, 2000, 500), 64, 16},
      {300, 300, QRect(100, 50, 50, 200), 16, 64},
      {40, 20, QRect(), 64, 32},  // fully transparent: the whole image
  };
  std::filesystem::create_directories(home.DataDir() + "/brand");
  for (const Case& c : cases) {
    QImage mark(c.w, c.h, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    // QRect::bottom() is the last row inside the rectangle, hence the <=. An empty rectangle
    // paints nothing and leaves the image transparent.
    for (int y = c.visible.top(); y <= c.visible.bottom() && !c.visible.isNull(); ++y)
      for (int x = c.visible.left(); x <= c.visible.right(); ++x) mark.setPixelColor(x, y, QColor(200, 10, 10));
    ASSERT_TRUE(mark.save(QString::fromStdString(home.DataDir() + "/brand/tavro-mark.png")));
    ::unlink((home.DataDir() + "/plugin-mark.png").c_str());
    // A new plug-in for each case, created after the old icon was deleted, so the icon has to come
    // from the mark just saved.
    VideoWallPluginMac plugin;
    TVdjPluginInfo8 info{};
    plugin.OnGetPluginInfo(&info);
    ASSERT_NE(info.bitmap, nullptr);
    EXPECT_EQ(std::string(info.bitmap), home.DataDir() + "/plugin-mark.png");
    QImage icon(QString::fromUtf8(info.bitmap));
    EXPECT_EQ(icon.width(), c.iconW);
    EXPECT_EQ(icon.height(), c.iconH);
    if (c.visible.isNull()) {
      // With nothing visible to draw, the icon shows its dark background colour.
      EXPECT_EQ(icon.pixelColor(0, 0), QColor(18, 18, 26));
    }
  }
}

TEST_F(EntryTest, LoadDeclaresTheButtonAndTheButtonOpensTheBooth) {
  ScriptedHost host;
  VideoWallPluginMac plugin;
  plugin.host = &host;
  // Set before OnLoad, which starts the thread that uses it. The short sleep lets the thread
  // notice a stop quickly.
  plugin.pollSleep = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
  EXPECT_EQ(plugin.OnLoad(), kVdjOk);
  ASSERT_EQ(host.declared.size(), 1u);
  EXPECT_EQ(host.declared[0].id, 11);
  EXPECT_EQ(host.declared[0].type, 0);
  EXPECT_EQ(host.declared[0].name, "Open moderator");
  EXPECT_EQ(host.declared[0].shortName, "Mod");
  EXPECT_EQ(host.declared[0].def, 0.0f);
  EXPECT_TRUE(plugin.Running());
  EXPECT_NE(LoadLog().find(" OnLoad ok\r\n"), std::string::npos);

  EXPECT_EQ(plugin.OnParameter(7), kVdjOk);
  // Only parameter 11, the declared button, opens the booth; another id is accepted without
  // effect.
  EXPECT_TRUE(BoothRecorder::Calls().empty());
  EXPECT_EQ(plugin.OnParameter(11), kVdjOk);
  EXPECT_EQ(BoothRecorder::Calls(), std::vector<std::string>{"ensure " + BoothAddress(port)});
  TVdjPluginInterface8 ui{};
  // Filled with junk so the test can tell that data and size are really reset.
  ui.data = &ui;
  ui.size = 5;
  EXPECT_EQ(plugin.OnGetUserInterface(&ui), kVdjOk);
  EXPECT_EQ(ui.kind, 2);
  EXPECT_EQ(ui.data, nullptr);
  EXPECT_EQ(ui.size, 0);
  EXPECT_EQ(ui.window, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(plugin.OnGetUserInterface(nullptr), kVdjFail);
  plugin.OnStop();
}

// The restart stops the server on the old (private) port and starts one on
// the new port. Starting is not allowed in this test, so a move to 8787 or
// 9000 starts nothing there and sweeps nothing there; the server control is
// put back on the private port before the plug-in's own stop.
TEST_F(EntryTest, RestartFromBoothMovesToTheAskedPort) {
  const int p = port;
  // The mode is limited to 0 to 2, so 5 becomes 2 and -4 becomes 0. The asked port is taken only
  // in mode 2 and only if it is not 0; otherwise the fixture's port stays in the settings, even
  // when it is not the one listened on.
  struct Case {
    int mode, port;
    int wantMode, wantPort;
  } cases[] = {
      {5, 9000, 2, 9000},
      {2, 0, 2, p},
      {1, 9100, 1, p},
      {-4, 9100, 0, p},
  };
  PlatformAllowServer(false);
  for (const Case& c : cases) {
    // Cleared for each case because the check below looks at the first call, and the previous
    // plug-in may have left a close behind.
    BoothRecorder::Calls().clear();
    VideoWallPluginMac plugin;
    plugin.LoadLayout();
    plugin.RestartFromBooth(c.mode, c.port);
    WallSettings s = plugin.SettingsSnapshot();
    EXPECT_EQ(s.netMode, c.wantMode) << c.mode;
    EXPECT_EQ(s.netPort, c.wantPort) << c.mode;
    const uint16_t listen = c.wantMode == 2 ? static_cast<uint16_t>(c.wantPort) : 8787;
    EXPECT_EQ(plugin.ListenPort(), listen);
    EXPECT_EQ(PlatformListenPort(), listen);
    EXPECT_EQ(BoothRecorder::Calls().front(), "reload " + BoothAddress(listen));
    PlatformSetListenPort(port);
  }
}

TEST_F(EntryTest, RacingStartsNeverCreateTwoPollThreads) {
  VideoWallPluginMac plugin;
  plugin.LoadLayout();
  plugin.pollSleep = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  for (int round = 0; round < 8; ++round) {
    plugin.OnStop();
    // OnStop doesn't promise that the thread is already gone, so each round waits for its end
    // before the eight callers race to start it. In the first round nothing has run yet, and that
    // has to count as ended too.
    WaitUntil([&] { return plugin.Ended(); });
    ASSERT_TRUE(plugin.Ended());
    std::vector<std::thread> callers;
    for (int t = 0; t < 8; ++t) callers.emplace_back([&] { plugin.StartServerAndPoll(); });
    for (auto& t : callers) t.join();
    EXPECT_TRUE(plugin.Running());
  }
  plugin.OnStop();
}

TEST_F(EntryTest, ADrawAfterTheThreadEndedStartsItAgain) {
  VideoWallPluginMac plugin;
  plugin.LoadLayout();
  plugin.pollSleep = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  plugin.StartServerAndPoll();
  plugin.OnStop();
  WaitUntil([&] { return plugin.Ended(); });
  ASSERT_TRUE(plugin.Ended());
  plugin.OnDraw();  // running clear: nothing restarts
  EXPECT_TRUE(plugin.Ended());
  // Sets up a thread that has ended while the plug-in is still meant to run. This is the state in
  // which a draw starts it again.
  plugin.SetRunning(true);
  plugin.OnDraw();
  EXPECT_FALSE(plugin.Ended());
  plugin.OnStop();
}

}  // namespace
