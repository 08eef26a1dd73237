// Guests' photos decoded once into textures, shared by the feed and the
// featured card. The cache is bounded (entries and bytes, least recently used
// first) and never drops a photo that a card on screen still shows.
// Painter thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "overlay/OverlayImpl.h"

// The photo of a message's `photo` reference: from the cache while the file's
// size and modification time are unchanged, else decoded at once (orientation
// applied, longer side at most 1280) into a new texture. Null when the
// reference names no readable image or no device exists yet. Blocks for the
// decode: the painter uses PhotoForPaint.
std::shared_ptr<TavroPhoto> LoadPhoto(OverlayMetal::Impl& impl, const std::string& ref);

// The painter's look-up: from the cache while the file is unchanged; else the
// decode goes to the loader thread and the result is null with `*pending`
// set (the message is painted as without a photo) until a later pass finds
// the photo decoded. Null without `pending` when the reference names no
// readable image (tried once per version of the file) or no device exists.
std::shared_ptr<TavroPhoto> PhotoForPaint(OverlayMetal::Impl& impl, const std::string& ref, bool* pending);

// Moves the photos the loader has finished into the cache; true when one
// arrived. Cards that were painted while a photo decoded repaint after it.
bool TakeLoadedPhotos(OverlayMetal::Impl& impl);

// Key part of a card painted while one of its photos decoded: changes when
// a photo arrives, so that the card is painted again with it.
std::string PhotoWaitKey(const OverlayMetal::Impl& impl, bool waiting);

// Waits until no decode is queued or running, then takes the finished
// photos; false after `timeoutMs` (tools and tests).
bool AwaitPhotos(OverlayMetal::Impl& impl, int timeoutMs);

// True when the text is only the placeholder caption phones send with a photo.
bool PhotoFillerText(const std::string& text);

// Bounds of the photo cache; tests may lower them.
struct PhotoCacheBounds {
  size_t maxEntries = 48;
  uint64_t maxBytes = 256ull * 1024 * 1024;  // texture bytes (4 per pixel)
};
PhotoCacheBounds& PhotoCacheLimits();

// Drops least recently used photos until the cache is within its bounds,
// keeping every photo the feed or featured card shows, every photo looked up
// in the last second (a paint in progress) and `keepPath` (a resolved path).
// The cache may stay above its bounds while only kept photos are left.
void TrimPhotoCache(OverlayMetal::Impl& impl, const std::string& keepPath);
