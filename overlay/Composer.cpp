// The frame composer: one call paints one overlay frame on the painter thread.
#include "overlay/Composer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "overlay/CardKeys.h"
#include "overlay/CardSteps.h"
#include "overlay/GpuTex.h"
#include "overlay/OverlayImpl.h"
#include "overlay/PackedRecords.h"
#include "overlay/ShowHooks.h"
#include "overlay/TextStyle.h"
#include "overlay/UiWords.h"
#include "overlay/games/TvGame.h"
#include "plugin/frame/OverlayFrame.h"

// Null unless someone installs hooks. A hook that is set replaces the stat or game painter; one
// left null falls through to the real painter.
ComposerSeams* gComposerSeams = nullptr;

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5)
// alone would give -2.
int RoundHalfAway(double v) {
  return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Wall clock rather than steady clock, because BoxTick subtracts times carried in the game records
// from it.
double EpochMs() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// The minimums apply before the cap, and a cap of 0 or less means no limit. A 1920x1080 box with
// cap 1280 scales by 2/3 to 1280x720. Capping may take the shorter side below its minimum, down to
// 8: 2560x100 becomes 1280x50.
void CardCanvasSize(const Box& box, int minW, int minH, int cap, int* w, int* h) {
  int cw = std::max(RoundHalfAway(box.w), minW);
  int ch = std::max(RoundHalfAway(box.h), minH);
  const int longer = std::max(cw, ch);
  if (cap > 0 && longer > cap) {
    const double s = static_cast<double>(cap) / longer;
    cw = std::max(RoundHalfAway(cw * s), 8);
    ch = std::max(RoundHalfAway(ch * s), 8);
  }
  *w = cw;
  *h = ch;
}

// Reads a leading decimal number and ignores what follows, without the locale or exceptions: "
// -12.5s" gives -12.5 and "1e3" gives 1. Text without a digit, such as "" or "-", gives 0.
double PackedNumber(const std::string& field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool neg = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) neg = field[i++] == '-';
  double v = 0;
  bool digits = false;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
    v = v * 10 + (field[i++] - '0');
    digits = true;
  }
  if (i < field.size() && field[i] == '.') {
    double scale = 0.1;
    ++i;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
      v += (field[i++] - '0') * scale;
      scale *= 0.1;
      digits = true;
    }
  }
  if (!digits) return 0;
  return neg ? -v : v;
}

void ApplyUiRecords(const std::string& gamePacked) {
  // A cheap way out before the records are split. DrawAll resets gUi first, so a word that has no
  // record, or an empty one, shows its default; of several records for one word the last wins.
  if (gamePacked.find("UI") == std::string::npos) return;
  for (const auto& rec : SplitPacked(gamePacked)) {
    if (rec.size() < 3 || rec[0] != "UI" || rec[2].empty()) continue;
    const std::string& k = rec[1];
    const std::string& t = rec[2];
    if (k == "called")
      gUi.called = t;
    else if (k == "paused")
      gUi.paused = t;
    else if (k == "from")
      gUi.from = t;
    else if (k == "winner")
      gUi.winner = t;
    else if (k == "winners")
      gUi.winners = t;
    else if (k == "round")
      gUi.round = t;
    else if (k == "pause")
      gUi.pause = t;
  }
}

// Blends between the two stops around the fraction. At 0.5 these are 0.33 and 0.66, so t is 0.17 /
// 0.33 = 0.515 and the colour is about (241, 148, 15). At 0 both pointers name the red stop; the
// span test then avoids dividing by zero.
Col HeroTimerColor(float fIn) {
  const float f = std::clamp(fIn, 0.0f, 1.0f);
  struct Stop {
    float at;
    int r, g, b;
  };
  static const Stop kStops[] = {{1.0f, 34, 197, 94}, {0.66f, 234, 179, 8}, {0.33f, 249, 115, 22}, {0.0f, 239, 68, 68}};
  const Stop* lo = &kStops[3];
  const Stop* hi = &kStops[3];
  if (f > 0.66f) {
    lo = &kStops[1];
    hi = &kStops[0];
  } else if (f > 0.33f) {
    lo = &kStops[2];
    hi = &kStops[1];
  } else if (f > 0.0f) {
    lo = &kStops[3];
    hi = &kStops[2];
  }
  const float span = hi->at - lo->at;
  const float t = span < 0.001f ? 1.0f : (f - lo->at) / span;
  auto ch = [&](int a, int b) { return static_cast<float>(std::lround(a + (b - a) * t)) / 255.0f; };
  return Col{ch(lo->r, hi->r), ch(lo->g, hi->g), ch(lo->b, hi->b), 1.0f};
}

