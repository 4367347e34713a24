// The pitch device's processing core: shifts the pitch of one channel along a
// pitch table (one value per sample, 0 = minCents, 1 = maxCents) without
// changing its length or timing.
// Thread: any (the render worker); each call owns its pitch shifter and
// buffers and shares nothing. Owns nothing between calls.
#pragma once

#include <span>
#include <vector>

namespace VELMOR {

// The transposer's settings: the shifter's interval and the block of samples
// that shares one transpose factor. Its block (fixed delay) is 4096 samples,
// longer for tables that reach below -1200 cents
// (PitchShifter::BlockSamplesFor).
inline constexpr int kTransposeIntervalSamples = 1024;
inline constexpr int kTransposeStepSamples = 32;

// A new signal of exactly signal.size() samples, sample i shifted by the
// table's value near sample i (the mean over a 32-sample step; past the
// table's end its last value). Table values outside 0 ... 1 continue the line
// through minCents and maxCents. Every transposition from -4800 to +4800
// cents renders; beyond that it is held at the nearer of the two (the pitch
// shifter's factor range 1/16 ... 16). An empty table returns the signal
// unchanged.
std::vector<double> TransposeByCurve(const std::vector<double>& signal, std::span<const double> pitchTable,
                                     double minCents, double maxCents);

// 2^(cents / 1200), computed as 2^((cents / 100) / 12).
double CentsToFactor(double cents) noexcept;

}  // namespace VELMOR
