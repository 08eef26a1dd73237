// Cards not built yet: nothing is painted or recorded.
#include "overlay/CardSteps.h"

// A weak definition gives way at link time to an ordinary definition of the same function, so a
// real card can replace its stub without a duplicate symbol error.
#define TAVRO_WEAK __attribute__((weak))

// Visibility depends on the frame alone: edit mode shows the chat even when the feed is empty, and
// outside it one feed entry is enough.
TAVRO_WEAK bool ChatVisible(OverlayMetal::Impl&, const OverlayFrame& frame, const ComposerPass&) {
  return frame.editLayout || !frame.feed.empty();
}
TAVRO_WEAK void PaintChat(OverlayMetal::Impl&, const OverlayFrame&, const ComposerPass&) {}
TAVRO_WEAK void DrawChatGroup(OverlayMetal::Impl&, const OverlayFrame&, const ComposerPass&) {}
TAVRO_WEAK void TickQrCopy(OverlayMetal::Impl&, const OverlayFrame&) {}
TAVRO_WEAK void PaintJoinCard(OverlayMetal::Impl&, const OverlayFrame&, const ComposerPass&) {}
TAVRO_WEAK void PaintWifiBanner(OverlayMetal::Impl&, const OverlayFrame&, const ComposerPass&) {}
TAVRO_WEAK bool JoinCaptionShown(const OverlayFrame& frame) { return !frame.qrCaptionHidden; }
TAVRO_WEAK void VoteStep(OverlayMetal::Impl&, const OverlayFrame&, const ComposerPass&) {}
TAVRO_WEAK void PaintVoteCard(OverlayMetal::Impl&, const OverlayFrame&, const ComposerPass&) {}
TAVRO_WEAK void DrawVoteGroup(OverlayMetal::Impl&, const OverlayFrame&, const ComposerPass&) {}
TAVRO_WEAK void PaintHeroCard(OverlayMetal::Impl&, const OverlayFrame&, const ComposerPass&) {}
TAVRO_WEAK void DrawHeroGroup(OverlayMetal::Impl&, const OverlayFrame&, const ComposerPass&) {}
// The texture argument is left untouched, and false tells the caller that nothing was painted into
// it.
TAVRO_WEAK bool PaintStatCard(OverlayMetal::Impl&, const OverlayFrame&, int, int, bool, GpuTex&) {
  return false;
}
