// The booth link over HTTP/1.1: one connection per request, read to its end
// (a length, chunks, or the close), with a deadline and a size cap.
#include "booth/link/HttpLink.h"

#include "booth/BoothHost.h"
#include "booth/link/LinkCommon.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

// How long a request may take from start to end before it is given up (a
// server that keeps a reply open, or trickles it, counts as no answer).
int gRequestDeadlineMs = 20000;
// The largest body read: /api/state, any other JSON reply, a fetched file. A
// larger one is stopped and counts as no answer, so a runaway wall cannot
// stall the booth.
constexpr qint64 kStateReplyMax = 4 * 1024 * 1024;
constexpr qint64 kReplyMax = 16 * 1024 * 1024;
constexpr qint64 kFetchMax = 64 * 1024 * 1024;
// The most header bytes read before the body.
constexpr qint64 kHeadMax = 64 * 1024;

// Reads one HTTP/1.1 answer as its bytes come.
class AnswerReader {
 public:
  AnswerReader(bool head, qint64 cap) : _head(head), _cap(cap) {}
  // Adds bytes; false when the answer is broken or too large.
  bool add(const QByteArray& bytes) {
    _buf += bytes;
    while (!_headDone) {
      const qsizetype end = _buf.indexOf("\r\n\r\n");
      if (end < 0) return _buf.size() <= kHeadMax;
      if (!readHead(_buf.left(end))) return false;
      _buf.remove(0, end + 4);
    }
    return readBody();
  }
  // The connection closed: an answer read to the close ends here.
  void closed() {
    if (_headDone && !_complete && !_chunked && _length < 0) {
      _body = _buf;
      _complete = true;
    }
  }
  bool complete() const { return _complete; }
  int status() const { return _status; }
  const QByteArray& body() const { return _body; }

 private:
  bool readHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (!first.value(0).startsWith("HTTP/1.")) return false;
    bool ok = false;
    const int status = first.value(1).toInt(&ok);
    if (!ok || status < 100 || status > 999) return false;
    // An interim answer (100 Continue) is followed by the real one.
    if (status < 200) return true;
    _status = status;
    _headDone = true;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines.at(i).trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      const QByteArray name = line.left(colon).trimmed().toLower();
      const QByteArray value = line.mid(colon + 1).trimmed();
      if (name == "content-length") {
        _length = value.toLongLong(&ok);
        if (!ok || _length < 0) return false;
      } else if (name == "transfer-encoding") {
        _chunked = value.toLower().contains("chunked");
      }
    }
    if (_chunked) _length = -1;
    if (_head || status == 204 || status == 304) _length = 0;
    return _length <= _cap;
  }

  bool readBody() {
    if (!_headDone || _complete) return true;
    if (_length >= 0) {
      if (_buf.size() >= _length) {
        _body = _buf.left(_length);
        _complete = true;
      }
      return true;
    }
    if (!_chunked) return _buf.size() <= _cap;
    for (;;) {
      const qsizetype end = _buf.indexOf("\r\n");
      if (end < 0) return _buf.size() <= kHeadMax;
      bool ok = false;
      const qint64 size = _buf.left(end).split(';').value(0).trimmed().toLongLong(&ok, 16);
      if (!ok || size < 0 || _body.size() + size > _cap) return false;
      if (size == 0) {
        _complete = true;  // trailers, if any, are not read
        return true;
      }
      if (_buf.size() < end + 2 + size + 2) return true;
      _body += _buf.mid(end + 2, size);
      _buf.remove(0, end + 2 + size + 2);
    }
  }

  bool _head;
  qint64 _cap;
  QByteArray _buf, _body;
  bool _headDone = false, _chunked = false, _complete = false;
  int _status = 0;
  qint64 _length = -1;
};

// The address of a path on the wall; invalid when the path cannot be sent as it stands.
QUrl WallUrl(const QString& path) {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(gPort).arg(path), QUrl::StrictMode);
}

}  // namespace