void DrawTimerFill(OverlayMetal::Impl& impl, float x, float y, float w, float h, int viewW, int viewH,
                   float fraction, float alpha) {
  const float f = std::clamp(fraction, 0.0f, 1.0f);
  const float fw = w * f;
  if (fw <= 1.5f) return;
  const Col c = HeroTimerColor(f);
  auto quad = [&](float qx, float qy, float qw, float qh, Col col) {
    DrawQuad(impl, nullptr, false, nullptr, qx, qy, qw, qh, viewW, viewH, col, alpha);
  };
  // The shadow goes first, one pixel lower, so that the two halves of the bar cover all but its
  // lower edge.
  quad(x, y + 1, fw, h + 1, Col{c.r, c.g, c.b, 70 / 255.0f});
  const float up = 40 / 255.0f, down = 28 / 255.0f;
  quad(x, y, fw, std::max(h / 2, 1.01f), Col{std::min(c.r + up, 1.f), std::min(c.g + up, 1.f), std::min(c.b + up, 1.f), 1});
  quad(x, y + h / 2, fw, std::max(h - h / 2, 1.01f),
       Col{std::max(c.r - down, 0.f), std::max(c.g - down, 0.f), std::max(c.b - down, 0.f), 1});
  // Four stripes brighten toward the moving end. With w 200, h 8 and fraction 0.5 the fill is 100
  // wide and the tip 4.4, so stripes 1.1 wide start at 95.6, 96.7, 97.8 and 98.9. The tip is never
  // wider than the fill.
  const float cw = std::min(std::max(0.55f * h, 3.0f), fw);
  const float sx = x + fw - cw;
  const float stripe = std::max(cw / 4, 1.01f);
  const int alphas[4] = {20, 60, 100, 140};
  for (int i = 0; i < 4; ++i) quad(sx + cw * i / 4, y, stripe, h, Col{1, 1, 1, alphas[i] / 255.0f});
}

