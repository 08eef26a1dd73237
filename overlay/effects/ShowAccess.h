// Where the show state lives inside the renderer state. Internal to the show
// effects.
#pragma once

#include <string>
#include <vector>

#include "overlay/OverlayImpl.h"

using FxBit = OverlayMetal::Impl::FxBit;

inline std::vector<FxBit>& FxList(OverlayMetal::Impl& impl) { return impl.fx; }
inline std::string& FxShowKey(OverlayMetal::Impl& impl) { return impl.fxKey; }
inline float* FxAccumulators(OverlayMetal::Impl& impl) { return impl.fxAcc; }
inline int* FxFiredOnce(OverlayMetal::Impl& impl) { return impl.fxFired; }
