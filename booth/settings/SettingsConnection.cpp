// The Connection page: how phones reach the wall (network mode and port, the
// server restart), the printed join card, the online link code, the check of
// this computer's network, and going live on the public live list.
#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/link/LinkCommon.h"
#include "booth/settings/SettingsFrame.h"
#include "booth/settings/SettingsLogic.h"
#include "booth/settings/SettingsParts.h"
#include "platform/PlatformMac.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <QVBoxLayout>
#include <qrcodegen/qrcodegen.hpp>

namespace {

QLabel* Named(QLabel* l, const char* ident) {
  l->setObjectName(QString::fromLatin1(ident));
  return l;
}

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
  QString text = joinLine ? joinLine->text() : QString();
  const int colon = text.indexOf(QLatin1String(": "));
  if (colon >= 0) text = text.mid(colon + 2);
  return text.trimmed();
}

}  // namespace

void MacStartWall(MacBoothController* booth, int port) {
  if (booth->_startWall) {
    booth->_startWall(port);
    return;
  }
  PlatformSetListenPort(static_cast<uint16_t>(port));
  PlatformAllowServer(true);
  PlatformSpawnServer(static_cast<uint16_t>(port));
}

QString MacRelayHost() {
  const QByteArray env = qgetenv("TAVRO_RELAY_HOST");
  return env.isEmpty() ? QStringLiteral("relay.tavro.invalid") : QString::fromUtf8(env);
}

QWidget* MacBoothController::connectionPage() {
  _netStd = button(QStringLiteral("Tavro Standard  8787"), &MacBoothController::netMode);
  _netStd->setObjectName(QStringLiteral("0"));
  _netOnline = button(QStringLiteral("Online"), &MacBoothController::netMode);
  _netOnline->setObjectName(QStringLiteral("1"));
  _netCustom = button(QStringLiteral("Custom port"), &MacBoothController::netMode);
  _netCustom->setObjectName(QStringLiteral("2"));
  for (MacBtn* b : {_netStd, _netOnline, _netCustom}) {
    b->setOnColor(MacRgb(16, 140, 78));
    b->setInkColor(QColor(Qt::white));
  }
  _netStd->setOn(_netMode == 0);
  _netOnline->setOn(_netMode == 1);
  _netCustom->setOn(_netMode == 2);
  const QString port = MacLayoutValue(QStringLiteral("net_port")).trimmed();
  _netPort = field(port.isEmpty() ? QStringLiteral("8787") : port);
  _netPort->setObjectName(QStringLiteral("netPort"));
  _netPort->setFixedWidth(100);
  _netNow = Named(label(QString()), "netNow");
  MacBtn* restart = button(QStringLiteral("Apply Change and Restart Server"), &MacBoothController::restartServer);
  restart->setObjectName(QStringLiteral("restartServer"));
  MacBtn* print = button(QStringLiteral("Print QR"), &MacBoothController::printQr);
  print->setObjectName(QStringLiteral("printQr"));
  MacBtn* code = button(QStringLiteral("New code"), &MacBoothController::newCode);
  code->setObjectName(QStringLiteral("newCode"));
  MacBtn* check = button(QStringLiteral("Check this Mac"), &MacBoothController::checkMac);
  check->setObjectName(QStringLiteral("checkMac"));
  _wifiLine = Named(label(QStringLiteral("Wi-Fi: —")), "wifiLine");
  _addrLine = Named(label(QStringLiteral("Address: —")), "addrLine");
  _portLine = Named(label(QStringLiteral("Port: —")), "portLine");
  _fireLine = Named(label(QStringLiteral("Firewall: —")), "fireLine");
  _inetLine = Named(label(QStringLiteral("Internet: —")), "inetLine");
  _netLine = Named(label(QStringLiteral("Address: waiting for the wall.")), "netLine");
  _joinLine = Named(label(QStringLiteral("Join link: waiting for the wall.")), "joinLine");
  _connNet = MacSettingsPage(
      {label(
           QStringLiteral("Online sends phones through the online relay when this Wi-Fi blocks the Mac. Tavro Standard "
                          "is port 8787. Custom is a port you type. Apply Change and Restart Server applies it.")),
       MacActions({_netStd}), MacActions({_netOnline}), MacActions({_netCustom, _netPort}), MacActions({restart}),
       _netNow, MacActions({print, code}), MacActions({check}), _wifiLine, _addrLine, _portLine, _fireLine, _inetLine,
       _netLine, _joinLine});

  auto watch = [this](const char* ident, const char* placeholder) {
    QLineEdit* f = field(QString());
    f->setObjectName(QString::fromLatin1(ident));
    f->setPlaceholderText(QString::fromUtf8(placeholder));
    return f;
  };
  _liveTwitch = watch("liveTwitch", "https://twitch.tv/yourchannel");
  _liveYt = watch("liveYt", "https://youtube.com/@yourchannel");
  _liveKick = watch("liveKick", "https://kick.com/yourchannel");
  _liveAbout = watch("liveAbout", "What is on tonight");
  _goLive = button(QStringLiteral("Go Live"), &MacBoothController::goLive);
  _goLive->setObjectName(QStringLiteral("goLive"));
  _liveMsg = Named(label(QString()), "liveMsg");
  _connLive = MacSettingsPage(
      {label(QStringLiteral(
           "Add a Twitch, YouTube, or Kick link, and a line about the night. Go Live lists you on the live "
           "list with a QR for phones and those watch links. TAVRO does not host the stream. Stop Live "
           "takes you off.")),
       MacSideBySide(
           {MacGroup({MacSection(QStringLiteral("WATCH LINKS")), MacFieldLine(QStringLiteral("Twitch"), _liveTwitch),
                      MacFieldLine(QStringLiteral("YouTube"), _liveYt),
                      MacFieldLine(QStringLiteral("Kick"), _liveKick)}),
            MacGroup({MacSection(QStringLiteral("THE NIGHT")),
                      MacFieldLine(QStringLiteral("What's going on"), _liveAbout), MacActions({_goLive}),
                      _liveMsg})})});

  MacBtn* ip = button(QStringLiteral("IP Config"), &MacBoothController::connTab);
  ip->setObjectName(QStringLiteral("ip"));
  MacBtn* live = button(QStringLiteral("Go Live"), &MacBoothController::connTab);
  live->setObjectName(QStringLiteral("live"));
  return MacSubPages({ip, live}, {_connNet, _connLive});
}

