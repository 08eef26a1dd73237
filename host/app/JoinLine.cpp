#include "host/app/JoinLine.h"

#include <chrono>

#include "host/WallHost.h"
#include "platform/Http.h"
#include "platform/ServerControl.h"

namespace {

// Looks in a row that find the port held but not answering as the wall
// before the terminal blames another program (a wall that has just bound its
// port answers at once).
constexpr int kOtherAfterLooks = 3;

}  // namespace

WallPortState CheckWallPort(uint16_t port) {
  std::string body;
  // The wall's settings answer: small, and always with its settings object.
  if (HttpGet("127.0.0.1", port, "/api/settings", body, false, 1500) && body.find("\"settings\"") != std::string::npos)
    return WallPortState::kWall;
  return PlatformPortFree(port) ? WallPortState::kNothing : WallPortState::kOther;
}

std::string JoinLineFor(WallPortState state, uint16_t port, const std::string& lanAddress,
                        const std::string& layoutPath) {
  const std::string p = std::to_string(port);
  switch (state) {
    case WallPortState::kWall:
      return "Guests join at http://" + lanAddress + ":" + p + "/?v=9";
    case WallPortState::kOther:
      return "wall-host: port " + p +
             " is taken by another program, so the wall cannot start and guests cannot join.\n"
             "wall-host: close that program, or choose another port: set net_mode=2 and net_port=<port> in\n"
             "wall-host:   " + layoutPath + "\n"
             "wall-host: (or in the booth: Settings, Connection, Custom port, Apply Change and Restart Server).";
    case WallPortState::kNothing:
      break;
  }
  return {};
}

JoinLineWatch::JoinLineWatch(std::string home, std::FILE* out) : home_(std::move(home)), out_(out) {
  thread_ = std::thread([this] { Run(); });
}

JoinLineWatch::~JoinLineWatch() {
  {
    std::lock_guard<std::mutex> lk(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void JoinLineWatch::Run() {
  const std::string layout = home_ + "/Library/Application Support/TAVRO/video-wall/layout.ini";
  WallPortState said = WallPortState::kNothing;
  uint16_t saidPort = 0;
  int heldLooks = 0;
  std::unique_lock<std::mutex> lk(mu_);
  while (!stop_) {
    lk.unlock();
    const uint16_t port = static_cast<uint16_t>(WallPortFromLayout(home_));
    WallPortState now = CheckWallPort(port);
    heldLooks = now == WallPortState::kOther ? heldLooks + 1 : 0;
    if (now == WallPortState::kOther && heldLooks < kOtherAfterLooks) now = WallPortState::kNothing;
    if (now != WallPortState::kNothing && (now != said || port != saidPort)) {
      said = now;
      saidPort = port;
      std::fprintf(out_, "%s\n", JoinLineFor(now, port, HostLanAddress(), layout).c_str());
      std::fflush(out_);
    }
    lk.lock();
    // Often until the first line is out, then now and then for a change.
    const int pauseMs = said == WallPortState::kNothing ? 500 : 2000;
    cv_.wait_for(lk, std::chrono::milliseconds(pauseMs), [this] { return stop_; });
  }
}
