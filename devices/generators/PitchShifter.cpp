// Pitch shifting over Rubber Band. Thread: any (see PitchShifter.h).
//
// Timing. In real time mode Rubber Band wants a start pad of silence and then
// names a start delay to drop; after that its output lines up with its input
// but trails it, and the newest output it has finished lies about a window
// behind the newest input. The shifter waits one block for every output
// sample, which covers that trail, and drops the start delay:
//   input -> stretcher -> drop the start delay -> wait for the block -> output.
// A new pitch scale shows in the output at the stretcher's next hop (512
// samples at the rate below), at input lying half a block back give or take
// half a hop: the centre of a block-long window, as the transposer expects.
// Rubber Band's delay is its start delay at the factor in use (it resamples
// inside, so the delay grows as the factor falls): on a factor change the
// difference is made up by skipping or repeating single output samples, at
// most kMaxCorrectionsPerChunk per chunk. When the stretcher falls further
// behind than the block (factors far below 1/2), silence stands in and the
// late samples are dropped when they come, so the alignment never slips.
#include "devices/generators/PitchShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace VELMOR {
namespace {

using RubberBand::RubberBandStretcher;

// Rubber Band sizes its windows from the sample rate. At this rate its short
// windows keep its trail within a block for factors down to 1/2 and still
// resolve partials down to the lowest kick notes.
constexpr double kStretcherRate = 48000.0;
constexpr int kStretcherOptions = RubberBandStretcher::OptionProcessRealTime |
                                  RubberBandStretcher::OptionPitchHighConsistency |
                                  RubberBandStretcher::OptionThreadingNever | RubberBandStretcher::OptionEngineFiner |
                                  RubberBandStretcher::OptionWindowShort;
constexpr int64_t kMaxCorrectionsPerChunk = 4;
constexpr size_t kRetrieveSamples = 4096;

double HeldFactor(double factor) noexcept {
  if (!std::isfinite(factor) || factor <= 0.0) return 1.0;
  return std::clamp(factor, PitchShifter::kMinFactor, PitchShifter::kMaxFactor);
}

}  // namespace

class PitchShifter::Stretcher {
 public:
  explicit Stretcher(int channels) : rb(kStretcherRate, static_cast<size_t>(channels), kStretcherOptions) {
    rb.setMaxProcessSize(kChunkSamples);
  }
  RubberBandStretcher rb;
};

void PitchShifter::FloatRing::Allocate(size_t capacity) {
  data.assign(capacity, 0.0f);
  Clear();
}

void PitchShifter::FloatRing::PushZeros(size_t count) noexcept {
  count = std::min(count, Free());
  for (size_t i = 0; i < count; ++i) data[(head + size + i) % data.size()] = 0.0f;
  size += count;
}

void PitchShifter::FloatRing::Push(const float* values, size_t count) noexcept {
  count = std::min(count, Free());
  for (size_t i = 0; i < count; ++i) data[(head + size + i) % data.size()] = values[i];
  size += count;
}

size_t PitchShifter::FloatRing::Pop(float* out, size_t count) noexcept {
  count = std::min(count, size);
  if (out != nullptr) {
    for (size_t i = 0; i < count; ++i) out[i] = data[(head + i) % data.size()];
  }
  head = (head + count) % data.size();
  size -= count;
  return count;
}

PitchShifter::PitchShifter() = default;
PitchShifter::~PitchShifter() = default;

void PitchShifter::Configure(int channels, int blockSamples, int intervalSamples) {
  mChannels = std::clamp(channels, 1, kMaxChannels);
  mBlock = std::max(kMinBlockSamples, blockSamples);
  mInterval = std::max(1, intervalSamples);
  mFactor = 1.0;
  mLanes.assign(static_cast<size_t>(mChannels), Lane{});
  for (Lane& lane : mLanes) {
    // Room for the waiting block and the largest burst the stretcher gives.
    lane.output.Allocate(static_cast<size_t>(mBlock) + 4 * kRetrieveSamples);
    lane.chunkIn.assign(kChunkSamples, 0.0f);
    lane.chunkOut.assign(kChunkSamples + kMaxCorrectionsPerChunk, 0.0f);
    lane.retrieved.assign(kRetrieveSamples, 0.0f);
  }
  mInPointers.assign(static_cast<size_t>(mChannels), nullptr);
  mOutPointers.assign(static_cast<size_t>(mChannels), nullptr);
  mStretcher.reset();
  Reset();
}

void PitchShifter::Reset() {
  if (mLanes.empty()) return;
  // A stretcher's own reset keeps traces of earlier runs; a new one does not.
  mStretcher = std::make_unique<Stretcher>(mChannels);
  for (Lane& lane : mLanes) {
    lane.output.Clear();
    lane.output.PushZeros(static_cast<size_t>(mBlock));
  }
  mAppliedFactor = mFactor;
  mPrimed = false;
  mDiscard = 0;
  mDebt = 0;
  mLatency = 0;
  mCorrection = 0;
  mStarved = 0;
}

void PitchShifter::SetTransposeFactor(double factor) noexcept {
  mFactor = HeldFactor(factor);
  // Before the first sample the factor is taken by Prime.
  if (!mPrimed || mFactor == mAppliedFactor) return;
  mAppliedFactor = mFactor;
  RubberBandStretcher& rb = mStretcher->rb;
  rb.setPitchScale(mFactor);
  const int64_t latency = static_cast<int64_t>(rb.getStartDelay());
  mCorrection += latency - mLatency;
  mLatency = latency;
}

