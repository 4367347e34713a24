// The room's reverb network. Thread: any (see RoomReverbNetwork.h).
#include "devices/effects/RoomReverbNetwork.h"

#include <algorithm>
#include <cmath>

namespace VELMOR {

namespace {

// The room's size, unrolled: the network runs it four times per sample.
template <int N>
void HadamardOfSize(double* values) noexcept {
#pragma GCC unroll 4
  for (int half = 1; half < N; half *= 2) {
#pragma GCC unroll 16
    for (int j = 0; j < N / 2; ++j) {
      const int k = (j / half) * 2 * half + j % half;
      const double a = values[k];
      const double b = values[k + half];
      values[k] = a + b;
      values[k + half] = a - b;
    }
  }
  const double scale = 1.0 / std::sqrt(static_cast<double>(N));
#pragma GCC unroll 16
  for (int k = 0; k < N; ++k) values[k] *= scale;
}

}  // namespace

void Hadamard(double* values, int n) noexcept {
  if (n == 16) return HadamardOfSize<16>(values);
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
  ringPositions = longest + 2;
  ring.assign(static_cast<size_t>(channels) * static_cast<size_t>(ringPositions), 0.0);
  position = 0;
  flips.assign(static_cast<size_t>(channels), 1.0);
  for (int c = 0; c < channels; ++c) flips[static_cast<size_t>(c)] = 2.0 * Uniform(generator) >= 1.0 ? -1.0 : 1.0;
  read.assign(static_cast<size_t>(channels), 0.0);
}

void RoomReverbNetwork::DiffusionStep::Process(double* values) noexcept {
  const size_t n = static_cast<size_t>(channels);
  std::copy(values, values + n, ring.data() + n * static_cast<size_t>(position));
  position = position + 1 == ringPositions ? 0 : position + 1;
  for (size_t c = 0; c < n; ++c) {
    int32_t at = position - delays[c];
    if (at < 0) at += ringPositions;
    values[c] = ring[c + n * static_cast<size_t>(at)];
  }
  Hadamard(values, channels);
  for (size_t c = 0; c < n; ++c) values[c] *= flips[c];
}

void RoomReverbNetwork::MixedFeedback::Process(const double* input, double* delayed) noexcept {
  const size_t n = static_cast<size_t>(channels);
  for (size_t c = 0; c < n; ++c) {
    const int32_t length = static_cast<int32_t>(lines[c].size());
    int32_t at = writeIndex[c] - delays[c];
    if (at < 0) at += length;
    delayed[c] = lines[c][static_cast<size_t>(at)];
  }
  std::copy(delayed, delayed + n, scratch.begin());
  Householder(scratch.data(), channels);
  for (size_t c = 0; c < n; ++c) {
    const int32_t length = static_cast<int32_t>(lines[c].size());
    lines[c][static_cast<size_t>(writeIndex[c])] = scratch[c] * loopGain + input[c];
    writeIndex[c] = writeIndex[c] + 1 == length ? 0 : writeIndex[c] + 1;
  }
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
  feedback_.lines.resize(static_cast<size_t>(n));
  feedback_.writeIndex.assign(static_cast<size_t>(n), 0);
  feedback_.scratch.assign(static_cast<size_t>(n), 0.0);
  for (int c = 0; c < n; ++c) {
    const double d = std::floor((1.0 + 0.1 * c) * roomSizeMs * 0.001 * sampleRate + 0.5);
    const int32_t delay = static_cast<int32_t>(std::max(0.0, d));
    feedback_.delays[static_cast<size_t>(c)] = delay;
    feedback_.lines[static_cast<size_t>(c)].assign(static_cast<size_t>(delay) + 4, 0.0);
  }

  steps_.resize(static_cast<size_t>(std::max(diffusionSteps, 0)));
  for (size_t k = 0; k < steps_.size(); ++k)
    steps_[k].Configure(roomSizeMs / std::pow(2.0, static_cast<double>(k + 1)), n, sampleRate);

  outputBlock_.assign(static_cast<size_t>(n) * kBlockLength, 0.0);
  frame_.assign(static_cast<size_t>(n), 0.0);
  delayed_.assign(static_cast<size_t>(n), 0.0);
  totalLength_ = totalLength;
  fadeLength_ = static_cast<uint64_t>(static_cast<double>(totalLength) * 0.01);
  position_ = 0;
}

void RoomReverbNetwork::Process(const double* const* input, double* const* output, int count) noexcept {
  const size_t n = static_cast<size_t>(channels_);
  count = std::min(count, kBlockLength);
  for (int i = 0; i < count; ++i) {
    for (size_t c = 0; c < n; ++c) frame_[c] = input[c][i];
    for (DiffusionStep& step : steps_) step.Process(frame_.data());
    feedback_.Process(frame_.data(), delayed_.data());
    double envelope = 1.0;
    if (position_ >= totalLength_) {
      envelope = 0.0;
    } else if (fadeLength_ > 0 && position_ >= totalLength_ - fadeLength_) {
      envelope = std::max(0.0, static_cast<double>(totalLength_ - position_) / static_cast<double>(fadeLength_));
    }
    for (size_t c = 0; c < n; ++c) output[c][i] = (delayed_[c] * wetGain_ + input[c][i] * dryGain_) * envelope;
    ++position_;
  }
}

}  // namespace VELMOR
