// The per-sample playback on the audio thread (MIDI step, take-over check,
// two player reads, note envelope, gain ramp, fade, clamp) against a plain
// stereo copy of the same rendered buffer, per block of 512 samples: once as
// a block copy (which the compiler vectorises) and once one stereo sample
// per call, the way the plug-in's block loop calls its per-sample function.
// Goal: the playback costs at most twice the copy. Between the events of a
// kick (note, new result, fades and ramps moving, end of buffer) the
// playback plays steady spans, which only read the players: "spans" plays
// the block span by span as the plug-in does, without it one call per
// sample.
// Thread: audio (the benchmark's thread plays it).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/MidiEngine.h"
#include "core/NoteEnvelopeDsp.h"
#include "core/NotePlayback.h"
#include "render/SlotRotation.h"

namespace {

constexpr int kBlock = 512;
constexpr int kLength = 48000;

std::vector<double> Kick() {
  std::vector<double> kick(kLength);
  for (int i = 0; i < kLength; ++i) kick[static_cast<size_t>(i)] = std::sin(0.01 * i) * std::exp(-0.0002 * i);
  return kick;
}

// One result published once, as the render processor does.
class OneResult : public VELMOR::NotePlayback::Feed {
 public:
  OneResult() {
    const int target = mRotation.Index(VELMOR::SlotRotation::kTarget);
    mLeft[static_cast<size_t>(target)] = Kick();
    mRight[static_cast<size_t>(target)] = Kick();
    mRotation.Publish();
  }
  int ClaimResult() noexcept override { return mRotation.ClaimReady(); }
  const std::vector<double>* Left(int slot) const noexcept override { return &mLeft[static_cast<size_t>(slot)]; }
  const std::vector<double>* Right(int slot) const noexcept override { return &mRight[static_cast<size_t>(slot)]; }
  void FinishTakeOver() noexcept override { mRotation.FinishTakeOver(); }
  bool ResultWaiting() const noexcept override { return mRotation.ResultReady(); }

 private:
  VELMOR::SlotRotation mRotation;
  std::array<std::vector<double>, 3> mLeft, mRight;
};

void BM_NotePlayback(benchmark::State& state) {
  OneResult feed;
  VELMOR::MidiEngine midi(nullptr, nullptr);
  VELMOR::NoteEnvelopeDsp envelope;
  envelope.SetADSR(0.1, 0.5, 0.8, 0.2);
  envelope.SetOn(state.range(0) != 0);
  VELMOR::NotePlayback playback;
  playback.Source = &feed;
  playback.Midi = &midi;
  playback.Envelope = &envelope;
  playback.ResultPublished(false);
  std::vector<double> left(kBlock), right(kBlock);
  double* outputs[2] = {left.data(), right.data()};
  int played = kLength;
  for (auto _ : state) {
    if (played >= kLength - kBlock) {
      midi.QueueNote(36, 100, true, 0, 0);
      // A drum hit releases the key at once; a held key keeps the MIDI
      // engine counting every sample (the full step throughout).
      if (state.range(1) == 0) midi.QueueNote(36, 100, false, 0, 1);
      played = 0;
    }
    if (state.range(2) != 0) {
      playback.ProcessBlock(0, kBlock, outputs, 2, 48000.0);
    } else {
      for (int j = 0; j < kBlock; ++j) playback.Process(j, outputs, 2, 48000.0);
    }
    played += kBlock;
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_NotePlayback)
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({1, 0, 1})
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->ArgNames({"envelope", "held", "spans"});

void BM_PlainStereoCopy(benchmark::State& state) {
  const std::vector<double> kickLeft = Kick(), kickRight = Kick();
  std::vector<double> left(kBlock), right(kBlock);
  size_t position = 0;
  for (auto _ : state) {
    if (position >= kLength - kBlock) position = 0;
    for (int j = 0; j < kBlock; ++j, ++position) {
      left[static_cast<size_t>(j)] = kickLeft[position];
      right[static_cast<size_t>(j)] = kickRight[position];
    }
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PlainStereoCopy);

// One stereo sample per call, through the same kind of call as the playback.
struct PerSampleCopy {
  const std::vector<double>* left;
  const std::vector<double>* right;
  size_t position = 0;
  [[gnu::noinline]] void Process(int j, double** outputs) noexcept {
    outputs[0][j] = (*left)[position];
    outputs[1][j] = (*right)[position];
    ++position;
  }
};

void BM_PerSampleStereoCopy(benchmark::State& state) {
  const std::vector<double> kickLeft = Kick(), kickRight = Kick();
  PerSampleCopy copy{&kickLeft, &kickRight};
  std::vector<double> left(kBlock), right(kBlock);
  double* outputs[2] = {left.data(), right.data()};
  for (auto _ : state) {
    if (copy.position >= kLength - kBlock) copy.position = 0;
    for (int j = 0; j < kBlock; ++j) copy.Process(j, outputs);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PerSampleStereoCopy);

}  // namespace
