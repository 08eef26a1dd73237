#include "plugin/QuizFolder.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <mutex>

namespace {

// The server's own list of the quiz (written whole, atomically, on every
// change): its top-level "mediaDir" is the folder the booth chose.
constexpr const char* kQuizFile = "/quiz-own.json";
// Larger files are not the server's list; they are left alone.
constexpr long long kQuizFileMax = 16LL * 1024 * 1024;

struct Seen {
  std::string path;
  long long size = -1;
  long long mtimeNs = -1;
  std::string folder;
};

std::mutex gMu;
Seen gSeen;

}  // namespace

std::string QuizMediaFolder(const std::string& dataDir) {
  if (dataDir.empty()) return "";
  const std::string path = dataDir + kQuizFile;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kQuizFileMax) return "";
  const long long mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  std::lock_guard<std::mutex> lk(gMu);
  if (gSeen.path == path && gSeen.size == st.st_size && gSeen.mtimeNs == mtimeNs) return gSeen.folder;
  QFile f(QString::fromStdString(path));
  std::string folder;
  if (f.open(QIODevice::ReadOnly)) {
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    const QString dir = doc.object().value(QStringLiteral("mediaDir")).toString();
    // Only an absolute folder counts; "/" alone would open every file.
    if (dir.startsWith(QLatin1Char('/')) && dir.size() > 1) folder = dir.toStdString();
  }
  gSeen = Seen{path, static_cast<long long>(st.st_size), mtimeNs, folder};
  return folder;
}
