/*
 * Fills the particle list of the show effects. Each step a SpawnCtx is built by MakeSpawnCtx,
 * RunSpawnProgram picks spawners from the look number and the burst flags, and the spawners push
 * particles through AddBit into the list that FxList returns. Two per-slot arrays reached through
 * the overlay state carry memory between steps: fractions of particles still owed, and flags for
 * start spawns that have already fired. The list has a hard cap, so a spawner leaves its loop as
 * soon as an add is refused. Positions are in pixels with y growing downwards, so a negative vy
 * moves up.
 */
#include "overlay/effects/ShowSpawn.h"

#include <algorithm>
#include <cmath>

#include "overlay/effects/FxRandom.h"
#include "overlay/effects/ShowFx.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

// Pi / 180. Turn uses it, and so do places that mix a degree angle with a spin already in radians.
constexpr float kDeg = 0.017453292f;

// Channels run from 0 to 255. AddBit narrows them to bytes, so a larger value would wrap instead
// of saturating.
struct Rgb {
  int r, g, b;
};

// Picks a random row; the array reference lets the compiler supply N, so a table can grow without
// touching its callers. The result refers into the table, which therefore has to outlive the use.
template <size_t N>
const Rgb& OneOf(const Rgb (&rows)[N]) {
  // With 10 rows a draw of 0.55 gives index 5. The modulo covers a draw of exactly 1, which would
  // otherwise index one past the end and now wraps to row 0.
  size_t i = static_cast<size_t>(FxRand() * static_cast<float>(N)) % N;
  return rows[i];
}

// Short form for the range formulas below, which read it as a draw from 0 to 1: `a + b * R()`
// spans a to a + b, and `(R() - 0.5f) * b` spans half of b to either side of zero.
float R() { return FxRand(); }

// Returns null when the list is full. Callers must test that before they adjust the variant, angle
// or spin of the new particle.
FxBit* Add(SpawnCtx& c, float x, float y, float vx, float vy, float w, float h, float life,
           int kind, const Rgb& col) {
  return AddBit(c.impl, x, y, vx, vy, w, h, life, kind, col.r, col.g, col.b);
}

// Angle and spin in degrees, stored in radians.
void Turn(FxBit* p, float angleDeg, float spinDeg) {
  // Replaces the random angle that AddBit gave; 90 degrees becomes about 1.571.
  p->angle = angleDeg * kDeg;
  p->spin = spinDeg * kDeg;
}

// Clears the random tilt and spin from AddBit. Without this call snow, drips, rings and bubbles
// would start at a random angle.
void Still(FxBit* p) {
  p->angle = 0;
  p->spin = 0;
}

// Shared by the spawners and fixed sets that need plain white.
const Rgb kWhite{255, 255, 255};

}  // namespace

// The single place that appends to the list. It gives defaults that spawners may overwrite through
// the returned pointer: a random angle, a random spin and variant 0.
FxBit* AddBit(OverlayMetal::Impl& impl, float x, float y, float vx, float vy, float w, float h,
              float life, int kind, int r, int g, int b) {
  std::vector<FxBit>& list = FxList(impl);
  // At the cap the new particle is refused; existing ones are not evicted to make room.
  if (list.size() >= static_cast<size_t>(kFxCap)) return nullptr;
  // Reserving the full cap up front means that later additions do not reallocate, so a pointer to
  // an earlier particle is not invalidated by the next push_back.
  if (list.capacity() < static_cast<size_t>(kFxCap)) list.reserve(kFxCap);
  // Value-initialised, so any field not assigned below starts at zero.
  FxBit bit{};
  bit.x = x;
  bit.y = y;
  bit.vx = vx;
  bit.vy = vy;
  // Angle covers about one full turn in radians; spin falls between -2 and 2.
  bit.angle = FxRand() * 6.28f;
  bit.spin = (FxRand() - 0.5f) * 4.0f;
  bit.w = w;
  bit.h = h;
  bit.life = life;
  // Starts equal to life, so the share of life left can be worked out as life / life0 once life
  // has been reduced.
  bit.life0 = life;
  bit.r = static_cast<std::uint8_t>(r);
  bit.g = static_cast<std::uint8_t>(g);
  bit.b = static_cast<std::uint8_t>(b);
  bit.kind = kind;
  bit.variant = 0;
  list.push_back(bit);
  // Points into the vector, so it is good for immediate adjustments but must not be kept across a
  // removal from the list.
  return &list.back();
}

// For callers that need no access to the particle: true when it was added, false when the list was
// full. Angle, spin and variant keep the AddBit defaults.
bool AddFx(OverlayMetal::Impl& impl, float x, float y, float vx, float vy, float w, float h,
           float life, int kind, int r, int g, int b) {
  return AddBit(impl, x, y, vx, vy, w, h, life, kind, r, g, b) != nullptr;
}

// Gathers what the spawners need for one step, so that they depend neither on the frame nor on
// integer sizes. Age, duration and pulse are copied from this frame, so the context has to be
// rebuilt for each step.
SpawnCtx MakeSpawnCtx(OverlayMetal::Impl& impl, const OverlayFrame& frame, int W, int H, float dt,
                      Box hero, bool hot) {
  SpawnCtx c{impl};
  c.W = static_cast<float>(W);
  c.H = static_cast<float>(H);
  // The shorter side, used to size figures. At 1920 x 1080 it is 1080, so a 0.1 figure is 108
  // pixels on both axes and stays square on wide and tall screens.
  c.m = std::min(c.W, c.H);
  c.dt = dt;
  c.hero = hero;
  c.hot = hot;
  c.featuredAge = frame.featuredAge;
  c.duration = frame.duration;
  c.pulse = frame.pulse;
  return c;
}

// Thins a rate out towards the end of the show so that spawning does not stop abruptly. The
// parameter R is the rate per second and hides the random helper of the same name. With a duration
// of 10 the fade takes the last 0.95: at age 9.525 the factor is 0.475 / 0.95, half the rate.
float ShowSpawnRate(float R, float featuredAge, float duration) {
  // A duration of 0.2 or less, zero included, skips the fade and keeps the full rate at any age.
  if (duration > 0.2f) {
    float t = std::min(0.34f * duration, 0.95f);
    // The outer max stops the rate at zero once the age passes the duration, so the accumulators
    // never go backwards. The 0.12 floor matters for durations below about 0.35: at 0.25 the fade
    // is only 0.085 long and begins at 0.085 / 0.12, about 71 percent of the rate.
    if (featuredAge > duration - t) return R * std::max(0.0f, (duration - featuredAge) / std::max(t, 0.12f));
  }
  return R;
}

// Turns a rate per second into whole particles for this step and keeps the remainder in the slot.
// At 18 per second and a dt of 1/60 each step adds 0.3: three steps yield nothing, the fourth
// reaches 1.2, returns 1 and leaves 0.2. Call it once per step for each stream, as every call adds
// another dt.
int SpawnOwed(SpawnCtx& c, int slot, float R) {
  float* acc = FxAccumulators(c.impl);
  acc[slot] += ShowSpawnRate(R, c.featuredAge, c.duration) * c.dt;
  int n = static_cast<int>(acc[slot]);
  // The whole count is taken off before the limit below applies, so particles above kFxSpawnMax
  // are dropped rather than carried over. A long pause therefore does not cause a run of oversized
  // bursts afterwards.
  acc[slot] -= static_cast<float>(n);
  return std::min(n, kFxSpawnMax);
}

