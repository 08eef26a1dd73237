// The chat feed card: which messages fit, where each bubble goes, and the
// landing slot kept for a featured message about to join the feed.
#pragma once

#include "overlay/OverlayImpl.h"

// The featured message is in the last part of its hold, is not in the feed
// and no layout is being edited: the feed keeps a landing slot for it.
bool ChatLanding(const OverlayFrame& frame);

// Cache key of the feed card.
std::string ChatKey(const OverlayFrame& frame, const Box& chatBox, bool landing);

// Height of a message's feed slot on a card ch pixels high.
float FeedSlotHeight(const ChatMsg& msg, float ch, bool photoFocus);
