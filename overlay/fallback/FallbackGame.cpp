// TV game card not built yet: no game card is painted.
#include "overlay/games/TvGame.h"

__attribute__((weak)) bool PaintTvGame(OverlayMetal::Impl& impl, const OverlayFrame&, int, int) {
  impl.clockShown = false;
  impl.clockHold = false;
  return false;
}
