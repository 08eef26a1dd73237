// The vote card: per-frame vote step, the card's key and painting, and the
// spark layer. Painter thread only (entry points in overlay/CardSteps.h).
#pragma once

#include <string>

#include "overlay/OverlayImpl.h"

// Cache key of the vote card painted on a vw x vh canvas.
std::string VoteKey(const OverlayMetal::Impl& impl, const OverlayFrame& frame, int vw, int vh);

// The vote has ended (closed, or 0.05 s or less left).
bool VoteEnded(const OverlayFrame& frame);

// Result among the first four bars: the winner's index, or -1 for no winner
// (no votes, or a tie at the top).
int VoteWinner(const OverlayFrame& frame);

// Paints the vote card into a new vw x vh canvas and uploads it into voteTex
// (sparks are thrown from bars that gained votes); true on upload.
bool PaintVoteCanvas(OverlayMetal::Impl& impl, const OverlayFrame& frame, int vw, int vh);
