// The booth's requests to the local wall server and its one-second heartbeat:
// GET /api/state, then /api/clients and /api/twitch, the status line while
// the wall does not answer, and the window title with the waiting count.
#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/link/HttpLink.h"
#include "booth/link/LinkCommon.h"
#include "booth/queue/ClientsPage.h"
#include "booth/queue/MessagesPage.h"
#include "booth/queue/RequestsPage.h"
#include "booth/queue/TwitchPage.h"
#include "booth/settings/SettingsUpdate.h"

#include <QLabel>
#include <QTimer>

namespace {

// The waiting counts seen by the previous title refresh, for the whole process.
qint64 gPrevMsg = -1;
qint64 gPrevReq = -1;

}  // namespace

qint64 MacListCount(const QJsonObject& state, const char* key) {
  // The wall sends at most the first rows of a list and its full length
  // beside them; an older wall sends only the list.
  const QJsonValue counted = state.value(QStringLiteral("counts")).toObject().value(QLatin1String(key));
  if (counted.isDouble()) {
    const qint64 n = counted.toInteger(-1);
    if (n >= 0) return n;
  }
  const QJsonValue list = state.value(QLatin1String(key));
  return list.isArray() ? list.toArray().size() : 0;
}

MacBoothLink& MacBoothController::link() {
  if (!_link) _link = new MacHttpLink(this);
  return *_link;
}

void MacBoothController::api(const QString& method, const QString& path, const std::optional<QJsonObject>& body,
                             Done done) {
  link().send(method, path, body, std::move(done));
}

void MacBoothController::post(const QString& path, const QJsonObject& body) {
  // A change the wall refused (a failed save, a bad value) says so on the
  // status line; one that was taken shows at the next poll.
  api(QStringLiteral("POST"), path, body, [this](const std::optional<QJsonObject>& reply) {
    if (reply && !MacTaken(reply) && _status) MacSetLabel(_status, MacRefusal(reply));
  });
}

void MacBoothController::startPolling() {
  _lists->linkTables();
  if (_timer) return;
  _timer = new QTimer(this);
  _timer->setInterval(1000);
  QObject::connect(_timer, &QTimer::timeout, this, [this] { poll(); });
  _timer->start();
  poll();
}

void MacBoothController::poll() {
  if (_polling) return;
  _polling = true;
  api(QStringLiteral("GET"), QStringLiteral("/api/state"), std::nullopt,
      [this](const std::optional<QJsonObject>& reply) {
        _polling = false;
        // The wall always knows its state: a 404 there comes from another
        // program holding the port, which guests' phones would reach too.
        if (reply && reply->value(QStringLiteral("macNotWall")).toBool()) {
          _wallMiss = 0;
          if (_status && !(_updatePage && _updatePage->installing()) && !_setup)
            MacSay(_status,
                   QStringLiteral("Another program uses port %1, so the wall cannot start there. Close it, or "
                                  "choose a Custom port in Settings, Connection."),
                   {QString::number(gPort)});
          return;
        }
        if (!reply) {
          if ((_updatePage && _updatePage->installing()) || _setup) return;
          ++_wallMiss;
          if (_status)
            MacSay(_status, _wallMiss < 4 ? QStringLiteral("Guest phones are starting.")
                                          : QStringLiteral("Guest phones are not answering."));
          return;
        }
        _wallMiss = 0;
        pollAnswered(*reply);
        api(QStringLiteral("GET"), QStringLiteral("/api/clients"), std::nullopt,
            [this](const std::optional<QJsonObject>& r) {
              const QJsonValue clients = r ? r->value(QStringLiteral("clients")) : QJsonValue();
              if (_clientsPage) _clientsPage->showClients(clients.isArray() ? clients.toArray() : QJsonArray());
            });
        api(QStringLiteral("GET"), QStringLiteral("/api/twitch"), std::nullopt,
            [this](const std::optional<QJsonObject>& r) {
              const QJsonValue decks = r ? r->value(QStringLiteral("decks")) : QJsonValue();
              if (_twitchPage) _twitchPage->showDecks(decks.toArray());
            });
      });
}

void MacBoothController::refreshTitle() {
  const qint64 msgs = _messages->waiting();
  const qint64 reqs = _requests->silent() ? 0 : _requests->waiting();
  const qint64 total = msgs + reqs;
  if (gPrevMsg >= 0 && _notifyNew) {
    if (msgs > gPrevMsg || (_requests->alerts() && !_requests->silent() && reqs > gPrevReq)) _alertOn = true;
  }
  gPrevMsg = msgs;
  gPrevReq = reqs;
  QString title;
  if (total < 1) {
    _alertOn = false;
    title = QStringLiteral("Tavro Moderator");
  } else if (_alertOn) {
    title = QStringLiteral("Tavro Moderator  •  %1 waiting — New Notification").arg(total);
  } else {
    title = QStringLiteral("Tavro Moderator  •  %1 waiting").arg(total);
  }
  if (QWidget* window = MacBoothWindowWidget()) window->setWindowTitle(title);
  setProperty("macTitle", title);
}

// The status line's counts of an answered poll.
QString MacStatusCounts(const QJsonObject& state) {
  return MacPhrase(MacAppliedLang(), QStringLiteral("%1 messages    %2 requests    %3 tips    %4 live"))
      .arg(MacListCount(state, "pending"))
      .arg(MacListCount(state, "requests"))
      .arg(MacListCount(state, "tips"))
      .arg(MacListCount(state, "feed"));
}

// Tests start the process-wide title counts afresh.
void MacResetTitleCounts() { gPrevMsg = gPrevReq = -1; }