void MacBoothController::netMode(QWidget* sender) {
  if (!sender) return;
  _netMode = std::clamp(sender->objectName().toInt(), 0, 2);
  gNetPicked = true;
  _netStd->setOn(_netMode == 0);
  _netOnline->setOn(_netMode == 1);
  _netCustom->setOn(_netMode == 2);
}

void MacBoothController::restartServer(QWidget*) {
  int port = 8787;
  if (_netMode == 2) {
    port = MacPortValue(_netPort ? _netPort->text() : QString());
    if (port == 0) port = 8787;
  }
  bool saved = MacLayoutSet(QStringLiteral("net_mode"), QString::number(_netMode));
  if (_netMode == 2) saved = MacLayoutSet(QStringLiteral("net_port"), QString::number(port)) && saved;
  if (_netMode == 1) {
    // The online link's id and key: made here once, from the system's
    // cryptographic source; the key is never shown or logged.
    for (const auto& [key, length] :
         {std::pair {QStringLiteral("net_id"), 8}, std::pair {QStringLiteral("net_key"), 32}}) {
      if (!MacLayoutValue(key).isEmpty()) continue;
      const QString token = MacRandomToken(length);
      saved = !token.isEmpty() && MacLayoutSet(key, token) && saved;
    }
  }
  if (!saved) {
    if (_netNow) MacSay(_netNow, QStringLiteral("Could not save the network setting. Nothing was restarted."));
    return;
  }
  gPort = port;
  MacStartWall(this, port);
  MacSay(_netNow, QStringLiteral("Restarting. This Mac serves phones on port %1."), {QString::number(port)});
}

