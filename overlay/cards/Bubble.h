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

// Paints one message into `box` of the bubble layer and its reaction chips
// into the top layer (the bubble layer when top is null). Photos are not
// painted: each one the bubble shows is appended to `photoSlots`. `usedTop`
// (may be null) is set when chips were laid out.
void PaintBubble(QPainter* bubble, QPainter* top, const ChatMsg& msg, const TavroPhoto* photo, const Box& box,
                 const OverlayFrame& frame, bool compact, std::vector<PhotoSlot>& photoSlots, bool* usedTop);

// Records one textured quad per slot whose photo loads: the card painted on a
// canvasW x canvasH canvas is shown at (x, y, w, h) of the output.
void DrawPhotos(OverlayMetal::Impl& impl, const std::vector<PhotoSlot>& slotList, float x, float y, float w, float h,
                int canvasW, int canvasH, int viewW, int viewH, float alpha);

// Makes every pixel under the photo slots fully transparent.
void ClearUnderPhotos(Canvas& canvas, const std::vector<PhotoSlot>& slotList);

// The message of the frame's featured fields.
ChatMsg FeaturedMsg(const OverlayFrame& frame);
