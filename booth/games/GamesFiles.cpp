// Checks of the files and folders the wall server names.
#include "booth/games/GamesFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Checked(const QString& folder, const QString& path, MacEntryKind kind, const QString& suffix) {
  if (folder.isEmpty() || path.isEmpty()) return {};
  // canonicalFilePath() resolves links and is empty for a path that does not exist, so a missing
  // folder or entry ends in "".
  const QString root = QFileInfo(folder).canonicalFilePath();
  if (root.isEmpty() || !QFileInfo(root).isDir()) return {};
  const QString real = QFileInfo(path).canonicalFilePath();
  // The added "/" keeps out siblings that share a beginning: with root /a/songs, /a/songs2/x is
  // refused, and so is /a/songs itself.
  if (real.isEmpty() || !real.startsWith(root + QLatin1Char('/'))) return {};
  const QFileInfo info(real);
  if (kind == MacEntryKind::Folder) return info.isDir() ? real : QString();
  if (!info.isFile()) return {};
  // suffix() has no dot, so callers pass "pdf", not ".pdf".
  if (!suffix.isEmpty() && info.suffix().compare(suffix, Qt::CaseInsensitive) != 0) return {};
  return real;
}

}  // namespace

QString MacNamedIn(const QString& folder, const QString& name, MacEntryKind kind, const QString& suffix) {
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QLatin1String("..")) || name.contains(QChar(0)))
    return {};
  return Checked(folder, folder + QLatin1Char('/') + name, kind, suffix);
}

QString MacPathIn(const QString& folder, const QString& path, MacEntryKind kind, const QString& suffix) {
  if (path.contains(QLatin1Char('\\')) || path.contains(QChar(0))) return {};
  // Compared part by part, so a name like "a..b.mp3" passes here, whereas MacNamedIn refuses it.
  for (const QString& part : path.split(QLatin1Char('/')))
    if (part == QLatin1String("..")) return {};
  if (!QDir::isAbsolutePath(path)) return {};
  return Checked(folder, path, kind, suffix);
}
