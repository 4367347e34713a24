// The generator cores on one 500 ms kick at 48 kHz plus the 2001-sample
// tail, on the calling thread: the oscillator's G8-to-G1 sweep over the
// default wave table (sine, square, triangle; morph 0, harmonics mix 100 %
// over the default list), the envelope over a falling curve, the pitch
// device's transposition, and the sampler's placement of a 1 s sample.
// Items per second are rendered samples per second (ns per sample is the
// inverse). Thread: any (the benchmark's own). Owns its buffers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "devices/generators/EnvelopeRender.h"
#include "devices/generators/OscillatorRender.h"
#include "devices/generators/PitchRender.h"
#include "devices/generators/SamplerRender.h"
#include "render/WaveTable.h"

namespace {

using namespace VELMOR;

// 24000 samples at 48000 Hz last 0.5 s; with the tail each output buffer holds 26001 samples.
constexpr int kSignal = 24000;
constexpr int kTail = 2001;
constexpr size_t kTotal = kSignal + kTail;

// Adapts a render table to the wave interface the oscillator reads through. It holds only a
// reference, so the table must outlive it.
class TableWave final : public OscillatorWave {
 public:
  explicit TableWave(WaveTable::RenderTable& table) : mTable(table) {}
  double Value(double phase, double position, bool forward) override {
    return mTable.GetValue(phase, position, forward);
  }

 private:
  WaveTable::RenderTable& mTable;
};

// Both ends are included because the divisor is n - 1: Line(24000, 1.0, 0.0) starts at 1 and ends
// at exactly 0. n must be at least 2, as a single point would divide zero by zero.
std::vector<double> Line(size_t n, double from, double to) {
  std::vector<double> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = from + (to - from) * static_cast<double>(i) / static_cast<double>(n - 1);
  return out;
}

// Call it after the timing loop, when iterations() holds the final count.
void Report(benchmark::State& state, size_t samples) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples));
}

void BM_OscillatorSweep(benchmark::State& state) {
  WaveTable table;
  table.CreateWave(0.0, kWaveSine, kDefaultNoiseSeed);
  table.CreateWave(0.5, kWaveSquare, kDefaultNoiseSeed);
  table.CreateWave(1.0, kWaveTriangle, kDefaultNoiseSeed);
  // Taken once all three waves are in the table, and kept as a named local because TableWave binds
  // to it by reference.
  WaveTable::RenderTable copy = table.GetRenderTable();
  TableWave wave(copy);
  OscillatorSettings settings;
  settings.signalLength = kSignal;
  settings.tailLength = kTail;
  settings.sampleRate = 48000.0;
  settings.harmonics = HarmonicList::DefaultHarmonics();
  // Falls from 0.875 to about 0.239 across the signal only; the tail has no points of its own
  // here.
  const std::vector<double> pitch = Line(kSignal, 115.5 / 132.0, 31.5 / 132.0);
  std::vector<double> left(kTotal), right(kTotal);
  for (auto _ : state) {
    // Built anew on each pass so no pass continues from the last one's state; its construction is
    // therefore part of the measured time.
    OscillatorRender render(settings, pitch, wave, GeneratorLane::Fixed(0.0), GeneratorLane::Fixed(100.0));
    benchmark::DoNotOptimize(render.Render(left, right, {}));
  }
  Report(state, kTotal);
}
BENCHMARK(BM_OscillatorSweep)->Unit(benchmark::kMillisecond);

void BM_EnvelopeFall(benchmark::State& state) {
  const std::vector<double> curve = Line(kSignal, 1.0, 0.0);
  std::vector<double> in(kTotal, 0.5), left(kTotal), right(kTotal);
  for (auto _ : state) benchmark::DoNotOptimize(ApplyEnvelope(curve, kSignal, kTail, in, in, left, right, {}));
  Report(state, kTotal);
}
BENCHMARK(BM_EnvelopeFall)->Unit(benchmark::kMillisecond);

void BM_PitchTransposeStereo(benchmark::State& state) {
  std::vector<double> dry(kTotal);
  // One cycle takes 200 samples, which is 240 Hz at 48 kHz.
  for (size_t i = 0; i < kTotal; ++i) dry[i] = std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / 200.0);
  const std::vector<double> table = Line(kSignal, 1.0, 0.5);
  std::vector<double> left(kTotal), right(kTotal);
  for (auto _ : state) {
    // Each pass starts from silent outputs. The size stays the same, so the storage is reused, but
    // the two fills are timed.
    left.assign(kTotal, 0.0);
    right.assign(kTotal, 0.0);
    benchmark::DoNotOptimize(TransposeChannels(table, dry, dry, left, right, {}));
  }
  Report(state, kTotal);
}
BENCHMARK(BM_PitchTransposeStereo)->Unit(benchmark::kMillisecond);

void BM_SamplerOneSecond(benchmark::State& state) {
  constexpr size_t kSample = 48000;
  std::vector<double> channel(kSample);
  for (size_t i = 0; i < kSample; ++i) channel[i] = std::sin(static_cast<double>(i) * 0.01);
  SampleModifier modifier;
  modifier.SourceLength = static_cast<int32_t>(kSample);
  // Source and destination end at the same point, 48000.
  modifier.SourceEnd = modifier.DestEnd = static_cast<double>(kSample);
  const std::vector<double> curve(kSample, 1.0);
  std::vector<double> left(kSample + kTail), right(kSample + kTail);
  for (auto _ : state) {
    // The placement comes first because both later steps work from it. The vector that
    // ModifiedPart returns is created on each pass and counts towards the time.
    const SamplePlacement placement = PlaceModifiedSample(modifier, kSample, left.size());
    const std::vector<double> part = ModifiedPart(modifier, channel, placement);
    benchmark::DoNotOptimize(WriteModifiedSample(placement, part, {}, curve, left, right, {}));
  }
  // Counts the 48000 sample frames, not the 50001 output slots, whereas the other benchmarks here
  // include the tail.
  Report(state, kSample);
}
BENCHMARK(BM_SamplerOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
