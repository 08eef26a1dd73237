// Photos of posts (found in the night's folders, else fetched from the wall)
// and the wall on or off the TV.
#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/link/BoothLink.h"
#include "booth/link/LinkCommon.h"
#include "booth/queue/PhotoWindow.h"
#include "platform/PlatformMac.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QImageReader>
#include <algorithm>


// Turns a photo reference into a decoded picture and flips the wall switch. MacImageFromPhoto
// takes either a data address, whose base64 part goes straight to MacImageFromData, or a path or
// address that MacPhotoFileName reduces to a bare file name, to be looked up in a list of folders.
// A null QImage answers whatever cannot be found or decoded. The switch changes the shared _wallOn
// and its button first and posts afterwards.
QString MacCutChars(const QString& text, int n) {
  if (n < 0) n = 0;
  if (text.size() <= n) return text;
  int cut = n;
  // The cut must not split a surrogate pair: with n = 1 and a text starting with a two-unit emoji,
  // cut drops to 0 and the result is empty, not half a character.
  if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut);
}

QImage MacImageFromData(const QByteArray& bytes) {
  if (bytes.size() < 32) return {};
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // The reduced size has to be set before read(): a 4000 by 3000 photo comes out as 1600 by 1200.
  // The bound is square, so a later turn by the auto transform still fits it.
  if (size.isValid() && std::max(size.width(), size.height()) > 1600)
    reader.setScaledSize(size.scaled(1600, 1600, Qt::KeepAspectRatio));
  QImage image = reader.read();
  if (image.isNull()) image = QImage::fromData(bytes);
  // A picture only one pixel wide or high counts as no picture.
  if (image.width() > 1 && image.height() > 1) return image;
  return {};
}

QString MacPhotoFileName(const QString& reference) {
  QString path = reference;
  if (path.startsWith(QLatin1String("file:"))) {
    const QString local = QUrl(path).path();
    if (!local.isEmpty()) path = local;
  } else if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
    // Taking only the path keeps a query such as "?v=2" out of the file name.
    path = QUrl(path).path();
  }
  const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  const QString name = path.mid(slash + 1);
  // A reference ending in a slash leaves an empty name. Two dots anywhere refuse the name, so
  // "a..b.jpg" is turned down too.
  if (name.isEmpty() || name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('.'))) return {};
  return name;
}

QImage MacImageFromPhoto(const QString& reference) {
  if (reference.isEmpty()) return {};
  if (reference.startsWith(QLatin1String("data:"))) {
    const int comma = reference.indexOf(QLatin1Char(','));
    if (comma < 0) return {};
    return MacImageFromData(QByteArray::fromBase64(reference.mid(comma + 1).toLatin1()));
  }
  // A reference from the server is never opened as it stands: only its file
  // name is looked up, inside the folders that hold the night's photos.
  const QString name = MacPhotoFileName(reference);
  if (name.isEmpty()) return {};
  QStringList folders;
  const QString album = MacLayoutValue(QStringLiteral("media_dir"));
  if (!album.isEmpty()) folders << album;
  folders << QDir::homePath() + QStringLiteral("/Pictures/TAVRO");
  const QString data = QString::fromStdString(PlatformDataDir());
  if (!data.isEmpty())
    folders << data + QStringLiteral("/uploads") << data << data + QStringLiteral("/server/uploads");
  // Folder order decides between files of the same name, but a file that does not decode does not
  // end the search.
  for (const QString& folder : folders) {
    QFile file(folder + QLatin1Char('/') + name);
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly)) continue;
    const QImage image = MacImageFromData(file.readAll());
    if (!image.isNull()) return image;
  }
  return {};
}

void MacBoothController::presentPhoto(const QImage& image) { MacPresentPhoto(_voice, image); }

void MacBoothController::toggleWall(QWidget*) {
  _wallOn = !_wallOn;
  if (_wall) {
    _wall->setOn(_wallOn);
    MacSetTitle(_wall, _wallOn ? QStringLiteral("Wall on screen") : QStringLiteral("Wall off screen"));
  }
  // The body carries the flipped value, so the post comes last. The next answered poll sets
  // _wallOn again from the wall's own state.
  post(QStringLiteral("/api/night"), {{"action", "screen"}, {"on", _wallOn}});
}

