// The reference kick: an oscillator sweeping 200 -> 50 Hz over 500 ms at
// 48 kHz with a 7-point level envelope and a short noise burst, then a
// low-pass at Q 10 whose cutoff follows an envelope, then a tanh drive (the
// saturator), with the 2001-sample render tail. The source is a plain swept
// sine written here (no oscillator device yet); the envelopes are curves
// evaluated into tables on one task, as a render does for every lane that
// follows a curve. Goal: one render within 1.4 ms on one core.
// Thread: any (the benchmark's own). Owns its signals, curves and scratch.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "render/BezierEvaluation.h"
#include "devices/effects/FilterPasses.h"
#include "devices/effects/SaturatorCurve.h"

namespace {

using VELMOR::BezierEvaluation;
using VELMOR::BezierSplinePoint;
using VELMOR::EffectLane;
using VELMOR::SplinePointList;

constexpr double kRate = 48000.0;
constexpr int kKick = 24000;
constexpr int kTail = 2001;
constexpr size_t kSignal = kKick + kTail;

SplinePointList Curve(std::initializer_list<std::pair<double, double>> points) {
  SplinePointList list;
  for (const auto& [x, y] : points) list.push_back(std::make_shared<BezierSplinePoint>(x, y, 0.5, 0.5, false, false, true));
  return list;
}

struct ReferenceKick {
  SplinePointList level = Curve({{0, 0}, {0.005, 1}, {0.05, 0.8}, {0.2, 0.55}, {0.5, 0.3}, {0.8, 0.08}, {1, 0}});
  SplinePointList cutoff = Curve({{0, 0.75}, {0.1, 0.55}, {0.4, 0.45}, {1, 0.35}});
  std::vector<double> levelTable, cutoffTable, noise;
  std::vector<double> left, right;
  VELMOR::FilterScratch filterScratch;

  ReferenceKick() {
    std::mt19937 generator(888);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    noise.resize(240);  // 5 ms
    for (double& v : noise) v = uniform(generator);
  }

  void Render() {
    // Lane tables of the render: the source's level and the filter's cutoff.
    BezierEvaluation::GetBezierData(&levelTable, kKick, &level);
    BezierEvaluation::GetBezierData(&cutoffTable, kKick, &cutoff);
    // Source: 200 -> 50 Hz exponential sweep over the kick, level envelope,
    // noise burst that fades over 5 ms.
    left.resize(kSignal);
    double phase = 0.0;
    const double fall = std::log(50.0 / 200.0) / kKick;
    for (size_t i = 0; i < kSignal; ++i) {
      const double hz = 200.0 * std::exp(fall * static_cast<double>(std::min<size_t>(i, kKick)));
      phase += hz / kRate;
      phase -= std::floor(phase);
      double x = std::sin(2.0 * std::numbers::pi * phase) * levelTable[std::min<size_t>(i, kKick - 1)];
      if (i < noise.size()) x += 0.3 * noise[i] * (1.0 - static_cast<double>(i) / static_cast<double>(noise.size()));
      left[i] = x;
    }
    right = left;
    // Low-pass at Q 10 following the cutoff envelope, order 1.
    const EffectLane freq = EffectLane::Curve(&cutoffTable, 0.0, 1.0);
    const EffectLane q = EffectLane::Fixed(10.0), gain = EffectLane::Fixed(0.0);
    VELMOR::FilterPassSettings settings;
    settings.sampleRate = kRate;
    VELMOR::FilterChannels(left, right, kSignal, &freq, &q, &gain, settings, filterScratch);
    // Drive.
    VELMOR::SaturateChannels(left, right, EffectLane::Fixed(40.0), EffectLane::Fixed(0.0), EffectLane::Fixed(0.0));
  }
};

void BM_ReferenceKickChain(benchmark::State& state) {
  ReferenceKick kick;
  for (auto _ : state) {
    kick.Render();
    benchmark::DoNotOptimize(kick.left.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSignal));
}
BENCHMARK(BM_ReferenceKickChain)->Unit(benchmark::kMicrosecond);

}  // namespace
