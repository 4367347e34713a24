// Butterworth crossover sections and the three-band split. Thread: any (see ButterworthSplit.h).
#include "devices/effects/ButterworthSplit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "devices/effects/BiquadMagnitude.h"

namespace VELMOR {

// Splits a buffer into bands with second-order sections, each run forwards and then backwards so
// that the phase shifts cancel. SplitBand copies the input, then filters the copy in place with
// one or two freshly designed sections in turn. Design derives the coefficients from the tangent
// of the cut-off angle, and both bands above the lower crossover start with the same high-pass.
ButterworthSection ButterworthSection::Design(double cutoffHz, double sampleRate, bool lowPass) noexcept {
  const double f = std::min(std::max(cutoffHz, 0.0), kHighestCutoffShare * sampleRate);
  const double k = std::tan(3.141592653589793 * f / sampleRate);
  const double r = 1.41421356 * k;  // this rounding of the square root of 2, as the crossovers were tuned with
  const double k2 = k * k;
  const double n = 1.0 / (1.0 + r + k2);
  ButterworthSection s;
  if (lowPass) {
    s.b0 = k2 * n;
    s.b1 = 2.0 * s.b0;
    s.b2 = s.b0;
  } else {
    s.b0 = n;
    s.b1 = -2.0 * n;
    s.b2 = n;
  }
  // Both shapes share this denominator. At a quarter of the rate k is 1, so n is about 0.293, a1
  // about 0 and a2 about 0.172.
  s.a1 = 2.0 * (k2 - 1.0) * n;
  s.a2 = (1.0 - r + k2) * n;
  return s;
}

double ButterworthSection::Magnitude(double hz, double sampleRate) const noexcept {
  return BiquadMagnitude(b0, b1, b2, a1, a2, hz, sampleRate);
}

namespace {

// The states are local, so each pass starts from rest; step turns the running count into a buffer
// index and thereby sets the direction.
template <class Step>
void RunButterworthPass(std::vector<double>& buffer, const ButterworthSection& s, Step step) {
  double z1 = 0.0, z2 = 0.0;
  const size_t n = buffer.size();
  for (size_t k = 0; k < n; ++k) {
    double& x = buffer[step(k, n)];
    // x refers into the buffer and is overwritten below, while the states still need the input
    // value.
    const double in = x;
    const double y = s.b0 * in + z1;
    z1 = s.b1 * in + z2 - s.a1 * y;
    z2 = s.b2 * in - s.a2 * y;
    x = y;
  }
}

}  // namespace

void FilterForwardBackward(std::vector<double>& buffer, ButterworthSection section) {
  // Backwards over the buffer is the same arithmetic as forwards over the
  // reversed buffer, without the two reversals.
  RunButterworthPass(buffer, section, [](size_t k, size_t) { return k; });
  RunButterworthPass(buffer, section, [](size_t k, size_t n) { return n - 1 - k; });
}

void SplitBand(const std::vector<double>& input, int band, double crossoverA, double crossoverB,
               double sampleRate, std::vector<double>& output) {
  output.assign(input.begin(), input.end());
  const double low = std::min(crossoverA, crossoverB);
  const double high = std::max(crossoverA, crossoverB);
  switch (band) {
    case 0:
      FilterForwardBackward(output, ButterworthSection::Design(low, sampleRate, true));
      break;
    case 1:
      FilterForwardBackward(output, ButterworthSection::Design(low, sampleRate, false));
      FilterForwardBackward(output, ButterworthSection::Design(high, sampleRate, true));
      break;
    case 2:
      // Squared low-pass and high-pass magnitudes at one cut-off add up to 1 apart from rounding,
      // so mid and high must share this high-pass to complement the low band.
      FilterForwardBackward(output, ButterworthSection::Design(low, sampleRate, false));
      FilterForwardBackward(output, ButterworthSection::Design(high, sampleRate, false));
      break;
    default:
      break;
  }
}

}  // namespace VELMOR
