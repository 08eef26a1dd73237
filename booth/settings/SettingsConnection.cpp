// The Connection page's IP Config: how phones reach the wall (network mode
// and port, the server restart), the online link's new code, the check of
// this computer's network, and the join and address lines.
#include "booth/settings/SettingsConnection.h"

#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/SettingsFrame.h"
#include "booth/settings/SettingsLogic.h"
#include "booth/settings/SettingsTab.h"
#include "platform/PlatformMac.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

namespace {

// Lets the DJ choose how phones reach the wall, restarts the wall with that choice and reports the
// network in text lines. The mode and port are kept as saved layout values; restartServer writes
// them, sets gPort, starts the wall and leaves the port in _awaitPort. That wait ends either in
// syncState, when the wall reports the port, or in checkRestart, when the time is up. syncState
// also follows the wall's mode until the DJ picks one. build has to come first, because syncState
// and the handlers write to the widgets it makes.
QLabel* NamedLabel(const char* ident, const char* text) {
  QLabel* l = MacLabel(QString::fromUtf8(text));
  l->setObjectName(QString::fromLatin1(ident));
  return l;
}

}  // namespace

// An environment variable can replace the built-in host. It is read on each call, and newCode
// looks for the result in the join link.
QString MacRelayHost() {
  const QByteArray env = qgetenv("TAVRO_RELAY_HOST");
  return env.isEmpty() ? QStringLiteral("relay.tavro.invalid") : QString::fromUtf8(env);
}

MacConnectionPage::MacConnectionPage(const MacPaneDoors& doors, MacSettingsSeams& seams, QObject* parent)
    : MacPane(doors, parent), _seams(seams) {
  const QString mode = MacLayoutValue(QStringLiteral("net_mode"));
  // Saved text is forced into the three known modes: "7" becomes 2, and text that is no number
  // becomes 0. This runs before build, so the right button is lit from the start.
  if (!mode.isEmpty()) _netMode = std::clamp(mode.trimmed().toInt(), 0, 2);
}

QWidget* MacConnectionPage::build() {
  _connNet = buildNet();
  _connLive = buildLive();
  // connTab tells the two tabs apart by these object names.
  return MacSubPages({MacNamed(button(QStringLiteral("IP Config"), &MacConnectionPage::connTab), "ip"),
                      MacNamed(button(QStringLiteral("Go Live"), &MacConnectionPage::connTab), "live")},
                     {_connNet, _connLive});
}

QWidget* MacConnectionPage::buildNet() {
  // The object names "0", "1" and "2" of these buttons are the mode numbers themselves; netMode
  // turns the name back into a number.
  _netStd = MacNamed(button(QStringLiteral("Tavro Standard  8787"), &MacConnectionPage::netMode), "0");
  _netOnline = MacNamed(button(QStringLiteral("Online"), &MacConnectionPage::netMode), "1");
  _netCustom = MacNamed(button(QStringLiteral("Custom port"), &MacConnectionPage::netMode), "2");
  for (MacBtn* b : {_netStd, _netOnline, _netCustom}) {
    b->setOnColor(MacRgb(16, 140, 78));
    b->setInkColor(QColor(Qt::white));
  }
  // Needs all three buttons to exist, as it sets each of them.
  showNetMode();
  const QString port = MacLayoutValue(QStringLiteral("net_port")).trimmed();
  _netPort = MacField(port.isEmpty() ? QStringLiteral("8787") : port);
  _netPort->setObjectName(QStringLiteral("netPort"));
  _netPort->setFixedWidth(100);
  _netNow = NamedLabel("netNow", "");
  MacBtn* restart = MacNamed(
      button(QStringLiteral("Apply Change and Restart Server"), &MacConnectionPage::restartServer), "restartServer");
  MacBtn* print = MacNamed(button(QStringLiteral("Print QR"), &MacConnectionPage::printQr), "printQr");
  MacBtn* code = MacNamed(button(QStringLiteral("New code"), &MacConnectionPage::newCode), "newCode");
  MacBtn* check = MacNamed(button(QStringLiteral("Check this Mac"), &MacConnectionPage::checkMac), "checkMac");
  _wifiLine = NamedLabel("wifiLine", "Wi-Fi: —");
  _addrLine = NamedLabel("addrLine", "Address: —");
  _portLine = NamedLabel("portLine", "Port: —");
  _fireLine = NamedLabel("fireLine", "Firewall: —");
  _inetLine = NamedLabel("inetLine", "Internet: —");
  _netLine = NamedLabel("netLine", "Address: waiting for the wall.");
  _joinLine = NamedLabel("joinLine", "Join link: waiting for the wall.");
  return MacSettingsPage(
      {MacLabel(
           QStringLiteral("Online sends phones through the online relay when this Wi-Fi blocks the Mac. Tavro Standard "
                          "is port 8787. Custom is a port you type. Apply Change and Restart Server applies it.")),
       MacActions({_netStd}), MacActions({_netOnline}), MacActions({_netCustom, _netPort}), MacActions({restart}),
       _netNow, MacActions({print, code}), MacActions({check}), _wifiLine, _addrLine, _portLine, _fireLine, _inetLine,
       _netLine, _joinLine});
}

