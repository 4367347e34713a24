// The magnitude of a second-order section. Thread: any (see BiquadMagnitude.h).
#include "devices/effects/BiquadMagnitude.h"

#include <cmath>

namespace VELMOR {

double BiquadMagnitude(double b0, double b1, double b2, double a1, double a2, double hz, double sampleRate) noexcept {
  const double w = 2.0 * 3.141592653589793 * hz / sampleRate;
  const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
  const double nr = b0 + b1 * c1 + b2 * c2, ni = b1 * s1 + b2 * s2;
  const double dr = 1.0 + a1 * c1 + a2 * c2, di = a1 * s1 + a2 * s2;
  return std::sqrt(nr * nr + ni * ni) / std::sqrt(dr * dr + di * di);
}

}  // namespace VELMOR
