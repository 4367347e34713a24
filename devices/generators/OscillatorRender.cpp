// The oscillator's signal core. Thread: render (see OscillatorRender.h).
#include "devices/generators/OscillatorRender.h"

#include <algorithm>
#include <cmath>

#include "devices/generators/TailFade.h"
#include "foundation/PolyMathPair.h"

namespace VELMOR {

OscillatorRender::OscillatorRender(const OscillatorSettings& settings, std::span<const double> pitchTable,
                                   OscillatorWave& wave, GeneratorLane morph, GeneratorLane mix)
    : mSettings(settings),
      mPitch(pitchTable),
      mWave(wave),
      mMorph(morph),
      mMix(mix),
      mBaseFrequency(settings.referenceFrequency / 32.0),
      mNoteSpan(settings.lastKeyNote + 1.0 - settings.startNote),
      mPerRate(settings.sampleRate > 0.0 && std::isfinite(settings.sampleRate) ? 1.0 / settings.sampleRate : 0.0) {
  mPartials.reserve(settings.harmonics.size());
  for (const Harmonic& harmonic : settings.harmonics) {
    if (harmonic.amplitude != 0.0) mPartials.emplace_back(harmonic.amplitude, std::exp2(harmonic.cents / 1200.0));
  }
}

double OscillatorRender::FrequencyAt(double v) const noexcept {
  const double note = mSettings.startNote + mNoteSpan * v - 0.5;
  return mBaseFrequency * std::exp2((note - 9.0) / 12.0);
}

void OscillatorRender::Exponents(long long first, int count, long long direction, double* out) const noexcept {
  using PolyMath::Pair;
  const long long last = static_cast<long long>(mPitch.size()) - 1;
  int k = 0;
  for (; k + 2 <= count; k += 2) {
    const double v0 = mPitch[static_cast<size_t>(std::clamp(first + direction * k, 0LL, last))];
    const double v1 = mPitch[static_cast<size_t>(std::clamp(first + direction * (k + 1), 0LL, last))];
    const Pair note = mSettings.startNote + mNoteSpan * Pair{v0, v1} - 0.5;
    PolyMath::StorePair(out + k, (note - 9.0) / 12.0);
  }
  for (; k < count; ++k) {
    const double v = mPitch[static_cast<size_t>(std::clamp(first + direction * k, 0LL, last))];
    const double note = mSettings.startNote + mNoteSpan * v - 0.5;
    out[k] = (note - 9.0) / 12.0;
  }
}

void OscillatorRender::Increments(long long first, int count, long long direction, double* out) noexcept {
  using PolyMath::Pair;
  // FrequencyAt's exponent for each sample, then its power of two.
  Exponents(first, count, direction, out);
  int k = 0;
  double lastPitch = mLastPitch, lastPower = mLastPower;
  for (; k < count; ++k) {
    // Flat stretches of the curve (and the tail) reuse the last power.
    if (out[k] != lastPitch) {
      lastPitch = out[k];
      lastPower = std::exp2(out[k]);
    }
    out[k] = mBaseFrequency * lastPower;
  }
  mLastPitch = lastPitch;
  mLastPower = lastPower;
  // The period, and its reciprocal; no rate (or no frequency) gives no
  // movement: the phase stays.
  const auto step = [&](double frequency) {
    const double period = mSettings.sampleRate / frequency;
    return period > 0.0 && std::isfinite(period) ? 1.0 / period : 0.0;
  };
  for (k = 0; k + 2 <= count; k += 2) {
    const Pair period = mSettings.sampleRate / PolyMath::LoadPair(out + k);
    const Pair usable = PolyMath::Select(period > 0.0, period, Pair{0.0, 0.0});
    // A period that is not finite (or not positive) gives 0.
    const PolyMath::PairBits finite = PolyMath::Abs(usable) < std::numeric_limits<double>::infinity();
    const PolyMath::PairBits use = (period > 0.0) & finite;
    const Pair reciprocal = 1.0 / PolyMath::Select(use, usable, Pair{1.0, 1.0});
    PolyMath::StorePair(out + k, PolyMath::Select(use, reciprocal, Pair{0.0, 0.0}));
  }
  for (; k < count; ++k) out[k] = step(out[k]);
}

void OscillatorRender::WalkedIncrements(long long first, int count, long long direction, double* out) noexcept {
  Exponents(first, count, direction, out);
  // The walk on the stack while it runs: `out` cannot then alias it, so its
  // state stays in registers.
  PolyMath::Exp2Walk power = mPower;
  const double base = mBaseFrequency, perRate = mPerRate;
  for (int k = 0; k < count; ++k) {
    const double increment = base * power.Next(out[k]) * perRate;
    // No rate (or no frequency) gives no movement: the phase stays.
    out[k] = increment > 0.0 && std::isfinite(increment) ? increment : 0.0;
  }
  mPower = power;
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
                                  const RenderStop& stop, std::span<const double> phases) {
  const bool forward = to >= from;
  const long long direction = forward ? 1 : -1;
  const long long count = (forward ? to - from : from - to) + 1;
  const double sign = mSettings.inverted ? -1.0 : 1.0;
  TailFade fade(mSettings.signalLength, mSettings.tailLength);
  double values[kBlockSamples];
  for (long long done = 0; done < count; done += kBlockSamples) {
    const int block = static_cast<int>(std::min<long long>(kBlockSamples, count - done));
    const long long first = from + direction * done;
    for (int k = 0; k < block; ++k) values[k] = phases[static_cast<size_t>(first + direction * k)];
    ValuesAt(first, block, forward, values);
    // Before the fade starts its gain is exactly 1.
    const bool faded = forward && fade.Fades(first + block - 1);
    for (int k = 0; k < block; ++k) {
      const long long j = first + direction * k;
      const double v = values[k];
      const double out = faded ? sign * fade.Next(j) * v : sign * v;
      left[static_cast<size_t>(j)] = out;
      right[static_cast<size_t>(j)] = out;
      if (RenderStopped(stop)) return false;
    }
  }
  return true;
}

std::pair<long long, long long> OscillatorRender::Extent(long long total) const noexcept {
  const long long n = std::max(mSettings.signalLength, 0);
  if (total <= 0 || n == 0) return {total, -1};
  const double at = static_cast<double>(n) * mSettings.phaseStart;
  const double clamped = at >= 0.0 ? std::min(at, static_cast<double>(n - 1)) : 0.0;  // NaN reads as 0
  return {total, std::min(static_cast<long long>(clamped), total - 1)};
}

void OscillatorRender::PhasesInto(long long total, std::vector<double>& phases, bool exact) {
  const auto [count, s] = Extent(total);
  if (s < 0 || mPitch.empty()) {
    phases.clear();
    return;
  }
  phases.resize(static_cast<size_t>(count));
  // Each pass runs from phase 0 at the phase-start sample: forwards through
  // the tail, then backwards to sample 0.
  double steps[kBlockSamples];
  const auto stepsOf = [&](long long first, int block, long long direction) {
    if (exact)
      Increments(first, block, direction, steps);
    else
      WalkedIncrements(first, block, direction, steps);
  };
  // Each pass walks its powers from a library value of its own.
  mPower = PolyMath::Exp2Walk();
  double phase = 0.0;
  for (long long j = s; j < count; j += kBlockSamples) {
    const int block = static_cast<int>(std::min<long long>(kBlockSamples, count - j));
    stepsOf(j, block, 1);
    for (int k = 0; k < block; ++k) {
      phases[static_cast<size_t>(j + k)] = phase;
      phase += steps[k];
    }
  }
  mPower = PolyMath::Exp2Walk();
  phase = 0.0;
  for (long long j = s; j >= 0; j -= kBlockSamples) {
    const int block = static_cast<int>(std::min<long long>(kBlockSamples, j + 1));
    stepsOf(j, block, -1);
    for (int k = 0; k < block; ++k) {
      phases[static_cast<size_t>(j - k)] = phase;
      phase -= steps[k];
    }
  }
}

bool OscillatorRender::Render(std::span<double> left, std::span<double> right, const RenderStop& stop) {
  const long long total =
      std::min({static_cast<long long>(std::max(mSettings.signalLength, 0)) + std::max(mSettings.tailLength, 0),
                static_cast<long long>(left.size()), static_cast<long long>(right.size())});
  std::vector<double> phases;
  PhasesInto(total, phases);
  return Render(left, right, stop, phases);
}

bool OscillatorRender::Render(std::span<double> left, std::span<double> right, const RenderStop& stop,
                              std::span<const double> phases) {
  const long long n = std::max(mSettings.signalLength, 0);
  const long long total =
      std::min({n + std::max(mSettings.tailLength, 0), static_cast<long long>(left.size()),
                static_cast<long long>(right.size())});
  if (n == 0 || phases.empty()) {
    // Nothing to read a pitch from: silence.
    std::fill_n(left.begin(), std::max(total, 0LL), 0.0);
    std::fill_n(right.begin(), std::max(total, 0LL), 0.0);
    return true;
  }
  if (total <= 0) return true;
  const long long s = Extent(total).second;
  if (static_cast<long long>(phases.size()) < total) return false;  // not made for these channels
  return RenderPass(s, total - 1, left, right, stop, phases) && RenderPass(s, 0, left, right, stop, phases);
}

}  // namespace VELMOR
