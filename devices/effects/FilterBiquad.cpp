// Cookbook sections and the keyboard axis. Thread: any (see FilterBiquad.h).
#include "devices/effects/FilterBiquad.h"

#include <algorithm>
#include <cmath>

#include "devices/effects/BiquadMagnitude.h"
#include "foundation/PolyMath.h"
#include "foundation/PolyMathPair.h"

namespace VELMOR {

double FilterBiquad::Angle(double sampleRate, double hz) noexcept { return 2.0 * 3.141592653589793 * hz / sampleRate; }

// Takes hz as given: the cap at 0.49 of the rate is applied by DesignRows, which walks its own
// sines and cosines and calls DesignAtAngle directly.
void FilterBiquad::Design(double sampleRate, int type, double hz, double q, double gainDb) noexcept {
  const double w0 = Angle(sampleRate, hz);
  DesignAtAngle(type, std::cos(w0), std::sin(w0), q, gainDb);
}

double FilterBiquad::MagnitudeAt(double hz, double sampleRate) const noexcept {
  return BiquadMagnitude(b0, b1, b2, a1, a2, hz, sampleRate);
}

double FilterKeyAxis::PositionToHz(double position) const noexcept {
  // Both end notes count, so 0..127 gives 128 keys.
  const double keys = lastNote + 1.0 - firstNote;
  // With the default axis, position 69.5 / 128 gives (69.5 - 0.5 - 9) / 12 = 5, and 440 / 32 * 2^5
  // = 440 Hz.
  return a4 / 32.0 * std::exp2((firstNote + position * keys - 0.5 - 9.0) / 12.0);
}

void FilterKeyAxis::PositionsToHz(std::span<double> positions) const noexcept {
  const double keys = lastNote + 1.0 - firstNote;
  // The exponents two at a time, then the walk along them.
  const size_t n = positions.size();
  double* p = positions.data();
  size_t i = 0;
  // Each slot holds a position, then its exponent, then its frequency, so the walk must come last.
  for (; i + 2 <= n; i += 2)
    PolyMath::StorePair(p + i, (firstNote + PolyMath::LoadPair(p + i) * keys - 0.5 - 9.0) / 12.0);
  // Takes the last position when the count is odd.
  for (; i < n; ++i) p[i] = (firstNote + p[i] * keys - 0.5 - 9.0) / 12.0;
  PolyMath::Exp2Walk power;
  for (i = 0; i < n; ++i) p[i] = a4 / 32.0 * power.Next(p[i]);
}

// Inverts PositionToHz without clamping: 440 Hz gives 69 / 128 + 0.5 / 128, and frequencies below
// the first key's lower edge give negative positions.
double FilterKeyAxis::HzToPosition(double hz) const noexcept {
  const double keys = lastNote + 1.0 - firstNote;
  return (12.0 * std::log2(hz / (a4 / 32.0)) + 9.0 - firstNote) / keys + 0.5 / keys;
}

}  // namespace VELMOR
