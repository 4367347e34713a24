// Pitch shifting of double-precision audio in small blocks, over Rubber Band:
// configure with a block and an interval size, set a transpose factor at any
// time, and process equal input and output counts. The output is the shifted
// input delayed by exactly BlockSamples() samples, and a factor set now takes
// effect at the input that lies half a block back, as if the stretcher
// analysed windows of one block centred there.
// Thread: any (one thread at a time per object).
// Configure and Reset allocate; SetTransposeFactor and Process allocate
// nothing of ours.
// Owns its Rubber Band stretcher (real time, high pitch consistency, no
// threads of its own) and every buffer.
//
// Rubber Band's own delay grows as the factor falls (it resamples inside);
// the shifter follows the change by skipping or repeating single output
// samples, at most a few per step, so that the output stays one block behind
// the input whatever the factor did.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace VELMOR {

class PitchShifter {
 public:
  // The largest count handed to the stretcher at once; longer calls are cut.
  static constexpr int kChunkSamples = 32;
  // The smallest block: the stretcher needs this much room to hide its own
  // delay behind the fixed one. Smaller requests are raised to it.
  static constexpr int kMinBlockSamples = 4096;
  static constexpr int kMaxChannels = 8;
  // Factors are held within 1/16 ... 16 (four octaves either way); a factor
  // that is not a finite positive number counts as 1.
  static constexpr double kMinFactor = 1.0 / 16.0;
  static constexpr double kMaxFactor = 16.0;

  PitchShifter();
  ~PitchShifter();
  PitchShifter(const PitchShifter&) = delete;
  PitchShifter& operator=(const PitchShifter&) = delete;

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
  void RunChunk(const double* const* input, double* const* output, int count) noexcept;
  void Collect() noexcept;
  size_t TakeOutput(int count) noexcept;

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
  int64_t mLatency = 0;         // the stretcher's delay at the applied factor
  int64_t mCorrection = 0;      // > 0: samples to skip, < 0: to repeat
  uint64_t mStarved = 0;
};

}  // namespace VELMOR
