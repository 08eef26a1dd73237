// The Darwin layer's running applications, launching and user-only
// notifications, as the booth's hosts use them.
#include "BoothTestSupport.h"
#include "standin/darwin/DistributedNotify.h"
#include "standin/darwin/Launch.h"
#include "standin/darwin/ProcessPath.h"
#include "standin/darwin/RunningApps.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace boothtest;

namespace {

QString MakeApp(const QString& name, const QByteArray& identifier) {
  const QString app = Home() + QStringLiteral("/Apps/") + name + QStringLiteral(".app");
  WriteFile(app + QStringLiteral("/Contents/Info.plist"),
            "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>CFBundleIdentifier</key>\n\t<string>" +
                identifier + "</string>\n\t<key>CFBundleExecutable</key>\n\t<string>runner</string>\n</dict>\n</plist>\n");
  // A copy of a real program, so that /proc names the bundle as its path.
  QFile::remove(app + QStringLiteral("/Contents/MacOS/runner"));
  QDir().mkpath(app + QStringLiteral("/Contents/MacOS"));
  EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), app + QStringLiteral("/Contents/MacOS/runner")));
  return app;
}

}  // namespace

class DarwinLayer : public BoothTest {};

TEST_F(DarwinLayer, BundlePathsAndPropertyLists) {
  EXPECT_EQ(DarwinBundleOfExecutable("/x/Tavro Moderator.app/Contents/MacOS/Tavro Moderator"),
            "/x/Tavro Moderator.app");
  EXPECT_EQ(DarwinBundleOfExecutable("/x/W.bundle/Contents/MacOS/W"), "/x/W.bundle");
  EXPECT_EQ(DarwinBundleOfExecutable("/usr/bin/sleep"), "");
  EXPECT_EQ(DarwinBundleOfExecutable("/x/Folder/Contents/MacOS/exe"), "");
  EXPECT_EQ(DarwinBundleOfExecutable("/x/A.app/Contents/MacOS/sub/exe"), "");
  const QString app = MakeApp(QStringLiteral("Odd"), "a&amp;b.&lt;id&gt;");
  EXPECT_EQ(DarwinInfoPlistString(app.toStdString(), "CFBundleIdentifier"), "a&b.<id>");
  EXPECT_EQ(DarwinInfoPlistString(app.toStdString(), "Missing"), "");
  EXPECT_EQ(DarwinBundleExecutable(app.toStdString()), app.toStdString() + "/Contents/MacOS/runner");
}

TEST_F(DarwinLayer, LaunchedAppIsFoundByIdentifierUntilItIsEnded) {
  const QString app = MakeApp(QStringLiteral("Runner"), "invalid.test.runner");
  ASSERT_TRUE(DarwinRunningApplications("invalid.test.runner").empty());
  const DarwinLaunchResult launched =
      DarwinOpenApplication(app.toStdString(), {"30"}, {{"TAVRO_GUEST_PORT", "9000"}, {"HOME", Home().toStdString()}});
  ASSERT_GT(launched.pid, 0) << launched.error;
  BOOTH_TRY(DarwinRunningApplications("invalid.test.runner").size() == size_t(1));
  EXPECT_EQ(DarwinRunningApplications("invalid.test.runner").front().pid, launched.pid);
  EXPECT_TRUE(DarwinRunningApplications("invalid.other").empty());

  // Another session of the same user (another home folder) is not ours.
  const DarwinLaunchResult elsewhere =
      DarwinOpenApplication(app.toStdString(), {"30"}, {{"HOME", (Home() + QStringLiteral("/elsewhere")).toStdString()}});
  ASSERT_GT(elsewhere.pid, 0);
  QTest::qWait(100);
  EXPECT_EQ(DarwinRunningApplications("invalid.test.runner").size(), size_t(1));

  // Nor is a process whose environment reads empty (as while it is exec'd or
  // exits): its home is unknown, so it is never counted and never signalled.
  const std::string exe = DarwinBundleExecutable(app.toStdString());
  char* const argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("30"), nullptr};
  char* const noEnv[] = {nullptr};
  pid_t bare = 0;
  ASSERT_EQ(posix_spawn(&bare, exe.c_str(), nullptr, nullptr, argv, noEnv), 0);
  BOOTH_TRY(DarwinProcessRunning(bare) && DarwinProcessPath(bare) == exe);
  EXPECT_EQ(DarwinRunningApplications("invalid.test.runner").size(), size_t(1));
  kill(bare, SIGKILL);
  waitpid(bare, nullptr, 0);

  EXPECT_TRUE(DarwinForceTerminate(launched.pid));
  EXPECT_TRUE(DarwinForceTerminate(elsewhere.pid));
  // Reaped in the background: never left as a zombie that counts as running.
  BOOTH_TRY(DarwinRunningApplications("invalid.test.runner").empty());
  BOOTH_TRY(!DarwinProcessRunning(launched.pid));

  const DarwinLaunchResult missing = DarwinOpenApplication((Home() + QStringLiteral("/None.app")).toStdString(), {}, {});
  EXPECT_EQ(missing.pid, 0);
  EXPECT_FALSE(missing.error.empty());
}

