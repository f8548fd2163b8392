#pragma once

// The program of a benchmark that draws widgets: Qt on the offscreen platform, then the benchmarks chosen
// on the command line.
#include <benchmark/benchmark.h>

#include <QApplication>

#define ORVO_OFFSCREEN_BENCHMARK_MAIN()     \
  int main(int argc, char** argv) {         \
    qputenv("QT_QPA_PLATFORM", "offscreen"); \
    QApplication app(argc, argv);           \
    ::benchmark::Initialize(&argc, argv);   \
    ::benchmark::RunSpecifiedBenchmarks();  \
    ::benchmark::Shutdown();                \
    return 0;                               \
  }
