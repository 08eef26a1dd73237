/*
 * Runs one step of the particle shows and gives each particle its fade. UpdateShowFx decides which
 * show applies, restarts the per-show counters when its key changes, spawns, moves and finally
 * removes dead particles. The order matters: moving uses list indexes, so nothing is erased before
 * MoveFx returns.
 */
#include <algorithm>
#include <cmath>

#include "overlay/effects/FxRandom.h"
#include "overlay/effects/ShowAccess.h"
#include "overlay/effects/ShowFx.h"
#include "overlay/effects/ShowMotion.h"
#include "overlay/effects/ShowSpawn.h"
#include "overlay/effects/ShowWords.h"
#include "plugin/frame/OverlayFrame.h"

// UpdateShowFx clears kFxSlots entries of both arrays through bare pointers, so a size that
// differs must stop the build.
static_assert(sizeof(OverlayMetal::Impl::fxAcc) / sizeof(float) == kFxSlots);
static_assert(sizeof(OverlayMetal::Impl::fxFired) / sizeof(int) == kFxSlots);

int WordAnim(const OverlayFrame& frame) {
  return LookFromWords(frame.lookWord, frame.wordFx, frame.type, frame.text, frame.name);
}

// Three kinds fade evenly over their whole life. The others stay opaque and fade at the end,
// figures over the last 10% and the rest over the last 28%. A figure with life0 = 2 holds until
// 1.8 s and is at 0.5 at 1.9 s.
float FxFade(int kind, float life, float life0) {
  float age = std::max(0.0f, life0 - life);
  if (kind == 26 || kind == 39 || kind == 47) return std::max(0.0f, 1.0f - age / std::max(life0, 0.06f));
  bool figure = (kind >= 5 && kind <= 25) || kind == 45 || kind == 46;
  float hold = figure ? 0.9f : 0.72f;
  if (life0 > 0 && age > hold * life0) return std::max(0.0f, (life0 - age) / ((1.0f - hold) * life0));
  return 1.0f;
}

namespace {

bool IsDecoration(int kind) {
  return (kind >= 5 && kind <= 13) || (kind >= 16 && kind <= 20) || kind == 22 || kind == 23 ||
         kind == 24 || kind == 45;
}

// Lets the particles of a show that ended or changed die quickly: long-lived
// ones within 0.45 s, the fixed decorations within 0.55 s.
void ShortenAll(std::vector<FxBit>& list) {
  for (FxBit& p : list) {
    if (p.life0 > 30.0f) p.life = std::min(p.life, 0.45f);
    if (IsDecoration(p.kind)) p.life = std::min(p.life, 0.55f);
  }
}

}  // namespace

void UpdateShowFx(OverlayMetal::Impl& impl, const OverlayFrame& frame, int W, int H, float dt,
                  Box heroBox, bool hot) {
  std::vector<FxBit>& list = FxList(impl);
  const bool featured = !frame.featuredId.empty() && frame.featuredAge < frame.duration;
  const bool tipBurst = frame.tipFx && featured && frame.type == "tip" && !hot;
  const bool venueBurst = frame.venueFx && featured && frame.type == "venue" && !hot;
  int look = 0;
  if (!frame.editLayout && !hot && (!frame.lookWord.empty() || frame.wordFx)) look = WordAnim(frame);

  if (look != 0 || tipBurst || venueBurst || hot) {
    std::string key = frame.lookWord.empty() ? frame.featuredId : "look:" + frame.lookWord;
    std::string& stored = FxShowKey(impl);
    if (key != stored) {
      stored = std::move(key);
      std::fill_n(FxAccumulators(impl), kFxSlots, 0.0f);
      std::fill_n(FxFiredOnce(impl), kFxSlots, 0);
      ShortenAll(list);
    }
  } else {
    // Runs on every idle frame without harm, since lives are only lowered. The stored key stays,
    // so the same show coming back does not repeat its one-time spawns.
    ShortenAll(list);
  }

  SpawnCtx ctx = MakeSpawnCtx(impl, frame, W, H, dt, heroBox, hot);
  RunSpawnProgram(ctx, look, tipBurst, venueBurst);

  // The size is taken after spawning, so new particles move at once, while those added during the
  // move wait for the next frame.
  MoveFx(impl, list.size(), static_cast<float>(W), static_cast<float>(H), dt);

  list.erase(std::remove_if(list.begin(), list.end(), [](const FxBit& p) { return p.life <= 0.0f; }),
             list.end());
}
