// The oscillator's signal core. Thread: render (see OscillatorRender.h).
#include "devices/generators/OscillatorRender.h"

#include <algorithm>
#include <cmath>

#include "devices/generators/TailFade.h"

namespace VELMOR {

OscillatorRender::OscillatorRender(const OscillatorSettings& settings, std::span<const double> pitchTable,
                                   OscillatorWave& wave, GeneratorLane morph, GeneratorLane mix)
    : mSettings(settings),
      mPitch(pitchTable),
      mWave(wave),
      mMorph(morph),
      mMix(mix),
      mBaseFrequency(settings.referenceFrequency / 32.0),
      mNoteSpan(settings.lastKeyNote + 1.0 - settings.startNote) {
  mPartials.reserve(settings.harmonics.size());
  for (const Harmonic& harmonic : settings.harmonics) {
    if (harmonic.amplitude != 0.0) mPartials.emplace_back(harmonic.amplitude, std::exp2(harmonic.cents / 1200.0));
  }
}

double OscillatorRender::FrequencyAt(double v) const noexcept {
  const double note = mSettings.startNote + mNoteSpan * v - 0.5;
  return mBaseFrequency * std::exp2((note - 9.0) / 12.0);
}

double OscillatorRender::IncrementAt(long long j) noexcept {
  const long long last = static_cast<long long>(mPitch.size()) - 1;
  const double v = mPitch[static_cast<size_t>(std::clamp(j, 0LL, last))];
  if (v != mLastPitch) {
    // Flat stretches of the curve (and the tail) reuse the last increment.
    mLastPitch = v;
    const double period = mSettings.sampleRate / FrequencyAt(v);
    // No rate (or no frequency) gives no movement: the phase stays.
    mIncrement = period > 0.0 && std::isfinite(period) ? 1.0 / period : 0.0;
  }
  return mIncrement;
}

double OscillatorRender::ValueAt(long long j, double phase, bool forward) {
  const double position = mMorph.Constant() ? mMorph.value : 1.0 - mMorph.Height(j);
  const double m = std::clamp(mMix.Constant() ? mMix.value / 100.0 : mMix.Height(j), 0.0, 1.0);
  const double g = (3.0 - 2.0 * m) * (m * m);
  // A weight of exactly 0 skips its reads: the wave alone, or the harmonics
  // alone, as the crossfade would give them.
  const bool needWave = g != 1.0;
  const double w = needWave ? mWave.Value(phase, position, forward) : 0.0;
  double sum = 0.0;
  if (g != 0.0) {
    for (const auto& [amplitude, ratio] : mPartials) {
      const double h = ratio == 1.0 && needWave ? w : mWave.Value(phase * ratio, position, forward);
      sum += amplitude * h;
    }
  }
  return (1.0 - g) * w + g * sum;
}

void OscillatorRender::ValuesAt(long long first, int count, bool forward, double* values) {
  const long long direction = forward ? 1 : -1;
  // With both lanes constant and one read per sample (the wave alone, or
  // the harmonics alone with a single partial), the wave reads the block at
  // once, in the same order and with the same arithmetic as ValueAt.
  if (mMorph.Constant() && mMix.Constant()) {
    const double m = std::clamp(mMix.value / 100.0, 0.0, 1.0);
    const double g = (3.0 - 2.0 * m) * (m * m);
    if (g == 0.0 || (g == 1.0 && mPartials.size() == 1)) {
      const double ratio = g == 0.0 ? 1.0 : mPartials.front().second;
      mWave.Values(values, ratio, count, mMorph.value, forward, values);
      if (g == 0.0) {
        for (int k = 0; k < count; ++k) values[k] = (1.0 - g) * values[k] + g * 0.0;
      } else {
        const double amplitude = mPartials.front().first;
        for (int k = 0; k < count; ++k) values[k] = (1.0 - g) * 0.0 + g * (0.0 + amplitude * values[k]);
      }
      return;
    }
  }
  for (int k = 0; k < count; ++k) values[k] = ValueAt(first + direction * k, values[k], forward);
}

bool OscillatorRender::RenderPass(long long from, long long to, std::span<double> left, std::span<double> right,
                                  const RenderStop& stop) {
  const bool forward = to >= from;
  const long long direction = forward ? 1 : -1;
  const long long count = (forward ? to - from : from - to) + 1;
  const double sign = mSettings.inverted ? -1.0 : 1.0;
  TailFade fade(mSettings.signalLength, mSettings.tailLength);
  double values[kBlockSamples];
  double phase = 0.0;
  for (long long done = 0; done < count; done += kBlockSamples) {
    const int block = static_cast<int>(std::min<long long>(kBlockSamples, count - done));
    const long long first = from + direction * done;
    for (int k = 0; k < block; ++k) {
      values[k] = phase;
      const double increment = IncrementAt(first + direction * k);
      phase = forward ? phase + increment : phase - increment;
    }
    ValuesAt(first, block, forward, values);
    for (int k = 0; k < block; ++k) {
      const long long j = first + direction * k;
      const double v = values[k];
      const double out = forward ? sign * fade.Next(j) * v : sign * v;
      left[static_cast<size_t>(j)] = out;
      right[static_cast<size_t>(j)] = out;
      if (RenderStopped(stop)) return false;
    }
  }
  return true;
}

bool OscillatorRender::Render(std::span<double> left, std::span<double> right, const RenderStop& stop) {
  const long long n = std::max(mSettings.signalLength, 0);
  const long long total =
      std::min({n + std::max(mSettings.tailLength, 0), static_cast<long long>(left.size()),
                static_cast<long long>(right.size())});
  if (n == 0 || mPitch.empty()) {
    // Nothing to read a pitch from: silence.
    std::fill_n(left.begin(), total, 0.0);
    std::fill_n(right.begin(), total, 0.0);
    return true;
  }
  if (total <= 0) return true;

  const double at = static_cast<double>(n) * mSettings.phaseStart;
  const double clamped = at >= 0.0 ? std::min(at, static_cast<double>(n - 1)) : 0.0;  // NaN reads as 0
  const long long s = std::min(static_cast<long long>(clamped), total - 1);
  return RenderPass(s, total - 1, left, right, stop) && RenderPass(s, 0, left, right, stop);
}

}  // namespace VELMOR
