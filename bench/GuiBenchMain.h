// The main of the Google Benchmark programs that paint: one GUI application
// (offscreen unless told otherwise; text needs the font database), then the
// benchmarks the command line picks.
#pragma once

#include <benchmark/benchmark.h>

#include <QGuiApplication>

inline int RunGuiBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
