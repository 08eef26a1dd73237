#pragma once
// The real local wall server for the link cases: Node.js started on a free
// loopback port with its own data folder, and the requests of guests' phones
// and of the test itself.
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace linktest {

class RealWallServer {
 public:
  // Starts the server; false (with why) when it cannot run here or does not answer.
  bool start(QString* why) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
      *why = QStringLiteral("Node.js is not installed");
      return false;
    }
    if (!data.isValid()) {
      *why = QStringLiteral("no data folder");
      return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVRO_DATA"), data.path());
    env.insert(QStringLiteral("TAVRO_LISTEN_HOST"), QStringLiteral("127.0.0.1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A free port probed here can be taken by another test's wall before
    // node listens on it; then that wall would answer this test's requests.
    // So the wall counts as started only once its own process says it
    // listens, and a port lost in between is probed again.
    for (int attempt = 0; attempt < 5; ++attempt) {
      {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
      }
      process.start(node, {QStringLiteral(TAVRO_SOURCE_DIR "/wall/server/server.js"), QStringLiteral("0"),
                           QString::number(port)});
      if (!process.waitForStarted(5000)) {
        *why = QStringLiteral("node did not start");
        return false;
      }
      QByteArray said;
      const QByteArray listening = "wall: listening on port " + QByteArray::number(port);
      (void)QTest::qWaitFor(
          [&] {
            said += process.readAllStandardOutput();
            return said.contains(listening) || said.contains("wall: could not start") ||
                   process.state() == QProcess::NotRunning;
          },
          10000);
      if (said.contains(listening)) {
        if (!QTest::qWaitFor([&] { return call("GET", "/api/state").contains(QStringLiteral("pending")); }, 10000)) {
          *why = QStringLiteral("wall did not answer");
          return false;
        }
        return true;
      }
      stop();
    }
    *why = QStringLiteral("wall did not start");
    return false;
  }

  void stop() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) process.kill();
    process.waitForFinished(2000);
  }

  // A request, waited for; guest names the phone (X-Tavro-Guest).
  QJsonObject call(const QByteArray& method, const QString& path, const QJsonObject& body = {},
                   const QByteArray& guest = {}) {
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!guest.isEmpty()) request.setRawHeader("X-Tavro-Guest", guest);
    QNetworkReply* reply =
        method == "GET" ? net.get(request) : net.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // An unfinished request reads as an empty reply.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000)) reply->abort();
    const QJsonObject out = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return out;
  }

  // A guest's phone joins the wall; its id.
  QByteArray join(const QString& name) {
    return call("POST", "/api/guest/join", {{"name", name}}).value("gid").toString().toLatin1();
  }

  QTemporaryDir data;
  QProcess process;
  QNetworkAccessManager net;
  int port = 0;
};

}  // namespace linktest
