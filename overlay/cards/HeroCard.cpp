// The featured message card step of the composer.
#include "overlay/cards/HeroCard.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "overlay/CardKeys.h"
#include "overlay/CardSteps.h"
#include "overlay/PaintHelpers.h"
#include "overlay/TextStyle.h"
#include "overlay/ThemeLook.h"
#include "overlay/cards/Bubble.h"
#include "overlay/cards/PhotoCache.h"
#include "overlay/cards/StatCards.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

constexpr char kSep = '\x1f';

// u = 0 gives a and u = 1 gives b, with position and size moving together.
Box Lerp(const Box& a, const Box& b, float u) {
  return Box{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.w + (b.w - a.w) * u, a.h + (b.h - a.h) * u};
}

// While a vote is shown the card has only its part of the box, and the canvas must be sized and
// keyed for that part.
Box CardRect(const ComposerPass& pass) { return pass.voteShown ? pass.heroPart : pass.heroBox; }

}  // namespace

// The polynomial has zero slope at both ends, so motion starts and stops softly. 0.25 gives about
// 0.10 and 0.5 gives 0.5. The clamp lets callers pass times slightly outside the phase.
float SmootherStep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * t * (t * (6 * t - 15) + 10);
}

// Covers what the canvas shows. Age, pulse and opacity are left out on purpose: they change from
// frame to frame and are applied by HeroPlace and DrawHeroGroup, so the animation runs without
// repainting the card.
std::string HeroKey(const OverlayFrame& f, const ComposerPass& pass, const Box& R) {
  std::string k;
  for (const std::string* s : {&f.featuredId, &f.type, &f.name, &f.photo, &f.text, &f.reactions, &f.color}) {
    k += *s;
    k += kSep;
  }
  if (f.hot) k += "h";
  k += f.theme;
  k += kSep;
  if (f.editLayout) k += "e";
  k += SizeKey(R);
  for (uint32_t c : {f.colors.shoutout, f.colors.request, f.colors.photo, f.colors.venue}) {
    k += std::to_string(c);
    k += kSep;
  }
  k += pass.featuredVisible ? "h" : "p";
  if (pass.voteShown) k += "v";
  k += f.heroTimer ? "t" : "n";
  k += f.photoFocus ? "F" : "f";
  k += FileStamp(f.photo);
  k += kSep;
  k += UiKey();
  k += "|ts" + std::to_string(RoundHalfAway(static_cast<double>(f.textScale) * 100));
  return k;
}

// For a card of 600 x 300 the bar is 9 high with side margins of 28 and 12 pixels below it, so it
// starts 279 pixels down and is 544 wide. The lower bounds weigh more on a small card, which puts
// the bar relatively higher there.
Box HeroTimerBar(const Box& q) {
  const float bh = std::max(std::min(0.032f * q.h, 9.0f), 5.0f);
  const float mx = std::max(std::min(0.065f * q.w, 28.0f), 14.0f);
  const float pb = std::max(0.04f * q.h, 10.0f);
  return Box{q.x + mx, q.y + q.h - bh - pb, std::max(q.w - 2 * mx, 12.0f), bh};
}

// Asked both when painting and when drawing, so the room kept by the chips and the bar itself
// agree.
bool HeroTimerShown(const OverlayFrame& frame) {
  const bool timerKind = frame.type == "shoutout" || frame.type == "photo" || frame.type == "tip";
  return frame.heroTimer && timerKind && !frame.editLayout;
}

