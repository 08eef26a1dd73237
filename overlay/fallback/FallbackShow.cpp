// Show effects not built yet: no particles are spawned or drawn.
#include "overlay/ShowHooks.h"

#define TAVRO_WEAK __attribute__((weak))

TAVRO_WEAK void UpdateShowFx(OverlayMetal::Impl&, const OverlayFrame&, int, int, float, Box, bool) {}
TAVRO_WEAK float FxFade(int, float, float) { return 1.0f; }
TAVRO_WEAK void DrawThemeBit(QPainter*, const OverlayMetal::Impl::FxBit&, float) {}
