#pragma once
// A wall server stand-in on loopback: it records every request and answers
// from a script of replies by path (without the query). A path may also be
// told to hold its answers back, or to close the connection unanswered.
#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace linktest {

struct Recorded {
  QByteArray method;
  QByteArray target;  // path with query, as sent
  QByteArray path;    // without the query
  QHash<QByteArray, QByteArray> headers;  // lower-case names
  QByteArray body;
  QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

struct Scripted {
  int status = 200;
  QByteArray body = "{\"ok\":true}";
  QByteArray type = "application/json";
  bool hold = false;   // keep the request unanswered until release()
  bool drop = false;   // close the connection without an answer
  bool trickle = false;  // send the headers, then one body byte every 100 ms, never ending
  QByteArray raw;        // when set: these bytes as the whole answer, then the connection closes
};

class FakeWall : public QObject {
 public:
  FakeWall() {
    QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = _server.nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
        QObject::connect(s, &QTcpSocket::disconnected, this, [this, s] {
          _buffers.remove(s);
          s->deleteLater();
        });
      }
    });
    _server.listen(QHostAddress::LocalHost, 0);
  }
  // The connections are the server's children and would go with it, after
  // the members their slots use: cut them off from those slots and close them
  // while everything is still here.
  ~FakeWall() override {
    _server.close();
    for (QTcpSocket* s : _server.findChildren<QTcpSocket*>()) {
      s->disconnect(this);
      s->abort();
    }
  }
  int port() const { return _server.serverPort(); }
  void stop() { _server.close(); }

  void script(const QByteArray& path, const Scripted& reply) { _script.insert(path, reply); }
  void json(const QByteArray& path, const QJsonObject& reply) {
    Scripted s;
    s.body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    _script.insert(path, s);
  }
  const QList<Recorded>& requests() const { return _log; }
  QList<Recorded> requestsTo(const QByteArray& path) const {
    QList<Recorded> out;
    for (const Recorded& r : _log)
      if (r.path == path) out << r;
    return out;
  }
  int countOf(const QByteArray& path) const { return requestsTo(path).size(); }
  void clearLog() { _log.clear(); }
  // Answers every held request with the path's current script.
  void release() {
    const auto held = _held;
    _held.clear();
    for (const auto& [socket, path] : held) {
      Scripted s = _script.value(path);
      s.hold = false;
      if (socket) answer(socket, s);
    }
  }
  int heldCount() const { return static_cast<int>(_held.size()); }

 private:
  void readFrom(QTcpSocket* s) {
    QByteArray& buf = _buffers[s];
    buf += s->readAll();
    for (;;) {
      const int end = buf.indexOf("\r\n\r\n");
      if (end < 0) return;
      const QList<QByteArray> lines = buf.left(end).split('\n');
      Recorded r;
      const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
      r.method = first.value(0);
      r.target = first.value(1);
      r.path = r.target.split('?').value(0);
      int length = 0;
      for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon < 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        r.headers.insert(name, line.mid(colon + 1).trimmed());
        if (name == "content-length") length = line.mid(colon + 1).trimmed().toInt();
      }
      if (buf.size() < end + 4 + length) return;
      r.body = buf.mid(end + 4, length);
      buf.remove(0, end + 4 + length);
      _log << r;
      const Scripted reply = _script.value(r.path, Scripted {404, "{\"ok\":false,\"error\":\"Not found\"}"});
      if (reply.hold) {
        _held.append({QPointer<QTcpSocket>(s), r.path});
        continue;
      }
      answer(s, reply);
    }
  }
  static void answer(QTcpSocket* s, const Scripted& reply) {
    if (reply.drop) {
      s->abort();
      return;
    }
    if (!reply.raw.isEmpty()) {
      s->write(reply.raw);
      s->disconnectFromHost();
      return;
    }
    if (reply.trickle) {
      s->write("HTTP/1.1 200 X\r\nContent-Type: application/json\r\nContent-Length: 100000000\r\n\r\n{");
      auto* drip = new QTimer(s);
      QObject::connect(drip, &QTimer::timeout, s, [s] { s->write(" "); });
      drip->start(100);
      return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " + reply.type +
                     "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
    s->write(out);
    s->flush();
  }

  QTcpServer _server;
  QHash<QByteArray, Scripted> _script;
  QList<Recorded> _log;
  QHash<QTcpSocket*, QByteArray> _buffers;
  QList<std::pair<QPointer<QTcpSocket>, QByteArray>> _held;
};

}  // namespace linktest
