// The hosts: exported functions from other threads, the moderator
// application started from the bundle, the single instance and the port
// hand-over, and window placement.
#include "BoothTestSupport.h"
#include "BoothProbe.h"
#include "booth/BoothExports.h"
#include "booth/ModeratorApp.h"
#include "standin/darwin/DistributedNotify.h"
#include "standin/darwin/RunningApps.h"

#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <atomic>
#include <thread>

using namespace boothtest;

namespace {

const QString kBuiltApp = QStringLiteral(TAVRO_OUT_DIR "/Tavro Moderator.app");

void OnOtherThread(const std::function<void()>& fn) {
  std::thread t(fn);
  t.join();
}

std::vector<DarwinRunningApp> Moderators() { return DarwinRunningApplications("invalid.tavro.moderator"); }

// The pid of the one moderator application running, or 0 (with a failure
// that says how many run) when there is not exactly one.
pid_t OnlyModerator() {
  const std::vector<DarwinRunningApp> apps = Moderators();
  EXPECT_EQ(apps.size(), size_t(1)) << "moderator applications running";
  return apps.size() == 1 ? apps.front().pid : 0;
}

QByteArray ProcFile(pid_t pid, const char* name) {
  return ReadFile(QStringLiteral("/proc/%1/%2").arg(pid).arg(QString::fromLatin1(name)));
}

// Whether another process holds moderator.lock; tries without keeping it.
bool LockHeldElsewhere() {
  const QByteArray path = (MacModeratorFolder() + QStringLiteral("/moderator.lock")).toLocal8Bit();
  const int fd = open(path.constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (free) flock(fd, LOCK_UN);
  close(fd);
  return !free;
}

// The process that holds moderator.lock, as the kernel's list of locks names
// it; 0 when nobody holds it.
pid_t LockHolder() {
  struct stat st {};
  if (stat((MacModeratorFolder() + QStringLiteral("/moderator.lock")).toLocal8Bit().constData(), &st) != 0) return 0;
  // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF", the device in hex.
  const QByteArray file = QStringLiteral("%1:%2:%3")
                              .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                              .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                              .arg(st.st_ino)
                              .toLatin1();
  for (const QByteArray& line : ReadFile(QStringLiteral("/proc/locks")).split('\n')) {
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() >= 6 && f[1] == "FLOCK" && f[4].toInt() > 0 && f[5] == file) return f[4].toInt();
  }
  return 0;
}

bool CopyTree(const QString& from, const QString& to) {
  return QProcess::execute(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), from, to}) == 0;
}

}  // namespace

class Hosts : public BoothTest {
 protected:
  void TearDown() override {
    MacCloseStep();
    for (const auto& app : Moderators()) DarwinForceTerminate(app.pid);
    BoothTest::TearDown();
  }
  // A plug-in bundle of our own in the home folder, with or without a copy
  // of the built moderator application in its resources.
  QString MakePluginBundle(bool withApp) {
    const QString bundle = Home() + QStringLiteral("/Plugins/Tavro Video Wall.bundle");
    QDir(bundle).removeRecursively();
    QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
    if (withApp) {
      EXPECT_TRUE(QFileInfo::exists(kBuiltApp + QStringLiteral("/Contents/MacOS/Tavro Moderator")));
      EXPECT_TRUE(CopyTree(kBuiltApp, bundle + QStringLiteral("/Contents/Resources/Tavro Moderator.app")));
    }
    MacSetCodeBundle(bundle);
    return bundle;
  }
};

