#include <gtest/gtest.h>

#include "overlay/effects/FxRandom.h"

namespace {

TEST(FxRandom, ShowSequenceFromItsSeed) {
  FxRandSeed();
  EXPECT_NEAR(FxRand(), 0.1658138, 1e-6);
  EXPECT_NEAR(FxRand(), 0.5029700, 1e-6);
  EXPECT_NEAR(FxRand(), 0.4726443, 1e-6);
}

TEST(FxRandom, VoteSequenceFromItsSeedAndIndependentOfShow) {
  UnitRandSeed();
  FxRandSeed();
  FxRand();
  FxRand();
  EXPECT_NEAR(UnitRand(), 0.3280562, 1e-6);
  // The show generator was not disturbed by the vote one.
  EXPECT_NEAR(FxRand(), 0.4726443, 1e-6);
}

TEST(FxRandom, ExactStepAndRange) {
  std::uint32_t s = 0;
  EXPECT_FLOAT_EQ(LcgNext(s), static_cast<float>(1013904223u >> 8) / 16777216.0f);
  EXPECT_EQ(s, 1013904223u);
  // The state that gives the largest output still stays below 1.
  s = (0xFFFFFFFFu - 1013904223u) * 4276115653u;  // 4276115653 = 1664525^-1 mod 2^32
  float top = LcgNext(s);
  EXPECT_EQ(s, 0xFFFFFFFFu);
  EXPECT_LT(top, 1.0f);
  EXPECT_GE(top, 0.99999f);
  FxRandSeed(12345u);
  for (int i = 0; i < 10000; ++i) {
    float v = FxRand();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
  }
}

}  // namespace
