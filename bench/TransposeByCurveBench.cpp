// The pitch device's cost on every render of a kick: one channel of a 0.5 s
// kick at 96 kHz (the rate the pitch device works at) transposed along a
// falling curve, plus the render tail. Time per iteration is per channel.
// Thread: any (the benchmark's own). Owns its signal and table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "devices/generators/TransposeByCurve.h"

namespace {

void BM_TransposeKickChannel(benchmark::State& state) {
  constexpr double kRate = 96000.0;
  constexpr size_t kKick = 48000;           // 0.5 s
  constexpr size_t kSignal = kKick + 2001;  // with the render tail
  std::vector<double> signal(kSignal);
  double phase = 0.0;
  for (size_t i = 0; i < kSignal; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = 45.0 + 200.0 * std::exp(-t * 30.0);
    phase += hz / kRate;
    signal[i] = std::sin(2.0 * std::numbers::pi * phase) * std::exp(-t * 6.0);
  }
  // The pitch table covers twice the kick's length; the curve falls from +1
  // to -1 octave over the kick.
  std::vector<double> table(2 * kKick);
  for (size_t i = 0; i < table.size(); ++i) table[i] = std::max(0.0, 1.0 - static_cast<double>(i) / kKick);
  for (auto _ : state) {
    benchmark::DoNotOptimize(VELMOR::TransposeByCurve(signal, table, -1200.0, 1200.0));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSignal));
}
BENCHMARK(BM_TransposeKickChannel)->Unit(benchmark::kMillisecond);

}  // namespace
