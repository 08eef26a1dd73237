#pragma once
// What the terminal says about the guests' join address: the host watches the
// wall's port and prints the join address once the wall answers there, or
// that another program holds the port (the wall cannot start and a QR code of
// that address would lead guests to the other program).
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

enum class WallPortState { kNothing, kWall, kOther };

// One look at the port: the wall's settings answer, another program
// listening there, or nothing yet.
WallPortState CheckWallPort(uint16_t port);

// The terminal lines for each state (the layout file named in the advice).
std::string JoinLineFor(WallPortState state, uint16_t port, const std::string& lanAddress,
                        const std::string& layoutPath);

class JoinLineWatch {
 public:
  // Watches the port that home's layout.ini names (every half second until
  // the first line, then every two seconds) and prints a line to out each
  // time what answers there changes.
  JoinLineWatch(std::string home, std::FILE* out);
  ~JoinLineWatch();
  JoinLineWatch(const JoinLineWatch&) = delete;
  JoinLineWatch& operator=(const JoinLineWatch&) = delete;

 private:
  void Run();
  std::string home_;
  std::FILE* out_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::thread thread_;
};
