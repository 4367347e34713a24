// The offline render of a device chain: 8 devices over 1 s at 48 kHz plus
// the 2001-sample tail, on the calling thread. "Work" is a source followed
// by seven gain effects (each with a curve-driven gain lane); "PassThrough"
// is eight effects that do nothing themselves, so its time is the engine's
// own overhead (buffer copies, common stages, mixing); "CopyBaseline" makes
// the three stereo copies every device needs (its dry and wet copies of the
// incoming signal and its kept output) for eight devices. Time per render is
// the time per iteration; items per second are rendered samples per second.
// Thread: any (the benchmark's own). Owns its processing parts.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "render/AudioRenderEngine.h"
#include "render/DeviceDSP.h"

namespace {

using VELMOR::AudioRenderEngine;
using VELMOR::ChainProcessor;
using VELMOR::DeviceDSP;
using VELMOR::LaneState;

constexpr int kSignal = 48000;
constexpr int kTail = 2001;
constexpr int kDevices = 8;

std::shared_ptr<LaneState> Constant(double value) {
  auto state = std::make_shared<LaneState>();
  state->useValue = true;
  state->value = value;
  return state;
}

std::shared_ptr<DeviceDSP> MakeDevice(bool effect, std::function<void(DeviceDSP&)> render) {
  auto dsp = std::make_shared<DeviceDSP>();
  dsp->isEffect = effect;
  dsp->signalLength = kSignal;
  dsp->tailLength = kTail;
  dsp->laneStates.push_back(Constant(effect ? 1.0 : 0.0));
  if (effect) dsp->laneStates.push_back(Constant(0.0));
  dsp->laneStates.push_back(Constant(0.0));
  dsp->laneStates.push_back(Constant(100.0));
  DeviceDSP* raw = dsp.get();
  dsp->render = [raw, render] { render(*raw); };
  return dsp;
}

void Report(benchmark::State& state) {
  const double samples = static_cast<double>(kSignal + kTail);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples));
}

void BM_RenderChain_Work(benchmark::State& state) {
  AudioRenderEngine engine;
  auto& root = *engine.Chain.Root;
  root.Children.push_back(ChainProcessor::ProcItem::ForDevice(nullptr, MakeDevice(false, [](DeviceDSP& d) {
    for (size_t i = 0; i < d.wetLeft.size(); ++i) d.wetLeft[i] = d.wetRight[i] = 0.5 * static_cast<double>(i % 97) / 97.0;
  }), "source"));
  for (int i = 1; i < kDevices; ++i) {
    auto dsp = MakeDevice(true, [](DeviceDSP& d) {
      for (double& x : d.wetLeft) x *= 0.9;
      for (double& x : d.wetRight) x *= 0.9;
    });
    auto gain = std::make_shared<LaneState>();
    gain->table.resize(kSignal);  // a curve-driven gain lane (a saw around 0 dB), already rendered
    for (size_t s = 0; s < gain->table.size(); ++s) gain->table[s] = 0.45 + 0.1 * static_cast<double>(s % 1000) / 1000.0;
    dsp->laneStates[1] = gain;
    root.Children.push_back(ChainProcessor::ProcItem::ForDevice(nullptr, dsp, "effect"));
  }
  for (auto _ : state) {
    engine.RenderPrepared(kSignal, kTail);
    benchmark::DoNotOptimize(engine.RenderLeft.data());
  }
  Report(state);
}
BENCHMARK(BM_RenderChain_Work)->Unit(benchmark::kMillisecond);

void BM_RenderChain_PassThrough(benchmark::State& state) {
  AudioRenderEngine engine;
  for (int i = 0; i < kDevices; ++i)
    engine.Chain.Root->Children.push_back(
        ChainProcessor::ProcItem::ForDevice(nullptr, MakeDevice(true, [](DeviceDSP&) {}), "pass"));
  for (auto _ : state) {
    engine.RenderPrepared(kSignal, kTail);
    benchmark::DoNotOptimize(engine.RenderLeft.data());
  }
  Report(state);
}
BENCHMARK(BM_RenderChain_PassThrough)->Unit(benchmark::kMillisecond);

void BM_RenderChain_CopyBaseline(benchmark::State& state) {
  const size_t n = kSignal + kTail;
  std::vector<double> left(n, 0.25), right(n, 0.25);
  // Each device's own dry, wet and output pair, as the engine keeps them.
  std::vector<std::vector<double>> copies(kDevices * 3 * 2, std::vector<double>(n));
  for (auto _ : state) {
    for (size_t i = 0; i < copies.size(); i += 2) {
      copies[i].assign(left.begin(), left.end());
      copies[i + 1].assign(right.begin(), right.end());
      benchmark::DoNotOptimize(copies[i].data());
      benchmark::DoNotOptimize(copies[i + 1].data());
    }
    benchmark::ClobberMemory();
  }
  Report(state);
}
BENCHMARK(BM_RenderChain_CopyBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