// True on the first call for a slot and false from then on, until the flag is zeroed again. The
// flag is set before anything is spawned, so a start set cut short by a full list is not retried
// on the next step.
bool SpawnStart(SpawnCtx& c, int slot) {
  int* fired = FxFiredOnce(c.impl);
  if (fired[slot] != 0) return false;
  fired[slot] = 1;
  return true;
}

// ---------------------------------------------------------------- spawners

void SpawnRockets(SpawnCtx& c, int n, bool newYear) {
  // A rocket is planned backwards from its flight: draw the flight time and the climb, then derive
  // the launch speed. The table lengths, 8 and 5, are repeated as literals where the colour is
  // picked and must change together with the rows.
  static const Rgb kStandard[] = {{255, 48, 48},  {255, 196, 40}, {48, 210, 96},  {70, 140, 255},
                                  {255, 70, 190}, {255, 255, 255}, {255, 120, 30}, {70, 220, 255}};
  static const Rgb kNewYear[] = {
      {255, 210, 60}, {255, 255, 255}, {255, 70, 110}, {120, 180, 255}, {255, 230, 150}};
  for (int i = 0; i < n; ++i) {
    // Flight time, 0.75 to 1.2; the climb below is 52 to 82 percent of the height.
    float k = 0.75f + 0.45f * R();
    float climb = c.H * (0.52f + 0.3f * R());
    float x = c.W * (0.08f + 0.84f * R());
    float vx = (R() - 0.5f) * 50.0f;
    const Rgb& col = newYear ? kNewYear[i % 5] : kStandard[i % 8];
    // climb / k alone would cover the climb in time k. The extra 30 * k adds 30 * k * k of travel,
    // exactly what a steady downward pull of 60 would take back in that time. With a climb of 700
    // and k of 1 the launch speed is -730. Life exceeds the flight time by 0.45, so the particle
    // does not expire before it arrives.
    FxBit* p = Add(c, x, c.H + 6.0f, vx, -30.0f * k - climb / k, 5.5f, 16.0f, k + 0.45f, 46, col);
    if (!p) return;
    p->variant = static_cast<int>(5.0f * R()) % 5;
    // For this kind spin holds no rotation but a screen height: the y at which the climb ends.
    // With a height of 1000 and a climb of 700 it is 300. Passing it through Turn would scale it
    // and lose that meaning.
    p->spin = c.H - climb;
    p->angle = 0;
  }
}

// Fires confetti inwards from just outside one side edge. Speeds scale with the screen, so a piece
// crosses a similar share of it at any resolution.
void SpawnBirthday(SpawnCtx& c, int n, bool fromLeft) {
  static const Rgb kCols[] = {{255, 122, 24}, {255, 209, 102}, {255, 80, 160}, {80, 200, 255},
                              {168, 85, 247}, {255, 255, 255}, {34, 197, 94},  {239, 68, 68},
                              {250, 204, 21}, {244, 114, 182}};
  static const float kRows[] = {0.22f, 0.5f, 0.78f};
  for (int i = 0; i < n; ++i) {
    float x = fromLeft ? -(12.0f + 18.0f * R()) : c.W + 12.0f + 18.0f * R();
    // Cycles through three launch heights, each spread by 9 percent of the screen height up or
    // down.
    float y = c.H * (kRows[i % 3] + (R() - 0.5f) * 0.18f);
    float vx = c.W * (0.32f + 0.62f * R()) * (fromLeft ? 1.0f : -1.0f);
    float vy = -c.H * (0.12f + 0.52f * R());
    float w = 7.0f + 16.0f * R();
    float h = 3.0f + 7.0f * R();
    float life = 2.4f + 2.4f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, h, life, 0, OneOf(kCols));
    if (!p) return;
    p->angle = 6.2831855f * R();
    p->spin = (R() - 0.5f) * 12.6f;
    // Variant 1 gets 45 percent. The second test makes a fresh draw, so it splits the other 55
    // percent in half between variants 2 and 0.
    if (R() < 0.45f) {
      p->variant = 1;
    } else if (R() < 0.5f) {
      p->variant = 2;
      // Variant 2 is made square by copying the width.
      p->h = p->w;
    } else {
      p->variant = 0;
    }
    // Runs after the choice above and overrides it for 18 percent of all pieces, turning them into
    // square pieces of variant 0. The final shares are about 37 percent variant 1, 23 percent
    // variant 2 and 41 percent variant 0.
    if (R() < 0.18f) {
      p->variant = 0;
      p->h = p->w;
    }
  }
}

// Slowly rising particles of kind 1, which SpawnBalloons and SpawnRoses also use with their own
// colours and lives.
void SpawnLove(SpawnCtx& c, int n) {
  static const Rgb kCols[] = {{239, 68, 118},  {244, 63, 94},  {255, 255, 255},
                              {251, 113, 133}, {225, 29, 72},  {253, 164, 175},
                              {255, 80, 160},  {190, 18, 60},  {254, 205, 211}};
  for (int i = 0; i < n; ++i) {
    float x = c.W * (0.05f + 0.9f * R());
    // A large batch puts its first half at 28 to 106 percent of the height, so a start spawn fills
    // the screen at once; of 36, the first 18 do this. Everything else, including batches under
    // 18, starts 12 to 62 pixels below the bottom edge and rises into view.
    float y = (n >= 18 && i < n / 2) ? c.H * (0.28f + 0.78f * R()) : c.H + 12.0f + 50.0f * R();
    float vx = (R() - 0.5f) * 46.0f;
    float vy = -(48.0f + 90.0f * R());
    float w = 16.0f + 22.0f * R();
    float life = 5.2f + 4.5f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, w, life, 1, OneOf(kCols));
    if (!p) return;
    Turn(p, (R() - 0.5f) * 18.0f, (R() - 0.5f) * 36.0f);
  }
}

// Short-lived flames that rise from the hero box when c.hot is set, and otherwise from below
// nearly the whole bottom edge.
void SpawnFire(SpawnCtx& c, int n) {
  static const Rgb kCols[] = {
      {239, 68, 68}, {249, 115, 22}, {250, 204, 21}, {251, 146, 60}, {220, 38, 38}};
  for (int i = 0; i < n; ++i) {
    // hero.x is the left edge and hero.y + hero.h the bottom edge, so hot flames start along the
    // underside of the box.
    float x = c.hot ? c.hero.x + R() * c.hero.w : c.W * (0.02f + 0.96f * R());
    float y = c.hot ? c.hero.y + c.hero.h : c.H + 6.0f + 18.0f * R();
    float vx = (R() - 0.5f) * 40.0f;
    float vy = -(90.0f + 170.0f * R());
    float s = 10.0f + 16.0f * R();
    float h = s * (1.4f + 0.6f * R());
    float life = 0.55f + 0.7f * R();
    FxBit* p = Add(c, x, y, vx, vy, s, h, life, 30, OneOf(kCols));
    if (!p) return;
    Turn(p, (R() - 0.5f) * 18.0f, (R() - 0.5f) * 40.0f);
  }
}

