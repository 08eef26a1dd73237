#include "platform/Clock.h"

#include <chrono>

double PlatformNow() {
  using Clock = std::chrono::steady_clock;
  // Initialised once, even when the first calls race.
  static const Clock::time_point origin = Clock::now();
  return std::chrono::duration<double>(Clock::now() - origin).count();
}
