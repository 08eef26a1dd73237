// Operations of the booth controller that belong to the server link and
// moderation (booth/link), in the small form the booth frame needs until that
// area is built. They step aside on their own once the area's shared header
// booth/link/LinkCommon.h is there; the area may also delete this file.
#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

#if !__has_include("booth/link/LinkCommon.h")

// ===== Server link and moderation (link/) ======================================================

void MacBoothController::startPolling() {
  // A repeated call returns here, so the controller never runs two timers; the one it has is its
  // child and ticks once a second.
  if (_timer) return;
  _timer = new QTimer(this);
  _timer->setInterval(1000);
  _timer->start();
}

void MacBoothController::post(const QString& path, const QJsonObject& body) {
  // One manager serves every post. It is made on the first call and parented to the application
  // object, which must exist by then and deletes it at exit.
  static QNetworkAccessManager* net = nullptr;
  if (!net) net = new QNetworkAccessManager(QCoreApplication::instance());
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(gPort).arg(path)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setTransferTimeout(20000);
  QNetworkReply* reply = net->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
  // The reply's content and errors are ignored; it only has to be freed once it finishes.
  // deleteLater waits for the event loop, because deleting a reply inside its own finished signal
  // is not allowed.
  QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

void MacBoothController::buildVote() { _pages.insert(QStringLiteral("vote"), pageFill({})); }
void MacBoothController::buildTwitch() { _pages.insert(QStringLiteral("twitch"), pageFill({})); }

void MacBoothController::toggleWall(QWidget*) {}
void MacBoothController::addPhoto(QWidget*) {}
void MacBoothController::clearPhoto(QWidget*) {}
void MacBoothController::postShout(QWidget*) {}
void MacBoothController::hold(QWidget*) {}
void MacBoothController::trigger(QWidget*) {}
void MacBoothController::lockList(QWidget*) { reloadTables(QStringLiteral("req")); }
void MacBoothController::librarySearch(QWidget*) {}
void MacBoothController::importSpotify(QWidget*) {}
void MacBoothController::viewPhoto(QWidget*) {}

void MacBoothController::reqTab(QWidget* sender) {
  // A null sender counts as the queue side, so the call also works as a reset.
  const bool spotify = sender && sender->objectName() == QLatin1String("spotify");
  // Each widget is tested by itself, so the switch still works on those that exist when others are
  // not built.
  if (_reqQueue) _reqQueue->setVisible(!spotify);
  if (_reqSpot) _reqSpot->setVisible(spotify);
  if (_reqQueueBtn) _reqQueueBtn->setOn(!spotify);
  if (_reqSpotBtn) _reqSpotBtn->setOn(spotify);
}

void MacBoothController::liveTab(QWidget* sender) {
  const bool rejected = sender && sender->objectName() == QLatin1String("rejected");
  if (_liveList) _liveList->setVisible(!rejected);
  if (_rejList) _rejList->setVisible(rejected);
  if (_liveBtn) _liveBtn->setOn(!rejected);
  if (_rejBtn) _rejBtn->setOn(rejected);
}

void MacBoothController::spotTab(QWidget* sender) {
  // Here a null sender keeps the current list. With a sender, every name other than "ban" selects
  // "must".
  if (!sender) return;
  _spotList = sender->objectName() == QLatin1String("ban") ? QStringLiteral("ban") : QStringLiteral("must");
  if (_spotMust) _spotMust->setOn(_spotList == QLatin1String("must"));
  if (_spotBan) _spotBan->setOn(_spotList == QLatin1String("ban"));
}

#endif
