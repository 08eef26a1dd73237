// What the composer calls of the show effects (particles). The show effects
// define these; until they do, do-nothing defaults keep the build linking.
#pragma once

#include "overlay/DrawTypes.h"
#include "overlay/OverlayImpl.h"

class QPainter;
struct OverlayFrame;

// One show step: W, H the effect layer's size, dt seconds, heroBox the
// featured box in effect-layer pixels, hot = frame.hot && !editLayout.
void UpdateShowFx(OverlayMetal::Impl& impl, const OverlayFrame& frame, int W, int H, float dt, Box heroBox,
                  bool hot);
// Fade factor of a particle, 0 to 1.
float FxFade(int kind, float life, float life0);
// Draws one particle into the effect layer's context at the given alpha.
void DrawThemeBit(QPainter* ctx, const OverlayMetal::Impl::FxBit& bit, float alpha);