MacHttpLink::MacHttpLink(QObject* parent) : QObject(parent) {}

void MacHttpLink::exchange(const QByteArray& method, const QString& path, const std::optional<QByteArray>& body,
                           qint64 cap, std::function<void(const std::optional<Answer>&)> done) {
  const QUrl url = WallUrl(path);
  if (!url.isValid()) {
    // An address that cannot be built gives no reply.
    QTimer::singleShot(0, this, [done] { done(std::nullopt); });
    return;
  }
  QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
  QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(gPort) +
                       "\r\nConnection: close\r\nAccept: application/json, */*\r\n";
  if (body) request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body->size()) + "\r\n";
  request += "\r\n";
  if (body) request += *body;

  // The connections run in the link's name: a link deleted (a closed booth)
  // drops them before its requests go, so no completion runs after it.
  auto* socket = new QTcpSocket(this);
  auto reader = std::make_shared<AnswerReader>(method == "HEAD", cap);
  auto deadline = new QTimer(socket);
  deadline->setSingleShot(true);
  // Ends the exchange once: the answer when it is whole, else a miss.
  auto finish = [socket, reader, done](bool failed) {
    if (socket->property("macDone").toBool()) return;
    socket->setProperty("macDone", true);
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
    if (failed || !reader->complete())
      done(std::nullopt);
    else
      done(Answer {reader->status(), reader->body()});
  };
  QObject::connect(deadline, &QTimer::timeout, this, [finish] { finish(true); });
  QObject::connect(socket, &QTcpSocket::readyRead, this, [socket, reader, finish] {
    if (!reader->add(socket->readAll()))
      finish(true);
    else if (reader->complete())
      finish(false);
  });
  auto closed = [socket, reader, finish] {
    if (socket->bytesAvailable() > 0) reader->add(socket->readAll());
    reader->closed();
    finish(false);
  };
  QObject::connect(socket, &QTcpSocket::disconnected, this, closed);
  QObject::connect(socket, &QTcpSocket::errorOccurred, this, [closed, finish](QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::RemoteHostClosedError)
      closed();
    else
      finish(true);
  });
  deadline->start(gRequestDeadlineMs);
  socket->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(gPort));
  socket->write(request);
}

void MacHttpLink::send(const QString& method, const QString& path, const std::optional<QJsonObject>& body, Done done) {
  const qint64 cap = WallUrl(path).path() == QLatin1String("/api/state") ? kStateReplyMax : kReplyMax;
  std::optional<QByteArray> bytes;
  if (body) bytes = QJsonDocument(*body).toJson(QJsonDocument::Compact);
  exchange(method.toLatin1(), path, bytes, cap, [done](const std::optional<Answer>& answer) {
    if (!done) return;
    std::optional<QJsonObject> reply;
    if (answer && !answer->body.isEmpty()) {
      const QJsonDocument doc = QJsonDocument::fromJson(answer->body);
      if (doc.isObject()) reply = doc.object();
    }
    // An error status is a refusal whatever its body says (a 503 of a save
    // that failed changed nothing).
    if (reply && answer->status >= 400) reply->insert(QStringLiteral("ok"), false);
    // The wall has every path the booth asks for: a 404 is another program's.
    if (answer && answer->status == 404) {
      if (!reply) reply = QJsonObject {{QStringLiteral("ok"), false}};
      reply->insert(QStringLiteral("macNotWall"), true);
    }
    done(reply);
  });
}

void MacHttpLink::fetch(const QString& path, Fetched done) {
  exchange("GET", path, std::nullopt, kFetchMax, [done](const std::optional<Answer>& answer) {
    if (!done) return;
    done(answer ? std::optional<QByteArray>(answer->body) : std::nullopt);
  });
}

void MacSetRequestDeadline(int ms) { gRequestDeadlineMs = ms > 0 ? ms : 20000; }
