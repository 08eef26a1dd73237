#pragma once
// The booth link over HTTP/1.1 to the wall on loopback (127.0.0.1, port
// gPort at the time of sending). Each request has a connection of its own,
// closed after its answer: nothing is pipelined or kept alive, so nothing is
// ever sent a second time behind the DJ's back (a kept-alive connection the
// wall drops would otherwise make the network layer send a POST again).
#include "booth/link/BoothLink.h"

#include <QObject>

class MacHttpLink : public QObject, public MacBoothLink {
  Q_OBJECT
 public:
  // Requests in flight are children of the link: a link deleted takes them
  // with it, and their completions never run.
  explicit MacHttpLink(QObject* parent = nullptr);
  void send(const QString& method, const QString& path, const std::optional<QJsonObject>& body, Done done) override;
  void fetch(const QString& path, Fetched done) override;

 private:
  // One exchange: the answer's status (0: none) and body, or nothing.
  struct Answer {
    int status = 0;
    QByteArray body;
  };
  void exchange(const QByteArray& method, const QString& path, const std::optional<QByteArray>& body, qint64 cap,
                std::function<void(const std::optional<Answer>&)> done);
};
