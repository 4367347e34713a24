// Which cycles of a sample become waves: a cycle is two neighbouring half
// cycles between three cut positions; cycles that are too short, run off the
// signal or are nearly silent are dropped, and at most a number of them are
// picked, spread evenly over the sound, at evenly spaced table positions.
// Thread: any (pure functions). Owns nothing.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace VELMOR {

using SampleCycle = std::array<double, 3>;  // start, middle, end (input positions)

// (cut[k-2], cut[k-1], cut[k]) for k = 2, 4, ... whose ceil(start) < floor(end),
// floor(end) inside the signal and whose peak over ceil(start) ... floor(end)
// is at least 0.005.
std::vector<SampleCycle> KeptCycles(const std::vector<double>& signal, const std::vector<double>& cuts);
// Indexes of the cycles taken when n are kept and at most `maxWaves` wanted.
std::vector<size_t> ChosenCycles(size_t n, int maxWaves);
// Whether the cycle's loudest value over ceil(start) ... floor(middle) is
// negative (the first of equal magnitudes counts).
bool StartsNegative(const std::vector<double>& signal, const SampleCycle& cycle);

}  // namespace VELMOR
