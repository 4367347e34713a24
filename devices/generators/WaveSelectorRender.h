// The wave selector's signal core: the cut of one cycle out of a designer
// chain's signal (optionally at its zero crossings), resampled to 2048
// values and turned to start at a zero crossing, and the periodic output
// that repeats a cycle table over the chain's length.
// Thread: render (on the designer chain's worker, from a snapshot taken on ui).
// Owns nothing.
#pragma once

#include <span>
#include <vector>

#include "devices/generators/GeneratorLane.h"

namespace VELMOR {

inline constexpr int kSelectedCycleLength = 2048;

// The zero crossings of x, ascending, as fractional sample positions. The
// stop test is asked after each pair; a stop gives an empty list.
std::vector<double> ZeroCrossings(std::span<const double> x, const RenderStop& stop);

// The crossing nearest to `at`; of two equally near, the earlier. `crossings`
// is ascending and not empty.
double NearestCrossing(const std::vector<double>& crossings, double at) noexcept;

// The cycle turned so that its zero crossing nearest index 0 (searched
// alternately forwards and backwards, taken as periodic) lies at index 0;
// unchanged when there is none within half the cycle.
std::vector<double> TurnToZeroCrossing(const std::vector<double>& cycle);

struct SelectedCycle {
  double cutStart = 0.0;  // where the cut began and ended, fractions of n
  double cutEnd = 0.0;
  bool cut = false;       // cutStart/cutEnd were set
  std::vector<double> cycle;  // 2048 values; empty when the cut held fewer than 2 samples
};

// Cuts the range waveStart .. waveEnd (fractions of n = x.size(), taken as
// they are: the caller keeps them within 0..1) out of x, at the nearest zero
// crossings when `atZeroCrossing`, and makes the cycle of it. A distortion's
// cycle loses 10 values at each end before its second resampling.
SelectedCycle SelectCycle(std::span<const double> x, double waveStart, double waveEnd, bool atZeroCrossing,
                          bool distortionOwner, const RenderStop& stop);

// n values: the table repeated with its period, table[0] at trunc(n / 4).
// All zeros for a table of 2 values or fewer, or n below 4.
std::vector<double> PeriodicOutput(const std::vector<double>& table, int n);

}  // namespace VELMOR
