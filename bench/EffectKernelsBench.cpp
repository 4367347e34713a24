// The effect devices' signal cores on one kick: 500 ms at 48 kHz plus the
// 2001-sample render tail, both channels, as each device's render runs
// them. Kicks are mostly mono (both channels the same bits, which the
// kernels process once); the "Stereo" variants give the channels different
// signals. Time per iteration is one device render.
// Thread: any (the benchmark's own). Owns its signals and tables.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "devices/effects/ButterworthSplit.h"
#include "devices/effects/ClipCurve.h"
#include "devices/effects/DispersionEngine.h"
#include "devices/effects/DistortionShaper.h"
#include "devices/effects/FilterPasses.h"
#include "devices/effects/RoomRender.h"
#include "devices/effects/SaturatorCurve.h"
#include "render/RenderTable.h"

namespace {

using VELMOR::EffectLane;

constexpr double kRate = 48000.0;
constexpr size_t kKick = 24000;
constexpr size_t kSignal = kKick + 2001;

std::vector<double> KickSignal(double detune = 0.0) {
  std::vector<double> out(kSignal);
  double phase = 0.0;
  for (size_t i = 0; i < kSignal; ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += (50.0 + detune + 150.0 * std::exp(-t * 20.0)) / kRate;
    out[i] = 0.9 * std::sin(2.0 * std::numbers::pi * phase) * std::exp(-t * 4.0);
  }
  return out;
}

// A falling curve over the kick (an envelope-like lane), one height per sample.
std::vector<double> FallingCurve() {
  std::vector<double> table(kKick);
  for (size_t i = 0; i < kKick; ++i) table[i] = std::exp(-static_cast<double>(i) / 6000.0);
  return table;
}

void Report(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSignal)); }