// Fast streaks that live 0.12 to 0.28 and fly towards the middle from either side.
void SpawnLightning(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    bool left = R() < 0.5f;
    // The left band covers 8 to 30 percent of the width, the right band 70 to 92 percent; the sign
    // of vx follows the same flag so that both head inwards.
    float x = c.W * ((left ? 0.08f : 0.7f) + 0.22f * R());
    float y = c.H * (0.12f + 0.76f * R());
    float speed = 520.0f + 380.0f * R();
    float vx = left ? speed : -speed;
    float vy = (R() - 0.5f) * 80.0f;
    float w = 70.0f + 140.0f * R();
    float h = 8.0f + 10.0f * R();
    float life = 0.12f + 0.16f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, h, life, 26, Rgb{186, 230, 253});
    if (!p) return;
    p->spin = 0;
    // Lines the long side up with the flight direction. A streak going straight left gets an angle
    // of pi. Spin is zero, as any rotation would break this alignment.
    p->angle = std::atan2(p->vy, p->vx);
    // About a third are recoloured in place, after the add, from pale blue to pale yellow.
    if (R() < 0.35f) {
      p->r = 254;
      p->g = 240;
      p->b = 138;
    }
  }
}

// Starts in the lower part of the screen, from 62 percent of the height to just below the edge,
// and moves up at 160 to 400.
void SpawnCongrats(SpawnCtx& c, int n) {
  static const Rgb kCols[] = {
      {250, 204, 21}, {253, 224, 71}, {255, 255, 255}, {251, 191, 36}, {254, 240, 138}};
  for (int i = 0; i < n; ++i) {
    float x = c.W * (0.06f + 0.88f * R());
    float y = c.H * (0.62f + 0.42f * R());
    float vx = (R() - 0.5f) * 70.0f;
    float vy = -(160.0f + 240.0f * R());
    float w = 12.0f + 18.0f * R();
    float life = 3.4f + 2.6f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, w, life, 31, OneOf(kCols));
    if (!p) return;
    Turn(p, 360.0f * R(), (R() - 0.5f) * 80.0f);
  }
}

// Drops start at varying heights above the top edge, so that those of one batch do not enter in a
// single line.
void SpawnRain(SpawnCtx& c, int n) {
  static const Rgb kCols[] = {
      {56, 189, 248}, {125, 211, 252}, {96, 165, 250}, {147, 197, 253}, {186, 230, 253}};
  for (int i = 0; i < n; ++i) {
    float x = c.W * R();
    float y = -(12.0f + 80.0f * R());
    float vx = -(18.0f + 16.0f * R());
    float vy = 70.0f + 90.0f * R();
    float w = 2.2f + 1.6f * R();
    float h = 10.0f + 12.0f * R();
    float life = 3.6f + 2.4f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, h, life, 38, OneOf(kCols));
    if (!p) return;
    // A fixed tilt of 12 to 20 degrees with no spin, so a drop keeps its slant as it falls.
    Turn(p, 12.0f + 8.0f * R(), 0.0f);
  }
}

// One spawner with two tempers: the wedding form rises gently, the other drifts in any direction
// at higher speed. Both share the size of the life range and kind 34.
void SpawnSparkles(SpawnCtx& c, int n, bool wedding) {
  static const Rgb kDance[] = {
      {255, 255, 255}, {250, 204, 21}, {196, 181, 253}, {125, 211, 252}, {249, 168, 212}};
  static const Rgb kWedding[] = {{255, 255, 255}, {254, 240, 138}, {226, 232, 240}, {253, 230, 138}};
  for (int i = 0; i < n; ++i) {
    float x = c.W * (0.04f + 0.92f * R());
    float y, vx, vy, w;
    if (wedding) {
      y = c.H * (0.2f + 0.78f * R());
      vx = (R() - 0.5f) * 28.0f;
      vy = -(20.0f + 46.0f * R());
      w = 5.0f + 8.0f * R();
    } else {
      y = c.H * (0.08f + 0.84f * R());
      vx = (R() - 0.5f) * 70.0f;
      vy = (R() - 0.5f) * 50.0f;
      w = 6.0f + 8.0f * R();
    }
    float life = 0.55f + 0.7f * R();
    // Both OneOf calls return the same type although the tables differ in length, and only the
    // chosen one makes a draw.
    FxBit* p = Add(c, x, y, vx, vy, w, w, life, 34, wedding ? OneOf(kWedding) : OneOf(kDance));
    if (!p) return;
    Turn(p, 360.0f * R(), (R() - 0.5f) * 220.0f);
  }
}

// A calmer relative of SpawnBirthday with the same entry from one side. It uses variants 1 and 2
// only, and variant 2 keeps its own height here.
void SpawnHappy(SpawnCtx& c, int n, bool fromLeft) {
  static const Rgb kCols[] = {
      {250, 204, 21}, {253, 224, 71}, {255, 255, 255}, {254, 240, 138}, {251, 191, 36}};
  for (int i = 0; i < n; ++i) {
    float x = fromLeft ? -(10.0f + 16.0f * R()) : c.W + 10.0f + 16.0f * R();
    float y = c.H * (0.18f + 0.64f * R());
    float vx = c.W * (0.22f + 0.42f * R()) * (fromLeft ? 1.0f : -1.0f);
    float vy = -c.H * (0.06f + 0.28f * R());
    float w = 8.0f + 14.0f * R();
    float h = 4.0f + 8.0f * R();
    float life = 2.0f + 1.8f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, h, life, 0, OneOf(kCols));
    if (!p) return;
    p->variant = R() < 0.5f ? 2 : 1;
    Turn(p, 360.0f * R(), (R() - 0.5f) * 480.0f);
  }
}

// Splits one batch between two kinds: the first third uses kGlass and kind 32, the rest kStreamer
// and kind 33.
void SpawnParty(SpawnCtx& c, int n) {
  if (n <= 0) return;
  static const Rgb kGlass[] = {{236, 254, 255}, {253, 224, 71}, {255, 255, 255}, {186, 230, 253}};
  static const Rgb kStreamer[] = {{255, 122, 24}, {244, 114, 182}, {34, 197, 94},
                                  {80, 200, 255}, {250, 204, 21},  {168, 85, 247}};
  // Integer division with a floor of one: 28 gives 9 and 19, 2 gives 1 and 1, and a single
  // particle is a glass.
  int glasses = std::max(1, n / 3);
  for (int i = 0; i < n; ++i) {
    FxBit* p;
    if (i < glasses) {
      float x = c.W * (0.1f + 0.8f * R());
      float y = c.H + 16.0f + 28.0f * R();
      float vx = (R() - 0.5f) * 160.0f;
      float vy = -(200.0f + 280.0f * R());
      float w = 18.0f + 14.0f * R();
      float life = 3.4f + 2.2f * R();
      p = Add(c, x, y, vx, vy, w, w, life, 32, OneOf(kGlass));
      if (!p) return;
      Turn(p, (R() - 0.5f) * 24.0f, (R() - 0.5f) * 90.0f);
    } else {
      float x = c.W * (0.06f + 0.88f * R());
      float y = c.H + 10.0f + 24.0f * R();
      float vx = (R() - 0.5f) * 220.0f;
      float vy = -(140.0f + 240.0f * R());
      float w = 20.0f + 42.0f * R();
      float h = 3.0f + 5.0f * R();
      float life = 2.8f + 2.4f * R();
      p = Add(c, x, y, vx, vy, w, h, life, 33, OneOf(kStreamer));
      if (!p) return;
      Turn(p, 360.0f * R(), (R() - 0.5f) * 280.0f);
    }
  }
}