void MacConnectionPage::syncState(const QJsonObject& state) {
  // The wall answers on the port a restart asked for: the restart is done.
  if (_awaitPort != 0 && MacObj(state, "net").value(QStringLiteral("port")).toInt() == _awaitPort &&
      gPort == _awaitPort) {
    MacSay(_netNow, QStringLiteral("Done. This Mac serves phones on port %1."), {QString::number(_awaitPort)});
    // Ends the wait, so checkRestart cannot later replace this message with one about a wall that
    // does not answer.
    _awaitPort = 0;
    if (_awaitTimer) _awaitTimer->stop();
  }
  // Join and network lines.
  const QString join = MacText(state, "joinUrl");
  // A state without a join link leaves the last one on show. newCode depends on this text.
  if (!join.isEmpty()) MacSay(_joinLine, QStringLiteral("Join link: %1"), {join});
  const QJsonObject net = MacObj(state, "net");
  const QString lanIp = MacText(MacObj(state, "guestReach"), "lanIp");
  // Either half is enough to write the line, and the missing one shows as a dash: port 8787
  // without an address gives "Address: —    Port: 8787".
  if (!lanIp.isEmpty() || net.contains(QStringLiteral("port"))) {
    const QString port = MacStr(net.value(QStringLiteral("port")));
    MacSay(_netLine, QStringLiteral("Address: %1    Port: %2"),
           {lanIp.isEmpty() ? QStringLiteral("—") : lanIp, port.isEmpty() ? QStringLiteral("—") : port});
  }
  // When the state carries both objects, this sentence replaces the address and port written just
  // above, so their order matters.
  if (state.value(QStringLiteral("settings")).isObject() && state.value(QStringLiteral("net")).isObject()) {
    int port = net.value(QStringLiteral("port")).toInt();
    // A missing or non-numeric port reads as 0 and is shown as 8787.
    if (port < 1) port = 8787;
    MacSay(_netLine, QStringLiteral("Phones use the QR on the TV. This Mac serves them on port %1."),
           {QString::number(port)});
  }

  // Network mode, until the DJ picks one here.
  if (_netPicked) return;
  // Anything placed below the return above stops running once the DJ has picked a mode, so lines
  // that must stay live belong before it. A missing mode counts as 0.
  _netMode = std::clamp(net.value(QStringLiteral("mode")).toInt(), 0, 2);
  showNetMode();
  if (_netMode == 2 && !MacBusy(_netPort)) {
    const QString port = MacStr(net.value(QStringLiteral("port")));
    const QString shown = port.isEmpty() ? QStringLiteral("8787") : port;
    // Written only when it differs, since setText moves the cursor even for equal text.
    if (_netPort->text() != shown) _netPort->setText(shown);
  }
}

