// One message bubble, as the feed (compact) and the featured card paint it:
// accent, glow, sender row, fitted text, photo slots and reaction chips.
// Painter thread only.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "overlay/OverlayImpl.h"

class QPainter;
struct ChatMsg;
struct OverlayColors;

// One reaction of a message.
struct ReactItem {
  std::string emoji;
  int count = 0;
};

// The reactions text ("emoji:count,..."), largest count first; unusable
// pieces are skipped.
std::vector<ReactItem> DecodeReacts(const std::string& text);

// The bubble's accent: fixed for tips, votes, games and venue messages, the
// guest's "#RRGGBB" colour where it has one, else the kind's accent.
Col BubbleAccent(const ChatMsg& msg, const OverlayColors& colors);

// The kind emoji of the sender row.
const char* KindEmoji(const std::string& kind);

// Paints the sender row (kind emoji, from word, sender) with its top left at
// (x, y), at most w wide; returns the row's height.
float DrawFromRow(QPainter* ctx, const ChatMsg& msg, const QString& sender, float x, float y, float w, float size,
                  float minSize, const Col& col, const char* font);

// The smallest body text sizes (before the text scale) at which a word is
// kept whole on its line, in the feed and on the featured card: a longer word
// breaks across lines instead of shrinking the whole message.
constexpr float kFeedWordFloor = 12.0f;
constexpr float kFeaturedWordFloor = 20.0f;

// One laid-out reaction chip: the index of its item and its box.
struct ChipBox {
  size_t item = 0;
  Box box;
};

// Lays chips of the given widths out left to right from `left`, `gap` apart,
// so that no two overlap and none passes `right`. The first row's bottom is
// at `bottom`; a chip that does not fit the rest of its row starts a new row
// above it, up to `maxRows` rows; the chips after one that fits no row are
// left out.
std::vector<ChipBox> LayoutChips(const std::vector<float>& widths, float left, float right, float bottom, float chipH,
                                 float gap, int maxRows);

// Paints one message into `box` of the bubble layer and its reaction chips
// into the top layer (the bubble layer when top is null). Photos are not
// painted: each one the bubble shows is appended to `photoSlots`. `usedTop`
// (may be null) is set when chips were laid out. With `chipsAbove` above 0
// the chips end at or above that y (the featured card keeps them clear of
// its timer bar).
void PaintBubble(QPainter* bubble, QPainter* top, const ChatMsg& msg, const TavroPhoto* photo, const Box& box,
                 const OverlayFrame& frame, bool compact, std::vector<PhotoSlot>& photoSlots, bool* usedTop,
                 float chipsAbove = 0);

// Records one textured quad per slot whose photo loads: the card painted on a
// canvasW x canvasH canvas is shown at (x, y, w, h) of the output.
void DrawPhotos(OverlayMetal::Impl& impl, const std::vector<PhotoSlot>& slotList, float x, float y, float w, float h,
                int canvasW, int canvasH, int viewW, int viewH, float alpha);

// Makes every pixel under the photo slots fully transparent.
void ClearUnderPhotos(Canvas& canvas, const std::vector<PhotoSlot>& slotList);

// The message of the frame's featured fields.
ChatMsg FeaturedMsg(const OverlayFrame& frame);
