// The spawners against their tables: each spawner makes many particles and
// every field must stay in the range the table gives, with the table's kind
// and colours; the fixed sets are spot-checked row by row.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "overlay/OverlayImpl.h"
#include "overlay/effects/FxRandom.h"
#include "overlay/effects/ShowSpawn.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

using Bit = OverlayMetal::Impl::FxBit;
// The table rows hold plain pixel ranges worked out for this layer, so another size here means
// working the rows out again.
constexpr float kW = 1000, kH = 500;  // m = 500
// Pi / 180. The table gives turns in degrees where that reads better, while particles store
// radians.
constexpr float kDegRad = 0.017453292f;

// Both ends belong to the range, and ExpectIn widens them slightly for float rounding.
struct Range {
  float lo, hi;
};
// A fixed value is a range of no width, so fixed and random fields go through the same check.
Range Is(float v) { return {v, v}; }
// v must not be negative, or lo would end up above hi and no value could match.
Range Pm(float v) { return {-v, v}; }
// Deg(-9, 9), for example, becomes about -0.157 to 0.157 rad.
Range Deg(float lo, float hi) { return {lo * kDegRad, hi * kDegRad}; }

using Rgb = std::tuple<int, int, int>;

// One row of the table: how to call the spawner, the kind it must produce and the allowed range of
// each field. The rows below fill it by position, so a new member in the middle would shift the
// values after it.
struct SpawnerCase {
  const char* name;
  // Wraps the spawner so that those with an extra side or style flag fit the same call. The int is
  // the number of particles asked for.
  std::function<void(SpawnCtx&, int)> spawn;
  int kind;
  Range x, y, vx, vy, w, h, life, angle, spin;
  // An empty list skips the colour check. The right-hand birthday and happy rows use this, as
  // their left-hand twins already list the colours.
  std::vector<Rgb> colours;
  // The ranges for w and h alone would accept a 16 by 38 heart; this flag demands that both are
  // equal within one particle.
  bool squareSize = false;  // h = w
};

// A full turn in radians. It also covers the 0 to 6.28 that AddFx draws, so rows for spawners that
// keep AddFx's own angle can use it.
const Range kAnyTurn{0, 6.2831855f};
const Range kAddFxAngle{0, 6.28f};
const Range kAddFxSpin{-2, 2};
// About 2.094 rad either way, slightly wider than the -2 to 2 that AddFx draws for the spin.
const Range kDriftSpin = Deg(-120, 120);
const Rgb kWhite{255, 255, 255};

