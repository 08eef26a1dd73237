#include "booth/ModeratorApp.h"

#include "booth/BoothCommon.h"
#include "booth/BoothExports.h"
#include "booth/BoothHost.h"
#include "standin/darwin/DistributedNotify.h"
#include "standin/darwin/RunningApps.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int kDefaultPort = 8787;
// How long a new copy waits for an ending copy to let go of the lock.
constexpr int kEndingCopyWaitMs = 5000;

// A port text counts when it begins with a digit.
int PortValue(const QString& text) {
  if (text.isEmpty() || !text.at(0).isDigit()) return kDefaultPort;
  int end = 0;
  while (end < text.size() && text.at(end).isDigit() && end < 10) ++end;
  const qint64 value = text.left(end).toLongLong();
  return (value >= 1 && value <= 65535) ? static_cast<int>(value) : kDefaultPort;
}

QString BoothAddress(int port) { return QStringLiteral("http://127.0.0.1:%1/mod").arg(port); }

void Ensure(int port) { MacBoothEnsure(BoothAddress(port).toUtf8().constData()); }

}  // namespace

const char* const kMacReopenNotification = "invalid.tavro.moderator.reopen";

int MacPortFromArguments(const QStringList& args, bool* named) {
  if (named) *named = true;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args.at(i);
    if (a == QLatin1String("--port") || a == QLatin1String("-p"))
      return i + 1 < args.size() ? PortValue(args.at(i + 1)) : kDefaultPort;
    if (a.startsWith(QLatin1String("--port="))) return PortValue(a.mid(7));
    if (a.startsWith(QLatin1Char('-'))) continue;
    return PortValue(a);
  }
  if (named) *named = false;
  return kDefaultPort;
}

QString MacModeratorFolder() { return QDir::homePath() + QStringLiteral("/Library/Application Support/TAVRO"); }

QString MacPortFile() { return MacModeratorFolder() + QStringLiteral("/moderator.port"); }

bool MacModeratorTakeLock() {
  QDir().mkpath(MacModeratorFolder());
  const QByteArray path = (MacModeratorFolder() + QStringLiteral("/moderator.lock")).toLocal8Bit();
  const int fd = open(path.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return true;  // run without the lock
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // held for the process's life
  const bool taken = errno == EWOULDBLOCK;
  close(fd);
  return !taken;
}

bool MacModeratorWaitForLock(int limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    if (MacModeratorTakeLock()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool MacModeratorHandOver(int port) {
  QDir().mkpath(MacModeratorFolder());
  QSaveFile file(MacPortFile());
  if (file.open(QIODevice::WriteOnly)) {
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
    file.write(QStringLiteral("%1 %2\n").arg(now, 0, 'f', 0).arg(port).toUtf8());
    file.commit();
  }
  const QJsonObject info {{QStringLiteral("port"), port}};
  // The running copy re-opens its booth on the port and comes to the front.
  return DarwinPostNotification(kMacPortNotification, QJsonDocument(info).toJson(QJsonDocument::Compact).toStdString()) > 0;
}

bool MacModeratorReopen() { return DarwinPostNotification(kMacReopenNotification, "{}") > 0; }

void MacModeratorStart(int port) {
  MacApplyDockIcon();
  Ensure(port);
  // A reopen shows the booth on the port of this copy's own command line, not
  // on a port received later.
  DarwinAddObserver(kMacReopenNotification, [port](const std::string&) {
    MacOnMain([port] { Ensure(port); });
  });
  DarwinAddObserver(kMacPortNotification, [](const std::string& json) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    const QJsonValue value = doc.object().value(QStringLiteral("port"));
    if (!value.isDouble()) return;
    const double port = value.toDouble();
    if (port < 1 || port > 65535 || port != std::floor(port)) return;
    const QString address = BoothAddress(static_cast<int>(port));
    MacOnMain([address] { MacBoothEnsure(address.toUtf8().constData()); });
  });
}

int MacModeratorMain(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  bool named = false;
  const int port = MacPortFromArguments(args, &named);
  if (!MacModeratorTakeLock()) {
    // Started again from a launcher with no port: the desktop's way of
    // clicking the running application's icon.
    const bool taken = named ? MacModeratorHandOver(port) : MacModeratorReopen();
    // No running copy took it: the holder is a copy that is ending, which
    // lets go of the lock in a moment. This copy then opens the booth.
    if (taken || !MacModeratorWaitForLock(kEndingCopyWaitMs)) return 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavro Moderator"));
  // Closing the booth window only hides it; the application keeps running.
  QApplication::setQuitOnLastWindowClosed(false);
  MacModeratorStart(port);
  return QApplication::exec();
}
