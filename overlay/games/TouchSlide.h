// The touch board's step slide: between two steps of the wall the pieces glide
// from where they stood to their new cells.
#pragma once

#include "overlay/OverlayImpl.h"
#include "overlay/games/GameRecords.h"

#include <string>

using TouchSlideState = OverlayMetal::Impl::TouchSlideState;

// The step key of a board state (mode, snake cells, the slid positions and the
// step counter).
std::string TouchStepKey(const MainPass& m);

// Takes a new board state into the slide at nowMs.
void UpdateTouchSlide(TouchSlideState& s, const MainPass& m, double nowMs);

// How far the current slide has come, 0..1 (1 when none runs).
double TouchSlideProgress(const TouchSlideState& s, double nowMs);