// Left and right rows mirror each other across the 1000 px width: x from -30 to -12 becomes 1012
// to 1030, and vx changes sign. The party row ignores the requested count and asks for 1, because
// larger requests also bring streamers of another kind. For rockets, spin is the burst height of
// 90 to 240 and not a turn. Kisses and lightning list both sides in one range, so which side goes
// with which direction is left to SideAndOrderRules.
std::vector<SpawnerCase> Cases() {
  using C = SpawnCtx;
  return {
      {"rockets", [](C& c, int n) { SpawnRockets(c, n, false); }, 46, {80, 920}, Is(506), Pm(25),
       {-582.7f, -239.1f}, Is(5.5f), Is(16), {1.2f, 1.65f}, Is(0), {90, 240},
       {{255, 48, 48}, {255, 196, 40}, {48, 210, 96}, {70, 140, 255}, {255, 70, 190}, kWhite,
        {255, 120, 30}, {70, 220, 255}}},
      {"new-year rockets", [](C& c, int n) { SpawnRockets(c, n, true); }, 46, {80, 920}, Is(506), Pm(25),
       {-582.7f, -239.1f}, Is(5.5f), Is(16), {1.2f, 1.65f}, Is(0), {90, 240},
       {{255, 210, 60}, kWhite, {255, 70, 110}, {120, 180, 255}, {255, 230, 150}}},
      {"birthday left", [](C& c, int n) { SpawnBirthday(c, n, true); }, 0, {-30, -12}, {65, 435},
       {320, 940}, {-320, -60}, {7, 23}, {3, 23}, {2.4f, 4.8f}, kAnyTurn, {-6.3f, 6.3f},
       {{255, 122, 24}, {255, 209, 102}, {255, 80, 160}, {80, 200, 255}, {168, 85, 247}, kWhite,
        {34, 197, 94}, {239, 68, 68}, {250, 204, 21}, {244, 114, 182}}},
      {"birthday right", [](C& c, int n) { SpawnBirthday(c, n, false); }, 0, {1012, 1030}, {65, 435},
       {-940, -320}, {-320, -60}, {7, 23}, {3, 23}, {2.4f, 4.8f}, kAnyTurn, {-6.3f, 6.3f}, {}},
      {"love", [](C& c, int n) { SpawnLove(c, n); }, 1, {50, 950}, {140, 562}, Pm(23), {-138, -48},
       {16, 38}, {16, 38}, {5.2f, 9.7f}, Deg(-9, 9), Deg(-18, 18),
       {{239, 68, 118}, {244, 63, 94}, kWhite, {251, 113, 133}, {225, 29, 72}, {253, 164, 175},
        {255, 80, 160}, {190, 18, 60}, {254, 205, 211}},
       true},
      {"fire", [](C& c, int n) { SpawnFire(c, n); }, 30, {20, 980}, {506, 524}, Pm(20), {-260, -90},
       {10, 26}, {14, 52}, {0.55f, 1.25f}, Deg(-9, 9), Deg(-20, 20),
       {{239, 68, 68}, {249, 115, 22}, {250, 204, 21}, {251, 146, 60}, {220, 38, 38}}},
      {"lightning", [](C& c, int n) { SpawnLightning(c, n); }, 26, {80, 920}, {60, 440}, {-900, 900},
       Pm(40), {70, 210}, {8, 18}, {0.12f, 0.28f}, {-3.1416f, 3.1416f}, Is(0),
       {{186, 230, 253}, {254, 240, 138}}},
      {"congrats", [](C& c, int n) { SpawnCongrats(c, n); }, 31, {60, 940}, {310, 520}, Pm(35),
       {-400, -160}, {12, 30}, {12, 30}, {3.4f, 6}, kAnyTurn, Deg(-40, 40),
       {{250, 204, 21}, {253, 224, 71}, kWhite, {251, 191, 36}, {254, 240, 138}}, true},
      {"rain", [](C& c, int n) { SpawnRain(c, n); }, 38, {0, 1000}, {-92, -12}, {-34, -18}, {70, 160},
       {2.2f, 3.8f}, {10, 22}, {3.6f, 6}, Deg(12, 20), Is(0),
       {{56, 189, 248}, {125, 211, 252}, {96, 165, 250}, {147, 197, 253}, {186, 230, 253}}},
      {"dance sparkles", [](C& c, int n) { SpawnSparkles(c, n, false); }, 34, {40, 960}, {40, 460},
       Pm(35), Pm(25), {6, 14}, {6, 14}, {0.55f, 1.25f}, kAnyTurn, Deg(-110, 110),
       {kWhite, {250, 204, 21}, {196, 181, 253}, {125, 211, 252}, {249, 168, 212}}, true},
      {"wedding sparkles", [](C& c, int n) { SpawnSparkles(c, n, true); }, 34, {40, 960}, {100, 490},
       Pm(14), {-66, -20}, {5, 13}, {5, 13}, {0.55f, 1.25f}, kAnyTurn, Deg(-110, 110),
       {kWhite, {254, 240, 138}, {226, 232, 240}, {253, 230, 138}}, true},
      {"happy left", [](C& c, int n) { SpawnHappy(c, n, true); }, 0, {-26, -10}, {90, 410}, {220, 640},
       {-170, -30}, {8, 22}, {4, 12}, {2, 3.8f}, kAnyTurn, Deg(-240, 240),
       {{250, 204, 21}, {253, 224, 71}, kWhite, {254, 240, 138}, {251, 191, 36}}},
      {"happy right", [](C& c, int n) { SpawnHappy(c, n, false); }, 0, {1010, 1026}, {90, 410},
       {-640, -220}, {-170, -30}, {8, 22}, {4, 12}, {2, 3.8f}, kAnyTurn, Deg(-240, 240), {}},
      {"party glass", [](C& c, int) { SpawnParty(c, 1); }, 32, {100, 900}, {516, 544}, Pm(80),
       {-480, -200}, {18, 32}, {18, 32}, {3.4f, 5.6f}, Deg(-12, 12), Deg(-45, 45),
       {{236, 254, 255}, {253, 224, 71}, kWhite, {186, 230, 253}}, true},
      {"kiss", [](C& c, int n) { SpawnKiss(c, n); }, 36, {-58, 1058}, {50, 450}, {-78, 78}, Pm(14),
       {16, 30}, {16, 30}, {4.2f, 6.6f}, Deg(-15, 15), Deg(-20, 20),
       {{244, 63, 94}, {251, 113, 133}, {225, 29, 72}, {255, 80, 160}, {190, 18, 60}}, true},
      {"wedding", [](C& c, int n) { SpawnWedding(c, n); }, 37, {80, 920}, {510, 550}, Pm(14),
       {-86, -36}, {10, 22}, {10, 22}, {5, 8.2f}, kAnyTurn, Deg(-25, 25),
       {{253, 224, 71}, kWhite, {212, 175, 55}, {254, 240, 138}}, true},
      {"jackpot", [](C& c, int n) { SpawnJackpot(c, n); }, 40, {50, 950}, {-66, -16}, Pm(35), {50, 140},
       {10, 20}, {10, 20}, {3.8f, 6}, kAnyTurn, Deg(-210, 210),
       {{250, 204, 21}, {212, 175, 55}, {253, 224, 71}, {161, 98, 7}}, true},
      {"anthem", [](C& c, int n) { SpawnAnthem(c, n); }, 43, {60, 940}, {512, 548}, Pm(20), {-130, -50},
       {14, 30}, {14, 30}, {4.8f, 8}, Deg(-8, 8), Deg(-15, 15),
       {kWhite, {196, 181, 253}, {253, 224, 71}, {125, 211, 252}, {251, 113, 133}}, true},
      {"balloons", [](C& c, int n) { SpawnBalloons(c, n); }, 1, {80, 920}, {275, 475}, Pm(8), {-40, -18},
       {26, 42}, {26, 42}, Is(9), kAnyTurn, kDriftSpin,
       {{239, 68, 68}, {59, 130, 246}, {250, 204, 21}, {244, 114, 182}, {34, 197, 94}}, true},
      {"petals", [](C& c, int n) { SpawnPetals(c, n); }, 33, {0, 1000}, Is(-16), Pm(20), {20, 50},
       {14, 22}, {6, 10}, Is(6), kAnyTurn, kDriftSpin, {{244, 114, 182}}},
      {"neon", [](C& c, int n) { SpawnNeon(c, n); }, 34, {0, 1000}, {0, 500}, Pm(20), {-30, -10},
       {10, 18}, {16, 26}, Is(4), kAnyTurn, kDriftSpin, {{34, 211, 238}, {244, 114, 182}}},
      {"roses", [](C& c, int n) { SpawnRoses(c, n); }, 1, {0, 1000}, Is(508), Pm(6), {-34, -16},
       {22, 32}, {22, 32}, Is(8), kAnyTurn, kDriftSpin, {{190, 24, 48}}, true},
      {"champagne", [](C& c, int n) { SpawnChampagne(c, n); }, 34, {350, 650}, Is(360), Pm(40),
       {-200, -80}, {6, 11}, {10, 18}, Is(4.5f), kAnyTurn, kDriftSpin, {{250, 204, 21}}},
      {"galaxy", [](C& c, int n) { SpawnGalaxy(c, n); }, 34, {0, 1000}, {0, 500}, Pm(8), Pm(6), {4, 11},
       {8, 18}, Is(8), kAnyTurn, kDriftSpin, {{129, 140, 248}}},
      {"crown", [](C& c, int n) { SpawnCrown(c, n); }, 31, {100, 900}, {40, 140}, Pm(5), Is(8),
       {16, 26}, {16, 26}, Is(6), kAnyTurn, kDriftSpin, {{250, 204, 21}}, true},
      {"glitter", [](C& c, int n) { SpawnGlitter(c, n); }, 34, {0, 1000}, {0, 500}, Pm(12), {-24, -8},
       {5, 11}, {8, 16}, Is(3.5f), kAnyTurn, kDriftSpin, {kWhite}},
      {"wave", [](C& c, int n) { SpawnWave(c, n); }, 33, Is(-20), {175, 350}, {80, 150}, Pm(10),
       {28, 48}, Is(8), Is(5), kAnyTurn, kDriftSpin, {{56, 189, 248}}},
      {"large snow", [](C& c, int n) { SpawnLargeSnow(c, n); }, 38, {0, 1000}, {-60, -20}, Pm(12),
       {28, 64}, {7, 15}, {7, 15}, Is(7), Is(0), Is(0), {kWhite}},
      {"small snow", [](C& c, int n) { SpawnSmallSnow(c, n); }, 38, {0, 1000}, Is(-12), Pm(9), {28, 64},
       {5, 12}, {5, 12}, Is(8), Is(0), Is(0), {kWhite}},
      {"drips", [](C& c, int n) { SpawnDrips(c, n); }, 14, {0, 1000}, Is(-8), Pm(5), {70, 110}, {5, 10},
       Is(18), Is(8), Is(0), Is(0), {{170, 16, 24}}},
      {"rings", [](C& c, int n) { SpawnRings(c, n); }, 39, {120, 880}, {60, 440}, {70, 160}, Is(0),
       {10, 18}, {10, 18}, {0.5f, 0.82f}, Is(0), Is(0), {kWhite}, true},
      {"bubbles", [](C& c, int n) { SpawnBubbles(c, n); }, 38, {0, 1000}, {510, 540}, Pm(10), {-84, -36},
       {12, 30}, {12, 30}, Is(8), Is(0), Is(0), {{186, 230, 253}}, true},
  };
}

