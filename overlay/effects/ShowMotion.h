// Motion of the show particles. Internal to the show effects.
#pragma once

#include <cstddef>

#include "overlay/effects/ShowAccess.h"

// Moves the first `count` particles of the list once by the rules of their
// kind, in list order. Particles added meanwhile (rocket trails and bursts,
// the riders' shots and dust) are moved from the next step on.
void MoveFx(OverlayMetal::Impl& impl, size_t count, float W, float H, float dt);
