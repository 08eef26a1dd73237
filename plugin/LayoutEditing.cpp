// Moving and resizing the overlay cards with the mouse while layout editing
// is on. Rectangles change under the frame lock; the release saves the file.
#include <algorithm>

#include "plugin/VideoWallPluginMac.h"

namespace {

// Keeps a width or height between 0.06 and 0.98 of the output. The negated test also catches NaN,
// which fails every comparison and so becomes 0.98.
float ClampSize(float v) {
  if (!(v <= 0.98f)) v = 0.98f;
  if (v < 0.06f) v = 0.06f;
  return v;
}

// Keeps the whole card on the output: at width 0.3 a position of 0.9 becomes 0.7. It expects a
// size that is already clamped.
float ClampPos(float v, float size) {
  if (!(v <= 1.0f - size)) v = 1.0f - size;
  if (v < 0.0f) v = 0.0f;
  return v;
}

const char* KeyOfDrag(int32_t kind) {
  switch (kind) {
    case 4: case 9: return "react";
    case 5: case 10: return "tippers";
    case 1: case 6: return "chat";
    case 2: case 7: return "qr";
    case 3: case 8: return "hero";
    default: return nullptr;
  }
}

}  // namespace

// The caller must hold frameMu_ for as long as it uses the pointer, which leads into set_. Kinds 1
// to 5 move a card and 6 to 10 resize the same five; other values give null.
LayoutRect* VideoWallPluginMac::RectForLocked(int32_t kind) {
  switch (kind) {
    case 1: case 6: return &set_.chat;
    case 2: case 7: return &set_.qr;
    case 3: case 8: return &set_.hero;
    case 4: case 9: return &set_.react;
    case 5: case 10: return &set_.tippers;
    default: return nullptr;
  }
}

int32_t VideoWallPluginMac::HitTest(float px, float py) {
  std::lock_guard<std::mutex> lk(frameMu_);
  const float W = static_cast<float>(outW_), H = static_cast<float>(outH_);
  if (!set_.edit || outW_ <= 0 || outH_ <= 0) return kNone;
  // The grab zone along an edge is 4% of the output but at least 56 pixels: 0.04 at 1920 pixels
  // wide, 0.04375 at 1280.
  const float zx = std::max(0.04f * W, 56.0f) / W;
  const float zy = std::max(0.04f * H, 56.0f) / H;
  struct Card {
    int32_t move;
    bool shown;
  };
  const Card cards[] = {{kMoveHero, true},
                        {kMoveChat, true},
                        {kMoveTippers, set_.showTippersCard != 0},
                        {kMoveReact, set_.showReactCard != 0},
                        {kMoveQr, set_.showQr != 0}};
  // The order of the list decides which card wins where several overlap; hidden cards cannot be
  // grabbed.
  for (const Card& c : cards) {
    if (!c.shown) continue;
    const LayoutRect& r = *RectForLocked(c.move);
    // Limiting the zone to 22% of the card leaves its middle free for moving. A card 0.1 wide gets
    // zones of 0.022, reaching 35% of that beyond its border.
    const float gx = std::min(0.22f * r.w, zx), gy = std::min(0.22f * r.h, zy);
    if (px >= r.x - 0.35f * gx && px <= r.x + r.w + 0.35f * gx && py >= r.y - 0.35f * gy &&
        py <= r.y + r.h + 0.35f * gy) {
      const bool zl = px <= r.x + gx, zr = px >= r.x + r.w - gx;
      const bool zt = py <= r.y + gy, zb = py >= r.y + r.h - gy;
      bool right = false, left = false, top = false, bottom = false;
      if (zr && !zl) right = true;
      else if (zl && !zr) left = true;
      else if (zl && zr) (px < r.x + r.w / 2 ? left : right) = true;
      if (zb && !zt) bottom = true;
      else if (zt && !zb) top = true;
      else if (zt && zb) (py < r.y + r.h / 2 ? top : bottom) = true;
      if (right || left || top || bottom) {
        edgeRight_ = right;
        edgeBottom_ = bottom;
        edgeLeft_ = left;
        edgeTop_ = top;
        return c.move + 5;
      }
    }
    if (px >= r.x && px <= r.x + r.w && py >= r.y && py <= r.y + r.h) {
      edgeRight_ = edgeBottom_ = edgeLeft_ = edgeTop_ = false;
      return c.move;
    }
  }
  return kNone;
}

bool VideoWallPluginMac::OnMouseDown(int x, int y, int buttons, int) {
  int32_t w, h;
  {
    std::lock_guard<std::mutex> lk(frameMu_);
    w = outW_;
    h = outH_;
  }
  if (!(buttons & kVdjMousePrimary) || w <= 0 || h <= 0) return false;
  const float nx = static_cast<float>(x) / static_cast<float>(w);
  const float ny = static_cast<float>(y) / static_cast<float>(h);
  // HitTest locks frameMu_ itself, so it has to run between the two locked sections; calling it
  // with the mutex held would deadlock.
  const int32_t kind = HitTest(nx, ny);
  std::lock_guard<std::mutex> lk(frameMu_);
  drag_ = kind;
  if (kind < 1 || kind > 10) return false;
  const LayoutRect& r = *RectForLocked(kind);
  // Remembering where inside the card the press landed keeps the card from jumping to the pointer
  // on the first move.
  grabX_ = nx - r.x;
  grabY_ = ny - r.y;
  return true;
}

bool VideoWallPluginMac::OnMouseMove(int x, int y, int buttons, int) {
  std::lock_guard<std::mutex> lk(frameMu_);
  if (drag_ < 1 || drag_ > 10 || !(buttons & kVdjMousePrimary) || outW_ <= 0 || outH_ <= 0) return false;
  const float nx = static_cast<float>(x) / static_cast<float>(outW_);
  const float ny = static_cast<float>(y) / static_cast<float>(outH_);
  LayoutRect& r = *RectForLocked(drag_);
  if (drag_ <= 5) {
    r.x = nx - grabX_;
    r.y = ny - grabY_;
  } else {
    if (edgeLeft_) {
      // The right edge stays put, so the width must be worked out before x changes: x 0.2, width
      // 0.4 and pointer 0.3 give width 0.3 at x 0.3. The top edge works alike.
      r.w = r.x + r.w - nx;
      r.x = nx;
    } else if (edgeRight_) {
      r.w = nx - r.x;
    }
    if (edgeTop_) {
      r.h = r.y + r.h - ny;
      r.y = ny;
    } else if (edgeBottom_) {
      r.h = ny - r.y;
    }
  }
  // Sizes come first because the position limits depend on them.
  r.w = ClampSize(r.w);
  r.h = ClampSize(r.h);
  r.x = ClampPos(r.x, r.w);
  r.y = ClampPos(r.y, r.h);
  return true;
}

bool VideoWallPluginMac::OnMouseUp(int, int, int, int) {
  bool wasDragging;
  {
    std::lock_guard<std::mutex> lk(frameMu_);
    wasDragging = drag_ != kNone;
    // The card's key is noted before drag_ is reset, as the drag kind is what identifies it.
    if (const char* key = KeyOfDrag(drag_)) keys_.insert(key);
    drag_ = kNone;
  }
  // Saving waits until the lock is released. A press and release on a card without any movement
  // saves too.
  if (wasDragging) SaveDraggedLayout();
  return wasDragging;
}