class SpawnTable : public testing::Test {
 protected:
  // Tests index fx from 0 and rely on a repeatable sequence, so each one starts with an empty
  // layer and the default seed.
  void SetUp() override {
    FxRandSeed();
    impl = std::make_unique<OverlayMetal::Impl>();
  }
  // The time step is 0 because these tests hand the spawners their counts directly and do not go
  // through the accumulator. With hot set, flames use the box, which spans x 100 to 400 and has
  // its bottom at 250.
  SpawnCtx Ctx(bool hot = false) {
    OverlayFrame f;
    return MakeSpawnCtx(*impl, f, static_cast<int>(kW), static_cast<int>(kH), 0.0f,
                        Box{100, 50, 300, 200}, hot);
  }
  std::unique_ptr<OverlayMetal::Impl> impl;
};

void ExpectIn(float v, Range r, const char* spawner, const char* field) {
  // A small absolute part for values near 0 plus a part that grows with the value, about 0.011 at
  // 1000. It absorbs float error and the rounding of table entries such as -582.7.
  const float tol = 1e-3f + 1e-5f * std::fabs(v);
  EXPECT_GE(v, r.lo - tol) << spawner << " " << field;
  EXPECT_LE(v, r.hi + tol) << spawner << " " << field;
}

TEST_F(SpawnTable, EverySpawnerKeepsToItsTable) {
  // The seed is set once for the whole test, so the numbers a row gets depend on the rows before
  // it. Adding or moving a row changes the draws of the later ones.
  for (const SpawnerCase& c : Cases()) {
    // The rows share one Impl. Leftovers would fail the kind check and soon fill the layer up to
    // its cap.
    impl->fx.clear();
    SpawnCtx ctx = Ctx();
    // 24 calls of 24 make 576 particles, still under the cap of 641, so none is refused. The party
    // row gets 24 in total.
    for (int i = 0; i < 24; ++i) c.spawn(ctx, 24);
    // Without this, a spawner that makes nothing would pass each of the field checks below,
    // because the loop would have nothing to look at.
    ASSERT_FALSE(impl->fx.empty()) << c.name;
    std::set<Rgb> seen;
    for (const Bit& b : impl->fx) {
      EXPECT_EQ(b.kind, c.kind) << c.name;
      ExpectIn(b.x, c.x, c.name, "x");
      ExpectIn(b.y, c.y, c.name, "y");
      ExpectIn(b.vx, c.vx, c.name, "vx");
      ExpectIn(b.vy, c.vy, c.name, "vy");
      ExpectIn(b.w, c.w, c.name, "w");
      ExpectIn(b.h, c.h, c.name, "h");
      ExpectIn(b.life, c.life, c.name, "life");
      // The fade compares the remaining life with life0, so a new particle has to start with both
      // equal.
      EXPECT_FLOAT_EQ(b.life0, b.life) << c.name;
      ExpectIn(b.angle, c.angle, c.name, "angle");
      ExpectIn(b.spin, c.spin, c.name, "spin");
      if (c.squareSize) {
        EXPECT_FLOAT_EQ(b.h, b.w) << c.name;
      }
      seen.insert({b.r, b.g, b.b});
    }
    if (!c.colours.empty()) {
      std::set<Rgb> table(c.colours.begin(), c.colours.end());
      // Comparing the sets works both ways: a colour outside the table fails, and so does a table
      // colour that never turned up. The second part needs enough draws, so a much smaller sample
      // could fail by chance.
      EXPECT_EQ(seen, table) << c.name << ": every colour of the table, and only those";
    }
  }
}

