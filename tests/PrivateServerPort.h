#pragma once
// Keeps a test program's server control off the wall's real port.
//
// Stopping or starting the wall server sweeps the port it is given: every
// node process listening there is stopped, whoever started it. On 8787 that
// is the wall of whoever else runs one on this machine (make run, a night of
// bench/night). So every test here starts with a private port in the server
// control, and a test that leaves 8787 there fails: the plug-in's stop at
// its end has swept the real port.
//
// Any source file of a test program may include it; the guard is registered
// once per program.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "platform/ServerControl.h"

namespace tavro_test {

constexpr uint16_t kWallPort = 8787;

// A port no one listens on now, different from the wall's.
inline uint16_t PrivateServerPort() {
  static const uint16_t port = [] {
    for (int tries = 0; tries < 20; ++tries) {
      const int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t len = sizeof a;
      const bool ok = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0;
      if (s >= 0) close(s);
      if (ok && ntohs(a.sin_port) != kWallPort) return ntohs(a.sin_port);
    }
    return static_cast<uint16_t>(0);
  }();
  return port;
}

class PrivateServerPortGuard : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { PlatformSetListenPort(PrivateServerPort()); }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (PlatformListenPort() == kWallPort) {
      ADD_FAILURE() << info.test_suite_name() << "." << info.name()
                    << " left the wall's port 8787 in the server control: its server stop sweeps the walls "
                       "of everyone else on this machine. Give the plug-in a private port (net_mode=2).";
    }
    PlatformSetListenPort(PrivateServerPort());
  }
};

inline const bool kPrivateServerPortGuard = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateServerPortGuard);
  return true;
}();

}  // namespace tavro_test
