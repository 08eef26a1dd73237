#pragma once
// Shared set-up of the booth tests: a private home folder per test program,
// emptied of the booth's files before each case, and the booth released after
// it.
#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace boothtest {

inline QString Home() { return QDir::homePath(); }
inline QString TavroFolder() { return Home() + QStringLiteral("/Library/Application Support/TAVRO"); }
inline QString DataFolder() { return TavroFolder() + QStringLiteral("/video-wall"); }

inline void WriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
  f.close();
  if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    gPort = 8787;
  }
  void TearDown() override {
    MacCloseStep();
    MacSetCodeBundle(QString());
  }
};

}  // namespace boothtest