// A process's files read while it ends and is reaped: the read is cut short
// (the kernel answers "no such process"), and nothing throws into the plug-in's
// poll thread, which asks the same of a wall that is stopping.
TEST_F(DarwinLayer, ProcessFilesReadWhileTheProcessIsReapedNeverThrow) {
  std::atomic<pid_t> current{0};
  std::atomic<bool> stop{false};
  std::thread reaper([&] {
    while (!stop) {
      char* const argv[] = {const_cast<char*>("/bin/sleep"), const_cast<char*>("0.001"), nullptr};
      pid_t pid = 0;
      if (posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, argv, environ) != 0) continue;
      current = pid;
      waitpid(pid, nullptr, 0);
    }
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  size_t read = 0;
  while (std::chrono::steady_clock::now() < until) {
    const pid_t pid = current;
    EXPECT_NO_THROW(read += DarwinProcessArguments(pid).size());
    EXPECT_NO_THROW(read += DarwinProcessFile(pid, "environ").size());
    EXPECT_NO_THROW(DarwinProcessRunning(pid));
  }
  stop = true;
  reaper.join();
  EXPECT_GT(read, 0u);  // some reads did meet a live process
  EXPECT_TRUE(DarwinProcessFile(current, "cmdline").empty());
  EXPECT_TRUE(DarwinProcessFile(0, "cmdline").empty());
}

TEST_F(DarwinLayer, NotificationsReachObserversAndStaleSocketsAreCleared) {
  std::mutex mutex;
  QStringList got;
  const int token = DarwinAddObserver("invalid.test.note", [&](const std::string& info) {
    std::lock_guard<std::mutex> lock(mutex);
    got << QString::fromStdString(info);
  });
  ASSERT_GT(token, 0);
  // A socket left by a process that ended.
  const std::string stale = DarwinNotifyFolder() + "/999999.sock";
  {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, stale.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
  }
  EXPECT_EQ(DarwinPostNotification("invalid.test.note", "{\"port\":1}"), 1);
  EXPECT_EQ(DarwinPostNotification("invalid.test.other", "{}"), 1);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(stale)));
  BOOTH_TRY([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return got.size() == 1;
  }());
  EXPECT_EQ(got.front(), QStringLiteral("{\"port\":1}"));
  struct stat st {};
  ASSERT_EQ(stat(DarwinNotifyFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  DarwinRemoveObserver(token);
  DarwinPostNotification("invalid.test.note", "{\"port\":2}");
  QTest::qWait(100);
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(got.size(), 1);
}

TEST_F(DarwinLayer, FolderOfAnotherUserIsRefused) {
  const QByteArray oldHome = qgetenv("HOME");
  const QString other = Home() + QStringLiteral("/other-user");
  const QString folder = other + QStringLiteral("/Library/Application Support/TAVRO/notify");
  QDir().mkpath(folder);
  qputenv("HOME", other.toUtf8());
  const bool canChown = chown(folder.toLocal8Bit().constData(), 65534, 65534) == 0;
  const int delivered = DarwinPostNotification("invalid.test.note", "{}");
  qputenv("HOME", oldHome);
  if (!canChown) GTEST_SKIP() << "needs to hand a folder to another user";
  EXPECT_EQ(delivered, 0);
}
