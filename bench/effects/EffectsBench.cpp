// Paint time of the effect layer with the particle cap reached, against the
// 16.7 ms budget of one 60 Hz frame; and the cost of one show step.
//
//   tavro_effects_bench [--benchmark_filter=...]
//
// Each paint case reports `budget` = share of 16.7 ms that one paint takes.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/GuiBenchMain.h"
#include "overlay/OverlayImpl.h"
#include "overlay/effects/FxRandom.h"
#include "overlay/effects/ShowFx.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

using Bit = OverlayMetal::Impl::FxBit;

const int kKinds[] = {0,  1,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                      22, 23, 24, 25, 26, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
                      44, 45, 46, 47, 48, 49};

bool IsFigure(int k) {
  return (k >= 5 && k <= 13) || (k >= 16 && k <= 20) || k == 22 || k == 23 || k == 35 ||
         (k >= 41 && k <= 44) || k == 48 || k == 49;
}

// 641 particles cycling through every kind, at the sizes their shows give
// them, spread over a W x H layer.
std::vector<Bit> MixedParticles(int W, int H) {
  FxRandSeed();
  const float m = static_cast<float>(std::min(W, H));
  std::vector<Bit> out;
  for (int i = 0; i < kFxCap; ++i) {
    Bit b;
    b.kind = kKinds[i % (sizeof(kKinds) / sizeof(kKinds[0]))];
    b.x = FxRand() * W;
    b.y = FxRand() * H;
    b.vx = (FxRand() - 0.5f) * 200;
    b.vy = (FxRand() - 0.5f) * 200;
    b.angle = FxRand() * 6.28f;
    b.spin = FxRand() < 0.5f ? -1.0f : 1.0f;
    b.w = 8 + 32 * FxRand();
    b.h = 4 + 20 * FxRand();
    if (IsFigure(b.kind)) b.w = b.h = (0.1f + 0.06f * FxRand()) * m;
    if (b.kind == 24) {
      b.w = 0.62f * W;
      b.h = 0.16f * m;
    }
    if (b.kind == 45) b.w = b.h = 0.4f * m;
    if (b.kind == 46) {
      b.w = 5.5f;
      b.h = 16;
    }
    if (b.kind == 47) b.w = b.h = 2.6f;
    b.life0 = 4;
    b.life = 1 + 3 * FxRand();
    b.variant = static_cast<int>(FxRand() * 4);
    b.r = static_cast<uint8_t>(FxRand() * 255);
    b.g = static_cast<uint8_t>(FxRand() * 255);
    b.b = static_cast<uint8_t>(FxRand() * 255);
    out.push_back(b);
  }
  return out;
}

void PaintLayer(benchmark::State& state, const std::vector<Bit>& bits, int W, int H) {
  QImage layer(W, H, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&layer);
  p.setRenderHint(QPainter::Antialiasing, false);
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::memset(layer.bits(), 0, static_cast<size_t>(layer.sizeInBytes()));
    for (const Bit& b : bits) DrawThemeBit(&p, b, FxFade(b));
    benchmark::DoNotOptimize(layer.constBits());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["particles"] = static_cast<double>(bits.size());
  // Share of one 60 Hz frame (16.7 ms) that one paint takes; above 1 misses it.
  state.counters["budget"] = seconds / static_cast<double>(state.iterations()) / 0.0167;
}

// Every kind in turn, 641 of them (14 of them full-width New Year banners):
// far more pictures than any show makes.
void BM_PaintEveryKind(benchmark::State& state) {
  const int W = static_cast<int>(state.range(0)), H = static_cast<int>(state.range(1));
  PaintLayer(state, MixedParticles(W, H), W, H);
}

// The particles that the busiest shows really make: New Year, Christmas,
// Halloween, summer, western, birthday, fireworks, jackpot, love and thunder,
// 1.5 s into each, an equal share of the cap from each (so one set of each
// look's pictures, one banner among them).
std::vector<Bit> ShowMix(int W, int H) {
  static const char* kLooks[] = {"new year", "christmas", "halloween", "summer", "western",
                                 "birthday", "fireworks", "jackpot", "love", "thunder"};
  const size_t share = (kFxCap + 9) / 10;
  std::vector<Bit> out;
  FxRandSeed();
  for (const char* look : kLooks) {
    OverlayMetal::Impl impl;
    OverlayFrame frame;
    frame.lookWord = look;
    for (int i = 0; i < 45; ++i) UpdateShowFx(impl, frame, W, H, 1.0f / 30, Box{}, false);
    for (size_t i = 0; i < impl.fx.size() && i < share && out.size() < static_cast<size_t>(kFxCap); ++i)
      out.push_back(impl.fx[i]);
  }
  // Top up with more birthday confetti when a look made fewer than its share.
  OverlayMetal::Impl impl;
  OverlayFrame frame;
  frame.lookWord = "birthday";
  for (int i = 0; i < 45; ++i) UpdateShowFx(impl, frame, W, H, 1.0f / 30, Box{}, false);
  for (size_t i = 0; i < impl.fx.size() && out.size() < static_cast<size_t>(kFxCap); ++i)
    out.push_back(impl.fx[i]);
  return out;
}

void BM_PaintShowMix(benchmark::State& state) {
  const int W = static_cast<int>(state.range(0)), H = static_cast<int>(state.range(1));
  PaintLayer(state, ShowMix(W, H), W, H);
}

// 1920 x 1080 is the output; the composer paints the layer at 1280 x 720 for
// it and stretches it, so both sizes are measured.
BENCHMARK(BM_PaintEveryKind)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintShowMix)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond);

// One show step at the cap: the show mix above with the birthday cannons
// running (every spawn is refused). Each step starts from the same list; the
// copy of the list is part of the time.
void BM_ShowStepAtCap(benchmark::State& state) {
  const std::vector<Bit> base = ShowMix(1280, 720);
  OverlayMetal::Impl impl;
  OverlayFrame frame;
  frame.lookWord = "birthday";
  for (auto _ : state) {
    impl.fx = base;
    UpdateShowFx(impl, frame, 1280, 720, 1.0f / 30, Box{}, false);
    benchmark::DoNotOptimize(impl.fx.data());
  }
  state.counters["particles"] = static_cast<double>(base.size());
}
BENCHMARK(BM_ShowStepAtCap)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv); }
