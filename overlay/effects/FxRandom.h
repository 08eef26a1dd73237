// Random numbers of the show effects and of the vote sparks.
//
// Both generators are plain linear congruential generators that share one
// rule: s = s * 1664525 + 1013904223 (mod 2^32), result (s >> 8) * 2^-24.
// Their state is process-wide; every painter thread steps it whole.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kFxRandSeed = 0xC0FFEEu;
inline constexpr std::uint32_t kUnitRandSeed = 0xA341316Cu;

// One step of the shared rule: advances `state` and returns a float in [0, 1).
inline float LcgNext(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
}

// Every random number of the show effects.
float FxRand();
// The vote card's sparks only.
float UnitRand();

// Put a generator back to a given state (tests and tools; the renderer never
// reseeds, so the sequences carry on across frames and shows).
void FxRandSeed(std::uint32_t state = kFxRandSeed);
void UnitRandSeed(std::uint32_t state = kUnitRandSeed);
