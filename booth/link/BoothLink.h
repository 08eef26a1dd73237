#pragma once
// The booth's one door to the wall: send a request, get its reply or a miss.
// Everything the booth asks the local wall server goes through a link; the
// Qt one (MacHttpLink) is the only code of the booth that speaks HTTP, and a
// pane tested alone gets a scripted one.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class MacBoothLink {
 public:
  // A request's completion: the reply when it was a JSON object, else nothing
  // (a miss: no answer, a broken or cut answer, or one that is not an object).
  using Done = std::function<void(const std::optional<QJsonObject>& reply)>;
  // A fetch's completion: the body of any answer, else nothing.
  using Fetched = std::function<void(const std::optional<QByteArray>& body)>;

  virtual ~MacBoothLink() = default;
  // Sends one request and returns at once; `done` (when given) runs exactly
  // once, later, on the main thread. With a body the request carries it as
  // compact JSON. A reply of an error status (4xx, 5xx) has ok false, so no
  // caller can read it as success. A 404, whatever its body, is a reply with
  // ok false and macNotWall true: the wall has every path the booth asks for,
  // so another program answers on its port. A request is sent once: a
  // connection the wall closes without answering is a miss, never sent again.
  virtual void send(const QString& method, const QString& path, const std::optional<QJsonObject>& body, Done done) = 0;
  // GETs the raw bytes of a path (an upload, an export).
  virtual void fetch(const QString& path, Fetched done) = 0;

  // send() with the method "POST".
  void post(const QString& path, const QJsonObject& body, Done done) {
    send(QStringLiteral("POST"), path, body, std::move(done));
  }
};