TEST_F(Hosts, EnsureFromAnotherThreadOpensTheWindowInProcessWithoutTheApp) {
  MakePluginBundle(false);
  EXPECT_EQ(MacBoothWindow(), nullptr);
  OnOtherThread([] { MacBoothEnsure("http://127.0.0.1:9123/mod"); });
  BOOTH_TRY(MacBoothWindow() != nullptr);
  EXPECT_EQ(gPort, 9123);
  auto* window = static_cast<QWidget*>(MacBoothWindow());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Tavro Moderator"));
  EXPECT_TRUE(window->isVisible());
  MacBoothController* first = MacBooth();

  // Addresses without a port keep the port and still show the booth.
  for (const char* address : {static_cast<const char*>(nullptr), "", "not a url", "http://127.0.0.1/mod"}) {
    window->hide();
    OnOtherThread([address] { MacBoothReload(address); });
    BOOTH_TRY(window->isVisible());
    EXPECT_EQ(gPort, 9123) << (address ? address : "null");
  }
  EXPECT_EQ(MacBooth(), first);

  // The close button only hides the booth.
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(MacBoothWindow(), window);

  OnOtherThread([] { MacBoothClose(); });
  BOOTH_TRY(MacBoothWindow() == nullptr);
  EXPECT_EQ(MacBooth(), nullptr);
  OnOtherThread([] { MacBoothEnsure("http://127.0.0.1:9124/mod"); });
  BOOTH_TRY(MacBoothWindow() != nullptr);
  EXPECT_NE(MacBooth(), nullptr);
  EXPECT_EQ(gPort, 9124);
}

