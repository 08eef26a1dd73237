#include "overlay/effects/FxRandom.h"

#include <atomic>

namespace {
// Two renderers (two outputs) paint on their own threads and draw from the
// same sequences: each step is taken whole, so no number is lost or repeated.
std::atomic<std::uint32_t> gFxState{kFxRandSeed};
std::atomic<std::uint32_t> gUnitState{kUnitRandSeed};

float Step(std::atomic<std::uint32_t>& state) {
  std::uint32_t old = state.load(std::memory_order_relaxed);
  std::uint32_t next;
  float out;
  do {
    next = old;
    out = LcgNext(next);
  } while (!state.compare_exchange_weak(old, next, std::memory_order_relaxed));
  return out;
}
}  // namespace

float FxRand() { return Step(gFxState); }
float UnitRand() { return Step(gUnitState); }

void FxRandSeed(std::uint32_t state) { gFxState.store(state); }
void UnitRandSeed(std::uint32_t state) { gUnitState.store(state); }
