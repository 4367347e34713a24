// Pitch shifting of double-precision audio in small blocks, over Rubber Band:
// configure with a block and an interval size, set a transpose factor at any
// time, and process equal input and output counts. The output is the shifted
// input delayed by exactly BlockSamples() samples. A factor set now is heard
// from the input sample that FactorLandsAt() names (about a window behind the
// newest input; further back for low factors): a caller that knows its
// factors in advance picks the one that belongs there.
// Thread: any (one thread at a time per object).
// Configure, Reset and BlockSamplesFor allocate; SetTransposeFactor and
// Process allocate nothing of ours.
// Owns its Rubber Band stretcher (real time, high pitch consistency, no
// threads of its own) and every buffer.
//
// Rubber Band's own delay grows as the factor falls (it resamples inside).
// The shifter never drops, repeats or resamples output to follow it: that
// would bend the pitch by the rate of the correction. It asks the stretcher
// for a little more or less output instead (its time ratio, at most
// kMaxTimeRatioChange away from 1), which moves the timing and leaves the
// pitch alone, until the output is one block behind the input again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace VELMOR {

class PitchShifter {
 public:
  // The largest count handed to the stretcher at once; longer calls are cut.
  static constexpr int kChunkSamples = 32;
  // The smallest block: room enough to hide the stretcher's own delay behind
  // the fixed one for factors from 4/3 up. Smaller requests are raised to it;
  // lower factors need the longer block that BlockSamplesFor names (a block
  // too short for the factor gives silence where the output is late).
  static constexpr int kMinBlockSamples = 4096;
  static constexpr int kMaxChannels = 8;
  // Factors are held within 1/16 ... 16 (four octaves either way); a factor
  // that is not a finite positive number counts as 1.
  static constexpr double kMinFactor = 1.0 / 16.0;
  static constexpr double kMaxFactor = 16.0;
  // How far the stretcher's time ratio moves from 1 while a change of its
  // delay is made up: a quarter faster or slower, so a change of D samples
  // is made up over about 4 D samples of input (and never faster than the
  // smoother in front of it allows, about 4000 samples).
  static constexpr double kMaxTimeRatioChange = 0.25;

  PitchShifter();
  ~PitchShifter();
  PitchShifter(const PitchShifter&) = delete;
  PitchShifter& operator=(const PitchShifter&) = delete;

  // The block (fixed delay) that leaves room for every factor down to
  // `lowestFactor` (held like a transpose factor): the stretcher's delay at
  // that factor (2048 / factor samples) and its trail, in steps of 512, at
  // least kMinBlockSamples. 4608 for 1, 6656 for 1/2, 35328 for 1/16.
  static int BlockSamplesFor(double lowestFactor);

  // Builds the stretcher for `channels` (1 ... kMaxChannels) with a block of
  // `blockSamples` (raised to kMinBlockSamples) and keeps `intervalSamples`
  // as the caller's hop (Rubber Band picks its own analysis hop). Ends reset,
  // with factor 1.
  void Configure(int channels, int blockSamples, int intervalSamples);
  // Forgets every sample given so far (rebuilding the stretcher, so that a
  // run after Reset repeats a fresh one exactly); the factor stays.
  void Reset();

  // The fixed delay from input to output, in samples; 0 before Configure.
  int BlockSamples() const noexcept { return mBlock; }
  int IntervalSamples() const noexcept { return mInterval; }
  int Channels() const noexcept { return mChannels; }

  void SetTransposeFactor(double factor) noexcept;
  double TransposeFactor() const noexcept { return mFactor; }

  // The input sample (counted from the first one processed since Reset)
  // whose output a factor set now starts to shape, give or take half of the
  // stretcher's hop; 0 before the first Process. It never decreases.
  int64_t FactorLandsAt() const noexcept;

  // Reads `samples` values of each input channel and writes as many to each
  // output channel. Nothing happens before Configure.
  void Process(const double* const* input, double* const* output, int samples) noexcept;
  // For a shifter of one channel; others write silence.
  void Process(const double* input, double* output, int samples) noexcept;

  // Output samples that had to be written as silence because the stretcher
  // lagged behind the fixed delay (0 in normal use; counted since Reset).
  uint64_t StarvedSamples() const noexcept { return mStarved; }

 private:
  // A fixed-capacity ring of floats, sized in Configure.
  struct FloatRing {
    std::vector<float> data;
    size_t head = 0;
    size_t size = 0;
    void Allocate(size_t capacity);
    void Clear() noexcept { head = size = 0; }
    size_t Free() const noexcept { return data.size() - size; }
    void PushZeros(size_t count) noexcept;
    void Push(const float* values, size_t count) noexcept;
    // Pops up to `count` values into `out` (may be null to drop them).
    size_t Pop(float* out, size_t count) noexcept;
  };
  struct Lane {
    FloatRing output;  // stretcher output waiting for its turn
    std::vector<float> chunkIn;
    std::vector<float> chunkOut;
    std::vector<float> retrieved;
  };
  class Stretcher;

  void Prime() noexcept;
  void ApplyFactor() noexcept;
  void SteerTimeRatio(int count) noexcept;
  void RunChunk(const double* const* input, double* const* output, int count) noexcept;
  void Collect() noexcept;

  std::unique_ptr<Stretcher> mStretcher;
  std::vector<Lane> mLanes;
  std::vector<const float*> mInPointers;
  std::vector<float*> mOutPointers;
  int mChannels = 0;
  int mBlock = 0;
  int mInterval = 0;
  double mFactor = 1.0;         // the last factor set
  double mAppliedFactor = 1.0;  // the factor the stretcher was primed with or last given
  bool mPrimed = false;
  size_t mDiscard = 0;          // stretcher start delay still to drop
  size_t mDebt = 0;             // output written as silence, to drop when it arrives
  int64_t mCollected = 0;       // stretcher output past the start delay, dropped debt included
  double mStartDelay = 0.0;     // the stretcher's delay at the factor it was primed with
  double mDelayToMakeUp = 0.0;  // extra output owed for the delay change since priming
  double mSmoothedDelayToMakeUp = 0.0;
  double mExtraOutput = 0.0;    // extra output asked for through the time ratio so far
  double mTimeRatio = 1.0;
  uint64_t mStarved = 0;
};

}  // namespace VELMOR
