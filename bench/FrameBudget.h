// Timing helpers of the plain-main benchmarks that print their figures
// against the 16.7 ms frame budget of a 60 frames-a-second output.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

constexpr double kBudgetMs = 1000.0 / 60.0;

// Median wall time of `runs` calls, in ms, after one call to warm up.
inline double Median(int runs, const std::function<void()>& fn) {
  fn();  // warm up
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto a = std::chrono::steady_clock::now();
    fn();
    const auto b = std::chrono::steady_clock::now();
    t.push_back(std::chrono::duration<double, std::milli>(b - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// One printed line: the name padded to nameWidth, the time and its share
// of the budget.
inline void BudgetRow(int nameWidth, const char* name, double ms) {
  std::printf("%-*s %9.3f ms  %6.1f %% of the 16.7 ms budget\n", nameWidth, name, ms, 100.0 * ms / kBudgetMs);
}