void MacConnectionPage::connTab(QWidget* sender) {
  // Without a sender this is false, which shows IP Config.
  const bool live = sender && sender->objectName() == QLatin1String("live");
  _connLive->setVisible(live);
  _connNet->setVisible(!live);
  MacPickAmongSiblings(sender);
}

// ----- Network mode and the server restart -----------------------------------------------------

void MacConnectionPage::netMode(QWidget* sender) {
  if (!sender) return;
  _netMode = std::clamp(sender->objectName().toInt(), 0, 2);
  // From here on syncState leaves the mode and port field alone; otherwise the next poll would
  // undo a pick that has not been applied yet. Nothing is saved or restarted until restartServer.
  _netPicked = true;
  showNetMode();
}

void MacConnectionPage::showNetMode() {
  MacSetOn(_netStd, _netMode == 0);
  MacSetOn(_netOnline, _netMode == 1);
  MacSetOn(_netCustom, _netMode == 2);
}

// The order protects the running wall: first the port is tested, then the settings are saved, and
// only then is the wall started. A failure in the first two steps returns with gPort unchanged.
void MacConnectionPage::restartServer(QWidget*) {
  int port = 8787;
  if (_netMode == 2) {
    port = MacPortValue(_netPort->text());
    // Text that gives no valid port falls back to 8787, and that number is also what gets saved
    // and shown.
    if (port == 0) port = 8787;
  }
  // Looked at before anything is written: on a port another program holds
  // the running wall stays as it is, on its port.
  if (MacSettingsPortTaken(_seams, port)) {
    sayPortTaken(port);
    return;
  }
  bool saved = MacLayoutSet(QStringLiteral("net_mode"), QString::number(_netMode));
  // The write stands before "&& saved" so that it runs even if the mode could not be saved. In the
  // other modes the stored custom port is left as it was.
  if (_netMode == 2) saved = MacLayoutSet(QStringLiteral("net_port"), QString::number(port)) && saved;
  if (_netMode == 1) {
    // The online link's id and key: made here once, from the system's
    // cryptographic source; the key is never shown or logged.
    for (const auto& [key, length] :
         {std::pair {QStringLiteral("net_id"), 8}, std::pair {QStringLiteral("net_key"), 32}}) {
      // An existing value is kept, so later restarts go on using the same id and key.
      if (!MacLayoutValue(key).isEmpty()) continue;
      const QString token = MacRandomToken(length);
      // An empty token is not stored and counts as a failed save, which stops the restart below.
      saved = !token.isEmpty() && MacLayoutSet(key, token) && saved;
    }
  }
  if (!saved) {
    MacSay(_netNow, QStringLiteral("Could not save the network setting. Nothing was restarted."));
    return;
  }
  // syncState calls the restart done only when both gPort and the port the wall reports equal
  // _awaitPort.
  gPort = port;
  // The start can still fail although the port was free a moment ago, so the same message is given
  // here.
  if (!MacSettingsStartWall(_seams, port)) {
    sayPortTaken(port);
    return;
  }
  MacSay(_netNow, QStringLiteral("Restarting. This Mac serves phones on port %1."), {QString::number(port)});
  // The result shows once the wall answers the booth's poll on the port, or
  // the reason when it has not within the wait.
  _awaitPort = port;
  // A second restart during a wait measures its time afresh.
  _awaitSince.start();
  // Made and connected once; connecting again at each restart would run checkRestart several times
  // per tick.
  if (!_awaitTimer) {
    _awaitTimer = new QTimer(this);
    _awaitTimer->setInterval(kAwaitCheckMs);
    connect(_awaitTimer, &QTimer::timeout, this, &MacConnectionPage::checkRestart);
  }
  _awaitTimer->start();
}

void MacConnectionPage::sayPortTaken(int port) {
  // Nothing serves phones there: the same words as the status line's.
  MacSay(_netNow,
         QStringLiteral("Another program uses port %1, so the wall cannot start there. Close it, or "
                        "choose a Custom port in Settings, Connection."),
         {QString::number(port)});
}