// Enters from a randomly chosen side, 18 to 58 pixels outside, and drifts inwards. The same flag
// decides the start edge and the sign of the speed, so the two cannot disagree.
void SpawnKiss(SpawnCtx& c, int n) {
  static const Rgb kCols[] = {
      {244, 63, 94}, {251, 113, 133}, {225, 29, 72}, {255, 80, 160}, {190, 18, 60}};
  for (int i = 0; i < n; ++i) {
    bool left = R() < 0.5f;
    float x = left ? -(18.0f + 40.0f * R()) : c.W + 18.0f + 40.0f * R();
    float y = c.H * (0.1f + 0.8f * R());
    float speed = 36.0f + 42.0f * R();
    float vy = (R() - 0.5f) * 28.0f;
    float w = 16.0f + 14.0f * R();
    float life = 4.2f + 2.4f * R();
    FxBit* p = Add(c, x, y, left ? speed : -speed, vy, w, w, life, 36, OneOf(kCols));
    if (!p) return;
    Turn(p, (R() - 0.5f) * 30.0f, (R() - 0.5f) * 40.0f);
  }
}

// Rises slowly from below the bottom edge; the life of 5 to 8.2 gives it time to travel at only 36
// to 86.
void SpawnWedding(SpawnCtx& c, int n) {
  static const Rgb kCols[] = {{253, 224, 71}, {255, 255, 255}, {212, 175, 55}, {254, 240, 138}};
  for (int i = 0; i < n; ++i) {
    float x = c.W * (0.08f + 0.84f * R());
    float y = c.H + 10.0f + 40.0f * R();
    float vx = (R() - 0.5f) * 28.0f;
    float vy = -(36.0f + 50.0f * R());
    float w = 10.0f + 12.0f * R();
    float life = 5.0f + 3.2f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, w, life, 37, OneOf(kCols));
    if (!p) return;
    Turn(p, 360.0f * R(), (R() - 0.5f) * 50.0f);
  }
}

// Falls from above the top edge with a fast spin of up to 210 degrees either way.
void SpawnJackpot(SpawnCtx& c, int n) {
  static const Rgb kCols[] = {{250, 204, 21}, {212, 175, 55}, {253, 224, 71}, {161, 98, 7}};
  for (int i = 0; i < n; ++i) {
    float x = c.W * (0.05f + 0.9f * R());
    float y = -(16.0f + 50.0f * R());
    float vx = (R() - 0.5f) * 70.0f;
    float vy = 50.0f + 90.0f * R();
    float w = 10.0f + 10.0f * R();
    float life = 3.8f + 2.2f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, w, life, 40, OneOf(kCols));
    if (!p) return;
    Turn(p, 360.0f * R(), (R() - 0.5f) * 420.0f);
  }
}

// Rises from below the bottom edge with a small tilt of at most 8 degrees, so the shapes stay
// nearly upright.
void SpawnAnthem(SpawnCtx& c, int n) {
  static const Rgb kCols[] = {
      {255, 255, 255}, {196, 181, 253}, {253, 224, 71}, {125, 211, 252}, {251, 113, 133}};
  for (int i = 0; i < n; ++i) {
    float x = c.W * (0.06f + 0.88f * R());
    float y = c.H + 12.0f + 36.0f * R();
    float vx = (R() - 0.5f) * 40.0f;
    float vy = -(50.0f + 80.0f * R());
    float w = 14.0f + 16.0f * R();
    float life = 4.8f + 3.2f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, w, life, 43, OneOf(kCols));
    if (!p) return;
    Turn(p, (R() - 0.5f) * 16.0f, (R() - 0.5f) * 30.0f);
  }
}

namespace {

// The simple drifting spawners share one shape: position, velocity, size,
// a fixed life and colour, then a random full turn and a fast spin.
void Drift(FxBit* p) { Turn(p, 360.0f * R(), (R() - 0.5f) * 240.0f); }

}  // namespace

// Starts on screen in the lower half. Colours go by index within the batch, so the modulo must
// match the five rows.
void SpawnBalloons(SpawnCtx& c, int n) {
  static const Rgb kCols[] = {
      {239, 68, 68}, {59, 130, 246}, {250, 204, 21}, {244, 114, 182}, {34, 197, 94}};
  for (int i = 0; i < n; ++i) {
    float x = c.W * (0.08f + 0.84f * R());
    float y = c.H * (0.55f + 0.4f * R());
    float vx = (R() - 0.5f) * 16.0f;
    float vy = -(18.0f + 22.0f * R());
    float w = 26.0f + 16.0f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, w, 9.0f, 1, kCols[i % 5]);
    if (!p) return;
    Drift(p);
  }
}

// Falls from a fixed line above the top edge. Shares kind 33 with the streamers of SpawnParty.
void SpawnPetals(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    float x = c.W * R();
    float vx = (R() - 0.5f) * 40.0f;
    float vy = 20.0f + 30.0f * R();
    float w = 14.0f + 8.0f * R();
    float h = 6.0f + 4.0f * R();
    FxBit* p = Add(c, x, -16.0f, vx, vy, w, h, 6.0f, 33, Rgb{244, 114, 182});
    if (!p) return;
    Drift(p);
  }
}

// Appears anywhere on screen and alternates two colours by index, so an even batch is split
// equally.
void SpawnNeon(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    float x = c.W * R();
    float y = c.H * R();
    float vx = (R() - 0.5f) * 40.0f;
    float vy = -(10.0f + 20.0f * R());
    float w = 10.0f + 8.0f * R();
    float h = 16.0f + 10.0f * R();
    Rgb col = (i % 2 == 1) ? Rgb{34, 211, 238} : Rgb{244, 114, 182};
    FxBit* p = Add(c, x, y, vx, vy, w, h, 4.0f, 34, col);
    if (!p) return;
    Drift(p);
  }
}

// Kind 1 like SpawnLove, but in one deep red, slower and with little sideways drift.
void SpawnRoses(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    float x = c.W * R();
    float vx = (R() - 0.5f) * 12.0f;
    float vy = -(16.0f + 18.0f * R());
    float w = 22.0f + 10.0f * R();
    FxBit* p = Add(c, x, c.H + 8.0f, vx, vy, w, w, 8.0f, 1, Rgb{190, 24, 48});
    if (!p) return;
    Drift(p);
  }
}

// Rises from a fixed height, 72 percent down the screen, within the middle 30 percent of the
// width.
void SpawnChampagne(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    float x = c.W * (0.35f + 0.3f * R());
    float vx = (R() - 0.5f) * 80.0f;
    float vy = -(80.0f + 120.0f * R());
    float w = 6.0f + 5.0f * R();
    float h = 10.0f + 8.0f * R();
    FxBit* p = Add(c, x, 0.72f * c.H, vx, vy, w, h, 4.5f, 34, Rgb{250, 204, 21});
    if (!p) return;
    Drift(p);
  }
}

