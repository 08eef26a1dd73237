// The booth's folders under the tests' private HOME, and small file helpers.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace boothfiles {

// Qt takes this from HOME, so the paths below follow the folder the test main puts there.
inline QString Home() { return QDir::homePath(); }
inline QString TavroFolder() { return Home() + QStringLiteral("/Library/Application Support/TAVRO"); }
inline QString DataFolder() { return TavroFolder() + QStringLiteral("/video-wall"); }

inline void WriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  // QFile creates no folders, so the parent path has to exist before the open.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
  f.close();
  if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// An empty result means an empty file or one that could not be opened.
inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace boothfiles
