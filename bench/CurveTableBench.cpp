// Curve table speed: a 20-point chain with rounded corners evaluated into a
// 48,000-entry table (one second at 48 kHz), as every render does for every
// curve, on the calling thread.
// Thread: render (the benchmark's main thread plays a render worker).
#include "render/BezierEvaluation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

VELMOR::SplinePointList TwentyPointChain()
{
  VELMOR::SplinePointList points;
  for (int i = 0; i < 20; ++i) {
    const double x = i / 19.0;
    const double y = 0.5 + 0.45 * std::sin(i * 1.7);
    auto p = std::make_shared<VELMOR::BezierSplinePoint>(x, y, 0.2 + 0.03 * i, 0.9 - 0.04 * i, false, false, true);
    p->smooth = 0.05;
    points.push_back(p);
  }
  return points;
}

void CurveTable(benchmark::State& state)
{
  VELMOR::SplinePointList points = TwentyPointChain();
  std::vector<double> table;
  for (auto _ : state) {
    VELMOR::BezierEvaluation::GetBezierData(&table, 48000, &points);
    benchmark::DoNotOptimize(table.data());
  }
  state.SetItemsProcessed(state.iterations() * 48000);
}

BENCHMARK(CurveTable)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
