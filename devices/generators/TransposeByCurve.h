// The pitch device's processing core: shifts the pitch of one channel along a
// pitch table (one value per sample, 0 = minCents, 1 = maxCents) without
// changing its length or timing: a phase vocoder over the whole channel
// places its frames along a time axis the factors bend, and the output
// reads that bent signal back at the factors' pace (no delay is left). The
// sound's start and its clicks are kept as attacks (see the source).
// Thread: any (the render worker); each call owns its buffers and shares
// nothing but the FFT plans' process-wide cache. Owns nothing between calls.
#pragma once

#include <span>
#include <vector>

namespace VELMOR {

// The block of samples that shares one transpose factor.
inline constexpr int kTransposeStepSamples = 32;

// A new signal of exactly signal.size() samples, sample i shifted by the
// table's value near sample i (the mean over its 32-sample step, steps
// counted from sample 0; past the table's end its last value). Table values
// outside 0 ... 1 continue the line through minCents and maxCents. Every
// transposition from -4800 to +4800 cents renders; beyond that it is held at
// the nearer of the two (factors 1/16 ... 16). Samples before the first
// non-zero input sample and after the last are 0. An empty table returns the
// signal unchanged.
std::vector<double> TransposeByCurve(const std::vector<double>& signal, std::span<const double> pitchTable,
                                     double minCents, double maxCents);

// 2^(cents / 1200), computed as 2^((cents / 100) / 12).
double CentsToFactor(double cents) noexcept;

}  // namespace VELMOR
