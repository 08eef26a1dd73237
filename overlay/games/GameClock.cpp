/*
 * Returns the time for the game painters, using a fixed moment held in an atomic whenever that is
 * zero or above.
 */
#include "overlay/games/GameClock.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<double> gFixedMs {-1.0};
}

double GameNowMs() {
  double fixed = gFixedMs.load(std::memory_order_relaxed);
  if (fixed >= 0) return fixed;
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void SetGameNowMs(double ms) { gFixedMs.store(ms, std::memory_order_relaxed); }
