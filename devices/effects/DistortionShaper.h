// The distortion's signal core: every sample is normalised by the peak of
// the half-wave it belongs to, mapped to a phase of a transfer wave
// (-1 -> 0, 0 -> 0.5, +1 -> 1), replaced by the wave's value there, blended
// with the clean sample by the amount (smoothstep) and scaled back by the
// peak. The wave comes from a lookup of (phase, table position) that the
// caller gives: the device's wave-table render copy.
// Thread: any (the render worker runs it on its own copies). Owns nothing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "devices/effects/EffectLane.h"

namespace VELMOR {

// The signed peak of the half-wave that holds each sample, visited in order.
// The first half-wave (the one x[0] starts) is tracked as a running peak;
// every later one is known whole when it starts (one look-ahead over its
// run), so each sample is read at most twice.
class HalfWavePeak {
 public:
  explicit HalfWavePeak(const std::vector<double>& x) : x_(x), peak_(x.empty() ? 0.0 : x[0]) {}
  // The peak for sample i; call with i = 0, 1, 2, ... in order.
  double At(size_t i) noexcept;

 private:
  const std::vector<double>& x_;
  double peak_;
};

// The phase at which a normalised sample u reads the wave: (u + 1) / 2,
// moved 1e-7 towards the middle so that the ends 0 and 1 are never read.
inline double DistortionPhase(double u) noexcept {
  double phase = (u + 1.0) * 0.5;
  phase += phase < 0.5 ? 1e-7 : -1e-7;
  if (phase < 0.0) phase += 1.0;
  return phase;
}

// Shapes `x` into `y` (resized to x's length). `morph` is the table
// position (a curve reads 1 - height, so the default curve at the top means
// position 0), `amount` 0..1. `waveAt(phase, position)` gives the wave's
// value. A sample whose half-wave is silent, or whose peak is too small to
// divide by, gives 0.
template <class WaveAt>
void ShapeChannel(const std::vector<double>& x, std::vector<double>& y, const EffectLane& morph,
                  const EffectLane& amount, WaveAt&& waveAt) {
  y.assign(x.size(), 0.0);
  HalfWavePeak peaks(x);
  for (size_t i = 0; i < x.size(); ++i) {
    const double p = peaks.At(i);
    const double k = 1.0 / std::fabs(p);
    if (p == 0.0 || !std::isfinite(k)) continue;
    const double u = k * x[i];
    const double w = waveAt(DistortionPhase(u), morph.At(i));
    const double c = std::clamp(amount.At(i), 0.0, 1.0);
    const double s = (3.0 - 2.0 * c) * c * c;
    y[i] = ((1.0 - s) * u + s * w) / k;
  }
}

}  // namespace VELMOR
