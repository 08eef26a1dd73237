/*
 * Encodes a solid-colour image of the asked size as PNG in memory and returns the bytes.
 */
#include "LinkSupport.h"

#include <QBuffer>
#include <QImage>

namespace linktest {

QByteArray PngBytes(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 90));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace linktest
