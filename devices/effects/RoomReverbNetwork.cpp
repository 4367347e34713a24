// The room's reverb network. Thread: any (see RoomReverbNetwork.h).
#include "devices/effects/RoomReverbNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VELMOR {

namespace {

// Two samples of a channel at once (one SSE2 register). Plain vector
// arithmetic: each lane gets exactly the operation a scalar would (no
// contraction, no reassociation), so the results equal a sample-by-sample
// run.
using V = double __attribute__((vector_size(16)));
constexpr size_t kLanes = 2;

V Load(const double* p) noexcept {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void Store(double* p, V v) noexcept { std::memcpy(p, &v, sizeof v); }

// One level of the butterflies of HadamardOfSize within eight channels held
// in `x` (two samples each): the levels of half 1, 2 and 4 pair channels
// only within each eight.
template <int Half>
[[gnu::always_inline]] inline void EightButterflies(V* x) noexcept {
#pragma GCC unroll 4
  for (int j = 0; j < 4; ++j) {
    const int k = (j / Half) * 2 * Half + j % Half;
    const V a = x[k];
    const V b = x[k + Half];
    x[k] = a + b;
    x[k + Half] = a - b;
  }
}

// A ring of a power of two values per channel that holds `lag` samples back
// and a chunk on top, so that a chunk written never overwrites a sample still
// to be read, and samples from before the first read as the ring's zeros.
size_t RingLengthFor(int32_t lag) noexcept {
  size_t length = 1;
  while (length < static_cast<size_t>(lag) + RoomReverbNetwork::kChunkLength) length *= 2;
  return length;
}

// `samples` values of each of `n` chunk rows into the channels' rings at
// time t0 (ring c starts at c x length), in at most two pieces per ring.
void WriteRing(double* ring, size_t length, const double* chunk, size_t n, uint64_t t0, size_t samples) noexcept {
  const size_t at = static_cast<size_t>(t0 & (length - 1));
  const size_t first = std::min(samples, length - at);
  for (size_t c = 0; c < n; ++c) {
    double* to = ring + c * length;
    const double* from = chunk + c * RoomReverbNetwork::kChunkLength;
    std::memcpy(to + at, from, first * sizeof(double));
    std::memcpy(to, from + first, (samples - first) * sizeof(double));
  }
}

// Each channel's ring read `lags[c]` samples behind time t0 into its chunk
// row, in at most two pieces per ring.
void ReadRing(const double* ring, size_t length, const int32_t* lags, double* chunk, size_t n, uint64_t t0,
              size_t samples) noexcept {
  for (size_t c = 0; c < n; ++c) {
    const double* from = ring + c * length;
    double* to = chunk + c * RoomReverbNetwork::kChunkLength;
    const size_t at = static_cast<size_t>((t0 - static_cast<uint64_t>(lags[c])) & (length - 1));
    const size_t first = std::min(samples, length - at);
    std::memcpy(to, from + at, first * sizeof(double));
    std::memcpy(to + first, from, (samples - first) * sizeof(double));
  }
}

}  // namespace

// The diffusion step's mix over a chunk: `groups` groups of two samples of
// `channels` channels (channel-major, kChunkLength apart).
void RoomReverbNetwork::MixChunk(double* frame, const double* gains, int channels, size_t groups) noexcept {
  constexpr int kGroupChannels = 16;
  const size_t n = static_cast<size_t>(channels);
  for (size_t g = 0; g < groups; ++g) {
    double* at = frame + g * kLanes;
    if (channels == kGroupChannels) {
      // Eight channels at a time through the first three levels, then the
      // last level pairs channel k with k + 8 and scales both.
      constexpr size_t kEight = 8;
      for (size_t base = 0; base < n; base += kEight) {
        V x[kEight];
#pragma GCC unroll 8
        for (size_t c = 0; c < kEight; ++c) x[c] = Load(at + (base + c) * kChunkLength);
        EightButterflies<1>(x);
        EightButterflies<2>(x);
        EightButterflies<4>(x);
#pragma GCC unroll 8
        for (size_t c = 0; c < kEight; ++c) Store(at + (base + c) * kChunkLength, x[c]);
      }
#pragma GCC unroll 8
      for (size_t k = 0; k < kEight; ++k) {
        const V a = Load(at + k * kChunkLength);
        const V b = Load(at + (k + kEight) * kChunkLength);
        Store(at + k * kChunkLength, (a + b) * gains[k]);
        Store(at + (k + kEight) * kChunkLength, (a - b) * gains[k + kEight]);
      }
      continue;
    }
    for (size_t half = 1; half < n; half *= 2) {
      for (size_t start = 0; start < n; start += 2 * half) {
        for (size_t k = start; k < start + half; ++k) {
          const V a = Load(at + k * kChunkLength);
          const V b = Load(at + (k + half) * kChunkLength);
          Store(at + k * kChunkLength, a + b);
          Store(at + (k + half) * kChunkLength, a - b);
        }
      }
    }
    for (size_t c = 0; c < n; ++c) Store(at + c * kChunkLength, Load(at + c * kChunkLength) * gains[c]);
  }
}

void Hadamard(double* values, int n) noexcept {
  for (int half = 1; half < n; half *= 2) {
    for (int start = 0; start < n; start += 2 * half) {
      for (int k = start; k < start + half; ++k) {
        const double a = values[k];
        const double b = values[k + half];
        values[k] = a + b;
        values[k + half] = a - b;
      }
    }
  }
  const double scale = 1.0 / std::sqrt(static_cast<double>(n));
  for (int k = 0; k < n; ++k) values[k] *= scale;
}

void Householder(double* values, int n) noexcept {
  double sum = 0.0;
  for (int k = 0; k < n; ++k) sum += values[k];
  const double factor = 2.0 / static_cast<double>(n) * sum;
  for (int k = 0; k < n; ++k) values[k] -= factor;
}

double RoomReverbNetwork::Uniform(std::mt19937& generator) {
  const uint32_t a = generator();
  const uint32_t b = generator();
  return std::ldexp(static_cast<double>(b) * 2097152.0 + static_cast<double>(a >> 11), -53);
}

double RoomReverbNetwork::LoopGain(double roomSizeMs, double reverbSeconds) noexcept {
  const double loopSeconds = 1.5 * roomSizeMs * 0.001;
  const double loops = reverbSeconds / loopSeconds;
  if (std::isnan(loops)) return 0.0;  // no room and no time: no repeats
  return std::pow(10.0, 0.05 * (-60.0 / loops));
}

void RoomReverbNetwork::DiffusionStep::Configure(double rangeMs, int channelCount, double rate) {
  generator.seed(kSeed);
  delayRangeMs = rangeMs;
  channels = channelCount;
  sampleRate = rate;
  delays.assign(static_cast<size_t>(channels), 0);
  int32_t longest = 0;
  for (int c = 0; c < channels; ++c) {
    const double d = std::floor(rangeMs * 0.001 * rate * Uniform(generator) + 0.5);
    delays[static_cast<size_t>(c)] = static_cast<int32_t>(std::max(0.0, d));
    longest = std::max(longest, delays[static_cast<size_t>(c)]);
  }
  lags.assign(static_cast<size_t>(channels), 0);
  for (int c = 0; c < channels; ++c) {
    const int32_t d = delays[static_cast<size_t>(c)];
    lags[static_cast<size_t>(c)] = d > 0 ? d - 1 : longest + 1;
  }
  ringLength = RingLengthFor(longest + 1);
  ring.assign(static_cast<size_t>(channels) * ringLength, 0.0);
  // The scale of an orthonormal Hadamard transform times the flip: negating
  // a product is exact, so this is the scale and the flip applied in turn.
  const double scale = 1.0 / std::sqrt(static_cast<double>(channels));
  gains.assign(static_cast<size_t>(channels), scale);
  for (int c = 0; c < channels; ++c)
    if (2.0 * Uniform(generator) >= 1.0) gains[static_cast<size_t>(c)] = -scale;
}

void RoomReverbNetwork::Configure(int channels, int diffusionSteps, double roomSizeMs, double reverbSeconds,
                                  double dryGain, double wetGain, double sampleRate, uint64_t totalLength) {
  int n = 1;
  while (n * 2 <= channels) n *= 2;
  channels_ = n;
  roomSizeMs_ = roomSizeMs;
  reverbSeconds_ = reverbSeconds;
  dryGain_ = dryGain;
  wetGain_ = wetGain;
  sampleRate_ = sampleRate;

  // Everything is assigned in place, so that a network configured for
  // every render keeps its memory from one render to the next.
  feedback_.loopGain = LoopGain(roomSizeMs, reverbSeconds);
  feedback_.channels = n;
  feedback_.delays.resize(static_cast<size_t>(n));
  feedback_.lags.resize(static_cast<size_t>(n));
  int32_t longestLag = 0;
  int32_t shortestLag = kChunkLength;
  for (int c = 0; c < n; ++c) {
    const double d = std::floor((1.0 + 0.1 * c) * roomSizeMs * 0.001 * sampleRate + 0.5);
    const int32_t delay = static_cast<int32_t>(std::max(0.0, d));
    feedback_.delays[static_cast<size_t>(c)] = delay;
    // A line of no delay holds four samples: it repeats every four.
    const int32_t lag = delay > 0 ? delay : 4;
    feedback_.lags[static_cast<size_t>(c)] = lag;
    longestLag = std::max(longestLag, lag);
    shortestLag = std::min(shortestLag, lag);
  }
  feedback_.ringLength = RingLengthFor(longestLag);
  feedback_.ring.assign(static_cast<size_t>(n) * feedback_.ringLength, 0.0);
  chunk_ = shortestLag;

  steps_.resize(static_cast<size_t>(std::max(diffusionSteps, 0)));
  for (size_t k = 0; k < steps_.size(); ++k)
    steps_[k].Configure(roomSizeMs / std::pow(2.0, static_cast<double>(k + 1)), n, sampleRate);

  outputBlock_.assign(static_cast<size_t>(n) * kBlockLength, 0.0);
  frame_.assign(static_cast<size_t>(n) * kChunkLength, 0.0);
  delayed_.assign(static_cast<size_t>(n) * kChunkLength, 0.0);
  input_.assign(static_cast<size_t>(n) * kChunkLength, 0.0);
  written_ = 0;
  totalLength_ = totalLength;
  fadeLength_ = static_cast<uint64_t>(static_cast<double>(totalLength) * 0.01);
  position_ = 0;
}

void RoomReverbNetwork::Process(const double* const* input, double* const* output, int count) noexcept {
  count = std::min(count, kBlockLength);
  for (int done = 0; done < count;) {
    const int chunk = std::min(chunk_, count - done);
    ProcessChunk(input, output, done, chunk);
    done += chunk;
  }
}

// One chunk through every stage. Each stage treats the chunk's samples
// alike, so a stage runs over two samples at once (the lanes of V); a
// chunk rounded up to whole groups computes a few samples more, which are
// never written anywhere.
void RoomReverbNetwork::ProcessChunk(const double* const* input, double* const* output, int offset,
                                     int count) noexcept {
  const size_t n = static_cast<size_t>(channels_);
  const size_t samples = static_cast<size_t>(count);
  const size_t groups = (samples + kLanes - 1) / kLanes;
  const size_t padded = groups * kLanes;
  const uint64_t t0 = written_;
  double* frame = frame_.data();
  double* delayed = delayed_.data();

  for (size_t c = 0; c < n; ++c) {
    double* row = input_.data() + c * kChunkLength;
    std::memcpy(row, input[c] + offset, samples * sizeof(double));
    std::fill(row + samples, row + padded, 0.0);
  }
  std::memcpy(frame, input_.data(), n * kChunkLength * sizeof(double));
  for (DiffusionStep& step : steps_) {
    WriteRing(step.ring.data(), step.ringLength, frame, n, t0, samples);
    ReadRing(step.ring.data(), step.ringLength, step.lags.data(), frame, n, t0, padded);
    MixChunk(frame, step.gains.data(), channels_, groups);
  }

  // The lines' outputs, then what goes into them: the Householder mix of
  // the outputs times the loop gain plus the diffused input.
  ReadRing(feedback_.ring.data(), feedback_.ringLength, feedback_.lags.data(), delayed, n, t0, padded);
  const double share = 2.0 / static_cast<double>(channels_);
  const double gain = feedback_.loopGain;
  for (size_t g = 0; g < groups; ++g) {
    V sum = {0.0, 0.0};
    for (size_t c = 0; c < n; ++c) sum += Load(delayed + c * kChunkLength + g * kLanes);
    const V factor = share * sum;
    for (size_t c = 0; c < n; ++c) {
      double* f = frame + c * kChunkLength + g * kLanes;
      Store(f, (Load(delayed + c * kChunkLength + g * kLanes) - factor) * gain + Load(f));
    }
  }
  WriteRing(feedback_.ring.data(), feedback_.ringLength, frame, n, t0, samples);

  // The output: the lines' outputs times the wet gain plus the input times
  // the dry gain, through the fade.
  double envelope[kChunkLength];
  for (size_t i = 0; i < padded; ++i) {
    const uint64_t position = t0 + i;
    envelope[i] = 1.0;
    if (position >= totalLength_) {
      envelope[i] = 0.0;
    } else if (fadeLength_ > 0 && position >= totalLength_ - fadeLength_) {
      envelope[i] = std::max(0.0, static_cast<double>(totalLength_ - position) / static_cast<double>(fadeLength_));
    }
  }
  const V wet = {wetGain_, wetGain_};
  const V dry = {dryGain_, dryGain_};
  for (size_t c = 0; c < n; ++c) {
    double* row = delayed + c * kChunkLength;
    const double* in = input_.data() + c * kChunkLength;
    for (size_t g = 0; g < padded; g += kLanes)
      Store(row + g, (Load(row + g) * wet + Load(in + g) * dry) * Load(envelope + g));
    std::memcpy(output[c] + offset, row, samples * sizeof(double));
  }
  written_ += static_cast<uint64_t>(count);
}

}  // namespace VELMOR
