// The chat feed card step of the composer: visibility, key, placing and
// painting the bubbles bottom-up, upload, quads and the fire burst timing.
#include "overlay/cards/ChatFeed.h"

#include <algorithm>
#include <string>
#include <vector>

#include "overlay/CardKeys.h"
#include "overlay/CardSteps.h"
#include "overlay/Composer.h"
#include "overlay/ThemeLook.h"
#include "overlay/cards/Bubble.h"
#include "overlay/cards/PhotoCache.h"
#include "overlay/cards/StatCards.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

constexpr char kSep = '\x1f';  // between the key's fields

// The separator after each value keeps neighbouring fields apart; without it "ab" and "c" would
// give the same key as "a" and "bc".
void Add(std::string* k, const std::string& v) {
  *k += v;
  *k += kSep;
}

}  // namespace

// With a duration of 5 the slot opens at age 4.05, with a duration of 2 at 1.32. The span is the
// same as the fly-back span in HeroPlace, so the slot exists when the card starts to move towards
// it.
bool ChatLanding(const OverlayFrame& f) {
  if (f.featuredId.empty() || f.editLayout) return false;
  for (const ChatMsg& m : f.feed)
    if (m.id == f.featuredId) return false;
  return f.featuredAge > f.duration - std::min(0.34f * f.duration, 0.95f);
}

// Layout editing keeps the card visible with no messages, so there is something to place.
bool ChatVisible(OverlayMetal::Impl&, const OverlayFrame& frame, const ComposerPass&) {
  return frame.editLayout || !frame.feed.empty() || ChatLanding(frame);
}

// Whatever changes the painted pixels or the slots belongs in here, or PaintChat keeps showing the
// old texture. Opacity is left out because DrawChatGroup applies it on each draw.
std::string ChatKey(const OverlayFrame& f, const Box& chatBox, bool landing) {
  std::string k;
  k.reserve(128 + f.feed.size() * 96);
  for (const ChatMsg& m : f.feed) {
    Add(&k, m.id);
    Add(&k, m.kind);
    Add(&k, m.name);
    Add(&k, m.text);
    Add(&k, m.photo);
    Add(&k, m.reactions);
    Add(&k, m.color);
    if (m.hot) k += "h";
    // The stamp of the file is added beside its path, so a photo replaced under the same path can
    // change the key.
    Add(&k, FileStamp(m.photo));
    k += "|";
  }
  Add(&k, f.featuredId);
  Add(&k, f.type);
  Add(&k, f.text);
  Add(&k, f.photo);
  if (f.hot) k += "h";
  if (landing) k += "L";
  Add(&k, f.theme);
  if (f.editLayout) k += "e";
  Add(&k, SizeKey(chatBox));
  for (uint32_t c : {f.colors.shoutout, f.colors.request, f.colors.photo, f.colors.venue}) Add(&k, std::to_string(c));
  Add(&k, FileStamp(f.photo));
  k += f.photoFocus ? "F" : "f";
  k += UiKey();
  // The scale enters in whole hundredths: 1.254 becomes 125, and smaller changes cause no repaint.
  k += "|ts" + std::to_string(RoundHalfAway(static_cast<double>(f.textScale) * 100));
  return k;
}

// The height is estimated from the byte length of the text, not measured: 100 bytes on a card 800
// high give 45 + 48 = 93. The text share stops growing at 200 bytes. Whether the photo has loaded
// plays no part, so bubbles do not jump when decoding finishes.
float FeedSlotHeight(const ChatMsg& m, float ch, bool photoFocus) {
  const float t = std::min(0.45f * static_cast<float>(m.text.size()), 90.0f);
  if (m.kind == "photo" && !m.photo.empty() && (m.text.empty() || PhotoFillerText(m.text)))
    return photoFocus ? std::max(std::min(0.36f * ch, 210.0f), 120.0f) : std::max(std::min(0.30f * ch, 160.0f), 96.0f);
  if (!m.photo.empty()) return std::max(std::min(t + 70, 0.24f * ch), 72.0f);
  if (m.kind == "venue" || m.hot) return std::max(std::min(t + 58, 0.26f * ch), 64.0f);
  return std::max(std::min(t + 48, 0.22f * ch), 56.0f);
}

