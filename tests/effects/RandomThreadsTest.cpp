// Two painter threads drawing show effects at once share the sequence: the
// numbers they get together are exactly the sequence's next numbers, none
// lost and none handed out twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "overlay/effects/FxRandom.h"

namespace {

TEST(FxRandomThreads, TwoPaintersTakeEachNumberOnce) {
  constexpr int kEach = 20000;
  FxRandSeed();
  std::vector<float> expected;
  for (int i = 0; i < 2 * kEach; ++i) expected.push_back(FxRand());

  FxRandSeed();
  std::vector<float> got[2];
  std::vector<std::thread> painters;
  for (int t = 0; t < 2; ++t) {
    painters.emplace_back([&got, t] {
      got[t].reserve(kEach);
      for (int i = 0; i < kEach; ++i) got[t].push_back(FxRand());
    });
  }
  for (std::thread& p : painters) p.join();
  std::vector<float> all = got[0];
  all.insert(all.end(), got[1].begin(), got[1].end());
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
  FxRandSeed();
}

}  // namespace
