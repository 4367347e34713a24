// Measures of what a pitch shift does to a kick's first milliseconds, taken
// against the truth (the same oscillator rendered at the shifted pitch): the
// step at the onset and the sign of the first swing, the pitch and level of
// every period against the truth's phase and amplitude, and a click's length
// and pre-echo in the band above 1.5 kHz.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "tests/devices/generators/SignalMeasures.h"

namespace attack_measures {

// The largest change from one sample to the next within the first `samples`
// (silence before the signal), against `peak` (by default the signal's).
inline double OnsetStep(const std::vector<double>& x, size_t samples, double peak = -1.0) {
  if (peak < 0.0) peak = signal_measures::MaxAbs(x);
  double step = 0.0;
  for (size_t i = 0; i < samples && i < x.size(); ++i)
    step = std::max(step, std::fabs(x[i] - (i > 0 ? x[i - 1] : 0.0)));
  return peak > 0.0 ? step / peak : 0.0;
}

// The sign of the first swing: of the first sample that reaches a tenth of
// the peak (0 for silence).
inline int FirstSwingSign(const std::vector<double>& x) {
  const double peak = signal_measures::MaxAbs(x);
  for (double v : x)
    if (peak > 0.0 && std::fabs(v) >= 0.1 * peak) return v > 0.0 ? 1 : -1;
  return 0;
}

// The signal's RMS frequency over [from, to), in radians per sample: the RMS
// of its first difference over its own RMS (each partial counts by its
// power).
inline double RmsFrequency(const std::vector<double>& x, size_t from, size_t to) {
  double change = 0.0, power = 0.0;
  for (size_t i = std::max<size_t>(from, 1); i < to && i < x.size(); ++i) {
    change += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    power += x[i] * x[i];
  }
  return power > 0.0 ? std::sqrt(change / power) : 0.0;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// A value of a per-sample table at a fractional position (linear).
inline double Between(const std::vector<double>& table, double at) {
  const double clamped = std::clamp(at, 0.0, static_cast<double>(table.size() - 1));
  const size_t i = std::min(table.size() - 2, static_cast<size_t>(clamped));
  const double t = clamped - static_cast<double>(i);
  return table[i] + t * (table[i + 1] - table[i]);
}

// One period of a shifted oscillator between two upward crossings, against
// the truth: `cents` is how far its frequency lies from the truth's over the
// same stretch (the truth's phase in cycles gone by), `decibels` how far its
// amplitude (sqrt 2 times its RMS) lies from the truth's at its middle.
struct Period {
  double middle = 0.0;
  double cents = 0.0;
  double decibels = 0.0;
};

inline std::vector<Period> Periods(const std::vector<double>& out, const std::vector<double>& truthCycles,
                                   const std::vector<double>& truthAmplitude, size_t from, size_t to) {
  const std::vector<double> at = signal_measures::FineUpCrossings(out, from, to);
  std::vector<Period> periods;
  for (size_t k = 1; k < at.size(); ++k) {
    const double cycles = Between(truthCycles, at[k]) - Between(truthCycles, at[k - 1]);
    const size_t a = static_cast<size_t>(std::ceil(at[k - 1])), b = static_cast<size_t>(std::ceil(at[k]));
    const double amplitude = std::sqrt(2.0) * signal_measures::Rms(out, a, b);
    const double middle = 0.5 * (at[k - 1] + at[k]);
    periods.push_back(
        {middle, -1200.0 * std::log2(cycles), 20.0 * std::log10(amplitude / Between(truthAmplitude, middle))});
  }
  return periods;
}

// The band above 1.5 kHz at 48 kHz: a causal fourth-order Butterworth
// high-pass (two biquads), so that nothing of a click reaches before it.
inline std::vector<double> HighBand(const std::vector<double>& x) {
  constexpr double kPi = 3.14159265358979323846;
  const double w = 2.0 * kPi * 1500.0 / 48000.0;
  std::vector<double> y = x;
  for (double q : {0.54119610014619698, 1.3065629648763766}) {
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w), a0 = 1.0 + alpha;
    const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
    const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (double& v : y) {
      const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = v;
      y2 = y1;
      y1 = out;
      v = out;
    }
  }
  return y;
}

// RMS over the 0.5 ms (24 samples at 48 kHz) around every sample.
inline std::vector<double> Envelope(const std::vector<double>& x) {
  constexpr size_t kHalf = 12;
  std::vector<double> env(x.size());
  for (size_t i = 0; i < x.size(); ++i)
    env[i] = signal_measures::Rms(x, i > kHalf ? i - kHalf : 0, std::min(x.size(), i + kHalf));
  return env;
}

// How long an envelope stays within 20 dB of its peak inside [from, to):
// from the first sample that reaches a tenth of the peak to the last one,
// in samples.
inline double SpanAboveTenth(const std::vector<double>& env, size_t from, size_t to) {
  const double peak =
      *std::max_element(env.begin() + static_cast<std::ptrdiff_t>(from), env.begin() + static_cast<std::ptrdiff_t>(to));
  size_t first = to, last = from;
  for (size_t i = from; i < to; ++i) {
    if (env[i] < 0.1 * peak) continue;
    first = std::min(first, i);
    last = i;
  }
  return first < to ? static_cast<double>(last - first + 1) : 0.0;
}

// The loudest the envelope gets in [from, to) against its peak in
// [peakFrom, peakTo), in dB.
inline double LevelBeforeDb(const std::vector<double>& env, size_t from, size_t to, size_t peakFrom, size_t peakTo) {
  const double before =
      *std::max_element(env.begin() + static_cast<std::ptrdiff_t>(from), env.begin() + static_cast<std::ptrdiff_t>(to));
  const double peak = *std::max_element(env.begin() + static_cast<std::ptrdiff_t>(peakFrom),
                                        env.begin() + static_cast<std::ptrdiff_t>(peakTo));
  return 20.0 * std::log10(std::max(before, 1e-300) / peak);
}

}  // namespace attack_measures
