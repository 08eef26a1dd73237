// The booth link: one press reaches the wall once (a connection the wall
// drops without an answer is a miss, never a second copy of the request), and
// the answers it reads to their end in each form HTTP/1.1 allows.
#include "LinkSupport.h"
#include "BoothProbe.h"

#include <QLabel>
#include <QLineEdit>

using namespace linktest;

class Once : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    wall.json("/api/state", {});
    Build();
    // The polls before leave a kept-alive connection, were the link to keep one.
    PollOnce();
  }

  // Sends one request; the reply, or nothing for a miss.
  std::optional<QJsonObject> Send(const QString& method, const QString& path) {
    bool called = false;
    std::optional<QJsonObject> answer;
    booth->api(method, path, QJsonObject {{"action", "hold"}}, [&](const std::optional<QJsonObject>& reply) {
      EXPECT_FALSE(called) << "completed twice";
      called = true;
      answer = reply;
    });
    EXPECT_TRUE(WaitFor([&] { return called; }, 3000)) << path.toStdString();
    Settle(300);
    return answer;
  }
};

TEST_F(Once, ARequestTheWallDropsUnansweredArrivesOnceAndIsAMiss) {
  Scripted drop;
  drop.drop = true;
  for (const char* path : {"/api/night", "/api/settings", "/api/game"}) {
    wall.script(path, drop);
    wall.clearLog();
    EXPECT_FALSE(Send(QStringLiteral("POST"), QString::fromLatin1(path))) << path;
    EXPECT_EQ(wall.countOf(path), 1) << path;
  }
  // A plain GET is not sent again either: the next poll is its retry.
  wall.script("/api/clients", drop);
  wall.clearLog();
  EXPECT_FALSE(Send(QStringLiteral("GET"), QStringLiteral("/api/clients")));
  EXPECT_EQ(wall.countOf("/api/clients"), 1);
}

TEST_F(Once, AShoutOutTheWallDropsIsSentOnceAndReportedAsNoAnswer) {
  Scripted drop;
  drop.drop = true;
  wall.script("/api/booth-post", drop);
  wall.clearLog();
  TypeIn("djText", QStringLiteral("Happy birthday Tom"));
  ASSERT_TRUE(Tap(QStringLiteral("postShout")));
  ASSERT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("The wall did not answer."); }, 3000));
  Settle(300);
  EXPECT_EQ(wall.countOf("/api/booth-post"), 1);
  // The typed text stays for the DJ's own second press.
  EXPECT_EQ(Control<QLineEdit>("djText")->text(), QStringLiteral("Happy birthday Tom"));
}

TEST_F(Once, AnswersAreReadToTheirEndInEachForm) {
  struct Case {
    const char* name;
    QByteArray raw;
    bool answered;
  };
  const Case cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n{\"ok\":true}", true},
      {"chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=1\r\n{\"ok\r\n7\r\n\":true}\r\n0\r\n\r\n",
       true},
      {"to the close", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"ok\":true}", true},
      {"interim first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n{\"ok\":true}",
       true},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"ok\":true}", false},
      {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nb\r\n{\"ok\":true}\r\n", false},
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false},
      {"not HTTP", "{\"ok\":true}\r\n\r\n", false},
  };
  for (const Case& c : cases) {
    wall.script("/api/x", Scripted {.raw = c.raw});
    const std::optional<QJsonObject> reply = Send(QStringLiteral("POST"), QStringLiteral("/api/x"));
    EXPECT_EQ(reply.has_value(), c.answered) << c.name;
    if (reply) {
      EXPECT_TRUE(reply->value("ok").toBool()) << c.name;
    }
  }
  // An error status is a refusal whatever its body says.
  wall.script("/api/x", Scripted {.raw = "HTTP/1.1 503 X\r\nContent-Length: 11\r\n\r\n{\"ok\":true}"});
  const std::optional<QJsonObject> refused = Send(QStringLiteral("POST"), QStringLiteral("/api/x"));
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE(refused->value("ok").toBool());
}