// Spread over the whole screen and nearly at rest: at most 8 sideways and 6 vertically.
void SpawnGalaxy(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    float x = c.W * R();
    float y = c.H * R();
    float vx = (R() - 0.5f) * 16.0f;
    float vy = (R() - 0.5f) * 12.0f;
    float w = 4.0f + 7.0f * R();
    float h = 8.0f + 10.0f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, h, 8.0f, 34, Rgb{129, 140, 248});
    if (!p) return;
    Drift(p);
  }
}

// Sinks from the top band, 8 to 28 percent down, at a constant 8. Uses kind 31 as SpawnCongrats
// does.
void SpawnCrown(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    float x = c.W * (0.1f + 0.8f * R());
    float y = c.H * (0.08f + 0.2f * R());
    float vx = (R() - 0.5f) * 10.0f;
    float w = 16.0f + 10.0f * R();
    FxBit* p = Add(c, x, y, vx, 8.0f, w, w, 6.0f, 31, Rgb{250, 204, 21});
    if (!p) return;
    Drift(p);
  }
}

// Small white particles of kind 34 that rise slowly from anywhere on screen and have the shortest
// fixed life of the drifting spawners, 3.5.
void SpawnGlitter(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    float x = c.W * R();
    float y = c.H * R();
    float vx = (R() - 0.5f) * 24.0f;
    float vy = -(8.0f + 16.0f * R());
    float w = 5.0f + 6.0f * R();
    float h = 8.0f + 8.0f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, h, 3.5f, 34, kWhite);
    if (!p) return;
    Drift(p);
  }
}

// Enters from the left edge only and moves right, within the band from 35 to 70 percent of the
// height.
void SpawnWave(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    float y = c.H * (0.35f + 0.35f * R());
    float vx = 80.0f + 70.0f * R();
    float vy = (R() - 0.5f) * 20.0f;
    float w = 28.0f + 20.0f * R();
    FxBit* p = Add(c, -20.0f, y, vx, vy, w, 8.0f, 5.0f, 33, Rgb{56, 189, 248});
    if (!p) return;
    Drift(p);
  }
}

// Flakes of 7 to 15 pixels with varied start heights, so the large start batch does not arrive as
// one row.
void SpawnLargeSnow(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    float x = c.W * R();
    float y = -(20.0f + 40.0f * R());
    float vx = (R() - 0.5f) * 24.0f;
    float vy = 28.0f + 36.0f * R();
    float w = 7.0f + 8.0f * R();
    float h = 7.0f + 8.0f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, h, 7.0f, 38, kWhite);
    if (!p) return;
    Still(p);
  }
}

void SpawnSmallSnow(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    float x = c.W * R();
    float vx = (R() - 0.5f) * 18.0f;
    float vy = 28.0f + 36.0f * R();
    float w = 5.0f + 7.0f * R();
    float h = 5.0f + 7.0f * R();
    FxBit* p = Add(c, x, -12.0f, vx, vy, w, h, 8.0f, 38, kWhite);
    if (!p) return;
    Still(p);
  }
}

// Falls straight in from just above the top edge with a fixed length of 18 and only slight
// sideways drift.
void SpawnDrips(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    float x = c.W * R();
    float vx = (R() - 0.5f) * 10.0f;
    float vy = 70.0f + 40.0f * R();
    float w = 5.0f + 5.0f * R();
    FxBit* p = Add(c, x, -8.0f, vx, vy, w, 18.0f, 8.0f, 14, Rgb{170, 16, 24});
    if (!p) return;
    Still(p);
  }
}

// Expanding rings that stay clear of the screen edges by 12 percent on each axis.
void SpawnRings(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    float x = c.W * (0.12f + 0.76f * R());
    float y = c.H * (0.12f + 0.76f * R());
    float grow = 70.0f + 90.0f * R();
    float w = 10.0f + 8.0f * R();
    float life = 0.5f + 0.32f * R();
    // For this kind the vx argument carries the growth value, not a sideways speed, and vy stays
    // zero.
    FxBit* p = Add(c, x, y, grow, 0.0f, w, w, life, 39, kWhite);
    if (!p) return;
    Still(p);
  }
}

// Rises from below the bottom edge; kind 38 is shared with rain and snow, while size, colour and
// direction differ.
void SpawnBubbles(SpawnCtx& c, int n) {
  for (int i = 0; i < n; ++i) {
    float x = c.W * R();
    float y = c.H + 10.0f + 30.0f * R();
    float vx = (R() - 0.5f) * 20.0f;
    float vy = -(36.0f + 48.0f * R());
    float w = 12.0f + 18.0f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, w, 8.0f, 38, Rgb{186, 230, 253});
    if (!p) return;
    Still(p);
  }
}

// ---------------------------------------------------------------- fixed sets

namespace {

// One figure of a fixed set. Positions and sizes are scaled when the row is added, while vx and vy
// are used as they are and so do not grow with the screen.
struct SetRow {
  int kind;
  float x, y;  // fractions of W and H
  float vx, vy;
  float w, h;  // fractions of m
  Rgb col;
};

// Fixed rows; `life` 12 and the angle and spin that AddFx gives. Stops at the
// first refused particle.
bool AddRows(SpawnCtx& c, const SetRow* rows, int count) {
  for (int i = 0; i < count; ++i) {
    const SetRow& s = rows[i];
    if (!Add(c, s.x * c.W, s.y * c.H, s.vx, s.vy, s.w * c.m, s.h * c.m, 12.0f, s.kind, s.col))
      return false;
  }
  return true;
}

}  // namespace

// The figures are pushed in a deliberate sequence: trees, the two moving figures, then the rest.
// Each stage gives up when the list is full.
void SpawnChristmasSet(SpawnCtx& c) {
  const Rgb tree{22, 130, 58};
  const SetRow trees[] = {
      {5, 0.1f, 0.8f, 0, 0, 0.16f, 0.2f, tree}, {5, 0.3f, 0.8f, 0, 0, 0.2f, 0.2f, tree},
      {5, 0.5f, 0.8f, 0, 0, 0.16f, 0.2f, tree}, {5, 0.7f, 0.8f, 0, 0, 0.2f, 0.2f, tree},
      {5, 0.9f, 0.8f, 0, 0, 0.16f, 0.2f, tree},
  };
  // The count is passed by hand and must match the number of rows above; too large a value would
  // read past the array.
  if (!AddRows(c, trees, 5)) return;
  // The Santa figures start one figure width outside the screen.
  if (!Add(c, -0.1f * c.m, 0.78f * c.H, 160, 0, 0.14f * c.m, 0.14f * c.m, 12, 6, Rgb{200, 32, 40}))
    return;
  // The second figure starts beyond the right edge, higher and a little smaller, and moves left
  // against the first.
  if (!Add(c, c.W + 0.1f * c.m, 0.66f * c.H, -170, 0, 0.13f * c.m, 0.13f * c.m, 12, 6,
           Rgb{180, 24, 32}))
    return;
  const SetRow rest[] = {
      {7, 0.22f, 0.8f, 0, 0, 0.13f, 0.13f, kWhite},
      {7, 0.78f, 0.8f, 0, 0, 0.12f, 0.12f, kWhite},
      {8, 0.16f, 0.84f, 0, 0, 0.1f, 0.16f, Rgb{220, 38, 38}},
      {8, 0.38f, 0.84f, 0, 0, 0.1f, 0.16f, Rgb{220, 38, 38}},
      {8, 0.6f, 0.84f, 0, 0, 0.1f, 0.16f, Rgb{220, 38, 38}},
      {8, 0.82f, 0.84f, 0, 0, 0.1f, 0.16f, Rgb{220, 38, 38}},
      {9, 0.36f, 0.86f, 0, 0, 0.07f, 0.07f, Rgb{200, 40, 48}},
      {9, 0.64f, 0.86f, 0, 0, 0.06f, 0.06f, Rgb{22, 140, 70}},
  };
  // The result can be ignored because nothing is added after these rows.
  AddRows(c, rest, 8);
}