// Paints only when the key has changed, and stores the key last. The canvas keeps a margin of 10
// pixels around the card for glow and outline.
void PaintHeroCard(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass) {
  if (frame.dragging || !pass.heroShown) return;
  const Box R = CardRect(pass);
  TakeLoadedPhotos(impl);
  const std::string base = HeroKey(frame, pass, R);
  if (base + PhotoWaitKey(impl, impl.heroPhotoWait) == impl.heroTex.key) return;
  int cw = 0, ch = 0;
  CardCanvasSize(R, 80, 64, 1280, &cw, &ch);
  Canvas bubble, top;
  if (!bubble.Begin(cw, ch, true) || !top.Begin(cw, ch, true)) return;
  std::vector<PhotoSlot> photos;
  bool usedTop = false;
  bool waiting = false;  // the photo is still decoding: painted without it for now
  const Box b{10, 10, static_cast<float>(cw - 20), static_cast<float>(ch - 20)};
  const ThemeLook look = LookFor(frame);
  // The placeholder is painted only while the layout is edited and the frame has no id, text or
  // name.
  if (!frame.featuredId.empty() || !frame.text.empty() || !frame.name.empty() || !frame.editLayout) {
    const ChatMsg msg = FeaturedMsg(frame);
    auto photo = PhotoForPaint(impl, msg.photo, &waiting);
    // The chips keep clear of the timer bar drawn over the card: its top in
    // canvas pixels, for the card drawn as small as its zoom-in starts
    // (78 %), where the bar sits highest, less a small gap.
    float chipsAbove = 0;
    if (HeroTimerShown(frame) && R.h > 0) {
      // With R 600 x 300 the reduced card is 468 x 234 and its bar starts at about 216.5, or 92.5
      // % of the height, against 93 % at full size. On a canvas 640 high the chips then end at
      // about 588.
      const float k = 0.78f;
      const Box bar = HeroTimerBar(Box{0, 0, R.w * k, R.h * k});
      chipsAbove = bar.y / (R.h * k) * static_cast<float>(ch) - 4;
    }
    PaintBubble(bubble.ctx.get(), top.ctx.get(), msg, photo.get(), b, frame, false, photos, &usedTop, chipsAbove);
  } else {
    const Col accent = AccentFor("shoutout", frame.colors);
    if (b.w >= 1 && b.h >= 1) FillRound(bubble.ctx.get(), b, look.radius, look.fill);
    StrokeThemeCard(bubble.ctx.get(), b, look, accent, false, true);
    TextStyle st;
    st.size = std::min({0.18f * b.h, 0.12f * b.w, 28.0f});
    st.lineHeight = 1.2f;
    st.bold = true;
    st.wrap = false;
    st.centred = true;
    st.middle = true;
    st.font = look.font;
    st.col = accent;
    Label(bubble.ctx.get(), "HIGHLIGHT", b, st);
  }
  if (frame.editLayout && b.w >= 8 && b.h >= 8)
    StrokeRound(bubble.ctx.get(), b, std::max(std::min(0.04f * std::min(b.w, b.h), 18.0f), 8.0f),
                ColBytes(255, 122, 24), 6, true);
  const bool flushed = !photos.empty();
  // Flushing comes first because the clearing works on the pixel buffer behind the painter's back.
  if (flushed) {
    bubble.Flush();
    ClearUnderPhotos(bubble, photos);
  }
  // Both canvases were painted for this upload alone: their pixels move into the textures.
  if (!UploadCanvasTaking(impl.device.get(), impl.heroTex, bubble)) return;
  // The slots describe the canvas just uploaded; if the upload fails, the old slots stay with the
  // old texture.
  impl.heroPhotos = std::move(photos);
  impl.heroTopOn = usedTop && UploadCanvasTaking(impl.device.get(), impl.heroTopTex, top);
  if (!impl.heroTopOn) ClearTex(impl.heroTopTex);
  impl.heroPhotoWait = waiting;
  impl.heroTex.key = base + PhotoWaitKey(impl, waiting);
}

// Picks the card's box, alpha and scale from the vote state, the layout mode and the message's
// age. An entry phase, a hold and an exit phase follow each other; with zoom they take at most 22
// % and 34 % of the duration, so they cannot overlap.
HeroPlacement HeroPlace(const OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass) {
  Box Q = pass.heroBox;
  float a = frame.opacity, k = 1;
  const float d = frame.duration, g = frame.featuredAge;
  if (pass.voteShown) {
    Q = pass.heroPart;
    // The factor 1.15 brings the card to full opacity when v reaches about 0.87, before v gets to
    // 1.
    a = std::min(1.15f * pass.v, 1.0f) * frame.opacity;
  } else if (frame.editLayout) {
    // whole box, full alpha
  } else if (!frame.heroZoom) {
    const float k0 = frame.pulse;
    const float n = std::min(0.1f * d, 0.22f);
    k = k0;
    // A negative u means the hold between the phases, where alpha and scale stay as set. With a
    // duration of 5 each phase lasts 0.22; halfway through it the alpha is half and the scale 0.98
    // of the pulse.
    float u = -1;
    if (g < n)
      u = SmootherStep(g / std::max(n, 0.001f));
    else if (g > d - n)
      u = SmootherStep((d - g) / std::max(n, 0.001f));
    if (u >= 0) {
      a = frame.opacity * u;
      k = k0 * (0.96f + 0.04f * u);
    }
  } else {
    const Box chat{frame.chatRect.x * pass.W, frame.chatRect.y * pass.H, frame.chatRect.w * pass.W,
                   frame.chatRect.h * pass.H};
    int fcw = 0, fch = 0;
    // The limits must equal those in PaintChat, since this size stands in for the feed's canvas
    // until its texture exists.
    CardCanvasSize(chat, 64, 64, 960, &fcw, &fch);
    // Feed canvas pixels to output pixels.
    const float sx = chat.w / static_cast<float>(std::max(impl.chatTex.w > 0 ? impl.chatTex.w : fcw, 1));
    const float sy = chat.h / static_cast<float>(std::max(impl.chatTex.h > 0 ? impl.chatTex.h : fch, 1));
    // Used when the feed has no slot for the message: a strip near the bottom of the feed card.
    Box target{chat.x + 10 * sx, chat.y + 0.78f * chat.h, chat.w - 20 * sx, 0.18f * chat.h};
    bool painted = false;
    for (const ChatSlot& s : impl.chatSlots)
      if (s.id == frame.featuredId) {
        target = Box{chat.x + s.box.x * sx, chat.y + s.box.y * sy, s.box.w * sx, s.box.h * sy};
        // Tells a bubble really visible in the feed from a landing slot that was merely kept free.
        painted = s.painted;
        break;
      }
    const float n = std::min(0.22f * d, 0.55f), m = std::min(0.34f * d, 0.95f);
    k = frame.pulse;
    if (g < n) {
      const float u = SmootherStep(g / std::max(n, 0.001f));
      // A message already visible in the feed grows out of its bubble, starting at 35 % alpha.
      // Otherwise the card fades in on the spot from 78 % of its size, the same figure
      // PaintHeroCard uses to keep chips off the bar.
      if (painted) {
        Q = Lerp(target, pass.heroBox, u);
        a = std::max(u, 0.35f) * frame.opacity;
      } else {
        a = frame.opacity * u;
        k = frame.pulse * (0.78f + 0.22f * u);
      }
    } else if (g > d - m) {
      // u falls from 1 to 0 towards the end, so the card shrinks back into its feed slot, and the
      // alpha floor keeps it faintly visible until it lands.
      const float u = SmootherStep((d - g) / std::max(m, 0.001f));
      Q = Lerp(target, pass.heroBox, u);
      a = std::max(u, 0.12f) * frame.opacity;
    }
  }
  HeroPlacement p;
  // Scales around the centre: a width of 400 at k 0.78 becomes 312 and the left edge moves right
  // by 44.
  p.q = Box{Q.x - (Q.w * k - Q.w) / 2, Q.y - (Q.h * k - Q.h) / 2, Q.w * k, Q.h * k};
  p.alpha = a;
  return p;
}

