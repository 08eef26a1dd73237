// Wall time and CPU time (every thread of the process together) of a piece
// of work, median of several runs, with untimed set-up before each run.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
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

// Two pieces of work measured at the same moment: their runs alternate (a,
// b, a, b, ...), so that a machine busier during part of the measurement
// weighs on both sides alike. Medians of `runs` runs of each.
inline std::pair<Cost, Cost> MeasurePair(int runs, const std::function<void()>& setupA, const std::function<void()>& a,
                                         const std::function<void()>& setupB, const std::function<void()>& b) {
  std::vector<double> wall[2], cpu[2];
  for (int i = -1; i < runs; ++i) {  // the first round warms up
    for (int k = 0; k < 2; ++k) {
      if (const auto& setup = k ? setupB : setupA) setup();
      const double c0 = ProcessCpuMs();
      const auto t0 = std::chrono::steady_clock::now();
      (k ? b : a)();
      const auto t1 = std::chrono::steady_clock::now();
      if (i < 0) continue;
      cpu[k].push_back(ProcessCpuMs() - c0);
      wall[k].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  Cost out[2];
  for (int k = 0; k < 2; ++k) {
    std::sort(wall[k].begin(), wall[k].end());
    std::sort(cpu[k].begin(), cpu[k].end());
    out[k] = Cost{wall[k][wall[k].size() / 2], cpu[k][cpu[k].size() / 2]};
  }
  return {out[0], out[1]};
}

// One printed line: name, wall and CPU time, and the wall time's share of
// the 16.7 ms budget of a 60 frames-a-second output.
inline void CostRow(int nameWidth, const char* name, const Cost& c) {
  std::printf("%-*s %9.3f ms wall %9.3f ms CPU  %6.1f %% of 16.7 ms\n", nameWidth, name, c.wallMs, c.cpuMs,
              100.0 * c.wallMs / (1000.0 / 60.0));
}