TEST_F(Hosts, MainThreadWorkRunsAtOnceThereAndQueuedFromElsewhere) {
  int ran = 0;
  MacOnMain([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  std::atomic<bool> onMain {false};
  OnOtherThread([&] {
    MacOnMain([&] { onMain = QThread::currentThread() == qApp->thread(); ++ran; });
  });
  EXPECT_EQ(ran, 1);  // queued, not run on the calling thread
  BOOTH_TRY(ran == 2);
  EXPECT_TRUE(onMain);
  MacOnMain(nullptr);
}

TEST_F(Hosts, EnsureOnTheMainThreadIsDoneOnReturn) {
  MakePluginBundle(false);
  MacBoothEnsure("http://127.0.0.1:9200/mod");
  EXPECT_NE(MacBoothWindow(), nullptr);
  EXPECT_EQ(gPort, 9200);
}

TEST_F(Hosts, PluginStartsTheModeratorAppThenOnlyNotifiesIt) {
  MakePluginBundle(true);
  ASSERT_TRUE(Moderators().empty());
  OnOtherThread([] { MacBoothEnsure("http://127.0.0.1:9301/mod"); });
  BOOTH_TRY_FOR(Moderators().size() == size_t(1), 10000);
  const pid_t pid = OnlyModerator();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(MacBoothWindow(), nullptr);  // the application hosts the booth
  // The started copy holds the single-instance lock.
  BOOTH_TRY_FOR(LockHeldElsewhere(), 10000);
  ASSERT_NE(MacBooth(), nullptr);
  EXPECT_TRUE(In(MacBooth())._helperOn);
  // The port is the only argument and is in the environment too.
  const QList<QByteArray> argv = ProcFile(pid, "cmdline").split('\0');
  ASSERT_GE(argv.size(), 2);
  EXPECT_EQ(argv[1], QByteArray("9301"));
  EXPECT_TRUE(ProcFile(pid, "environ").split('\0').contains(QByteArray("TAVRO_GUEST_PORT=9301")));

  // While it runs, later calls only tell it the new port.
  OnOtherThread([] { MacBoothEnsure("http://127.0.0.1:9302/mod"); });
  BOOTH_TRY(gPort == 9302);
  QTest::qWait(300);
  EXPECT_EQ(OnlyModerator(), pid);

  // After it quits the next call starts it again.
  DarwinForceTerminate(pid);
  BOOTH_TRY(Moderators().empty());
  OnOtherThread([] { MacBoothEnsure("http://127.0.0.1:9303/mod"); });
  BOOTH_TRY_FOR(Moderators().size() == size_t(1), 10000);
  const pid_t again = OnlyModerator();
  ASSERT_GT(again, 0);
  EXPECT_NE(again, pid);
  // The new copy stays up: it takes the lock once the ended one let go of it.
  BOOTH_TRY_FOR(LockHolder() == again, 10000);
  EXPECT_EQ(OnlyModerator(), again);

  // Closing ends the application and the booth.
  OnOtherThread([] { MacBoothClose(); });
  BOOTH_TRY_FOR(Moderators().empty(), 10000);
  BOOTH_TRY(MacBooth() == nullptr);
}

TEST_F(Hosts, AppWithAnotherIdentifierOrNotExecutableOpensInProcess) {
  const QString bundle = MakePluginBundle(true);
  const QString app = bundle + QStringLiteral("/Contents/Resources/Tavro Moderator.app");
  QByteArray plist = ReadFile(app + QStringLiteral("/Contents/Info.plist"));
  plist.replace("invalid.tavro.moderator", "invalid.someone.else");
  WriteFile(app + QStringLiteral("/Contents/Info.plist"), plist);
  MacBoothEnsure("http://127.0.0.1:9401/mod");
  EXPECT_NE(MacBoothWindow(), nullptr);
  EXPECT_FALSE(In(MacBooth())._helperOn);
  QTest::qWait(200);
  EXPECT_TRUE(Moderators().empty());
  MacCloseStep();

  plist.replace("invalid.someone.else", "invalid.tavro.moderator");
  WriteFile(app + QStringLiteral("/Contents/Info.plist"), plist);
  QFile exe(app + QStringLiteral("/Contents/MacOS/Tavro Moderator"));
  exe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  MacBoothEnsure("http://127.0.0.1:9402/mod");
  EXPECT_NE(MacBoothWindow(), nullptr);
}

TEST_F(Hosts, SecondLaunchHandsThePortToTheRunningCopy) {
  MakePluginBundle(false);
  // This process plays the running copy: it holds the lock and listens.
  ASSERT_TRUE(MacModeratorTakeLock());
  EXPECT_FALSE(MacModeratorTakeLock());  // a second holder is refused
  MacModeratorStart(9501);
  BOOTH_TRY(MacBoothWindow() != nullptr);
  EXPECT_EQ(gPort, 9501);

  QProcess second;
  second.start(kBuiltApp + QStringLiteral("/Contents/MacOS/Tavro Moderator"), {QStringLiteral("--port"), QStringLiteral("9502")});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  const QList<QByteArray> line = ReadFile(MacPortFile()).trimmed().split(' ');
  ASSERT_EQ(line.size(), 2);
  EXPECT_EQ(line[1], QByteArray("9502"));
  const double stamp = line[0].toDouble();
  EXPECT_NEAR(stamp, double(QDateTime::currentMSecsSinceEpoch()), 60000.0);
  BOOTH_TRY(gPort == 9502);
}

TEST_F(Hosts, LaunchWhileTheLastCopyEndsOpensOnceItLetsGoOfTheLock) {
  MakePluginBundle(false);
  QDir().mkpath(MacModeratorFolder());
  const QByteArray lock = (MacModeratorFolder() + QStringLiteral("/moderator.lock")).toLocal8Bit();
  ASSERT_TRUE(DarwinNotifyFolder().size() > 0 && QDir().mkpath(QString::fromStdString(DarwinNotifyFolder())));
  const std::string socketPath = DarwinNotifyFolder() + "/999998.sock";
  for (const QStringList& args : {QStringList {QStringLiteral("--port"), QStringLiteral("9521")}, QStringList {}}) {
    // This process plays a copy that is ending: it still holds the lock and
    // its socket still takes connections, but nothing reads or answers them.
    const int held = open(lock.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    unlink(socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    QProcess next;
    next.start(kBuiltApp + QStringLiteral("/Contents/MacOS/Tavro Moderator"), args);
    ASSERT_TRUE(next.waitForStarted(10000));
    const pid_t started = static_cast<pid_t>(next.processId());
    // The new copy finds the lock held and tells the running copy; the
    // ending one takes nothing. Once it lets go, the new copy opens.
    const auto connected = [listener] {
      pollfd p {listener, POLLIN, 0};
      return poll(&p, 1, 0) == 1;
    };
    BOOTH_TRY_FOR(connected(), 10000);
    close(held);
    BOOTH_TRY_FOR(LockHolder() == started, 10000);
    EXPECT_EQ(next.state(), QProcess::Running) << args.join(' ').toStdString();
    next.kill();
    next.waitForFinished(10000);
    close(listener);
    unlink(socketPath.c_str());
  }
}

TEST_F(Hosts, LaunchWithoutAPortOnlyBringsTheRunningCopyBack) {
  MakePluginBundle(false);
  MacModeratorTakeLock();  // this process plays the running copy
  ASSERT_TRUE(LockHeldElsewhere());
  MacModeratorStart(9551);
  BOOTH_TRY(MacBoothWindow() != nullptr);
  auto* window = static_cast<QWidget*>(MacBoothWindow());
  gPort = 9999;  // a port handed over meanwhile
  window->hide();
  QProcess again;
  again.start(kBuiltApp + QStringLiteral("/Contents/MacOS/Tavro Moderator"), {});
  ASSERT_TRUE(again.waitForFinished(10000));
  EXPECT_EQ(again.exitCode(), 0);
  BOOTH_TRY(window->isVisible());
  EXPECT_EQ(gPort, 9551);  // the command line's port, as a click on the icon
  EXPECT_FALSE(QFileInfo::exists(MacPortFile()));
}

TEST_F(Hosts, NotifiedPortsOutsideTheRangeAreIgnored) {
  MakePluginBundle(false);
  MacModeratorStart(9601);
  BOOTH_TRY(gPort == 9601);
  for (const char* info : {"{\"port\":0}", "{\"port\":70000}", "{\"port\":\"9700\"}", "{\"port\":9700.5}", "{}"})
    DarwinPostNotification("invalid.tavro.moderator.port", info);
  DarwinPostNotification("invalid.tavro.moderator.port", "{\"port\":9602}");
  BOOTH_TRY(gPort == 9602);
  QTest::qWait(100);
  EXPECT_EQ(gPort, 9602);
}

TEST_F(Hosts, PlacementFitsTheAreaUntilTheUserResizes) {
  MakePluginBundle(false);
  MacBoothEnsure("http://127.0.0.1:9701/mod");
  auto* window = static_cast<QWidget*>(MacBoothWindow());
  ASSERT_NE(window, nullptr);
  QTest::qWait(400);
  const QRect vis = window->screen()->availableGeometry();
  QRect area = vis.adjusted(12, 12, -12, -12);
  if (area.width() < 200 || area.height() < 200) area = vis;
  const QRect frame = window->frameGeometry();
  EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  // The preferred content of 1020 x 720, with the window frame, cut to the area.
  const int frameW = frame.width() - window->width();
  const int frameH = frame.height() - window->height();
  EXPECT_EQ(frame.width(), std::min(1020 + frameW, area.width()));
  EXPECT_EQ(frame.height(), std::min(720 + frameH, area.height()));
  // New windows start at the lower-left corner of the area.
  EXPECT_EQ(frame.left(), area.left());
  EXPECT_EQ(frame.bottom(), area.bottom());

  // Moved outside, it is put back inside.
  window->move(area.right() + 300, area.top());
  QTest::qWait(50);
  MacPlaceAboveDock(window);
  EXPECT_TRUE(area.contains(window->frameGeometry()));

  // Once the user dragged an edge, placements keep the user's size.
  MacBooth()->windowWillStartLiveResize();
  window->resize(700, 460);
  MacPlaceAboveDock(window);
  QTest::qWait(400);
  EXPECT_EQ(window->size(), QSize(700, 460));
  EXPECT_LE(window->maximumWidth(), area.width());
}
