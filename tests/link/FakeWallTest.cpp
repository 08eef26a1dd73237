// The wall stand-in itself: it goes away cleanly with connections still open.
#include "FakeWall.h"

#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace linktest;

TEST(FakeWallFixture, GoesWithItsConnectionsStillOpen) {
  auto wall = std::make_unique<FakeWall>();
  Scripted held;
  held.hold = true;
  wall->script("/api/state", held);
  // One connection with a request held and one half-read request: the
  // stand-in keeps a buffer for each.
  QTcpSocket first, second;
  for (QTcpSocket* client : {&first, &second}) {
    client->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(wall->port()));
    ASSERT_TRUE(client->waitForConnected(5000));
  }
  first.write("GET /api/state HTTP/1.1\r\nHost: x\r\n\r\n");
  second.write("POST /api/x HTTP/1.1\r\nContent-Length: 10\r\n\r\n{");
  ASSERT_TRUE(QTest::qWaitFor([&] { return wall->heldCount() == 1; }, 10000));
  // Its connections close as it goes; none of their signals may reach what
  // is already gone (a crash, or a use after free under the sanitizers).
  wall.reset();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return first.state() == QAbstractSocket::UnconnectedState && second.state() == QAbstractSocket::UnconnectedState;
      },
      10000));
}
