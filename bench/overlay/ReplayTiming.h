// Wall time and CPU time (every thread of the process together) of a piece
// of work, median of several runs, with untimed set-up before each run.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

struct Cost {
  double wallMs = 0;
  double cpuMs = 0;
};

inline double ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Medians of `runs` runs after one warm-up; `setup` runs before each, untimed.
inline Cost Measure(int runs, const std::function<void()>& setup, const std::function<void()>& fn) {
  if (setup) setup();
  fn();
  std::vector<double> wall, cpu;
  for (int i = 0; i < runs; ++i) {
    if (setup) setup();
    const double c0 = ProcessCpuMs();
    const auto a = std::chrono::steady_clock::now();
    fn();
    const auto b = std::chrono::steady_clock::now();
    cpu.push_back(ProcessCpuMs() - c0);
    wall.push_back(std::chrono::duration<double, std::milli>(b - a).count());
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return Cost{wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

// One printed line: name, wall and CPU time, and the wall time's share of
// the 16.7 ms budget of a 60 frames-a-second output.
inline void CostRow(int nameWidth, const char* name, const Cost& c) {
  std::printf("%-*s %9.3f ms wall %9.3f ms CPU  %6.1f %% of 16.7 ms\n", nameWidth, name, c.wallMs, c.cpuMs,
              100.0 * c.wallMs / (1000.0 / 60.0));
}
