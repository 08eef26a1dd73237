/*
 * Finds the picture behind a post and shows it in a single window. MacShowRowPhoto first tries to
 * load the image from the reference itself and otherwise fetches it from the uploads path; both
 * ways end in MacPresentPhoto, which replaces the window opened before. gPhotoWindow holds the
 * current window between calls.
 */
#include "booth/queue/PhotoWindow.h"

#include "booth/BoothCommon.h"
#include "booth/BoothPhrases.h"
#include "booth/link/BoothLink.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/BoothVoice.h"

#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A QPointer turns null when the window is destroyed, so a later call does not touch a deleted
// dialog.
QPointer<QWidget> gPhotoWindow;

// Shows an image scaled to fit its label, keeping its proportions.
class MacPhotoView : public QLabel {
 public:
  explicit MacPhotoView(const QImage& image) : _image(image) {
    setAlignment(Qt::AlignCenter);
    // A label's minimum size otherwise follows its pixmap; this lets the layout make it smaller
    // than the picture.
    setMinimumSize(1, 1);
  }

 protected:
  // Each resize scales the kept original, not the previous pixmap, so quality is not lost step by
  // step.
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    if (!_image.isNull())
      setPixmap(QPixmap::fromImage(_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }

 private:
  QImage _image;
};

}  // namespace

QWidget* MacPhotoWindow() { return gPhotoWindow; }

void MacPresentPhoto(MacBoothVoice& voice, const QImage& image) {
  if (image.isNull()) {
    voice.say(QStringLiteral("No photo on this post."));
    return;
  }
  double w = image.width(), h = image.height();
  if (w < 2 || h < 2) {
    w = 640;
    h = 480;
  }
  // The 1.0 keeps small pictures from being enlarged. A 3000 x 2000 image gets min(0.3, 0.35, 1) =
  // 0.3 and a 900 x 600 window; a 100 x 100 one keeps its scale but gets the minimum window of 240
  // x 180.
  const double s = std::min({900.0 / w, 700.0 / h, 1.0});
  const QSize content(static_cast<int>(std::max(w * s, 240.0)), static_cast<int>(std::max(h * s, 180.0)));
  if (gPhotoWindow) {
    gPhotoWindow->close();
    delete gPhotoWindow;
  }
  auto* window = new QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  window->setWindowTitle(QStringLiteral("Photo"));
  MacPaintBackground(window, MacQueueDark());
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new MacPhotoView(image));
  window->setFixedSize(content);
  MacDirectWindow(window);
  gPhotoWindow = window;
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - QPoint(content.width() / 2, content.height() / 2));
  window->show();
  window->raise();
  window->activateWindow();
  voice.show(QString());
}

void MacShowRowPhoto(MacBoothLink& link, MacBoothVoice& voice, const std::optional<MacRow>& row) {
  const QString reference = row ? row->photo : QString();
  if (reference.isEmpty()) {
    voice.say(QStringLiteral("No photo on this post."));
    return;
  }
  const QImage local = MacImageFromPhoto(reference);
  if (!local.isNull()) {
    MacPresentPhoto(voice, local);
    return;
  }
  // Only the local wall server's own uploads are fetched, by file name.
  const QString name = MacPhotoFileName(reference);
  // Encoding keeps the name a single path segment: "a b.jpg" becomes "a%20b.jpg", and a slash
  // becomes "%2F".
  const QString path = QStringLiteral("/uploads/%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(name)));
  // The full address is built only to check that it parses; the link gets the path alone.
  if (name.isEmpty() || !QUrl(QStringLiteral("http://127.0.0.1%1").arg(path), QUrl::StrictMode).isValid()) {
    voice.say(QStringLiteral("No photo on this post."));
    return;
  }
  voice.say(QStringLiteral("Opening photo…"));
  // The answer comes later, so the voice held by reference must still exist then. A missing body
  // is treated as empty data.
  link.fetch(path, [&voice](const std::optional<QByteArray>& body) {
    MacPresentPhoto(voice, MacImageFromData(body.value_or(QByteArray())));
  });
}