// Nine rows through AddRows, then two figures that enter from opposite sides, then three small
// flyers with random positions.
void SpawnHalloweenSet(SpawnCtx& c) {
  const Rgb ghost{240, 240, 245};
  const Rgb pumpkin{230, 120, 20};
  const SetRow rows[] = {
      {10, 0.08f, 0.18f, -28, -8, 0.11f, 0.13f, ghost},
      {10, 0.26f, 0.34f, 28, -8, 0.11f, 0.13f, ghost},
      {10, 0.44f, 0.5f, -28, -8, 0.11f, 0.13f, ghost},
      {10, 0.62f, 0.18f, 28, -8, 0.11f, 0.13f, ghost},
      {10, 0.8f, 0.34f, -28, -8, 0.11f, 0.13f, ghost},
      {11, 0.14f, 0.82f, 0, 0, 0.1f, 0.1f, pumpkin},
      {11, 0.38f, 0.82f, 0, 0, 0.13f, 0.1f, pumpkin},
      {11, 0.62f, 0.82f, 0, 0, 0.1f, 0.1f, pumpkin},
      {11, 0.86f, 0.82f, 0, 0, 0.13f, 0.1f, pumpkin},
  };
  if (!AddRows(c, rows, 9)) return;
  FxBit* p = Add(c, -0.1f * c.m, 0.78f * c.H, 140, 0, 0.16f * c.m, 0.22f * c.m, 12, 12,
                 Rgb{12, 12, 16});
  if (!p) return;
  // AddRows and Add leave a random tilt, so these two figures are set upright explicitly.
  Still(p);
  p = Add(c, c.W + 0.1f * c.m, 0.78f * c.H, -150, 0, 0.15f * c.m, 0.22f * c.m, 12, 13,
          Rgb{16, 16, 20});
  if (!p) return;
  Still(p);
  static const float kBatVx[] = {90, -90, 90};
  // About a third of a turn apart (2.1 radians is 120 degrees), so the three do not share one
  // phase.
  static const float kBatAngle[] = {0.0f, 2.1f, 4.2f};
  for (int i = 0; i < 3; ++i) {
    float x = c.W * R();
    float y = c.H * (0.12f + 0.3f * R());
    p = Add(c, x, y, kBatVx[i], 0, 0.07f * c.m, 0.04f * c.m, 12, 16, Rgb{30, 30, 36});
    if (!p) return;
    p->angle = kBatAngle[i];
    p->spin = 16;
  }
}

// A wide figure at the top, a square one in the middle, and six that fall from above the screen in
// evenly spaced columns.
void SpawnNewYearSet(SpawnCtx& c) {
  FxBit* p = Add(c, 0.5f * c.W, 0.18f * c.H, 0, 0, 0.62f * c.W, 0.16f * c.m, 12, 24,
                 Rgb{250, 204, 21});
  if (!p) return;
  Still(p);
  p = Add(c, 0.5f * c.W, 0.46f * c.H, 0, 0, 0.22f * c.m, 0.22f * c.m, 12, 23, Rgb{250, 204, 21});
  if (!p) return;
  p->angle = 0;
  // A tenth of a full turn, 36 degrees, in radians.
  p->spin = 0.62832f;
  static const float kHatX[] = {0.08f, 0.24f, 0.4f, 0.56f, 0.72f, 0.88f};
  static const Rgb kHatCol[] = {{250, 204, 21}, {220, 40, 48}, {244, 114, 182},
                                {250, 204, 21}, {220, 40, 48}, {244, 114, 182}};
  for (int i = 0; i < 6; ++i) {
    float vx = (R() - 0.5f) * 24.0f;
    float vy = 36.0f + 20.0f * R();
    p = Add(c, kHatX[i] * c.W, -0.08f * c.m, vx, vy, 0.08f * c.m, 0.1f * c.m, 12, 22, kHatCol[i]);
    if (!p) return;
    // Only the angle is given in degrees, up to 15 either way. The spin below is already in
    // radians (18 degrees), which is why Turn is not used here.
    p->angle = (R() - 0.5f) * 30.0f * kDeg;
    p->spin = 0.31415927f;
  }
}

// Has its own row type because these figures need a set angle and spin, both in radians, and one
// of them a start position measured in m.
void SpawnSummerSet(SpawnCtx& c) {
  struct Row {
    int kind;
    float x, y;  // x: fraction of W, or of m when xFromM
    bool xFromM;
    float vx, w, h;
    Rgb col;
    float angle, spin;
  };
  const Row rows[] = {
      {17, 0.16f, 0.2f, false, 0, 0.22f, 0.22f, {250, 204, 21}, 0.0f, 0.31416f},
      {17, 0.84f, 0.16f, false, 0, 0.14f, 0.14f, {253, 186, 40}, 0.8f, -0.31416f},
      {19, -0.2f, 0.22f, true, 28, 0.16f, 0.08f, {255, 255, 255}, 0, 0},
      {19, 0.55f, 0.12f, false, 22, 0.18f, 0.08f, {255, 255, 255}, 0, 0},
      {18, 0.22f, 0.78f, false, 0, 0.16f, 0.16f, {239, 68, 68}, 0, 0},
      {18, 0.5f, 0.76f, false, 0, 0.18f, 0.18f, {37, 99, 235}, 0, 0},
      {18, 0.78f, 0.8f, false, 0, 0.15f, 0.15f, {250, 204, 21}, 0, 0},
  };
  for (const Row& s : rows) {
    // Offsets by m keep an off-screen start tied to the figure's own size. At 1920 x 1080, -0.2
    // gives -216, enough to hide a figure 173 wide; by width it would be -384 and enter later.
    float x = s.xFromM ? s.x * c.m : s.x * c.W;
    FxBit* p = Add(c, x, s.y * c.H, s.vx, 0, s.w * c.m, s.h * c.m, 12, s.kind, s.col);
    if (!p) return;
    p->angle = s.angle;
    p->spin = s.spin;
  }
}

