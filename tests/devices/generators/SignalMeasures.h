// Measures the signal tests share: sines, levels, periods from zero
// crossings, and where a period change happens.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace signal_measures {

inline std::vector<double> Sine(size_t n, double period, double amplitude = 0.5) {
  std::vector<double> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = amplitude * std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / period);
  return out;
}

inline double Rms(const std::vector<double>& x, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += x[i] * x[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

inline double MaxAbs(const std::vector<double>& x) {
  double m = 0.0;
  for (double v : x) m = std::max(m, std::fabs(v));
  return m;
}

// Upward zero crossings (a sample below 0 followed by one at or above 0).
inline std::vector<size_t> UpCrossings(const std::vector<double>& x, size_t from, size_t to) {
  std::vector<size_t> at;
  for (size_t i = std::max<size_t>(from, 1); i < to && i < x.size(); ++i) {
    if (x[i - 1] < 0.0 && x[i] >= 0.0) at.push_back(i);
  }
  return at;
}

// Mean period over [from, to) from the first to the last upward crossing.
inline double MeanPeriod(const std::vector<double>& x, size_t from, size_t to) {
  const std::vector<size_t> at = UpCrossings(x, from, to);
  if (at.size() < 2) return 0.0;
  return static_cast<double>(at.back() - at.front()) / static_cast<double>(at.size() - 1);
}

// Where a sine's period falls below `threshold` for good within [from, to):
// the end of the last period longer than it; 0 when none is.
inline size_t EndOfLongPeriods(const std::vector<double>& x, size_t from, size_t to, double threshold) {
  const std::vector<size_t> at = UpCrossings(x, from, to);
  size_t last = 0;
  for (size_t k = 1; k < at.size(); ++k) {
    if (static_cast<double>(at[k] - at[k - 1]) > threshold) last = at[k];
  }
  return last;
}

// Upward zero crossings placed between their two samples by linear
// interpolation.
inline std::vector<double> FineUpCrossings(const std::vector<double>& x, size_t from, size_t to) {
  std::vector<double> at;
  for (size_t i = std::max<size_t>(from, 1); i < to && i < x.size(); ++i) {
    if (x[i - 1] < 0.0 && x[i] >= 0.0) at.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
  }
  return at;
}

// One measured period of a shifted sine against the factor it should have:
// `cents` is how far the measured frequency lies from the frequency that the
// factor (integrated over the period) gives.
struct PeriodError {
  double from = 0.0;
  double to = 0.0;
  double cents = 0.0;
};

// Every period of `out` between upward crossings within [from, to), for a
// sine of period `inputPeriod` that was shifted by factorAt(sample).
template <typename FactorAt>
std::vector<PeriodError> PeriodErrors(const std::vector<double>& out, size_t from, size_t to, double inputPeriod,
                                      FactorAt factorAt) {
  const std::vector<double> at = FineUpCrossings(out, from, to);
  std::vector<PeriodError> errors;
  for (size_t k = 1; k < at.size(); ++k) {
    constexpr int kSteps = 64;
    const double step = (at[k] - at[k - 1]) / kSteps;
    double cycles = 0.0;
    for (int s = 0; s < kSteps; ++s) cycles += factorAt(at[k - 1] + (s + 0.5) * step) * step / inputPeriod;
    errors.push_back({at[k - 1], at[k], -1200.0 * std::log2(cycles)});
  }
  return errors;
}

}  // namespace signal_measures