void PaintChat(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass) {
  if (!pass.chatVisible || frame.dragging) return;
  const bool landing = ChatLanding(frame);
  TakeLoadedPhotos(impl);
  const std::string base = ChatKey(frame, pass.chatBox, landing);
  // The key is compared using the wait state of the last paint. Returns before the upload leave
  // the old key in place, so a failed attempt is tried again on the next pass.
  if (base + PhotoWaitKey(impl, impl.chatPhotoWait) == impl.chatTex.key) return;
  int cw = 0, ch = 0;
  CardCanvasSize(pass.chatBox, 64, 64, 960, &cw, &ch);
  Canvas bubble, top;
  if (!bubble.Begin(cw, ch, true) || !top.Begin(cw, ch, true)) return;

  std::vector<ChatSlot> slotList;
  std::vector<PhotoSlot> photos;
  impl.chatHot.clear();
  bool usedTop = false;
  bool waiting = false;  // a photo is still decoding: painted without it for now
  const Box area{6, 6, static_cast<float>(cw - 12), static_cast<float>(ch - 12)};
  // The 14 pixels at the bottom leave room for the chips of the lowest bubble, which hang 7 pixels
  // below it.
  float cursor = static_cast<float>(ch - 14);
  const float bw = std::max(static_cast<float>(cw - 32), 8.0f);

  // Stacks upwards from the cursor. With ch 800 the cursor starts at 786, a slot of 93 takes y
  // 693, and the next one ends at 685. A slot is recorded even when nothing is painted in it,
  // since HeroPlace looks it up by id.
  auto place = [&](const ChatMsg& msg, bool paint) {
    const float hh = FeedSlotHeight(msg, static_cast<float>(ch), frame.photoFocus);
    const float y = cursor - hh;
    if (y < area.y + 6) return;  // does not fit; an earlier, shorter one may
    cursor = y;
    const Box box{area.x + 10, y, bw, hh};
    slotList.push_back(ChatSlot{msg.id, box, paint});
    if (paint) {
      bool pending = false;
      auto photo = PhotoForPaint(impl, msg.photo, &pending);
      waiting = waiting || pending;
      PaintBubble(bubble.ctx.get(), top.ctx.get(), msg, photo.get(), box, frame, true, photos, &usedTop);
      // The inset of 6 matches the padding PaintBubble takes off a glowing feed bubble, so the
      // burst follows the visible edge.
      if (msg.hot)
        impl.chatHot.push_back(HotBox{box.x + 6, box.y + 6, std::max(bw - 12, 8.0f), std::max(hh - 12, 8.0f)});
    }
    cursor -= 8;
  };
  // Placed before the feed, the landing slot gets the lowest position, and the feed's messages,
  // last one first, stack above it.
  if (landing) place(FeaturedMsg(frame), false);
  for (auto it = frame.feed.rbegin(); it != frame.feed.rend(); ++it) place(*it, true);

  if (frame.editLayout && area.w >= 8 && area.h >= 8)
    StrokeRound(bubble.ctx.get(), area, std::max(std::min(0.04f * std::min(area.w, area.h), 18.0f), 8.0f),
                ColBytes(255, 122, 24), 6, true);
  const bool flushed = !photos.empty();
  // ClearUnderPhotos writes to the pixels directly, so pending painting is flushed first.
  if (flushed) {
    bubble.Flush();
    ClearUnderPhotos(bubble, photos);
  }
  // Both canvases were painted for this upload alone: their pixels move into the textures.
  if (!UploadCanvasTaking(impl.device.get(), impl.chatTex, bubble)) return;
  // Photos and slots are in the pixels of this canvas, so they replace the old ones only after its
  // upload has succeeded.
  impl.chatPhotos = std::move(photos);
  impl.chatSlots = std::move(slotList);
  impl.chatTopOn = usedTop && UploadCanvasTaking(impl.device.get(), impl.chatTopTex, top);
  if (!impl.chatTopOn) ClearTex(impl.chatTopTex);
  impl.chatPhotoWait = waiting;
  impl.chatTex.key = base + PhotoWaitKey(impl, waiting);
}

// The order matters: photos fill the cleared holes in the bubbles, and the chips go over the
// photos.
void DrawChatGroup(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass) {
  const Box& b = pass.chatBox;
  const float op = frame.opacity;
  const Col white{1, 1, 1, 1};
  DrawQuad(impl, nullptr, true, impl.chatTex.tex, b.x, b.y, b.w, b.h, pass.W, pass.H, white, op);
  DrawPhotos(impl, impl.chatPhotos, b.x, b.y, b.w, b.h, impl.chatTex.w, impl.chatTex.h, pass.W, pass.H, op);
  if (impl.chatTopOn) DrawQuad(impl, nullptr, true, impl.chatTopTex.tex, b.x, b.y, b.w, b.h, pass.W, pass.H, white, op);
  if (impl.chatHot.empty() || BurstClock() >= 4.5) return;
  const double now = NowSec();
  // The burst is repainted at most 15 times a second, while its last texture is drawn on every
  // call. A failed paint does not move the time, so the next call tries again.
  if (impl.chatBurstAt <= 0 || now - impl.chatBurstAt >= 1.0 / 15) {
    if (PaintHotBurst(impl, impl.chatBurstTex, impl.chatTex.w, impl.chatTex.h, impl.chatHot)) impl.chatBurstAt = now;
  }
  if (impl.chatBurstTex.tex)
    DrawQuad(impl, nullptr, true, impl.chatBurstTex.tex, b.x, b.y, b.w, b.h, pass.W, pass.H, white, op);
}