TEST_F(SpawnTable, SideAndOrderRules) {
  SpawnCtx c = Ctx();
  // Hearts: with 18 or more, the first half start on screen.
  SpawnLove(c, 20);
  // Of 20 hearts, the first 10 start no lower than 1.06 * 500 = 530, and the other 10 start at 512
  // or further down, below the screen.
  for (int i = 0; i < 10; ++i) EXPECT_LE(impl->fx[i].y, 1.06f * kH + 1e-3f);
  for (int i = 10; i < 20; ++i) EXPECT_GE(impl->fx[i].y, kH + 12);
  impl->fx.clear();
  // One below the limit of 18, so no heart may start on screen.
  SpawnLove(c, 17);
  for (const Bit& b : impl->fx) EXPECT_GE(b.y, kH + 12);
  // Balloons and neon take their colours in turn.
  impl->fx.clear();
  // Six balloons for five colours: the sixth wraps round to the red of the first.
  SpawnBalloons(c, 6);
  EXPECT_EQ(impl->fx[0].r, 239);
  EXPECT_EQ(impl->fx[1].b, 246);
  EXPECT_EQ(impl->fx[5].r, 239);
  impl->fx.clear();
  SpawnNeon(c, 2);
  // The turn begins with the second colour of the table row, so index 0 is pink and index 1 is
  // cyan.
  EXPECT_EQ(impl->fx[0].r, 244);
  EXPECT_EQ(impl->fx[1].r, 34);
  // Birthday rows and shapes.
  impl->fx.clear();
  SpawnBirthday(c, 300, true);
  std::set<int> variants;
  for (size_t i = 0; i < impl->fx.size(); ++i) {
    const Bit& b = impl->fx[i];
    // Confetti cycles through three rows by index. On 500 px they cover 65 to 155, 205 to 295 and
    // 345 to 435, which together make up the 65 to 435 of the table but leave gaps that the table
    // cannot check.
    float e = (i % 3 == 0) ? 0.22f : (i % 3 == 1 ? 0.5f : 0.78f);
    ExpectIn(b.y, {kH * (e - 0.09f), kH * (e + 0.09f)}, "birthday", "row");
    variants.insert(b.variant);
    // Variant 2 needs equal sides and variant 1 stays at most 10 px high, although the table lets
    // h go up to 23.
    if (b.variant == 2) {
      EXPECT_FLOAT_EQ(b.h, b.w);
    }
    if (b.variant == 1) {
      EXPECT_LE(b.h, 10.0f);
    }
  }
  // 300 pieces are plenty for each of the three shapes to turn up.
  EXPECT_EQ(variants, (std::set<int>{0, 1, 2}));
  // Kisses and lightning come from either side, toward the middle.
  impl->fx.clear();
  SpawnKiss(c, 200);
  // Kisses start outside the screen, so a negative x means the left side and has to go with a
  // flight to the right.
  for (const Bit& b : impl->fx) EXPECT_EQ(b.x < 0, b.vx > 0);
  impl->fx.clear();
  SpawnLightning(c, 200);
  for (const Bit& b : impl->fx) {
    // Bolts start on screen, so the half they start in decides the direction. The angle follows
    // the velocity, which keeps the long side of the bolt along its path; that is why the table
    // allows a full turn either way.
    EXPECT_EQ(b.x < kW / 2, b.vx > 0);
    EXPECT_NEAR(b.angle, std::atan2(b.vy, b.vx), 1e-5);
  }
  // Rockets: pattern 0 to 4, burst height from H - c.
  impl->fx.clear();
  SpawnRockets(c, 200, false);
  std::set<int> patterns;
  for (size_t i = 0; i < impl->fx.size(); ++i) {
    patterns.insert(impl->fx[i].variant);
    // Colours go round by index modulo 8. Comparing red is enough to notice a shift, because 48
    // occurs once in the cycle.
    EXPECT_EQ(impl->fx[i].r, std::get<0>(std::vector<Rgb>{{255, 48, 48}, {255, 196, 40}, {48, 210, 96},
                                                           {70, 140, 255}, {255, 70, 190}, {255, 255, 255},
                                                           {255, 120, 30}, {70, 220, 255}}[i % 8]));
  }
  // 200 rockets are enough to draw each of the five burst patterns.
  EXPECT_EQ(patterns, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(SpawnTable, FireRisesFromTheHotBox) {
  SpawnCtx c = Ctx(true);
  SpawnFire(c, 100);
  for (const Bit& b : impl->fx) {
    // The box replaces the usual start range: x lies in 100 to 400 instead of 20 to 980, and y is
    // exactly 50 + 200, without the random offset below the screen edge.
    ExpectIn(b.x, {100, 400}, "hot fire", "x");
    EXPECT_FLOAT_EQ(b.y, 250);
  }
}

// Names one particle of a fixed set by its place in the list and gives its exact values. Angle,
// spin and variant are left out; the test checks them separately where the set fixes them.
struct SetRowCheck {
  size_t index;
  int kind;
  float x, y, vx, vy, w, h, life;
  Rgb colour;
};

void ExpectRows(const std::vector<Bit>& bits, const std::vector<SetRowCheck>& rows, const char* set) {
  for (const SetRowCheck& r : rows) {
    // Stops before reading past the end. ASSERT only leaves this helper and the calling test goes
    // on, which is why the test asserts the size of each set first.
    ASSERT_LT(r.index, bits.size()) << set;
    const Bit& b = bits[r.index];
    EXPECT_EQ(b.kind, r.kind) << set << " row " << r.index;
    EXPECT_NEAR(b.x, r.x, 1e-3) << set << " row " << r.index;
    EXPECT_NEAR(b.y, r.y, 1e-3) << set << " row " << r.index;
    EXPECT_NEAR(b.vx, r.vx, 1e-3) << set << " row " << r.index;
    EXPECT_NEAR(b.vy, r.vy, 1e-3) << set << " row " << r.index;
    EXPECT_NEAR(b.w, r.w, 1e-3) << set << " row " << r.index;
    EXPECT_NEAR(b.h, r.h, 1e-3) << set << " row " << r.index;
    EXPECT_NEAR(b.life, r.life, 1e-4) << set << " row " << r.index;
    EXPECT_EQ(Rgb(b.r, b.g, b.b), r.colour) << set << " row " << r.index;
  }
}

// Each block clears the layer, spawns one set through the same context and checks its size and
// some of its rows. The clear matters because the rows are addressed by index from 0.
TEST_F(SpawnTable, FixedSetsRowByRow) {
  SpawnCtx c = Ctx();
  SpawnChristmasSet(c);
  ASSERT_EQ(impl->fx.size(), 15u);
  // Particles 5 and 6 enter from opposite sides: one starts at -50 and moves right, the other at
  // 1000 + 50 and moves left.
  ExpectRows(impl->fx,
             {{0, 5, 100, 400, 0, 0, 80, 100, 12, {22, 130, 58}},
              {1, 5, 300, 400, 0, 0, 100, 100, 12, {22, 130, 58}},
              {5, 6, -50, 390, 160, 0, 70, 70, 12, {200, 32, 40}},
              {6, 6, 1050, 330, -170, 0, 65, 65, 12, {180, 24, 32}},
              {8, 7, 780, 400, 0, 0, 60, 60, 12, {255, 255, 255}},
              {12, 8, 820, 420, 0, 0, 50, 80, 12, {220, 38, 38}},
              {14, 9, 640, 430, 0, 0, 30, 30, 12, {22, 140, 70}}},
             "christmas");

  impl->fx.clear();
  SpawnHalloweenSet(c);
  ASSERT_EQ(impl->fx.size(), 14u);
  ExpectRows(impl->fx,
             {{2, 10, 440, 250, -28, -8, 55, 65, 12, {240, 240, 245}},
              {6, 11, 380, 410, 0, 0, 65, 50, 12, {230, 120, 20}},
              {9, 12, -50, 390, 140, 0, 80, 110, 12, {12, 12, 16}},
              {10, 13, 1050, 390, -150, 0, 75, 110, 12, {16, 16, 20}}},
             "halloween");
  // AddFx alone would leave a random angle and spin here. The exact zeros show that the set
  // overwrites them and the figures stand upright.
  EXPECT_FLOAT_EQ(impl->fx[9].angle, 0);
  EXPECT_FLOAT_EQ(impl->fx[10].spin, 0);
  EXPECT_FLOAT_EQ(impl->fx[12].angle, 2.1f);
  EXPECT_FLOAT_EQ(impl->fx[12].spin, 16);
  EXPECT_FLOAT_EQ(impl->fx[12].vx, -90);
  // This height is drawn at random, so only its range can be checked.
  ExpectIn(impl->fx[13].y, {60, 210}, "bat", "y");

  impl->fx.clear();
  SpawnNewYearSet(c);
  ASSERT_EQ(impl->fx.size(), 8u);
  ExpectRows(impl->fx,
             {{0, 24, 500, 90, 0, 0, 620, 80, 12, {250, 204, 21}},
              {1, 23, 500, 230, 0, 0, 110, 110, 12, {250, 204, 21}}},
             "new year");
  // 36 degrees in radians; the 0.314 of particle 4 below is 18 degrees.
  EXPECT_FLOAT_EQ(impl->fx[1].spin, 0.62832f);
  EXPECT_NEAR(impl->fx[4].x, 0.4f * kW, 1e-3);
  // Starts 40 px above the top edge, out of sight.
  EXPECT_NEAR(impl->fx[4].y, -40, 1e-3);
  EXPECT_EQ(Rgb(impl->fx[4].r, impl->fx[4].g, impl->fx[4].b), Rgb(244, 114, 182));
  EXPECT_FLOAT_EQ(impl->fx[4].spin, 0.31415927f);

  impl->fx.clear();
  SpawnSummerSet(c);
  ASSERT_EQ(impl->fx.size(), 7u);
  // Particle 2 begins 100 px left of the screen and drifts in at 28 px/s.
  ExpectRows(impl->fx,
             {{1, 17, 840, 80, 0, 0, 70, 70, 12, {253, 186, 40}},
              {2, 19, -100, 110, 28, 0, 80, 40, 12, {255, 255, 255}},
              {5, 18, 500, 380, 0, 0, 90, 90, 12, {37, 99, 235}}},
             "summer");
  EXPECT_FLOAT_EQ(impl->fx[1].angle, 0.8f);
  // The same 18 degrees as in the new-year set, but turning the other way.
  EXPECT_FLOAT_EQ(impl->fx[1].spin, -0.31416f);

  impl->fx.clear();
  SpawnRiders(c);
  ASSERT_EQ(impl->fx.size(), 4u);
  ExpectRows(impl->fx, {{1, 20, 500, 250, -0.85f, 0.72f, 80, 80, 12, {70, 48, 32}}}, "riders");
  // Each rider gets its own fixed starting angle in place of AddFx's random one, so the riders do
  // not begin at the same spot.
  EXPECT_FLOAT_EQ(impl->fx[1].angle, 1.8f);
  EXPECT_FLOAT_EQ(impl->fx[3].angle, 5.0f);
  // Here spin is the direction a rider faces, 1 or -1.
  EXPECT_FLOAT_EQ(impl->fx[3].spin, 1.0f);

  impl->fx.clear();
  SpawnRainbowSet(c);
  // The second size in each pair is a fraction of the first: 0.86 * 390 = 335.4 for the top arch
  // and 0.9 * 220 = 198 for the right one. This set lives 10 s, where the sets above live 12 s.
  ASSERT_EQ(impl->fx.size(), 4u);
  // a = min(0.78 H, 0.46 W) = 390, b = min(0.36 W, 0.44 H) = 220
  ExpectRows(impl->fx,
             {{0, 45, 500, 490, 0, 0, 390, 390, 10, {255, 255, 255}},
              {1, 45, 500, 10, 0, 0, 335.4f, 335.4f, 10, {255, 255, 255}},
              {2, 45, 20, 250, 0, 0, 220, 220, 10, {255, 255, 255}},
              {3, 45, 980, 250, 0, 0, 198, 198, 10, {255, 255, 255}}},
             "rainbow");
  // The variant tells which edge an arch belongs to: 0 bottom, 1 top, 2 left and 3 right, as the
  // positions above show.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(impl->fx[i].variant, i);

  impl->fx.clear();
  SpawnChaseSet(c);
  ASSERT_EQ(impl->fx.size(), 16u);
  for (size_t i = 0; i < 16; ++i) {
    // Seven of kind 48 come first, then nine of kind 49. They live 180 s, so they last through a
    // long show and depend on a change of show to remove them.
    EXPECT_EQ(impl->fx[i].kind, i < 7 ? 48 : 49);
    EXPECT_FLOAT_EQ(impl->fx[i].life, 180);
  }
  // The speed is fixed but its sign is not, so only the size is compared.
  EXPECT_FLOAT_EQ(std::fabs(impl->fx[10].vx), 120);

  impl->fx.clear();
  SpawnShotsSet(c);
  ASSERT_EQ(impl->fx.size(), 13u);
  for (size_t i = 0; i < 13; ++i) {
    const Bit& b = impl->fx[i];
    EXPECT_EQ(b.kind, i < 6 ? 41 : 42);
    // The first six start exactly 20 px outside the left or right edge and the other seven 16 px
    // outside. Either side is allowed, but the flight must lead into the screen.
    float edge = i < 6 ? 20.0f : 16.0f;
    EXPECT_TRUE(b.x == -edge || b.x == kW + edge);
    EXPECT_EQ(b.x < 0, b.vx > 0);
  }

  impl->fx.clear();
  SpawnHomeSet(c);
  ASSERT_EQ(impl->fx.size(), 4u);
  // The two colours take turns, so red goes 251, 244, 251, 244.
  EXPECT_EQ(impl->fx[0].r, 251);
  EXPECT_EQ(impl->fx[1].r, 244);
  EXPECT_EQ(impl->fx[2].r, 251);
  EXPECT_EQ(impl->fx[3].r, 244);

  impl->fx.clear();
  SpawnDiscoSet(c);
  ASSERT_EQ(impl->fx.size(), 4u);
  for (const Bit& b : impl->fx) {
    EXPECT_EQ(b.kind, 35);
    EXPECT_FLOAT_EQ(b.life, 180);
    // The width is random here, unlike in most of the sets above, so a range is checked instead of
    // a row.
    ExpectIn(b.w, {30, 46}, "disco", "w");
  }
}

}  // namespace
