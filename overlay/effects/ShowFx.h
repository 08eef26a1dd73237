// Show effects driver: the particle shows over the whole overlay.
//
// Once per painted frame the composer calls UpdateShowFx, which picks the
// running show (a look, a tip or venue burst, a hot message), spawns, moves
// and removes particles in effect-layer pixels; it then paints every living
// particle with DrawThemeBit at the particle's FxFade alpha. Painter thread
// only.
#pragma once

#include "overlay/OverlayImpl.h"

struct OverlayFrame;

inline constexpr int kFxCap = 641;    // particles alive at most
inline constexpr int kFxSlots = 32;   // spawn accumulators and fired-once flags
inline constexpr int kFxSpawnMax = 24;  // particles one continuous spawn adds per step

// One show step (see the composer): W, H the effect layer's size in pixels,
// dt the step in seconds, heroBox the featured box in effect-layer pixels,
// hot the frame's hot flag with layout editing off.
void UpdateShowFx(OverlayMetal::Impl& impl, const OverlayFrame& frame, int W, int H, float dt,
                  Box heroBox, bool hot);

// Appends one particle with a random angle and spin, or returns false once
// kFxCap particles exist (then nothing changes and no random number is drawn).
bool AddFx(OverlayMetal::Impl& impl, float x, float y, float vx, float vy, float w, float h,
           float life, int kind, int r, int g, int b);

// Alpha of a particle on the effect layer, from 0 to 1.
float FxFade(int kind, float life, float life0);
inline float FxFade(const OverlayMetal::Impl::FxBit& bit) {
  return FxFade(bit.kind, bit.life, bit.life0);
}

// Draws one particle into the effect layer at the given alpha (0 to 1).
void DrawThemeBit(QPainter* ctx, const OverlayMetal::Impl::FxBit& bit, float alpha);