// Four riders whose particle fields carry motion parameters instead of plain position and
// velocity.
void SpawnRiders(SpawnCtx& c) {
  struct Row {
    float speed, scale, start;
    Rgb col;
  };
  static const Row kRows[] = {{0.72f, 1.0f, 0.2f, {122, 72, 36}},
                              {-0.85f, 0.72f, 1.8f, {70, 48, 32}},
                              {0.62f, 1.0f, 3.4f, {150, 96, 52}},
                              {-0.95f, 0.62f, 5.0f, {40, 32, 28}}};
  for (const Row& s : kRows) {
    // All start at the screen centre. vx holds the speed factor, negative for the opposite
    // direction, and vy holds the scale. Reading them as pixel velocities would be wrong for this
    // kind.
    FxBit* p = Add(c, 0.5f * c.W, 0.5f * c.H, s.speed, s.scale, 0.16f * c.m, 0.16f * c.m, 12, 20,
                   s.col);
    if (!p) return;
    // The start values lie 1.6 apart, which keeps the riders from beginning at the same point of
    // their motion.
    p->angle = s.start;
    p->spin = 1;
  }
}

// Four shapes, one centred near each screen edge, with sizes limited by both dimensions. At 1920 x
// 1080, a is min(842.4, 883.2) = 842.4 and b is min(691.2, 475.2) = 475.2.
void SpawnRainbowSet(SpawnCtx& c) {
  float a = std::min(0.78f * c.H, 0.46f * c.W);
  float b = std::min(0.36f * c.W, 0.44f * c.H);
  struct Row {
    float x, y, size;
  };
  const Row rows[] = {{0.5f * c.W, 0.98f * c.H, a},
                      {0.5f * c.W, 0.02f * c.H, 0.86f * a},
                      {0.02f * c.W, 0.5f * c.H, b},
                      {0.98f * c.W, 0.5f * c.H, 0.9f * b}};
  for (int i = 0; i < 4; ++i) {
    FxBit* p = Add(c, rows[i].x, rows[i].y, 0, 0, rows[i].size, rows[i].size, 10, 45, kWhite);
    if (!p) return;
    // The variant records the edge: 0 bottom, 1 top, 2 left, 3 right. Reordering the rows would
    // change that mapping.
    p->variant = i;
    Still(p);
  }
}

// Two groups with a long life of 180: seven of kind 48 already on screen and nine of kind 49 that
// come in from the sides at 120.
void SpawnChaseSet(SpawnCtx& c) {
  for (int i = 0; i < 7; ++i) {
    float x = c.W * (0.18f + 0.64f * R());
    float y = c.H * (0.18f + 0.64f * R());
    float vx = (R() - 0.5f) * 90.0f;
    float vy = (R() - 0.5f) * 90.0f;
    float w = 34.0f + 16.0f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, w, 180, 48, Rgb{255, 146, 72});
    if (!p) return;
    Turn(p, (R() - 0.5f) * 20.0f, (R() - 0.5f) * 50.0f);
  }
  for (int i = 0; i < 9; ++i) {
    bool left = R() < 0.5f;
    float x = left ? -(24.0f + 30.0f * R()) : c.W + 24.0f + 30.0f * R();
    float y = c.H * (0.12f + 0.76f * R());
    float vy = (R() - 0.5f) * 70.0f;
    float w = 36.0f + 18.0f * R();
    FxBit* p = Add(c, x, y, left ? 120.0f : -120.0f, vy, w, w, 180, 49, Rgb{108, 36, 148});
    if (!p) return;
    Turn(p, (R() - 0.5f) * 16.0f, (R() - 0.5f) * 40.0f);
  }
}

// Four large, slowly turning particles, kept away from the edges and out of the lowest third of
// the screen.
void SpawnDiscoSet(SpawnCtx& c) {
  for (int i = 0; i < 4; ++i) {
    float x = c.W * (0.16f + 0.68f * R());
    float y = c.H * (0.16f + 0.52f * R());
    float vx = (R() - 0.5f) * 70.0f;
    float vy = (R() - 0.5f) * 50.0f;
    float w = 30.0f + 16.0f * R();
    FxBit* p = Add(c, x, y, vx, vy, w, w, 180, 35, Rgb{210, 220, 230});
    if (!p) return;
    Turn(p, 360.0f * R(), (R() - 0.5f) * 90.0f);
  }
}

// Two groups that enter from random sides, six of kind 41 and seven of kind 42. The side flag sets
// both the start edge and the sign of the speed.
void SpawnShotsSet(SpawnCtx& c) {
  for (int i = 0; i < 6; ++i) {
    bool left = R() < 0.5f;
    float speed = 90.0f + 80.0f * R();
    float y = c.H * (0.16f + 0.68f * R());
    float vy = (R() - 0.5f) * 80.0f;
    float w = 22.0f + 10.0f * R();
    FxBit* p = Add(c, left ? -20.0f : c.W + 20.0f, y, left ? speed : -speed, vy, w, w, 180, 41,
                   Rgb{226, 232, 240});
    if (!p) return;
    Turn(p, (R() - 0.5f) * 16.0f, (R() - 0.5f) * 70.0f);
  }
  for (int i = 0; i < 7; ++i) {
    bool left = R() < 0.5f;
    float speed = 70.0f + 90.0f * R();
    float y = c.H * (0.14f + 0.72f * R());
    float vy = (R() - 0.5f) * 90.0f;
    float w = 16.0f + 10.0f * R();
    FxBit* p = Add(c, left ? -16.0f : c.W + 16.0f, y, left ? speed : -speed, vy, w, w, 180, 42,
                   Rgb{132, 204, 22});
    if (!p) return;
    Turn(p, 360.0f * R(), (R() - 0.5f) * 120.0f);
  }
}

// Four slow, almost upright figures; alternating by index gives two of each colour.
void SpawnHomeSet(SpawnCtx& c) {
  for (int i = 0; i < 4; ++i) {
    float x = c.W * (0.14f + 0.72f * R());
    float y = c.H * (0.22f + 0.56f * R());
    float vx = (R() - 0.5f) * 28.0f;
    float vy = (R() - 0.5f) * 18.0f;
    float w = 28.0f + 16.0f * R();
    Rgb col = (i % 2 == 0) ? Rgb{251, 146, 60} : Rgb{244, 114, 182};
    FxBit* p = Add(c, x, y, vx, vy, w, w, 180, 44, col);
    if (!p) return;
    Turn(p, (R() - 0.5f) * 8.0f, (R() - 0.5f) * 12.0f);
  }
}

// ---------------------------------------------------------------- program

namespace {

// A look with a start spawn of `start` and a continuous spawn at `rate`, both
// through one spawner and one slot.
template <typename F>
void StartThenRate(SpawnCtx& c, int slot, int start, float rate, F spawn) {
  // On the first step both lines run, so the start batch and the owed count add up. An owed count
  // of zero is harmless, as the spawner loops then do nothing.
  if (SpawnStart(c, slot)) spawn(start);
  spawn(SpawnOwed(c, slot, rate));
}

}  // namespace

