// The TV game card as the frame composer calls it.
#pragma once

#include "overlay/OverlayImpl.h"

struct OverlayFrame;

// Paints the game card for the frame's kind and phase into a w x h canvas
// begun with antialiasing and uploads it into impl.gameTex. Clears
// clockShown and clockHold at entry. True only when the canvas could be
// begun and the upload succeeded. May set impl.animating.
bool PaintTvGame(OverlayMetal::Impl& impl, const OverlayFrame& frame, int w, int h);