void MacBoothController::printQr(QWidget*) {
  const QString address = JoinAddress(_joinLine);
  if (!address.startsWith(QLatin1String("http"))) {
    if (_netNow) MacSay(_netNow, QStringLiteral("Turn the wall on. The TV shows the QR once the join link is ready."));
    return;
  }
  const QImage qr = QrImage(address.toUtf8(), 12);
  if (qr.isNull()) {
    if (_netNow) MacSay(_netNow, QStringLiteral("Could not draw the QR."));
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
  MacBtn* printBtn = button(QStringLiteral("Print"), &MacBoothController::printQrSheet);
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

void MacBoothController::printQrSheet(QWidget* sender) {
  // The card printed is the window whose Print button was pressed.
  QWidget* window = sender ? sender->window() : _printWindow.data();
  if (!window) return;
  QPrinter printer(QPrinter::HighResolution);
  if (!_printToPdf.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(_printToPdf);
  } else {
    QPrintDialog dialog(&printer, window);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    if (_netNow) MacSay(_netNow, QStringLiteral("Could not print the QR."));
    return;
  }
  const QRect page = painter.viewport();
  const double scale = std::min(page.width() / double(window->width()), page.height() / double(window->height()));
  painter.scale(scale, scale);
  window->render(&painter);
  painter.end();
}

void MacBoothController::newCode(QWidget*) {
  const QString join = _joinLine ? _joinLine->text() : QString();
  if (!join.contains(MacRelayHost())) {
    if (_netNow) MacSay(_netNow, QStringLiteral("New code is for an Online link."));
    return;
  }
  if (!MacSettingsConfirm(_settings->seams(), QStringLiteral("Make a new code?"),
                  QStringLiteral("The old link stops. Phones using it will need the new QR."),
                  QStringLiteral("New code")))
    return;
  api(QStringLiteral("POST"), QStringLiteral("/api/online-code"), QJsonObject {},
      [this](const std::optional<QJsonObject>& r) {
        const QString error = r ? MacText(*r, "error") : QString();
        if (!_netNow) return;
        if (!error.isEmpty())
          MacSay(_netNow, error);
        else if (!MacTaken(r))
          MacSay(_netNow, QStringLiteral("The wall did not answer. The old code still works."));
        else
          MacSay(_netNow, QStringLiteral("The old link has stopped. The TV shows the new code in a moment."));
      });
}

void MacBoothController::checkMac(QWidget*) {
  int port = 8787;
  if (_netMode == 2) {
    // Bounded before anything runs: the check only asks about a real port.
    port = MacPortValue(_netPort ? _netPort->text() : QString());
    if (port == 0) {
      if (_netNow) MacSay(_netNow, QStringLiteral("Type a port from 1 to 65535."));
      return;
    }
  }
  api(QStringLiteral("GET"), QStringLiteral("/api/net-check?mode=%1&port=%2").arg(_netMode).arg(port), std::nullopt,
      [this](const std::optional<QJsonObject>& r) {
        const std::pair<QLabel*, std::pair<const char*, const char*>> lines[] = {
            {_wifiLine, {"wifi", "Wi-Fi: —"}},
            {_addrLine, {"address", "Address: —"}},
            {_portLine, {"port", "Port: —"}},
            {_inetLine, {"internet", "Internet: —"}},
            {_fireLine, {"firewall", "Firewall: —"}}};
        for (const auto& [line, def] : lines) {
          if (!line) continue;
          const QString text = r ? MacText(*r, def.first) : QString();
          line->setText(text.isEmpty() ? MacPhrase(MacAppliedLang(), QString::fromUtf8(def.second)) : text);
        }
      });
}

void MacBoothController::goLive(QWidget*) {
  // One press, one request: a second press while the first is out does nothing.
  if (_goLiveBusy || !_goLive) return;
  const bool on = MacEnglishKey(_goLive, "macEng") != QLatin1String("Stop Live");
  _goLiveBusy = true;
  _goLive->setEnabled(false);
  if (_liveMsg)
    MacSay(_liveMsg, on ? QStringLiteral("Listing you on the live list…") : QStringLiteral("Taking you off…"));
  auto text = [](QLineEdit* f) { return f ? f->text() : QString(); };
  api(QStringLiteral("POST"), QStringLiteral("/api/go-live"),
      QJsonObject {{QStringLiteral("on"), on},
                   {QStringLiteral("twitch"), text(_liveTwitch)},
                   {QStringLiteral("youtube"), text(_liveYt)},
                   {QStringLiteral("kick"), text(_liveKick)},
                   {QStringLiteral("about"), text(_liveAbout)}},
      [this, on](const std::optional<QJsonObject>& r) {
        _goLiveBusy = false;
        if (_goLive) _goLive->setEnabled(true);
        if (r && r->value(QStringLiteral("ok")).toBool()) {
          if (_goLive) MacSetTitle(_goLive, on ? QStringLiteral("Stop Live") : QStringLiteral("Go Live"));
          if (_liveMsg)
            MacSay(_liveMsg, on ? QStringLiteral("You are listed on the live list.")
                                : QStringLiteral("You are off the live list."));
          return;
        }
        const QString error = r ? MacText(*r, "error") : QString();
        if (_liveMsg) MacSay(_liveMsg, error.isEmpty() ? QStringLiteral("The live list did not answer.") : error);
      });
}

void MacBoothController::connTab(QWidget* sender) {
  const bool live = sender && sender->objectName() == QLatin1String("live");
  if (_connLive) _connLive->setVisible(live);
  if (_connNet) _connNet->setVisible(!live);
  MacPickAmongSiblings(sender);
}
