/*
 * Drives the show step by step without a renderer: a test fills in an OverlayFrame, calls
 * UpdateShowFx through Step or Run, then reads the state kept in Impl, which is the particle list
 * fx, the show key fxKey, the per-slot accumulators fxAcc and the fired flags fxFired. Other tests
 * skip the driver and call AddFx or a spawner directly to get a known particle. Random numbers
 * come from one shared generator, so the seed must be set before anything spawns. The motion tests
 * place single particles by hand and step them, and the fade table at the end needs no show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "overlay/OverlayImpl.h"
#include "overlay/effects/FxRandom.h"
#include "overlay/effects/ShowFx.h"
#include "overlay/effects/ShowSpawn.h"
#include "overlay/effects/ShowWords.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

using Bit = OverlayMetal::Impl::FxBit;

// Expected positions below are worked out from this size, for example the splash line at 0.9 * 720
// = 648.
constexpr int kW = 1280;
constexpr int kH = 720;

class ShowDriver : public testing::Test {
 protected:
  // The generator outlives a test, so without the reseed the exact values expected below would
  // depend on which tests ran before.
  void SetUp() override {
    FxRandSeed();
    impl = std::make_unique<OverlayMetal::Impl>();
  }

  // One step of the show with the composer's arguments.
  void Step(float dt = 1.0f / 30.0f, bool hot = false) {
    // Layout editing overrides hot, so a test that sets both gets the show of a box that is not
    // hot.
    UpdateShowFx(*impl, frame, kW, kH, dt, hero, hot && !frame.editLayout);
  }
  void Run(float seconds, float dt = 1.0f / 30.0f, bool hot = false) {
    // Rounds because the float quotient can land just under a whole number: 0.5 s at 1/30 must
    // give 15 steps, and truncation could give 14.
    int steps = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < steps; ++i) Step(dt, hot);
  }
  // Counts whatever is still in the list, including particles that are almost faded out.
  size_t Count(int kind) const {
    return std::count_if(impl->fx.begin(), impl->fx.end(), [&](const Bit& b) { return b.kind == kind; });
  }
  // Takes any message type, not just tips. The helpers never advance featuredAge, so it stays at
  // 0.5 s of a 7 s hold however long Run goes on, and the spawn rate stays full.
  void FeatureTip(const char* type) {
    frame.featuredId = "m1";
    frame.type = type;
    frame.featuredAge = 0.5f;
    frame.duration = 7.0f;
  }

  std::unique_ptr<OverlayMetal::Impl> impl;
  OverlayFrame frame;
  Box hero{300, 200, 600, 240};
};

TEST_F(ShowDriver, AddFxStopsAtTheCapWithoutDrawingRandomNumbers) {
  for (int i = 0; i < kFxCap - 1; ++i) ASSERT_TRUE(AddFx(*impl, 1, 2, 0, 0, 4, 4, 1, 0, 1, 2, 3));
  EXPECT_TRUE(AddFx(*impl, 1, 2, 0, 0, 4, 4, 1, 0, 1, 2, 3));  // the 641st
  EXPECT_EQ(impl->fx.size(), static_cast<size_t>(kFxCap));

  // A refusal has to come before the angle and spin are drawn, or a full layer would shift the
  // random sequence for the particles that follow. The next number must therefore still be the
  // first one after seed 777.
  FxRandSeed(777u);
  EXPECT_FALSE(AddFx(*impl, 1, 2, 0, 0, 4, 4, 1, 0, 1, 2, 3));
  EXPECT_EQ(impl->fx.size(), static_cast<size_t>(kFxCap));
  std::uint32_t s = 777u;
  EXPECT_FLOAT_EQ(FxRand(), LcgNext(s));  // the refusal drew nothing
}

TEST_F(ShowDriver, AddFxGivesRandomAngleAndSpin) {
  ASSERT_TRUE(AddFx(*impl, 10, 20, 3, 4, 5, 6, 2.5f, 31, 250, 204, 21));
  const Bit& b = impl->fx.back();
  // AddFx draws the angle first and the spin second. With the default seed that gives 0.1658 *
  // 6.28 = 1.041 and (0.50297 - 0.5) * 4 = 0.012; swapping the draws would fail both checks.
  EXPECT_NEAR(b.angle, 0.1658138f * 6.28f, 1e-5);
  EXPECT_NEAR(b.spin, (0.5029700f - 0.5f) * 4.0f, 1e-5);
  EXPECT_FLOAT_EQ(b.life0, 2.5f);
  EXPECT_EQ(b.variant, 0);
  EXPECT_EQ(b.kind, 31);
  EXPECT_EQ(b.r, 250);
  EXPECT_EQ(b.b, 21);
}

TEST_F(ShowDriver, RateFollowsTheFeaturedHold) {
  EXPECT_FLOAT_EQ(ShowSpawnRate(10, 0, 7), 10);
  EXPECT_FLOAT_EQ(ShowSpawnRate(10, 6.0f, 7), 10);          // before the tail
  // A 7 s hold tapers over its last 0.95 s, from 6.05 s on. With 0.5 s left the rate is 10 * 0.5 /
  // 0.95 = 5.26.
  EXPECT_NEAR(ShowSpawnRate(10, 6.5f, 7), 10 * 0.5f / 0.95f, 1e-5);
  EXPECT_FLOAT_EQ(ShowSpawnRate(10, 7.0f, 7), 0);
  EXPECT_FLOAT_EQ(ShowSpawnRate(10, 9.0f, 7), 0);
  EXPECT_FLOAT_EQ(ShowSpawnRate(10, 50.0f, 0.2f), 10);     // a short hold keeps the full rate
  // A 1 s hold has a shorter tail of 0.34 s, so 0.1 s before its end the rate is 2.94.
  EXPECT_NEAR(ShowSpawnRate(10, 0.9f, 1.0f), 10 * 0.1f / 0.34f, 1e-5);
}

TEST_F(ShowDriver, AccumulatorCarriesFractionsAndCapsOneStep) {
  // At 10 per second each call owes 0.16 of a particle. The seventh call reaches 1.12, spawns one
  // and carries 0.12 over, so the next comes six calls later; the average gap of 6.25 calls shows
  // up as 6 or 7.
  SpawnCtx c = MakeSpawnCtx(*impl, frame, kW, kH, 0.016f, hero, false);
  std::vector<int> calls;
  int total = 0;
  for (int i = 1; i <= 100; ++i) {
    int n = SpawnOwed(c, 3, 10);
    ASSERT_LE(n, 1);
    if (n == 1) calls.push_back(i);
    total += n;
  }
  EXPECT_EQ(total, 16);  // 10 per second over 1.6 s
  for (size_t i = 1; i < calls.size(); ++i) {
    int gap = calls[i] - calls[i - 1];
    EXPECT_TRUE(gap == 6 || gap == 7) << gap;
  }
  SpawnCtx big = MakeSpawnCtx(*impl, frame, kW, kH, 0.05f, hero, false);
  // 1000 per second over 0.05 s owes 50, but one step gives at most 24. Dropping the other 26
  // keeps a long step from causing bursts in the steps after it. Slot 4 is used because slot 3
  // still holds a fraction.
  EXPECT_EQ(SpawnOwed(big, 4, 1000), kFxSpawnMax);
  EXPECT_FLOAT_EQ(impl->fxAcc[4], 0.0f);  // the rest above 24 is lost
}

TEST_F(ShowDriver, SpawnRateOverSimulatedTime) {
  frame.lookWord = "snow";  // look 18: 36 at the start, then 18 a second
  Run(2.0f, 0.02f);
  // 36 from the start plus 18 * 2 s. The margin of 1 covers the fraction left in the accumulator,
  // and the count only works because no flake dies within these 2 s.
  EXPECT_NEAR(static_cast<double>(Count(38)), 36 + 36, 1.0);
  EXPECT_EQ(impl->fxKey, "look:snow");
  EXPECT_EQ(impl->fxFired[2], 1);
}

TEST_F(ShowDriver, NothingSpawnsOnceTheHoldIsOver) {
  frame.wordFx = true;
  frame.featuredId = "m1";
  frame.type = "shoutout";
  // "snowing" is no match because a letter follows the keyword; the separate "snow" before the
  // exclamation mark starts the look.
  frame.text = "it is snowing, snow!";
  frame.featuredAge = 7.5f;  // past its 7 s hold
  Step();
  // The start-of-show spawn still runs once; the continuous spawn stays at 0.
  size_t first = impl->fx.size();
  EXPECT_EQ(first, 36u);
  Run(1.0f);
  EXPECT_EQ(impl->fx.size(), first);
}

TEST_F(ShowDriver, BirthdayStartsWith180AndTheCapHolds) {
  frame.lookWord = "birthday";
  // A step of 1 ms leaves the continuous spawn owing less than one particle, so the count is the
  // start spawn alone.
  Step(0.001f);
  EXPECT_EQ(Count(0), 180u);
  // 400 steps of 0.05 s are 20 s of show, long enough for steady spawning to press against the cap
  // while old particles leave.
  for (int i = 0; i < 400; ++i) {
    Step(0.05f);
    ASSERT_LE(impl->fx.size(), static_cast<size_t>(kFxCap));
  }
}

TEST_F(ShowDriver, ParticlesAreRemovedAtTheEndOfLifeInOrder) {
  // Red serves as a tag for each particle. The third one dies in the first step and the first one
  // in the second. Removal has to keep the order: filling a gap with the last element would still
  // pass the first check but leave 4, 2 after the second.
  AddFx(*impl, 10, 10, 0, 0, 4, 4, 0.05f, 38, 1, 1, 1);
  AddFx(*impl, 20, 10, 0, 0, 4, 4, 1.0f, 38, 2, 2, 2);
  AddFx(*impl, 30, 10, 0, 0, 4, 4, 0.02f, 38, 3, 3, 3);
  AddFx(*impl, 40, 10, 0, 0, 4, 4, 2.0f, 38, 4, 4, 4);
  Step(0.03f);
  ASSERT_EQ(impl->fx.size(), 3u);
  EXPECT_EQ(impl->fx[0].r, 1);
  EXPECT_EQ(impl->fx[1].r, 2);
  EXPECT_EQ(impl->fx[2].r, 4);
  Step(0.03f);
  ASSERT_EQ(impl->fx.size(), 2u);
  EXPECT_EQ(impl->fx[0].r, 2);
  EXPECT_EQ(impl->fx[1].r, 4);
}

TEST_F(ShowDriver, ShowChangeShortensAndRestartsTheSlots) {
  frame.lookWord = "sexy";  // the chase set, life 180
  Step();
  EXPECT_EQ(Count(48), 7u);
  EXPECT_EQ(Count(49), 9u);
  Run(1.0f);
  EXPECT_EQ(Count(48) + Count(49), 16u);  // no second start spawn in the same show

  frame.lookWord = "xoxo";
  Step(0.001f);
  EXPECT_EQ(impl->fxKey, "look:xoxo");
  // A new show cuts the remaining life of the old decorations to 0.45 s but leaves life0 at 180.
  // The fade is therefore 0.45 / (0.28 * 180) = 0.009, which makes them all but invisible at once.
  for (const Bit& b : impl->fx) {
    if (b.kind == 48 || b.kind == 49) {
      EXPECT_LE(b.life, 0.45f);
      EXPECT_LT(FxFade(b), 0.01f);
    }
  }
  Run(0.5f);
  EXPECT_EQ(Count(48) + Count(49), 0u);
  EXPECT_GT(Count(36), 0u);  // the kisses run
}

TEST_F(ShowDriver, EndedShowEmptiesTheLayerAndKeepsItsKey) {
  frame.lookWord = "christmas";
  Run(1.0f);
  EXPECT_EQ(Count(5), 5u);
  EXPECT_GT(Count(38), 0u);
  frame.lookWord.clear();
  // 0.6 s outlasts the 0.45 s that an ended show leaves its decorations, kinds 5 to 9. The falling
  // kind 38 gets a further 8.5 s before the layer has to be empty.
  Run(0.6f);
  EXPECT_EQ(Count(5) + Count(6) + Count(7) + Count(8) + Count(9), 0u);
  Run(8.5f);
  EXPECT_TRUE(impl->fx.empty());  // the snow has fallen out too
  EXPECT_EQ(impl->fxKey, "look:christmas");

  // The same look again keeps its fired-once flags: no second set.
  frame.lookWord = "christmas";
  // The key still reads "look:christmas", so the driver sees no change of show and the start set
  // does not fire again.
  Step();
  EXPECT_EQ(Count(5), 0u);
}

TEST_F(ShowDriver, KeyKeepsTheLookWordsCaseAndIgnoresTheFeaturedMessage) {
  frame.lookWord = "Snow";
  FeatureTip("shoutout");
  Step();
  EXPECT_EQ(impl->fxKey, "look:Snow");
  // The first step left 18 / 30 = 0.6 of a flake owed. The 1 ms step adds 0.018, still under one,
  // so any growth in the count would mean that the show had restarted.
  size_t before = Count(38);
  frame.featuredId = "m2";
  Step(0.001f);
  EXPECT_EQ(impl->fxKey, "look:Snow");
  EXPECT_EQ(Count(38), before);  // no reset, no second start spawn
}

TEST_F(ShowDriver, TipBurstsWithHeartsAndCoinsAlsoWhileEditing) {
  FeatureTip("tip");
  frame.editLayout = true;
  frame.lookWord = "snow";  // no look while editing
  Step(0.001f);
  // The key follows the look word even while editing holds its particles back; the tip burst is
  // not held back.
  EXPECT_EQ(impl->fxKey, "look:snow");
  EXPECT_EQ(Count(1), 36u);
  EXPECT_EQ(Count(40), 22u);
  EXPECT_EQ(Count(38), 0u);
}

TEST_F(ShowDriver, HotTipGetsFlamesFromTheFeaturedBoxInstead) {
  FeatureTip("tip");
  Run(0.5f, 1.0f / 30.0f, true);  // every flame lives at least 0.55 s
  EXPECT_EQ(Count(1) + Count(40), 0u);
  // 36 flames per second for 0.5 s, with a margin of 1 for the accumulator's fraction.
  EXPECT_NEAR(static_cast<double>(Count(30)), 18.0, 1.0);
  FxRandSeed();
  impl = std::make_unique<OverlayMetal::Impl>();
  // The context spawns into the Impl it was built from, so it has to be made after impl is
  // replaced.
  SpawnCtx c = MakeSpawnCtx(*impl, frame, kW, kH, 0.0f, hero, true);
  SpawnFire(c, 50);
  for (const Bit& b : impl->fx) {
    EXPECT_GE(b.x, hero.x);
    EXPECT_LE(b.x, hero.x + hero.w);
    // Flames start on the bottom edge of the featured box, 200 + 240 = 440, and not at the bottom
    // of the screen.
    EXPECT_FLOAT_EQ(b.y, hero.y + hero.h);
  }
}

TEST_F(ShowDriver, VenueBurstIsFireAt36PerSecond) {
  FeatureTip("venue");
  Run(0.5f);
  EXPECT_NEAR(static_cast<double>(Count(30)), 18.0, 1.0);
  frame.venueFx = false;
  // Flames made while venueFx was on can live longer than the next half second, so they are
  // cleared before counting zero.
  impl->fx.clear();
  Run(0.5f);
  EXPECT_EQ(Count(30), 0u);
}

TEST_F(ShowDriver, PartyMakesGlassesThenStreamers) {
  SpawnCtx c = MakeSpawnCtx(*impl, frame, kW, kH, 0.0f, hero, false);
  SpawnParty(c, 0);
  EXPECT_TRUE(impl->fx.empty());
  // A request for one still yields a glass. A request for ten yields 3 glasses, placed ahead of
  // the first streamer.
  SpawnParty(c, 1);
  ASSERT_EQ(impl->fx.size(), 1u);
  EXPECT_EQ(impl->fx[0].kind, 32);
  impl->fx.clear();
  SpawnParty(c, 10);
  ASSERT_EQ(impl->fx.size(), 10u);
  EXPECT_EQ(Count(32), 3u);
  EXPECT_EQ(impl->fx[2].kind, 32);
  EXPECT_EQ(impl->fx[3].kind, 33);
}

TEST_F(ShowDriver, RainbowSetStopsAtTheFirstRefusal) {
  // Leaves room for two of the four arches. The set must end with variants 0 and 1 in the last two
  // slots.
  for (int i = 0; i < kFxCap - 2; ++i) AddFx(*impl, 0, 0, 0, 0, 1, 1, 5, 0, 0, 0, 0);
  SpawnCtx c = MakeSpawnCtx(*impl, frame, kW, kH, 0.0f, hero, false);
  SpawnRainbowSet(c);
  ASSERT_EQ(impl->fx.size(), static_cast<size_t>(kFxCap));
  EXPECT_EQ(impl->fx[kFxCap - 2].variant, 0);
  EXPECT_EQ(impl->fx[kFxCap - 1].variant, 1);
}

TEST_F(ShowDriver, EveryLookWordStartsItsShow) {
  // The first keyword of each look, as the booth would send it.
  std::map<int, const char*> words;
  // emplace keeps the first phrase stored for a look and ignores later ones, so each look is
  // tested with its first keyword in table order.
  for (const LookPhrase& row : kLookPhrases) words.emplace(row.look, row.phrase);
  ASSERT_EQ(words.size(), static_cast<size_t>(kLookCount));
  for (const auto& [look, word] : words) {
    FxRandSeed();
    // A fresh Impl and frame for each word, or particles and the key of the previous look could
    // hide one that spawns nothing.
    impl = std::make_unique<OverlayMetal::Impl>();
    frame = OverlayFrame();
    frame.lookWord = word;
    Run(1.5f);
    EXPECT_FALSE(impl->fx.empty()) << "look " << look << " (" << word << ")";
    EXPECT_EQ(impl->fxKey, std::string("look:") + word);
  }
}

// ---------------------------------------------------------------- motion

TEST_F(ShowDriver, DropTurnsIntoASplashNearTheFloor) {
  // Starts 1 px above the line at 648. At 200 px/s a step of 0.02 s moves it 4 px, enough to
  // cross. The particle changes kind in place, so it keeps index 0.
  AddFx(*impl, 100, 0.9f * kH - 1, 0, 200, 8, 18, 8, 14, 170, 16, 24);
  Step(0.02f);
  const Bit& b = impl->fx[0];
  EXPECT_EQ(b.kind, 15);
  EXPECT_FLOAT_EQ(b.y, 0.9f * kH);
  EXPECT_FLOAT_EQ(b.life, 1.0f);
  EXPECT_FLOAT_EQ(b.life0, 1.0f);
  EXPECT_FLOAT_EQ(b.w, 16.0f);
  EXPECT_NEAR(b.h, 7.2f, 1e-5);
  EXPECT_FLOAT_EQ(b.vy, 0.0f);
}

TEST_F(ShowDriver, CoinBouncesAndDiesAtTheThirdBounce) {
  AddFx(*impl, 100, kH - 20, 0, 300, 20, 20, 5, 40, 250, 204, 21);
  // The coin rests with 0.55 of its size below its y, so a 20 px coin bounces at 720 - 11 = 709.
  float floor = kH - 0.55f * 20;
  int bounces = 0;
  for (int i = 0; i < 2000 && !impl->fx.empty() && bounces < 3; ++i) {
    // The bounce reverses the speed after gravity was added, so this adds the step's 7.8 px/s
    // first. The first bounce comes in the third step, at 300 + 3 * 7.8 = 323.4, and sends the
    // coin up at about 135.8.
    float vyBefore = impl->fx[0].vy + 780.0f * 0.01f;
    Step(0.01f);
    if (impl->fx.empty()) break;
    const Bit& b = impl->fx[0];
    // For coins, variant counts the bounces. The third one cuts the life to 0.32 s at most, so the
    // coin soon disappears.
    if (b.variant > bounces) {
      bounces = b.variant;
      EXPECT_FLOAT_EQ(b.y, floor);
      EXPECT_NEAR(b.vy, -0.42f * std::fabs(vyBefore), 1e-3);
      if (bounces < 3) EXPECT_GT(b.life, 0.32f);
      else EXPECT_LE(b.life, 0.32f);
    }
  }
  EXPECT_EQ(bounces, 3);
}

TEST_F(ShowDriver, RocketBurstsIntoItsPattern) {
  struct Case {
    int pattern, sparks;
    float flash;
  };
  // Pattern, spark count and flash width. Patterns 2 and 4 have their own spark counts, and only
  // pattern 2 has the small flash.
  for (Case c : {Case{0, 28, 22}, Case{1, 28, 22}, Case{2, 22, 10}, Case{3, 28, 22}, Case{4, 12, 22}}) {
    impl->fx.clear();
    AddFx(*impl, 400, 300, 0, -10, 5.5f, 16, 0.01f, 46, 255, 48, 48);  // life runs out first
    impl->fx[0].spin = 100;
    impl->fx[0].variant = c.pattern + 5;  // taken modulo 5
    Step(0.02f);
    // The rocket itself is gone; the layer holds its sparks in order, followed by one flash.
    ASSERT_EQ(impl->fx.size(), static_cast<size_t>(c.sparks + 1)) << c.pattern;
    for (int i = 0; i < c.sparks; ++i) {
      const Bit& s = impl->fx[i];
      EXPECT_EQ(s.kind, 47);
      EXPECT_EQ(s.variant, (c.pattern == 1 || c.pattern == 3) ? 1 : 0);
      // Every sixth spark, starting with the first, has green 255 instead of the rocket's own 48.
      EXPECT_EQ(s.g, i % 6 == 0 ? 255 : 48);
    }
    const Bit& flash = impl->fx.back();
    EXPECT_EQ(flash.variant, 3);
    EXPECT_FLOAT_EQ(flash.w, c.flash);
    EXPECT_FLOAT_EQ(flash.life0, 0.18f);
    if (c.pattern == 2 || c.pattern == 4) {
      float speed = c.pattern == 2 ? 175.0f : 250.0f;
      EXPECT_NEAR(std::hypot(impl->fx[5].vx, impl->fx[5].vy), speed, 1e-2);
    }
    // The 28 sparks of pattern 3 fan out from -2.55 to -0.45 rad, which points upward because y
    // grows downward.
    if (c.pattern == 3) {
      EXPECT_NEAR(impl->fx[0].angle, -2.55f, 1e-5);
      EXPECT_NEAR(impl->fx[27].angle, -0.45f, 1e-5);
    }
  }
}

TEST_F(ShowDriver, RocketClimbsAndLeavesATrail) {
  AddFx(*impl, 400, 700, 0, -600, 5.5f, 16, 2, 46, 255, 48, 48);
  impl->fx[0].spin = 100;  // burst height
  Step(0.05f);  // age 0.05: fmod(0.05, 0.045) < dt
  ASSERT_EQ(impl->fx.size(), 2u);
  EXPECT_EQ(impl->fx[1].kind, 47);
  EXPECT_EQ(impl->fx[1].variant, 2);
  EXPECT_FLOAT_EQ(impl->fx[1].vy, 30.0f);
  // Only 1.55 s of the 2 s life have passed by the end, so the burst has to come from reaching the
  // height held in spin and not from running out of life.
  Run(1.5f, 0.02f);
  // A starting life above 1 s tells burst sparks from the 0.18 s flash and from the trail, which
  // share kind 47.
  bool burst = std::any_of(impl->fx.begin(), impl->fx.end(),
                           [](const Bit& b) { return b.kind == 47 && b.life0 > 1.0f; });
  EXPECT_TRUE(burst);
  EXPECT_EQ(Count(46), 0u);
}

TEST_F(ShowDriver, SparkleRingGrowsInPlace) {
  AddFx(*impl, 200, 150, 100, 0, 10, 10, 0.8f, 39, 255, 255, 255);
  float angle = impl->fx[0].angle;
  Step(0.05f);
  EXPECT_FLOAT_EQ(impl->fx[0].x, 200);
  // A ring uses vx as its growth per second: 10 + 100 * 0.05 = 15, while x stays where it was.
  EXPECT_NEAR(impl->fx[0].w, 15.0f, 1e-4);
  EXPECT_FLOAT_EQ(impl->fx[0].h, impl->fx[0].w);
  EXPECT_FLOAT_EQ(impl->fx[0].angle, angle);
}

TEST_F(ShowDriver, RidersCircleFaceTheirWayAndShoot) {
  frame.lookWord = "western";
  Run(3.0f);
  EXPECT_EQ(Count(20), 4u);
  EXPECT_GT(Count(21), 0u);
  EXPECT_GT(Count(25), 0u);
  for (const Bit& b : impl->fx) {
    if (b.kind != 20) continue;
    // Riders keep their facing in spin, as 1 or -1, and not a turning speed.
    EXPECT_TRUE(b.spin == 1.0f || b.spin == -1.0f);
    EXPECT_GE(b.x, -40.0f);
    EXPECT_LE(b.x, kW + 40.0f);
  }
}

TEST_F(ShowDriver, WanderersStayOnScreen) {
  frame.lookWord = "dance";
  Run(6.0f, 0.05f);
  ASSERT_EQ(Count(35), 4u);
  for (const Bit& b : impl->fx) {
    if (b.kind != 35) continue;
    // The margin depends on each one's own width: at 40 px wide, x stays 15.2 px from either edge.
    // Speed is capped at 0.22 * 1280 = 281.6 px/s.
    EXPECT_GE(b.x, 0.38f * b.w - 1e-3f);
    EXPECT_LE(b.x, kW - 0.38f * b.w + 1e-3f);
    EXPECT_LE(std::hypot(b.vx, b.vy), 0.22f * kW + 1e-2f);
  }
}

struct FadeCase {
  int kind;
  float life, life0, fade;
};

// Kinds 26, 39 and 47 fade over their whole life, 5, 25, 45 and 46 over the last tenth, and the
// others here over the last 28 percent. With 10 s of life, kind 0 starts fading at 2.8 s left and
// is at half with 1.4 s left. A starting life of 0 gives full strength and must not be divided by.
TEST(ShowFade, ThreeClassesOfFading) {
  const FadeCase cases[] = {
      {26, 0.1f, 0.2f, 0.5f},   {39, 0.8f, 0.8f, 1.0f},    {47, 0.0f, 1.0f, 0.0f},
      {47, 0.02f, 0.03f, 1 - 0.01f / 0.06f},                // short lives fade over at least 0.06 s
      {5, 1.3f, 12.0f, 1.0f},   {5, 0.6f, 12.0f, 0.5f},    {46, 0.05f, 1.0f, 0.5f},
      {45, 0.0f, 10.0f, 0.0f},  {25, 0.1f, 0.4f, 1.0f},
      {0, 3.0f, 10.0f, 1.0f},   {0, 1.4f, 10.0f, 0.5f},    {1, 3.0f, 10.0f, 1.0f},
      {48, 0.45f, 180.0f, 0.45f / 50.4f},                  // a shortened decoration
      {40, 1.0f, 0.0f, 1.0f},
  };
  for (const FadeCase& c : cases)
    EXPECT_NEAR(FxFade(c.kind, c.life, c.life0), c.fade, 1e-5) << c.kind << " " << c.life << " " << c.life0;
}

}  // namespace
