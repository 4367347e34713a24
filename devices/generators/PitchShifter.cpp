// Pitch shifting over Rubber Band. Thread: any (see PitchShifter.h).
//
// Timing. In real time mode Rubber Band wants a start pad of silence and then
// names a start delay to drop; after that its output lines up with its input
// but trails it, and the newest output it has finished lies about a window
// behind the newest input. The shifter waits one block for every output
// sample, which covers that trail, and drops the start delay:
//   input -> stretcher -> drop the start delay -> wait for the block -> output.
// Stretcher output sample r (counted after the start delay) thus leaves the
// shifter as output sample r + block, where input sample r belongs.
//
// A new pitch scale shapes the stretcher output from the next hop it
// finishes, so a factor set now is heard from the input sample the stretcher
// output has reached (FactorLandsAt).
//
// Rubber Band's delay is its start delay at the factor in use (it resamples
// inside, so the delay grows as the factor falls, about as 1 / factor). When
// the factor moves, its output shifts in time by the change of that delay. The
// shifter makes it up through the time ratio: a stretcher asked for a ratio
// above 1 gives more output than input, which moves what follows later in
// time at the same pitch. The ratio follows the delay still to make up,
// spread over kSteerSamples and never more than kMaxTimeRatioChange from 1.
// When the stretcher falls further behind than the block (a block too small
// for the factor), silence stands in and the late samples are dropped when
// they come, so the alignment never slips.
#include "devices/generators/PitchShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace VELMOR {
namespace {

using RubberBand::RubberBandStretcher;

// Rubber Band sizes its windows from the sample rate. At this rate its
// standard windows resolve partials down to the lowest kick notes. Its short
// windows would keep the delay lower, but a factor that rises through 1 then
// bends the pitch by hundreds of cents for a few periods; the standard ones
// move through 1 cleanly either way.
constexpr double kStretcherRate = 48000.0;
constexpr int kStretcherOptions = RubberBandStretcher::OptionProcessRealTime |
                                  RubberBandStretcher::OptionPitchHighConsistency |
                                  RubberBandStretcher::OptionThreadingNever | RubberBandStretcher::OptionEngineFiner |
                                  RubberBandStretcher::OptionWindowStandard;
constexpr size_t kRetrieveSamples = 4096;
// The delay still to make up is spread over this many input samples (the
// ratio moves from 1 by the owed samples divided by it, within the limit).
constexpr double kSteerSamples = 2048.0;
// Room the stretcher needs beyond its start delay: the trail of its newest
// output behind the newest input (about half a window, 2048 samples), one hop
// of output that arrives at once, and a margin.
constexpr int kTrailSamples = 2560;
constexpr int kBlockGranule = 512;
// A new pitch scale is heard this far past the output the stretcher has
// reached: it takes the scale at its next hop (256 samples) and the change
// shows part way into it (measured on sweeps: the pitch error is smallest
// with this lag).
constexpr int64_t kLandingLag = 64;

double HeldFactor(double factor) noexcept {
  if (!std::isfinite(factor) || factor <= 0.0) return 1.0;
  return std::clamp(factor, PitchShifter::kMinFactor, PitchShifter::kMaxFactor);
}

// Rubber Band treats a pitch scale of exactly 1 apart (it then passes the
// signal through nearly untouched), but there a time ratio other than 1 bends
// the pitch for a moment. While the ratio steers, a factor of 1 is given as a
// scale a hair above it, which takes the path of every other factor.
constexpr double kSteeredUnitScale = 1.0 + 1e-9;
double StretcherScale(double factor, bool steering) noexcept {
  return factor == 1.0 && steering ? kSteeredUnitScale : factor;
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

int PitchShifter::BlockSamplesFor(double lowestFactor) {
  Stretcher probe(1);
  probe.rb.setPitchScale(StretcherScale(HeldFactor(lowestFactor), false));
  const int64_t needed = static_cast<int64_t>(probe.rb.getStartDelay()) + kTrailSamples;
  const int64_t rounded = (needed + kBlockGranule - 1) / kBlockGranule * kBlockGranule;
  return static_cast<int>(std::max<int64_t>(kMinBlockSamples, rounded));
}

void PitchShifter::Configure(int channels, int blockSamples, int intervalSamples) {
  mChannels = std::clamp(channels, 1, kMaxChannels);
  mBlock = std::max(kMinBlockSamples, blockSamples);
  mInterval = std::max(1, intervalSamples);
  mFactor = 1.0;
  mLanes.assign(static_cast<size_t>(mChannels), Lane{});
  for (Lane& lane : mLanes) {
    // Room for the waiting block, for as much again made up when the factor
    // rises (the delay to make up never exceeds the block), and for the
    // largest burst the stretcher gives.
    lane.output.Allocate(2 * static_cast<size_t>(mBlock) + 4 * kRetrieveSamples);
    lane.chunkIn.assign(kChunkSamples, 0.0f);
    lane.chunkOut.assign(kChunkSamples, 0.0f);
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
  mCollected = 0;
  mStartDelay = 0.0;
  mDelayToMakeUp = 0.0;
  mSmoothedDelayToMakeUp = 0.0;
  mExtraOutput = 0.0;
  mTimeRatio = 1.0;
  mStarved = 0;
}

void PitchShifter::SetTransposeFactor(double factor) noexcept {
  mFactor = HeldFactor(factor);
  // Before the first sample the factor is taken by Prime.
  if (mPrimed && mFactor != mAppliedFactor) ApplyFactor();
}

void PitchShifter::ApplyFactor() noexcept {
  mAppliedFactor = mFactor;
  RubberBandStretcher& rb = mStretcher->rb;
  rb.setPitchScale(StretcherScale(mFactor, mTimeRatio != 1.0));
  // A shorter delay brings the output early: that much more output is owed.
  mDelayToMakeUp = mStartDelay - static_cast<double>(rb.getStartDelay());
}

int64_t PitchShifter::FactorLandsAt() const noexcept {
  if (!mPrimed) return 0;
  return mCollected + std::max(0, mStretcher->rb.available()) + kLandingLag;
}

// The start pad and delay depend on the factor, so they are taken with the
// factor of the first processed samples.
void PitchShifter::Prime() noexcept {
  RubberBandStretcher& rb = mStretcher->rb;
  mAppliedFactor = mFactor;
  rb.setPitchScale(StretcherScale(mAppliedFactor, false));
  size_t pad = rb.getPreferredStartPad();
  mDiscard = rb.getStartDelay();
  mStartDelay = static_cast<double>(mDiscard);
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

// Sets the time ratio for the next `count` input samples from the output
// still owed, and books what it asks for. The stretcher reads the ratio once
// per hop, so the ratio moves smoothly: the delay to make up passes through a
// smoother of the same span first, and a factor that flips from chunk to
// chunk steers by its mean rather than by whichever value a hop happens to
// see.
void PitchShifter::SteerTimeRatio(int count) noexcept {
  const double share = std::min(1.0, static_cast<double>(count) / kSteerSamples);
  mSmoothedDelayToMakeUp += (mDelayToMakeUp - mSmoothedDelayToMakeUp) * share;
  const double owed = mSmoothedDelayToMakeUp - mExtraOutput;
  double ratio = 1.0 + std::clamp(owed / kSteerSamples, -kMaxTimeRatioChange, kMaxTimeRatioChange);
  // Within a hundredth of a sample there is nothing left to steer.
  if (std::fabs(owed) < 0.01 && std::fabs(mDelayToMakeUp - mSmoothedDelayToMakeUp) < 0.01) ratio = 1.0;
  if (ratio != mTimeRatio) {
    RubberBandStretcher& rb = mStretcher->rb;
    const bool wasSteering = mTimeRatio != 1.0;
    mTimeRatio = ratio;
    if (mAppliedFactor == 1.0 && wasSteering != (ratio != 1.0)) rb.setPitchScale(StretcherScale(1.0, ratio != 1.0));
    rb.setTimeRatio(ratio);
  }
  mExtraOutput += (ratio - 1.0) * static_cast<double>(count);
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
    const size_t discarded = std::min(count, mDiscard);
    mDiscard -= discarded;
    mCollected += static_cast<int64_t>(count - discarded);
    const size_t owed = std::min(count - discarded, mDebt);
    mDebt -= owed;
    const size_t skip = discarded + owed;
    for (Lane& lane : mLanes) lane.output.Push(lane.retrieved.data() + skip, count - skip);
  }
}

void PitchShifter::RunChunk(const double* const* input, double* const* output, int count) noexcept {
  const size_t n = static_cast<size_t>(count);
  for (size_t c = 0; c < mLanes.size(); ++c) {
    Lane& lane = mLanes[c];
    for (size_t i = 0; i < n; ++i) lane.chunkIn[i] = static_cast<float>(input[c][i]);
    mInPointers[c] = lane.chunkIn.data();
  }
  SteerTimeRatio(count);
  mStretcher->rb.process(mInPointers.data(), n, false);
  Collect();
  size_t ready = 0;
  for (Lane& lane : mLanes) ready = lane.output.Pop(lane.chunkOut.data(), n);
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
