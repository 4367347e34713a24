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

std::pair<double, double> OscillatorRender::RenderSample(long long j, double phase, bool forward) {
  const long long last = static_cast<long long>(mPitch.size()) - 1;
  const double v = mPitch[static_cast<size_t>(std::clamp(j, 0LL, last))];
  if (v != mLastPitch) {
    // Flat stretches of the curve (and the tail) reuse the last increment.
    mLastPitch = v;
    const double period = mSettings.sampleRate / FrequencyAt(v);
    // No rate (or no frequency) gives no movement: the phase stays.
    mIncrement = period > 0.0 && std::isfinite(period) ? 1.0 / period : 0.0;
  }
  const double next = forward ? phase + mIncrement : phase - mIncrement;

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
  return {(1.0 - g) * w + g * sum, next};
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
  const double sign = mSettings.inverted ? -1.0 : 1.0;

  TailFade fade(mSettings.signalLength, mSettings.tailLength);
  double phase = 0.0;
  for (long long j = s; j < total; ++j) {
    const auto [v, next] = RenderSample(j, phase, true);
    phase = next;
    const double out = sign * fade.Next(j) * v;
    left[static_cast<size_t>(j)] = out;
    right[static_cast<size_t>(j)] = out;
    if (RenderStopped(stop)) return false;
  }
  phase = 0.0;
  for (long long j = s; j >= 0; --j) {
    const auto [v, next] = RenderSample(j, phase, false);
    phase = next;
    const double out = sign * v;
    left[static_cast<size_t>(j)] = out;
    right[static_cast<size_t>(j)] = out;
    if (RenderStopped(stop)) return false;
  }
  return true;
}

}  // namespace VELMOR
