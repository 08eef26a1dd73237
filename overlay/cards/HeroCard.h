// The featured message card: key, repaint, and where (and how faded) the
// card is drawn at this point of its hold.
#pragma once

#include <string>

#include "overlay/Composer.h"
#include "overlay/OverlayImpl.h"

// Cache key of the featured card drawn in rectangle R.
std::string HeroKey(const OverlayFrame& frame, const ComposerPass& pass, const Box& R);

// The drawn rectangle (already scaled about its centre) and the alpha.
struct HeroPlacement {
  Box q;
  float alpha = 0;
};
HeroPlacement HeroPlace(const OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass);

// The timer bar of the featured card drawn at q (output pixels).
Box HeroTimerBar(const Box& q);
// Whether the featured card shows its timer bar (when drawn long enough).
bool HeroTimerShown(const OverlayFrame& frame);

// The smoother step t^3 (t (6t - 15) + 10) of t clamped to 0..1.
float SmootherStep(float t);