void BM_Saturator(benchmark::State& state) {
  const std::vector<double> kick = KickSignal();
  const std::vector<double> other = KickSignal(state.range(0) ? 0.5 : 0.0);
  const std::vector<double> drive = FallingCurve();
  const EffectLane driveLane = state.range(1) ? EffectLane::Curve(&drive, 0, 100) : EffectLane::Fixed(60);
  std::vector<double> left, right;
  for (auto _ : state) {
    left.assign(kick.begin(), kick.end());  // into the kept capacity, as the render's work buffers
    right.assign(other.begin(), other.end());
    VELMOR::SaturateChannels(left, right, driveLane, EffectLane::Fixed(20), EffectLane::Fixed(-30));
    benchmark::DoNotOptimize(left.data());
  }
  Report(state);
}
BENCHMARK(BM_Saturator)->ArgNames({"Stereo", "DriveCurve"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

void BM_Clipper(benchmark::State& state) {
  const std::vector<double> kick = KickSignal();
  const std::vector<double> other = KickSignal(state.range(0) ? 0.5 : 0.0);
  const std::vector<double> ceiling = FallingCurve();
  const EffectLane ceilingLane = state.range(1) ? EffectLane::Curve(&ceiling, 0, 1) : EffectLane::Fixed(0.5);
  const std::function<bool()> stop = [] { return false; };
  std::vector<double> left, right;
  for (auto _ : state) {
    left.assign(kick.begin(), kick.end());  // into the kept capacity, as the render's work buffers
    right.assign(other.begin(), other.end());
    VELMOR::ClipChannels(left, right, ceilingLane, EffectLane::Fixed(80), EffectLane::Fixed(30), stop);
    benchmark::DoNotOptimize(left.data());
  }
  Report(state);
}
BENCHMARK(BM_Clipper)->ArgNames({"Stereo", "CeilingCurve"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

// The multiband's three branch runs (each band of both channels).
void BM_MultibandSplit(benchmark::State& state) {
  const std::vector<double> kick = KickSignal();
  std::vector<double> band;
  for (auto _ : state) {
    for (int b = 0; b < 3; ++b)
      for (int channel = 0; channel < 2; ++channel) {
        VELMOR::SplitBand(kick, b, 100.0, 5000.0, kRate, band);
        benchmark::DoNotOptimize(band.data());
      }
  }
  Report(state);
}
BENCHMARK(BM_MultibandSplit)->Unit(benchmark::kMicrosecond);

// A low-pass at Q 10 whose cutoff follows a falling curve (a new section
// every sample), order 1 or 4.
void BM_Filter(benchmark::State& state) {
  const std::vector<double> kick = KickSignal();
  const std::vector<double> other = KickSignal(state.range(0) ? 0.5 : 0.0);
  const std::vector<double> cutoff = FallingCurve();
  const EffectLane freq = EffectLane::Curve(&cutoff, 0.0, 1.0);
  const EffectLane q = EffectLane::Fixed(10.0), gain = EffectLane::Fixed(0.0);
  VELMOR::FilterPassSettings settings;
  settings.order = static_cast<int>(state.range(1));
  settings.sampleRate = kRate;
  VELMOR::FilterScratch scratch;
  std::vector<double> left, right;
  for (auto _ : state) {
    left.assign(kick.begin(), kick.end());  // into the kept capacity, as the render's work buffers
    right.assign(other.begin(), other.end());
    VELMOR::FilterChannels(left, right, kSignal, &freq, &q, &gain, settings, scratch);
    benchmark::DoNotOptimize(left.data());
  }
  Report(state);
}
BENCHMARK(BM_Filter)->ArgNames({"Stereo", "Order"})->Args({0, 1})->Args({1, 1})->Args({0, 4})->Unit(benchmark::kMicrosecond);

// The same low-pass with its cutoff curve edited by a hair before every run,
// so that every run designs its sections anew, as a render after an edit of
// the curve does.
void BM_FilterDesigned(benchmark::State& state) {
  const std::vector<double> kick = KickSignal();
  std::vector<double> cutoff = FallingCurve();
  const EffectLane freq = EffectLane::Curve(&cutoff, 0.0, 1.0);
  const EffectLane q = EffectLane::Fixed(10.0), gain = EffectLane::Fixed(0.0);
  VELMOR::FilterPassSettings settings;
  settings.sampleRate = kRate;
  VELMOR::FilterScratch scratch;
  std::vector<double> left, right;
  double hair = 1e-9;
  for (auto _ : state) {
    hair = -hair;
    cutoff.back() += hair;
    left.assign(kick.begin(), kick.end());
    right.assign(kick.begin(), kick.end());
    VELMOR::FilterChannels(left, right, kSignal, &freq, &q, &gain, settings, scratch);
    benchmark::DoNotOptimize(left.data());
  }
  Report(state);
}
BENCHMARK(BM_FilterDesigned)->Unit(benchmark::kMicrosecond);

// One channel through the dispersion engine: constant parameters (one run)
// or an amount that changes every sample (the per-sample path).
void BM_Disperser(benchmark::State& state) {
  const std::vector<double> kick = KickSignal();
  const std::vector<double> amount = FallingCurve();
  VELMOR::DispersionEngine engine(kRate);
  VELMOR::DispersionEngine::Params p;
  p.amount = 50.0;
  for (auto _ : state) {
    for (int channel = 0; channel < 2; ++channel) {
      if (state.range(0) == 0) {
        benchmark::DoNotOptimize(engine.Run(p, kick).data());
      } else {
        engine.Reset(kick.size());
        double sum = 0.0;
        for (size_t i = 0; i < kick.size(); ++i) {
          p.amount = 100.0 * amount[std::min(i, amount.size() - 1)];
          sum += engine.ProcessSample(kick[i], p);
        }
        benchmark::DoNotOptimize(sum);
      }
    }
  }
  Report(state);
}
BENCHMARK(BM_Disperser)->ArgNames({"AmountCurve"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Room(benchmark::State& state) {
  const std::vector<double> kick = KickSignal();
  VELMOR::RoomRenderSettings settings;
  settings.reverbSeconds = 0.1;
  VELMOR::RoomReverbNetwork network;
  std::vector<double> left, right;
  for (auto _ : state) {
    VELMOR::RenderRoom(kick, kick, kSignal, settings, nullptr, network, left, right);
    benchmark::DoNotOptimize(left.data());
  }
  Report(state);
}
BENCHMARK(BM_Room)->Unit(benchmark::kMicrosecond);

// Both channels through the default table of transfer waves, between the
// soft-clip and hard-clip waves, at full amount.
void BM_Distortion(benchmark::State& state) {
  const std::vector<double> kick = KickSignal();
  VELMOR::WaveTableRenderTable table;
  const std::pair<double, int> waves[] = {{0.0, VELMOR::kWaveRamp},           {0.1830832660198212, VELMOR::kWaveStaircase},
                                          {0.3844791948795319, VELMOR::kWaveDoubleS}, {0.5858750939369202, VELMOR::kWaveSignedSquare},
                                          {0.7851055264472961, VELMOR::kWaveArcTangent}, {0.9648460149765015, VELMOR::kWaveHardClip}};
  for (const auto& [pos, wft] : waves) {
    VELMOR::WaveTableRenderWave wave;
    wave.Pos = pos;
    wave.WFT = wft;
    table.Entries.push_back(wave);
  }
  std::vector<double> out;
  for (auto _ : state) {
    for (int channel = 0; channel < 2; ++channel) {
      VELMOR::ShapeChannel(kick, out, EffectLane::Fixed(0.85), EffectLane::Fixed(1.0),
                           [&](double phase, double position) { return table.GetValue(phase, position, true); });
      benchmark::DoNotOptimize(out.data());
    }
  }
  Report(state);
}
BENCHMARK(BM_Distortion)->Unit(benchmark::kMicrosecond);

}  // namespace
