/*
 * Scans the feed in order, passing over entries with the same id whose reactions are empty.
 */
#include "plugin/frame/OverlayFrame.h"

std::string ReactsFromFeed(const OverlayFrame& frame, const std::string& id) {
  if (id.empty()) return {};
  for (const ChatMsg& m : frame.feed) {
    if (m.id == id && !m.reactions.empty()) return m.reactions;
  }
  return {};
}