// The start pad and delay depend on the factor, so they are taken with the
// factor of the first processed samples.
void PitchShifter::Prime() noexcept {
  RubberBandStretcher& rb = mStretcher->rb;
  mAppliedFactor = mFactor;
  rb.setPitchScale(mAppliedFactor);
  size_t pad = rb.getPreferredStartPad();
  mDiscard = rb.getStartDelay();
  mLatency = static_cast<int64_t>(mDiscard);
  for (size_t c = 0; c < mLanes.size(); ++c) {
    std::fill(mLanes[c].chunkIn.begin(), mLanes[c].chunkIn.end(), 0.0f);
    mInPointers[c] = mLanes[c].chunkIn.data();
  }
  while (pad > 0) {
    const size_t count = std::min(pad, static_cast<size_t>(kChunkSamples));
    rb.process(mInPointers.data(), count, false);
    pad -= count;
    Collect();
  }
  mPrimed = true;
}

// Moves whatever the stretcher has finished into the output rings, dropping
// the start delay and any samples that silence already stood in for.
void PitchShifter::Collect() noexcept {
  RubberBandStretcher& rb = mStretcher->rb;
  for (;;) {
    const int available = rb.available();
    if (available <= 0) return;
    size_t count = std::min(static_cast<size_t>(available), kRetrieveSamples);
    count = std::min(count, mLanes[0].output.Free() + mDiscard + mDebt);
    if (count == 0) return;  // full: the rest stays inside the stretcher
    for (size_t c = 0; c < mLanes.size(); ++c) mOutPointers[c] = mLanes[c].retrieved.data();
    count = rb.retrieve(mOutPointers.data(), count);
    if (count == 0) return;
    size_t skip = std::min(count, mDiscard);
    mDiscard -= skip;
    const size_t owed = std::min(count - skip, mDebt);
    mDebt -= owed;
    skip += owed;
    for (Lane& lane : mLanes) lane.output.Push(lane.retrieved.data() + skip, count - skip);
  }
}

// Takes `count` output samples of every lane into chunkOut, skipping or
// repeating single samples spread over the chunk while a latency change is
// being made up. Returns how many are real; the rest are silence (owed).
size_t PitchShifter::TakeOutput(int count) noexcept {
  const size_t n = static_cast<size_t>(count);
  int64_t adjust = std::clamp(mCorrection, -kMaxCorrectionsPerChunk, kMaxCorrectionsPerChunk);
  const size_t held = mLanes[0].output.size;
  // Skip only what is there beyond this chunk.
  if (adjust > 0) adjust = std::min<int64_t>(adjust, static_cast<int64_t>(held > n ? held - n : 0));
  const size_t want = static_cast<size_t>(static_cast<int64_t>(n) + adjust);
  const size_t ready = std::min(want, held);
  for (Lane& lane : mLanes) lane.output.Pop(lane.chunkOut.data(), ready);
  // Short of samples (only possible while repeating): no change this time.
  if (adjust == 0 || ready < want) return std::min(ready, n);
  mCorrection -= adjust;

  // Spread the changes: the k-th at k * n / |adjust|.
  const size_t steps = static_cast<size_t>(adjust > 0 ? adjust : -adjust);
  for (Lane& lane : mLanes) {
    float* v = lane.chunkOut.data();
    if (adjust > 0) {
      // Drop one sample in each of `steps` equal parts of the taken run.
      size_t write = 0;
      for (size_t read = 0; read < want; ++read) {
        const bool drop = (read * steps) / want != ((read + 1) * steps) / want;
        if (!drop) v[write++] = v[read];
      }
    } else {
      // Repeat one sample in each of `steps` equal parts, walking backwards
      // so that nothing is overwritten before it is read.
      size_t read = want;
      for (size_t write = n; write-- > 0 && read > 0;) {
        const bool repeat = (write * steps) / n != ((write + 1) * steps) / n;
        v[write] = repeat ? v[read - 1] : v[--read];
      }
    }
  }
  return n;
}

void PitchShifter::RunChunk(const double* const* input, double* const* output, int count) noexcept {
  const size_t n = static_cast<size_t>(count);
  for (size_t c = 0; c < mLanes.size(); ++c) {
    Lane& lane = mLanes[c];
    for (size_t i = 0; i < n; ++i) lane.chunkIn[i] = static_cast<float>(input[c][i]);
    mInPointers[c] = lane.chunkIn.data();
  }
  mStretcher->rb.process(mInPointers.data(), n, false);
  Collect();
  const size_t ready = TakeOutput(count);
  for (size_t c = 0; c < mLanes.size(); ++c) {
    const Lane& lane = mLanes[c];
    for (size_t i = 0; i < ready; ++i) output[c][i] = static_cast<double>(lane.chunkOut[i]);
    for (size_t i = ready; i < n; ++i) output[c][i] = 0.0;
  }
  mDebt += n - ready;
  mStarved += n - ready;
}

void PitchShifter::Process(const double* const* input, double* const* output, int samples) noexcept {
  if (!mStretcher || samples <= 0) return;
  if (!mPrimed) Prime();
  // Pointers per chunk live on the stack: no allocation here.
  const double* in[kMaxChannels];
  double* out[kMaxChannels];
  for (int done = 0; done < samples; done += kChunkSamples) {
    const int count = std::min(kChunkSamples, samples - done);
    for (int c = 0; c < mChannels; ++c) {
      in[c] = input[c] + done;
      out[c] = output[c] + done;
    }
    RunChunk(in, out, count);
  }
}

void PitchShifter::Process(const double* input, double* output, int samples) noexcept {
  if (mChannels != 1) {
    if (samples > 0) std::fill(output, output + samples, 0.0);
    return;
  }
  const double* const in[1] = {input};
  double* const out[1] = {output};
  Process(in, out, samples);
}

}  // namespace VELMOR
