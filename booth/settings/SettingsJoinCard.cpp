// The Connection page's printed join card: Print QR opens a card window with
// the join link's QR, and its Print button prints that card (to the print
// panel, or to a PDF file when the tab's seam names one).
#include "booth/BoothHost.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/settings/SettingsConnection.h"
#include "booth/settings/SettingsTab.h"

#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <qrcodegen/qrcodegen.hpp>

namespace {

// A black-on-white QR image of the text, `scale` pixels a module with a
// four-module quiet zone; null when the text does not fit a QR code.
QImage QrImage(const QByteArray& text, int scale) {
  try {
    const qrcodegen::QrCode qr = qrcodegen::QrCode::encodeText(text.constData(), qrcodegen::QrCode::Ecc::MEDIUM);
    const int n = qr.getSize();
    const int side = (n + 8) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        if (qr.getModule(x, y)) p.fillRect((x + 4) * scale, (y + 4) * scale, scale, scale, Qt::black);
    return image;
  } catch (const std::exception&) {
    return {};
  }
}

// The join address shown on the join line ("Join link: <address>").
QString JoinAddress(const QLabel* joinLine) {
  QString text = joinLine->text();
  const int colon = text.indexOf(QLatin1String(": "));
  if (colon >= 0) text = text.mid(colon + 2);
  return text.trimmed();
}

}  // namespace

void MacConnectionPage::printQr(QWidget*) {
  const QString address = JoinAddress(_joinLine);
  if (!address.startsWith(QLatin1String("http"))) {
    MacSay(_netNow, QStringLiteral("Turn the wall on. The TV shows the QR once the join link is ready."));
    return;
  }
  const QImage qr = QrImage(address.toUtf8(), 12);
  if (qr.isNull()) {
    MacSay(_netNow, QStringLiteral("Could not draw the QR."));
    return;
  }
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setObjectName(QStringLiteral("joinQrWindow"));
  window->setWindowTitle(QStringLiteral("Join QR"));
  window->setFixedSize(320, 350);
  window->setAutoFillBackground(true);
  QPalette pal = window->palette();
  pal.setColor(QPalette::Window, Qt::white);
  window->setPalette(pal);
  auto* picture = new QLabel(window);
  picture->setObjectName(QStringLiteral("joinQrImage"));
  picture->setGeometry(20, 20, 280, 280);
  picture->setPixmap(QPixmap::fromImage(qr.scaled(280, 280, Qt::KeepAspectRatio, Qt::FastTransformation)));
  MacBtn* printBtn = button(QStringLiteral("Print"), &MacConnectionPage::printQrSheet);
  printBtn->setParent(window);
  printBtn->setObjectName(QStringLiteral("printQrSheet"));
  printBtn->setGeometry(110, 310, 100, 28);
  MacTranslate(window, QString(), MacAppliedLang());
  MacDirectWindow(window);
  _printWindow = window;
  window->show();
  window->raise();
  window->activateWindow();
}

void MacConnectionPage::printQrSheet(QWidget* sender) {
  // The card printed is the window whose Print button was pressed.
  QWidget* window = sender ? sender->window() : _printWindow.data();
  if (!window) return;
  QPrinter printer(QPrinter::HighResolution);
  if (!_seams.printToPdf.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(_seams.printToPdf);
  } else {
    QPrintDialog dialog(&printer, window);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    MacSay(_netNow, QStringLiteral("Could not print the QR."));
    return;
  }
  const QRect page = painter.viewport();
  const double scale = std::min(page.width() / double(window->width()), page.height() / double(window->height()));
  painter.scale(scale, scale);
  // The paper holds the card alone: its Print button stays on the screen.
  QWidget* printButton = window->findChild<QWidget*>(QStringLiteral("printQrSheet"));
  const bool shown = printButton && printButton->isVisible();
  if (shown) printButton->hide();
  window->render(&painter);
  if (shown) printButton->show();
  painter.end();
}

void MacConnectionPage::languageChanged(const QString&) { MacDirectWindow(_printWindow); }
