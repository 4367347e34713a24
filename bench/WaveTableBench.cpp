// Wave-table read speed: a render copy of 64 custom waves read for 48,000
// samples (one second at 48 kHz) at a position that sweeps the whole table,
// with crossfading and with snapping, as an oscillator's partial reads it on
// the render worker. Also the cost of baking the 64 waves (Update).
// Thread: render (the reads), ui (the baking).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "render/WaveTable.h"
#include "samples/SampleLibrary.h"

namespace {

// 64 custom waves, each a sine with a growing overtone, evenly over 0..1.
void Fill(VELMOR::WaveTable& table, VELMOR::SampleLibrary& library) {
  table.Library = &library;
  for (int w = 0; w < 64; ++w) {
    VELMOR::SampleLibrary::Sample sample;
    sample.SampleRate = 48000.0;
    std::vector<double> cycle(2048);
    for (int i = 0; i < 2048; ++i) {
      const double a = 2.0 * std::numbers::pi * i / 2048.0;
      cycle[i] = std::sin(a) + w / 64.0 * std::sin(5.0 * a);
    }
    sample.Channels.push_back(std::move(cycle));
    sample.UpdateId();
    auto wave = std::make_shared<VELMOR::WaveTable::Wave>();
    wave->Pos = w / 63.0;
    wave->NormalizeWave = true;
    wave->SetSourceSample(library.AddSample(sample));
    wave->ApplyOptions();
    table.Waves.push_back(wave);
  }
  table.Update();
}

void ReadRenderTable(benchmark::State& state) {
  VELMOR::SampleLibrary library;
  VELMOR::WaveTable table;
  Fill(table, library);
  table.SnapToFullWave = state.range(0) != 0;
  VELMOR::WaveTable::RenderTable copy = table.GetRenderTable();
  constexpr int kSamples = 48000;
  const double phaseStep = 55.0 / 48000.0;  // a 55 Hz partial
  for (auto _ : state) {
    double phase = 0.0, sum = 0.0;
    for (int i = 0; i < kSamples; ++i) {
      const double position = static_cast<double>(i) / kSamples;
      sum += copy.GetValue(phase, position, true);
      phase += phaseStep;
      if (phase >= 1.0) phase -= 1.0;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(ReadRenderTable)->ArgName("snap")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BakeRenderTable(benchmark::State& state) {
  VELMOR::SampleLibrary library;
  VELMOR::WaveTable table;
  Fill(table, library);
  for (auto _ : state) {
    table.Update();
    benchmark::DoNotOptimize(table.Render.Entries.data());
  }
}
BENCHMARK(BakeRenderTable)->Unit(benchmark::kMillisecond);

}  // namespace