// Runs at each tick of the wait. It stays silent until kAwaitAnswerMs has passed, then ends the
// wait and gives the likeliest reason.
void MacConnectionPage::checkRestart() {
  if (_awaitPort == 0) {
    _awaitTimer->stop();
    return;
  }
  // A child this booth started that failed is collected, and server.pid goes.
  if (!_seams.startWall) PlatformServerRunning();
  if (_awaitSince.elapsed() < kAwaitAnswerMs) return;
  // Copied before _awaitPort is reset, because the messages below still need the number.
  const int port = _awaitPort;
  _awaitPort = 0;
  _awaitTimer->stop();
  // Asked again because another program may have taken the port since the restart; that reason is
  // more useful than a wall that does not answer.
  if (MacSettingsPortTaken(_seams, port)) {
    sayPortTaken(port);
    return;
  }
  MacSay(_netNow,
         QStringLiteral("The wall does not answer on port %1 yet. It keeps trying; server.log in the data folder "
                        "says why."),
         {QString::number(port)});
}

// ----- The online link's code and the network check ----------------------------------------------

void MacConnectionPage::newCode(QWidget*) {
  // The join line is the test for an online link: it holds the relay host only after the wall has
  // sent such a link, so the waiting text is refused too.
  if (!_joinLine->text().contains(MacRelayHost())) {
    MacSay(_netNow, QStringLiteral("New code is for an Online link."));
    return;
  }
  if (!MacSettingsConfirm(_seams, QStringLiteral("Make a new code?"),
                          QStringLiteral("The old link stops. Phones using it will need the new QR."),
                          QStringLiteral("New code")))
    return;
  api(QStringLiteral("POST"), QStringLiteral("/api/online-code"), QJsonObject {},
      [this](const std::optional<QJsonObject>& r) {
        const QString error = r ? MacText(*r, "error") : QString();
        // The wall's own error comes first, then a request that was not taken, and only what is
        // left counts as a new code.
        if (!error.isEmpty())
          MacSay(_netNow, error);
        else if (!MacTaken(r))
          MacSay(_netNow, QStringLiteral("The wall did not answer. The old code still works."));
        else
          MacSay(_netNow, QStringLiteral("The old link has stopped. The TV shows the new code in a moment."));
      });
}

// Asks about the mode and port now picked on the page, even if they have not been applied; nothing
// is saved or restarted.
void MacConnectionPage::checkMac(QWidget*) {
  int port = 8787;
  if (_netMode == 2) {
    // Bounded before anything runs: the check only asks about a real port.
    port = MacPortValue(_netPort->text());
    // Unlike restartServer, which falls back to 8787, this stops and asks for a port, so the
    // result is not about a port the DJ did not type.
    if (port == 0) {
      MacSay(_netNow, QStringLiteral("Type a port from 1 to 65535."));
      return;
    }
  }
  api(QStringLiteral("GET"), QStringLiteral("/api/net-check?mode=%1&port=%2").arg(_netMode).arg(port), std::nullopt,
      [this](const std::optional<QJsonObject>& r) {
        // Each entry joins a label to its key in the reply and to the text shown when that key is
        // missing.
        const std::pair<QLabel*, std::pair<const char*, const char*>> lines[] = {
            {_wifiLine, {"wifi", "Wi-Fi: —"}},
            {_addrLine, {"address", "Address: —"}},
            {_portLine, {"port", "Port: —"}},
            {_inetLine, {"internet", "Internet: —"}},
            {_fireLine, {"firewall", "Firewall: —"}}};
        for (const auto& [line, def] : lines) {
          const QString text = r ? MacText(*r, def.first) : QString();
          // Without a reply all five lines return to their dashes in the booth's language, so
          // results of an earlier check do not stay on show. Text from the wall is shown as it
          // came.
          line->setText(text.isEmpty() ? MacPhrase(MacAppliedLang(), QString::fromUtf8(def.second)) : text);
        }
      });
}
