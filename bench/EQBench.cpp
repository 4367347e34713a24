// The EQ device's render: 500 ms at 48 kHz plus the 2001-sample tail (and,
// with Kick, other lengths in ms: its cost follows the length), both
// channels through one FFT each, with four bands (a high-pass, a bell, a
// notch and a high shelf); the synchronisation that samples the response;
// and one spectrum update (one channel filtered with its analyser spectrum,
// then handed to the user-interface side). Time per iteration is one render, sync or update.
// Thread: any (the benchmark's own). Owns its signals and models.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "devices/effects/EQProcessor.h"

namespace {

using namespace VELMOR;
using namespace VELMOR::EQMath;

constexpr double kRate = 48000.0;
constexpr size_t kSignal = 24000 + 2001;

std::vector<double> Kick(size_t length = kSignal) {
  std::vector<double> out(length);
  double phase = 0.0;
  for (size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += (50.0 + 150.0 * std::exp(-t * 20.0)) / kRate;
    out[i] = 0.9 * std::sin(2.0 * std::numbers::pi * phase) * std::exp(-t * 4.0);
  }
  return out;
}

struct FourBands {
  FourBands() {
    chain.ResetPoints(true, true, false);
    for (auto& p : chain.Points) p->fixedx = true;
    model.SampleRate = kRate;
    model.InstallChainHooks();
    model.AddFilter(40.0, HighPass, 0.707, -2.7);
    model.AddFilter(110.0, Bell, 1.5, 6.0);
    model.AddFilter(2500.0, Notch, 4.0, 0.0);
    model.AddFilter(9000.0, HighShelf, 1.0, 4.0);
  }
  BezierChainModel chain;
  EQBandModel model{chain};
};

void BM_EQDeviceRender(benchmark::State& state) {
  FourBands bands;
  EQProcessor eq;
  eq.Sync(bands.chain, bands.model.Axis, kRate, true, true);
  const std::vector<double> kick = Kick(static_cast<size_t>(state.range(0)) * 48 + 2001);
  std::vector<double> left, right;
  for (auto _ : state) {
    left = kick;
    right = kick;
    eq.FilterChannel(left);
    eq.FilterChannel(right);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
  }
}
BENCHMARK(BM_EQDeviceRender)->ArgName("Kick")->Arg(500)->Arg(20)->Arg(50)->Arg(100)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EQDeviceSync(benchmark::State& state) {
  FourBands bands;
  EQProcessor eq;
  for (auto _ : state) {
    eq.Sync(bands.chain, bands.model.Axis, kRate, true, true);
    benchmark::DoNotOptimize(eq.Response().data());
  }
}
BENCHMARK(BM_EQDeviceSync)->Unit(benchmark::kMillisecond);

void BM_EQSpectrumUpdate(benchmark::State& state) {
  FourBands bands;
  EQProcessor eq;
  eq.Sync(bands.chain, bands.model.Axis, kRate, true, true);
  const std::vector<double> kick = Kick();
  std::vector<double> channel;
  std::vector<float> spectrum;
  float maximum = 0.f;
  for (auto _ : state) {
    channel = kick;
    eq.FilterChannel(channel);
    eq.TryTakeSpectrum(spectrum, maximum);
    benchmark::DoNotOptimize(spectrum.data());
  }
}
BENCHMARK(BM_EQSpectrumUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
