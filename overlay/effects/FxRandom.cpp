#include "overlay/effects/FxRandom.h"

namespace {
std::uint32_t gFxState = kFxRandSeed;
std::uint32_t gUnitState = kUnitRandSeed;
}  // namespace

float FxRand() { return LcgNext(gFxState); }
float UnitRand() { return LcgNext(gUnitState); }

void FxRandSeed(std::uint32_t state) { gFxState = state; }
void UnitRandSeed(std::uint32_t state) { gUnitState = state; }
