// Show effects driver: the particle shows over the whole overlay.
//
// Once per painted frame the composer calls UpdateShowFx, which picks the
// running show (a look, a tip or venue burst, a hot message), spawns, moves
// and removes particles in effect-layer pixels; it then paints every living
// particle with DrawThemeBit at the particle's FxFade alpha. Painter thread
// only.
#pragma once

#include "overlay/OverlayImpl.h"
#include "overlay/ShowHooks.h"  // UpdateShowFx, FxFade, DrawThemeBit: what the composer calls

inline constexpr int kFxCap = 641;    // particles alive at most
inline constexpr int kFxSlots = 32;   // spawn accumulators and fired-once flags
inline constexpr int kFxSpawnMax = 24;  // particles one continuous spawn adds per step

// Appends one particle with a random angle and spin, or returns false once
// kFxCap particles exist (then nothing changes and no random number is drawn).
bool AddFx(OverlayMetal::Impl& impl, float x, float y, float vx, float vy, float w, float h,
           float life, int kind, int r, int g, int b);

// FxFade of one particle.
inline float FxFade(const OverlayMetal::Impl::FxBit& bit) {
  return FxFade(bit.kind, bit.life, bit.life0);
}