namespace {

// Puts the global text scale back on every way out of DrawAll, its early returns included.
struct TextScaleGuard {
  float saved;
  explicit TextScaleGuard(float now) : saved(g_tvTextScale) { g_tvTextScale = now; }
  ~TextScaleGuard() { g_tvTextScale = saved; }
};

double SteadySec() {
  using namespace std::chrono;
  return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

Box Scaled(const LayoutRect& r, int W, int H) { return Box{r.x * W, r.y * H, r.w * W, r.h * H}; }

const Col kWhite{1, 1, 1, 1};

// Whether the open-the-box card is in one of its animated moments.
bool BoxTick(const OverlayMetal::Impl& impl, const OverlayFrame& frame, double nowMs) {
  const auto recs = SplitPacked(frame.gamePacked);
  double t1 = 1600, t2 = 1400;
  std::string phase = frame.gamePhase;
  for (const auto& r : recs) {
    if (r.empty()) continue;
    if (r[0] == "TIMING" && r.size() >= 3) {
      t1 = std::max(PackedNumber(r[1]), 200.0);
      t2 = std::max(PackedNumber(r[2]), 200.0);
    } else if (r[0] == "BOXPHASE" && r.size() >= 2) {
      phase = r[1];
    }
  }
  // How long after its time stamp a box or prize counts as moving. With the default 1600 and 1400
  // this is max(1120 + 5000, 3000) = 6120 ms. A stamp of 0 or less never counts.
  const double window = std::max(std::min(0.7 * std::max(t1, 200.0), 1400.0) + 1800 + 1800 + 1400, t1 + t2);
  for (const auto& r : recs) {
    if (r.empty()) continue;
    if (r[0] == "BOX" && r.size() >= 6 && r[2] == "1") {
      const double at = PackedNumber(r[5]);
      if (at > 0 && nowMs - at < window) return true;
    } else if (r[0] == "PRIZE" && r.size() >= 3) {
      const double at = PackedNumber(r[2]);
      if (at > 0 && nowMs - at < window) return true;
    }
  }
  static const char* const kMoving[] = {"offer", "dealwait", "taken", "theirbox", "final", "results"};
  for (const char* p : kMoving)
    if (phase == p) return true;
  // A phase that differs from the one kept in impl keeps the card repainting, as do the 700 ms
  // after impl.boxPhaseAtMs, so a change of phase is animated even in an otherwise still phase.
  if (!impl.boxPhase.empty() && impl.boxPhase != phase) return true;
  if (impl.boxPhaseAtMs > 0 && nowMs - impl.boxPhaseAtMs < 700) return true;
  return false;
}

// Everything here that changes forces a game repaint, so whatever a still game card shows must
// have a part in this key. The photo's stamp is included because the image may change under the
// same reference.
std::string GameKey(const OverlayFrame& f, int gw, int gh) {
  std::string k;
  k.reserve(f.gamePacked.size() + 160);
  k += f.gameKind;
  k += "|";
  k += f.gamePhase;
  k += "|";
  k += f.gamePacked;
  k += "|";
  k += f.gameHeadline;
  k += "|";
  k += f.gameSub;
  k += "|";
  k += f.gamePhoto;
  k += "|";
  k += FileStamp(f.gamePhoto);
  k += "|";
  k += std::to_string(gw) + "x" + std::to_string(gh);
  k += UiKey();
  k += "|ts" + std::to_string(RoundHalfAway(static_cast<double>(f.textScale) * 100));
  // These cards leave the remaining time out of the key, since DrawAll draws their time bar as
  // quads over the texture. The others get whole seconds, rounded up: 12.3 and 12.9 both give 13,
  // so the clock alone causes one repaint a second.
  const bool noClock =
      f.gameKind == "raffle" || f.gameKind == "boxes" || (f.gameKind == "bingo" && f.gamePhase == "results");
  if (!noClock) k += "|" + std::to_string(static_cast<long long>(std::ceil(std::max(f.gameRemain, 0.0f))));
  return k;
}

bool PaintStat(OverlayMetal::Impl& impl, const OverlayFrame& frame, int w, int h, bool reactions, GpuTex& slot) {
  if (gComposerSeams && gComposerSeams->paintStat) return gComposerSeams->paintStat(impl, frame, w, h, reactions, slot);
  return PaintStatCard(impl, frame, w, h, reactions, slot);
}

void StatKeyHead(std::string* k, const OverlayFrame& f, const Box& box) {
  *k += f.theme;
  if (f.editLayout) *k += "e";
  *k += SizeKey(box);
}

}  // namespace

// Works in two halves: first the cards whose content changed are repainted into their textures and
// the animations move on, then quads are recorded from back to front. The order matters inside the
// first half too: visibility flags come before the vote split, and the split before the featured
// and vote cards that are laid out by it.
void DrawAll(OverlayMetal::Impl& impl, int W, int H, const OverlayFrame& frame) {
  // 1. Preamble.
  impl.animating = false;
  TextScaleGuard scale(std::clamp(frame.textScale, 0.25f, 4.0f));
  if (!tCapture || !tCmds || !impl.device) return;
  // A quiet frame still goes on when the QR card is wanted. Otherwise running effects are dropped,
  // so they do not resume in mid-flight later.
  if (frame.quiet && !frame.showQr) {
    impl.fx.clear();
    impl.chatHot.clear();
    return;
  }
  ComposerPass pass;
  pass.W = W;
  pass.H = H;
  pass.chatBox = Scaled(frame.chatRect, W, H);
  pass.joinBox = Scaled(frame.qrRect, W, H);
  pass.heroBox = Scaled(frame.heroRect, W, H);
  pass.reactBox = Scaled(frame.reactRect, W, H);
  pass.tippersBox = Scaled(frame.tippersRect, W, H);
  pass.nowMs = EpochMs();
  pass.chatVisible = ChatVisible(impl, frame, pass);
  if (!pass.chatVisible) impl.chatHot.clear();
  // Must come before the first card is painted and before GameKey, which reads these words through
  // UiKey.
  gUi = UiWords{};
  ApplyUiRecords(frame.gamePacked);

  // Feed card, QR prompt slides, join card, Wi-Fi banner.
  PaintChat(impl, frame, pass);
  TickQrCopy(impl, frame);
  // Has to run before the banner step, which relies on the area the join card leaves in
  // impl.wifiBox.
  if (!frame.dragging && JoinCardShown(frame)) PaintJoinCard(impl, frame, pass);
  PaintWifiBanner(impl, frame, pass);

  // 9. Per-frame flags.
  pass.gameShown = frame.gameActive && !frame.editLayout;
  pass.featuredVisible = !frame.featuredId.empty() && frame.duration > frame.featuredAge;
  // While the layout is edited the featured box shows even without a message. A game takes over
  // the same box, so it hides both the featured card and the vote.
  pass.heroShown = (frame.editLayout || pass.featuredVisible) && !pass.gameShown;
  pass.voteShown = frame.voteActive && !frame.editLayout && !pass.gameShown;

  // 10. Effect layer.
  const double now = SteadySec();
  float dt = 1.0f / 60;
  // The first frame counts as 1/60 s. After a stall of two seconds the effects advance by only
  // 0.05 s instead of leaping.
  if (impl.lastStep > 0) dt = static_cast<float>(std::clamp(now - impl.lastStep, 0.001, 0.05));
  impl.lastStep = now;
  pass.dt = dt;
  const double Wd = std::max(W, 1), Hd = std::max(H, 1);
  // The effect layer is painted at 1280x720 at most and stretched over the output: 3840x2160 gives
  // k = 1/3. Small outputs are not scaled up except to the 320x180 minimum. The featured box is
  // converted by ex and ey, as the effects live in layer pixels.
  const double k = std::min({1280.0 / Wd, 720.0 / Hd, 1.0});
  const int EW = std::max(RoundHalfAway(k * Wd), 320), EH = std::max(RoundHalfAway(k * Hd), 180);
  const float ex = static_cast<float>(EW / Wd), ey = static_cast<float>(EH / Hd);
  UpdateShowFx(impl, frame, EW, EH, dt,
               Box{pass.heroBox.x * ex, pass.heroBox.y * ey, pass.heroBox.w * ex, pass.heroBox.h * ey},
               frame.hot && !frame.editLayout);
  const float target = (frame.voteActive && !frame.editLayout && pass.featuredVisible) ? 1.0f : 0.0f;
  // Each frame covers a share of the remaining way, about 9% at 60 frames a second. Such easing
  // never quite arrives, so the next line snaps to the target within 0.004.
  impl.voteSplit += (target - impl.voteSplit) * std::min(5.5f * dt, 1.0f);
  if (std::fabs(target - impl.voteSplit) < 0.004f) impl.voteSplit = target;
  VoteStep(impl, frame, pass);
  if (!impl.fx.empty()) {
    impl.animating = true;
    // Only what the last paint inked is cleared, and only what holds ink
    // now or did in the ring texture written is uploaded: the particles
    // cover a small part of the layer.
    bool ok = true;
    if (impl.fxCanvas.ctx && impl.fxCanvas.w == EW && impl.fxCanvas.h == EH) {
      // Needs the ink rectangle of the previous paint, so it must run before fxInk is reset below.
      // A canvas from Begin is already clear.
      impl.fxCanvas.ClearRect(impl.fxInk);
    } else {
      ok = impl.fxCanvas.Begin(EW, EH, false);
    }
    impl.fxInk = InkRect{};
    if (ok) {
      for (const auto& bit : impl.fx) DrawThemeBit(impl.fxCanvas.ctx.get(), bit, FxFade(bit.kind, bit.life, bit.life0));
      impl.fxInk = impl.fxCanvas.InkBounds();
      UploadCanvasInk(impl.device.get(), impl.fxTex, impl.fxCanvas, impl.fxInk);
    }
  }

  // 11. Featured box split.
  pass.v = pass.voteShown ? impl.voteSplit : 0.0f;
  {
    const Box& b = pass.heroBox;
    const float v = pass.v;
    // The gap of 14 pixels grows with the split. For a box 1000 wide, v = 1 gives a featured part
    // of 500 and a vote part from 514, 486 wide; v = 0 gives the vote the full width.
    pass.heroPart = Box{b.x, b.y, std::max(0.5f * b.w * v, 8.0f), b.h};
    pass.votePart = Box{b.x + 0.5f * b.w * v + 14 * v, b.y, std::max(b.w - 0.5f * b.w * v - 14 * v, 40.0f), b.h};
  }
  PaintHeroCard(impl, frame, pass);

  // 12. Game card.
  const std::string& kind = frame.gameKind;
  const std::string& phase = frame.gamePhase;
  const bool raceTick = kind == "horserace" && (phase == "bets" || phase == "race");
  bool wheelTick = false;
  if (kind == "wheel" && phase == "spinning") {
    // Limits the spinning wheel's forced repaints to one in 40 ms. The stamp is 0 outside
    // spinning, so the first spinning frame paints at once.
    if (impl.wheelTickMs == 0 || pass.nowMs - impl.wheelTickMs >= 40) {
      wheelTick = true;
      impl.wheelTickMs = pass.nowMs;
    }
  } else {
    impl.wheelTickMs = 0;
  }
  const bool touchTick = kind == "touch" && phase == "play";
  if (phase != "bets") {
    std::fill(std::begin(impl.betBars), std::end(impl.betBars), 0.0f);
    impl.betClockMs = 0;
  }
  if (!pass.gameShown) {
    // An empty key makes the card repaint when a game next shows, even if its content is the same
    // as before.
    impl.gameTex.key.clear();
    impl.clockShown = false;
    impl.bingoRemain = -1;
    impl.bingoDeadlineMs = 0;
  } else {
    int gw = 0, gh = 0;
    CardCanvasSize(pass.heroBox, 120, 80, 1280, &gw, &gh);
    const bool boxTick = kind == "boxes" && BoxTick(impl, frame, pass.nowMs);
    const std::string key = GameKey(frame, gw, gh);
    // The ticks repaint moving cards although their key is unchanged. The key is stored only after
    // success, so a failed paint is tried again on the next frame.
    if (raceTick || wheelTick || boxTick || touchTick || key != impl.gameTex.key) {
      const bool ok = (gComposerSeams && gComposerSeams->paintGame) ? gComposerSeams->paintGame(impl, frame, gw, gh)
                                                                    : PaintTvGame(impl, frame, gw, gh);
      if (ok) impl.gameTex.key = key;
    }
  }

  // Vote card and its sparks.
  if (pass.voteShown) PaintVoteCard(impl, frame, pass);

  // 13. Stat cards.
  if (frame.showReactCard) {
    std::string key;
    StatKeyHead(&key, frame, pass.reactBox);
    for (const auto& m : frame.feed) key += m.id + m.reactions;
    if (key != impl.reactTex.key) {
      int w = 0, h = 0;
      CardCanvasSize(pass.reactBox, 64, 64, 640, &w, &h);
      if (PaintStat(impl, frame, w, h, true, impl.reactTex)) impl.reactTex.key = key;
    }
  }
  if (frame.showTippersCard) {
    std::string key;
    StatKeyHead(&key, frame, pass.tippersBox);
    // Only tips enter this key, so ordinary chat messages do not repaint the tippers card.
    for (const auto& m : frame.feed)
      if (m.kind == "tip") key += m.id + m.name + m.text;
    if (key != impl.tippersTex.key) {
      int w = 0, h = 0;
      CardCanvasSize(pass.tippersBox, 64, 64, 640, &w, &h);
      if (PaintStat(impl, frame, w, h, false, impl.tippersTex)) impl.tippersTex.key = key;
    }
  }

  // 14. Quads, back to front.
  const float op = frame.opacity;
  auto tq = [&](const GpuTex& t, const Box& b, float alpha) {
    DrawQuad(impl, nullptr, true, t.tex, b.x, b.y, b.w, b.h, W, H, kWhite, alpha);
  };
  if (impl.fxTex.tex && !impl.fx.empty()) tq(impl.fxTex, Box{0, 0, static_cast<float>(W), static_cast<float>(H)}, op);
  if (JoinCardShown(frame)) {
    tq(impl.qrTex, pass.joinBox, op);
    if (JoinCaptionShown(frame) && impl.wifiTex.tex && impl.qrTex.tex && impl.qrTex.w > 0 && impl.qrTex.h > 0 &&
        impl.wifiBox.w > 8 && impl.wifiBox.h > 8) {
      // wifiBox is in pixels of the join card's texture, which may be stretched over the box. A
      // texture 400 wide in a box 600 wide gives sx = 1.5, so an x of 20 lands 30 pixels in.
      const float sx = pass.joinBox.w / impl.qrTex.w, sy = pass.joinBox.h / impl.qrTex.h;
      const Box wb{pass.joinBox.x + impl.wifiBox.x * sx, pass.joinBox.y + impl.wifiBox.y * sy, impl.wifiBox.w * sx,
                   impl.wifiBox.h * sy};
      tq(impl.wifiTex, wb, std::clamp(impl.qrSlideAlpha, 0.0f, 1.0f) * op);
    }
  }
  if (frame.showReactCard && impl.reactTex.tex) tq(impl.reactTex, pass.reactBox, op);
  if (frame.showTippersCard && impl.tippersTex.tex) tq(impl.tippersTex, pass.tippersBox, op);
  if (pass.chatVisible) DrawChatGroup(impl, frame, pass);
  // During a vote the featured card waits until the split has opened past 0.04, so no sliver of it
  // shows. Without a vote it is drawn whatever the split.
  if (pass.heroShown && impl.heroTex.tex && (!pass.voteShown || pass.v > 0.04f)) DrawHeroGroup(impl, frame, pass);
  if (pass.voteShown) DrawVoteGroup(impl, frame, pass);
  if (pass.gameShown && impl.gameTex.tex) {
    const Box& b = pass.heroBox;
    tq(impl.gameTex, b, op);
    // 15.1 Bingo results bar.
    if (kind == "bingo" && phase == "results" && frame.gameDuration > 0.2f && b.w > 8) {
      // The deadline is set anew only when the reported time moves by more than 0.04 s; between
      // reports the bar runs on by the clock. With 10 s left of 20 and no new report, the fraction
      // 500 ms later is 9500 / 20000 = 0.475.
      if (std::fabs(frame.gameRemain - impl.bingoRemain) > 0.04f || impl.bingoDeadlineMs <= 0) {
        impl.bingoRemain = frame.gameRemain;
        impl.bingoDeadlineMs = pass.nowMs + frame.gameRemain * 1000.0;
      }
      const float inset = std::clamp(0.065f * b.w, 14.0f, 28.0f);
      const float bh = std::clamp(0.032f * b.h, 5.0f, 9.0f);
      const float margin = std::max(0.04f * b.h, 10.0f);
      const Box bar{b.x + inset, b.y + b.h - bh - margin, std::max(b.w - 2 * inset, 12.0f), bh};
      DrawQuad(impl, nullptr, false, nullptr, bar.x, bar.y + 1, bar.w, bar.h, W, H, Col{0, 0, 0, 100 / 255.0f}, op);
      DrawQuad(impl, nullptr, false, nullptr, bar.x, bar.y, bar.w, bar.h, W, H, ColBytes(8, 10, 16, 210), 0.92f * op);
      const float frac = static_cast<float>(
          std::clamp((impl.bingoDeadlineMs - pass.nowMs) / (frame.gameDuration * 1000.0), 0.0, 1.0));
      DrawTimerFill(impl, bar.x, bar.y, bar.w, bar.h, W, H, frac, op);
    }
    // 15.2 Game clock bar.
    if ((kind == "raffle" || kind == "boxes") && impl.clockShown && impl.clockTotalMs > 0 && b.w > 8) {
      // On hold the deadline moves along with the present time, so the bar stands still at
      // clockHeldMs / clockTotalMs.
      const double deadline = impl.clockHold ? pass.nowMs + impl.clockHeldMs : impl.clockDeadlineMs;
      const double frac = std::clamp((deadline - pass.nowMs) / impl.clockTotalMs, 0.0, 1.0);
      if (impl.clockRect[2] * b.w > 2 && frac > 0.004) {
        // clockRect holds fractions of the game box, so the bar keeps its place on the card at any
        // box size.
        DrawTimerFill(impl, b.x + impl.clockRect[0] * b.w, b.y + impl.clockRect[1] * b.h, impl.clockRect[2] * b.w,
                      std::max(impl.clockRect[3] * b.h, 4.0f), W, H, static_cast<float>(frac), op);
      }
    }
  }
  // 17. The text scale is put back by the guard.
}