// Runs once per step. The tests are independent, not a chain, so several can apply together: look
// 10 gets flames and lightning, and a tip adds its particles on top of any look. Their order is
// the order in which particles enter the list, and also who gets the remaining places near the
// cap.
void RunSpawnProgram(SpawnCtx& c, int look, bool tipBurst, bool venueBurst) {
  // 1 to 3: snow, Halloween, Christmas.
  if (look == 18)
    StartThenRate(c, 2, 36, 18, [&](int n) { SpawnLargeSnow(c, n); });
  if (look == 31) {
    if (SpawnStart(c, 1)) SpawnHalloweenSet(c);
    // Slot numbers index two separate arrays. Accumulator 10 here and start flag 10 of look 32 do
    // not touch each other.
    SpawnDrips(c, SpawnOwed(c, 10, 8));
  }
  if (look == 30) {
    if (SpawnStart(c, 0)) SpawnChristmasSet(c);
    // Shares accumulator 2 with look 18 but uses start flag 0, so the start spawn of either look
    // leaves the other's untouched.
    SpawnSmallSnow(c, SpawnOwed(c, 2, 22));
  }
  // 4: birthday cannons from both sides.
  if (look == 1) {
    // The count applies to each side: a start of 90 makes 180 pieces, and the rate of 32 makes 64
    // per second.
    auto both = [&](int n) {
      SpawnBirthday(c, n, true);
      SpawnBirthday(c, n, false);
    };
    StartThenRate(c, 4, 90, 32, both);
  }
  // 5, 6: rockets; the New Year set comes after the rockets of the step.
  if (look == 36) {
    SpawnRockets(c, SpawnOwed(c, 3, 1.6f), true);
    if (SpawnStart(c, 11)) SpawnNewYearSet(c);
  }
  if (look == 25) SpawnRockets(c, SpawnOwed(c, 3, 2.4f), false);
  // 7: hearts for love and for a tip.
  if (look == 2 || tipBurst) StartThenRate(c, 5, 36, 12, [&](int n) { SpawnLove(c, n); });
  // 8: flames.
  if (look == 9 || look == 10 || venueBurst || c.hot) {
    // The highest rate wins; rates are not summed. Look 10 in a hot state burns at 36, not 28 +
    // 36.
    float rate = (venueBurst || c.hot) ? 36.0f : (look == 9 ? 22.0f : 28.0f);
    SpawnFire(c, SpawnOwed(c, 6, rate));
  }
  // 9: lightning.
  if (look == 10) SpawnLightning(c, SpawnOwed(c, 15, 3.2f));
  if (look == 26) SpawnLightning(c, SpawnOwed(c, 15, 2.4f));
  // 10: stars.
  if (look == 5) StartThenRate(c, 7, 24, 10, [&](int n) { SpawnCongrats(c, n); });
  // 11: rain.
  if (look == 12) StartThenRate(c, 8, 40, 18, [&](int n) { SpawnRain(c, n); });
  // Shares slot 8 with look 12, so if that flag is still set when the look changes, the start
  // batch is skipped.
  if (look == 26) StartThenRate(c, 8, 28, 14, [&](int n) { SpawnRain(c, n); });
  // 12.
  if (look == 3 && SpawnStart(c, 16)) SpawnChaseSet(c);
  if (look == 6) {
    if (SpawnStart(c, 9)) {
      SpawnDiscoSet(c);
      SpawnSparkles(c, 18, false);
    }
    // The base rate of 16 rises with the pulse: at 1.02 it is 16 + 36 * 0.56, about 36 per second.
    // A pulse of 1 or less leaves the base rate.
    float rate = 16.0f + 36.0f * std::max(0.0f, (c.pulse - 1.0f) * 28.0f);
    SpawnSparkles(c, SpawnOwed(c, 9, rate), false);
  }
  if (look == 4) StartThenRate(c, 13, 28, 14, [&](int n) { SpawnParty(c, n); });
  if (look == 11) {
    // As with the birthday look, each side gets the full count, so the totals are double the
    // numbers below.
    auto both = [&](int n) {
      SpawnHappy(c, n, true);
      SpawnHappy(c, n, false);
    };
    StartThenRate(c, 20, 28, 14, both);
  }
  if (look == 32 && SpawnStart(c, 10)) SpawnSummerSet(c);
  if (look == 37 && SpawnStart(c, 12)) SpawnRiders(c);
  // 13.
  if (look == 7) StartThenRate(c, 17, 10, 5, [&](int n) { SpawnKiss(c, n); });
  if (look == 13) StartThenRate(c, 21, 5, 4.5f, [&](int n) { SpawnRings(c, n); });
  if (look == 8) {
    if (SpawnStart(c, 18)) {
      SpawnWedding(c, 10);
      SpawnSparkles(c, 16, true);
    }
    // Two streams with different rates need two accumulators; in one slot their fractions would
    // mix.
    SpawnWedding(c, SpawnOwed(c, 18, 4));
    SpawnSparkles(c, SpawnOwed(c, 19, 10), true);
  }
  // 14: coins for the jackpot look and for a tip.
  if (look == 14 || tipBurst) StartThenRate(c, 22, 22, 12, [&](int n) { SpawnJackpot(c, n); });
  // 15.
  if (look == 15 && SpawnStart(c, 23)) SpawnShotsSet(c);
  // Uses slot 22 like the tip coins above. When both run in one step, the earlier call takes the
  // start flag, so 22 coins start instead of 16, and the rates add up to 20 per second.
  if (look == 23) StartThenRate(c, 22, 16, 8, [&](int n) { SpawnJackpot(c, n); });
  // 16: the single looks.
  switch (look) {
    case 16: StartThenRate(c, 24, 16, 8, [&](int n) { SpawnAnthem(c, n); }); break;
    // The start set and its 12 sparkles come once; after that only sparkles continue, through the
    // same slot number.
    case 17:
      if (SpawnStart(c, 25)) {
        SpawnHomeSet(c);
        SpawnSparkles(c, 12, true);
      }
      SpawnSparkles(c, SpawnOwed(c, 25, 6), true);
      break;
    case 19: StartThenRate(c, 26, 18, 9, [&](int n) { SpawnBubbles(c, n); }); break;
    case 20: StartThenRate(c, 27, 10, 5, [&](int n) { SpawnBalloons(c, n); }); break;
    case 21: StartThenRate(c, 28, 22, 11, [&](int n) { SpawnPetals(c, n); }); break;
    case 22:
      if (SpawnStart(c, 29)) SpawnRainbowSet(c);
      break;
    case 24: StartThenRate(c, 30, 20, 10, [&](int n) { SpawnNeon(c, n); }); break;
    // Slot 27 is shared with look 20, as slot 28 is by looks 21 and 35. Sharing works because only
    // one case runs per step, but a flag left set by one look also suppresses the other's start
    // batch.
    case 27: StartThenRate(c, 27, 14, 7, [&](int n) { SpawnRoses(c, n); }); break;
    case 28: StartThenRate(c, 19, 14, 7, [&](int n) { SpawnChampagne(c, n); }); break;
    case 29: StartThenRate(c, 31, 24, 12, [&](int n) { SpawnGalaxy(c, n); }); break;
    case 33: StartThenRate(c, 7, 12, 6, [&](int n) { SpawnCrown(c, n); }); break;
    case 34: StartThenRate(c, 9, 28, 14, [&](int n) { SpawnGlitter(c, n); }); break;
    case 35: StartThenRate(c, 28, 14, 7, [&](int n) { SpawnWave(c, n); }); break;
    // Looks handled by the tests above, and unknown numbers, add nothing here.
    default: break;
  }
}
