#pragma once
// Shared set-up of the booth tests: a private home folder per test program,
// emptied of the booth's files before each case, and the booth released after
// it.
#include "BoothFiles.h"
#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

// Waits with events running until the condition holds, up to ms on a steady
// clock, and fails (and ends) the case when it never does. Qt's QTRY_ macros
// report to Qt's own test log, which a gtest case never reads: one that timed
// out returned from the case as if it had passed.
#define BOOTH_TRY_FOR(cond, ms) \
  ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return (cond); }, (ms))) << "waited " << (ms) << " ms for " #cond
#define BOOTH_TRY(cond) BOOTH_TRY_FOR(cond, 10000)

namespace boothtest {

// A loopback port bound for the whole test program but never listening, so a
// booth that polls it is refused at once and never reaches a wall that a
// developer happens to run on the default port.
inline int ClosedPort() {
  static const int port = [] {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return 8787;
    return static_cast<int>(ntohs(a.sin_port));
  }();
  return port;
}

using boothfiles::DataFolder;
using boothfiles::Home;
using boothfiles::ReadFile;
using boothfiles::TavroFolder;
using boothfiles::WriteFile;

// The private Node.js runtime and the installed-update marker: without both
// the booth opens in set-up mode.
inline void InstallRuntime(bool node, bool marker) {
  if (node) WriteFile(TavroFolder() + QStringLiteral("/runtime/node/bin/node"), "#!/bin/sh\n", true);
  if (marker) WriteFile(DataFolder() + QStringLiteral("/from-website"), "1\n");
}

// The phrase packs shipped with the wall files, put where the booth finds them.
inline void InstallLangJson() {
  const QByteArray packs = ReadFile(QStringLiteral(TAVRO_SOURCE_DIR "/wall/web/lang.json"));
  ASSERT_FALSE(packs.isEmpty());
  WriteFile(DataFolder() + QStringLiteral("/web/lang.json"), packs);
  MacLangReset();
}

class BoothTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MacCloseStep();
    QDir(DataFolder()).removeRecursively();
    QDir(TavroFolder() + QStringLiteral("/runtime")).removeRecursively();
    QFile::remove(TavroFolder() + QStringLiteral("/moderator.port"));
    QDir(Home() + QStringLiteral("/.config")).removeRecursively();
    MacLangReset();
    MacSetAppliedLang(QString());
    MacSetCodeBundle(QString());
    gPort = ClosedPort();
    // The update check asks a port where nothing answers, never the real service.
    qputenv("TAVRO_UPDATE_SERVICE", "https://127.0.0.1:1");
  }
  void TearDown() override {
    MacCloseStep();
    MacSetCodeBundle(QString());
  }
};

}  // namespace boothtest