// Layers go from back to front: card, photos, chips, timer bar, burst. All of them use the box and
// alpha from HeroPlace, so they move and fade as one.
void DrawHeroGroup(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass) {
  if (!impl.heroTex.tex) return;
  const HeroPlacement place = HeroPlace(impl, frame, pass);
  const Box& q = place.q;
  const float a = place.alpha;
  const Col white{1, 1, 1, 1};
  DrawQuad(impl, nullptr, true, impl.heroTex.tex, q.x, q.y, q.w, q.h, pass.W, pass.H, white, a);
  DrawPhotos(impl, impl.heroPhotos, q.x, q.y, q.w, q.h, impl.heroTex.w, impl.heroTex.h, pass.W, pass.H, a);
  if (impl.heroTopOn) DrawQuad(impl, nullptr, true, impl.heroTopTex.tex, q.x, q.y, q.w, q.h, pass.W, pass.H, white, a);
  // The lower limit on the duration also guards the division that gives the remaining share. At
  // age 2 of 5 the bar is 0.6 full.
  if (HeroTimerShown(frame) && frame.duration > 0.25f && a > 0.08f) {
    const Box bar = HeroTimerBar(q);
    // The same bar one pixel lower in translucent black serves as a shadow under the track.
    DrawQuad(impl, nullptr, false, nullptr, bar.x, bar.y + 1, bar.w, bar.h, pass.W, pass.H, ColBytes(0, 0, 0, 100), a);
    DrawQuad(impl, nullptr, false, nullptr, bar.x, bar.y, bar.w, bar.h, pass.W, pass.H, ColBytes(8, 10, 16, 210),
             0.92f * a);
    DrawTimerFill(impl, bar.x, bar.y, bar.w, bar.h, pass.W, pass.H,
                  std::clamp(1 - frame.featuredAge / frame.duration, 0.0f, 1.0f), a);
  }
  if (frame.hot && !frame.editLayout && impl.heroTex.w >= 9 && impl.heroTex.h >= 9 && BurstClock() < 4.5) {
    const double now = NowSec();
    if (impl.heroBurstAt <= 0 || now - impl.heroBurstAt >= 1.0 / 15) {
      // The box is in canvas pixels, 4 inside the 10 pixel margin that PaintHeroCard leaves around
      // the card.
      const std::vector<HotBox> box{HotBox{14, 14, static_cast<float>(impl.heroTex.w - 28),
                                           static_cast<float>(impl.heroTex.h - 28)}};
      if (PaintHotBurst(impl, impl.heroBurstTex, impl.heroTex.w, impl.heroTex.h, box)) impl.heroBurstAt = now;
    }
    if (impl.heroBurstTex.tex)
      DrawQuad(impl, nullptr, true, impl.heroBurstTex.tex, q.x, q.y, q.w, q.h, pass.W, pass.H, white, a);
  }
}
