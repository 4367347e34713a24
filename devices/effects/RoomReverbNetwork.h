// The room's reverberator: N channels pass a chain of diffusion steps (short
// random delays per channel, a Hadamard mix, random polarity flips), then a
// feedback delay network (one line per channel, mixed by a Householder
// reflection, scaled by the loop gain that a reverb time asks for). The
// output is the network's delayed signal x wet plus the input x dry, faded
// out linearly over the last 1 % of the configured length. Deterministic:
// every diffusion step draws its delays and flips from a Mersenne Twister
// seeded with 888.
// Thread: any; one network per render (the render worker's).
// Owns its rings, delay lines and block buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace VELMOR {

// In place: the orthonormal Hadamard transform of n values in Sylvester
// order, divided by sqrt(n). n must be a power of two.
void Hadamard(double* values, int n) noexcept;
// In place: x_c <- x_c - (2 / n) sum(x).
void Householder(double* values, int n) noexcept;

class RoomReverbNetwork {
 public:
  static constexpr int kBlockLength = 2048;
  static constexpr uint32_t kSeed = 888;

  // The samples processed at once: every stage runs over a chunk of this
  // many samples before the next stage (never more than the shortest
  // feedback line, so that a line reads only samples written before).
  static constexpr int kChunkLength = 64;

  struct DiffusionStep {
    std::mt19937 generator;
    double delayRangeMs = 0.0;
    int channels = 0;
    double sampleRate = 48000.0;
    std::vector<int32_t> delays;
    std::vector<double> gains;  // the Hadamard scale, negated where the channel's polarity flips
    // Each channel's input ring (channel-major, ringLength values each, a
    // power of two): a channel's output is its input `lags[c]` samples ago
    // (delay - 1; a delay of 0 reads the oldest sample the ring held before,
    // longest delay + 1 ago).
    std::vector<double> ring;
    std::vector<int32_t> lags;
    size_t ringLength = 0;

    void Configure(double rangeMs, int channelCount, double rate);
  };

  struct MixedFeedback {
    double loopGain = 0.0;
    int channels = 0;
    std::vector<int32_t> delays;
    // Each line's ring (channel-major, ringLength values each, a power of
    // two); a line is read `lags[c]` samples after it was written: its delay,
    // or 4 samples for a delay of 0.
    std::vector<double> ring;
    std::vector<int32_t> lags;
    size_t ringLength = 0;
  };

  // A uniform value in [0, 1) from two outputs of the generator (53 bits).
  static double Uniform(std::mt19937& generator);
  // The gain per loop that falls 60 dB over `reverbSeconds` when one loop
  // lasts 1.5 x the room size; 0 when both are 0 (nothing to decay over).
  static double LoopGain(double roomSizeMs, double reverbSeconds) noexcept;

  // Builds everything anew (zero rings and lines, position 0). `channels` is
  // rounded down to a power of two (at least 1).
  void Configure(int channels, int diffusionSteps, double roomSizeMs, double reverbSeconds, double dryGain,
                 double wetGain, double sampleRate, uint64_t totalLength);
  // `count` (at most kBlockLength) samples of every channel; the state
  // carries over to the next call. Every sample comes out as the network
  // run one sample at a time gives it (the same operations in the same
  // order); only the order in which samples and channels are visited
  // differs.
  void Process(const double* const* input, double* const* output, int count) noexcept;

  int Channels() const { return channels_; }
  // A block of kBlockLength samples per channel for the caller's outputs,
  // kept with the network.
  double* OutputBlock(int channel) { return outputBlock_.data() + static_cast<size_t>(channel) * kBlockLength; }
  const MixedFeedback& Feedback() const { return feedback_; }
  const std::vector<DiffusionStep>& Steps() const { return steps_; }
  uint64_t FadeLength() const { return fadeLength_; }

 private:
  void ProcessChunk(const double* const* input, double* const* output, int offset, int count) noexcept;
  static void MixChunk(double* frame, const double* gains, int channels, size_t groups) noexcept;

  int channels_ = 0;
  double roomSizeMs_ = 0.0;
  double reverbSeconds_ = 0.0;
  double dryGain_ = 0.0;
  double wetGain_ = 1.0;
  double sampleRate_ = 48000.0;
  MixedFeedback feedback_;
  std::vector<DiffusionStep> steps_;
  // A chunk of every channel on its way through the steps, and the feedback
  // lines' outputs of it (channel-major, kChunkLength values per channel).
  std::vector<double> frame_;
  std::vector<double> delayed_;
  std::vector<double> input_;  // the chunk of the caller's input, rounded up with zeros
  std::vector<double> outputBlock_;
  int chunk_ = kChunkLength;  // samples per chunk: at most the shortest line's lag
  uint64_t written_ = 0;     // samples written into the rings so far
  uint64_t totalLength_ = 0;
  uint64_t fadeLength_ = 0;
  uint64_t position_ = 0;
};

}  // namespace VELMOR
