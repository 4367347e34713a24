// Signals and measures the effect tests share: sines, the amplitude of one
// frequency in a stretch of signal, levels in decibels, finiteness.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace effect_signals {

inline std::vector<double> SineAt(size_t n, double hz, double rate, double amplitude = 0.5) {
  std::vector<double> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
  return out;
}

// Amplitude of the component at `hz` within [from, to) (a single-bin
// Fourier sum; the stretch should hold whole cycles or many of them).
inline double AmplitudeAt(const std::vector<double>& x, double hz, double rate, size_t from, size_t to) {
  double re = 0.0, im = 0.0;
  for (size_t i = from; i < to; ++i) {
    const double w = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
    re += x[i] * std::cos(w);
    im += x[i] * std::sin(w);
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(to - from);
}

inline double Decibels(double ratio) { return 20.0 * std::log10(ratio); }

inline double PeakOf(const std::vector<double>& x) {
  double m = 0.0;
  for (double v : x) m = std::max(m, std::fabs(v));
  return m;
}

inline double EnergyOf(const std::vector<double>& x, size_t from, size_t to) {
  double e = 0.0;
  for (size_t i = from; i < std::min(to, x.size()); ++i) e += x[i] * x[i];
  return e;
}

inline bool AllFinite(const std::vector<double>& x) {
  return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

inline std::vector<double> Noise(size_t n, unsigned seed, double amplitude = 0.5) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
  std::vector<double> out(n);
  for (double& v : out) v = uniform(generator);
  return out;
}

// A kick-like test signal: a sine falling from 200 to 50 Hz with a decay.
inline std::vector<double> Kick(size_t n, double rate) {
  std::vector<double> out(n);
  double phase = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += (50.0 + 150.0 * std::exp(-t * 20.0)) / rate;
    out[i] = 0.9 * std::sin(2.0 * std::numbers::pi * phase) * std::exp(-t * 4.0);
  }
  return out;
}

}  // namespace effect_signals
