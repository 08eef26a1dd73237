// The live-reactions and top-tippers cards and the fire bursts over hot
// messages. Painter thread only (PaintStatCard is declared in CardSteps.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "overlay/OverlayImpl.h"

// The rows of a stat card: (label, total), largest total first, at most six.
// Reactions: emoji and summed counts; tippers: "name   £total".
std::vector<std::pair<std::string, int>> StatRows(const OverlayFrame& frame, bool reactions);

// Paints the fire-burst frame of burst-clock time t (seconds, 0..7) over the
// boxes into a new w x h canvas and uploads it into slot; false when nothing
// was painted (off phase, no boxes, too small, no canvas or upload).
bool PaintHotBurstAt(OverlayMetal::Impl& impl, GpuTex& slot, int w, int h, const std::vector<HotBox>& boxes,
                     double t);
// The same at the painters' clock.
bool PaintHotBurst(OverlayMetal::Impl& impl, GpuTex& slot, int w, int h, const std::vector<HotBox>& boxes);

// The burst clock: NowSec modulo 7, never negative.
double BurstClock();
