// Cookbook sections and the keyboard axis. Thread: any (see FilterBiquad.h).
#include "devices/effects/FilterBiquad.h"

#include <algorithm>
#include <cmath>

#include "devices/effects/BiquadMagnitude.h"
#include "foundation/PolyMath.h"

namespace VELMOR {

double FilterBiquad::Angle(double sampleRate, double hz) noexcept { return 2.0 * 3.141592653589793 * hz / sampleRate; }

void FilterBiquad::Design(double sampleRate, int type, double hz, double q, double gainDb) noexcept {
  const double w0 = Angle(sampleRate, hz);
  DesignAtAngle(type, std::cos(w0), std::sin(w0), q, gainDb);
}

void FilterBiquad::DesignAtAngle(int type, double cw, double sw, double q, double gainDb) noexcept {
  const double alpha = sw / (2.0 * q);
  double nb0 = 1.0, nb1 = 0.0, nb2 = 0.0, na0 = 1.0, na1 = 0.0, na2 = 0.0;
  switch (static_cast<FilterType>(std::clamp(type, 0, kFilterTypeCount - 1))) {
    case FilterType::LowPass:
      nb0 = (1.0 - cw) / 2.0, nb1 = 1.0 - cw, nb2 = (1.0 - cw) / 2.0;
      na0 = 1.0 + alpha, na1 = -2.0 * cw, na2 = 1.0 - alpha;
      break;
    case FilterType::HighPass:
      nb0 = (1.0 + cw) / 2.0, nb1 = -(1.0 + cw), nb2 = (1.0 + cw) / 2.0;
      na0 = 1.0 + alpha, na1 = -2.0 * cw, na2 = 1.0 - alpha;
      break;
    case FilterType::BandPass:
      nb0 = alpha, nb1 = 0.0, nb2 = -alpha;
      na0 = 1.0 + alpha, na1 = -2.0 * cw, na2 = 1.0 - alpha;
      break;
    case FilterType::Notch:
      nb0 = 1.0, nb1 = -2.0 * cw, nb2 = 1.0;
      na0 = 1.0 + alpha, na1 = -2.0 * cw, na2 = 1.0 - alpha;
      break;
    case FilterType::Peak: {
      const double a = std::pow(10.0, gainDb / 40.0);
      nb0 = 1.0 + alpha * a, nb1 = -2.0 * cw, nb2 = 1.0 - alpha * a;
      na0 = 1.0 + alpha / a, na1 = -2.0 * cw, na2 = 1.0 - alpha / a;
      break;
    }
    case FilterType::LowShelf: {
      const double a = std::pow(10.0, gainDb / 40.0);
      const double beta = std::sqrt(2.0 * a) * sw;
      nb0 = a * ((a + 1.0) - (a - 1.0) * cw + beta);
      nb1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cw);
      nb2 = a * ((a + 1.0) - (a - 1.0) * cw - beta);
      na0 = (a + 1.0) + (a - 1.0) * cw + beta;
      na1 = -2.0 * ((a - 1.0) + (a + 1.0) * cw);
      na2 = (a + 1.0) + (a - 1.0) * cw - beta;
      break;
    }
    case FilterType::HighShelf: {
      const double a = std::pow(10.0, gainDb / 40.0);
      const double beta = std::sqrt(2.0 * a) * sw;
      nb0 = a * ((a + 1.0) + (a - 1.0) * cw + beta);
      nb1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cw);
      nb2 = a * ((a + 1.0) + (a - 1.0) * cw - beta);
      na0 = (a + 1.0) - (a - 1.0) * cw + beta;
      na1 = 2.0 * ((a - 1.0) - (a + 1.0) * cw);
      na2 = (a + 1.0) - (a - 1.0) * cw - beta;
      break;
    }
  }
  // One quotient and five products, each within a rounding step of the
  // quotient it replaces.
  const double perA0 = 1.0 / na0;
  a0 = na0;
  a1 = na1 * perA0;
  a2 = na2 * perA0;
  b0 = nb0 * perA0;
  b1 = nb1 * perA0;
  b2 = nb2 * perA0;
}

double FilterBiquad::MagnitudeAt(double hz, double sampleRate) const noexcept {
  return BiquadMagnitude(b0, b1, b2, a1, a2, hz, sampleRate);
}

double FilterKeyAxis::PositionToHz(double position) const noexcept {
  const double keys = lastNote + 1.0 - firstNote;
  return a4 / 32.0 * std::exp2((firstNote + position * keys - 0.5 - 9.0) / 12.0);
}

void FilterKeyAxis::PositionsToHz(std::span<double> positions) const noexcept {
  const double keys = lastNote + 1.0 - firstNote;
  PolyMath::Exp2Walk power;
  for (double& p : positions) p = a4 / 32.0 * power.Next((firstNote + p * keys - 0.5 - 9.0) / 12.0);
}

double FilterKeyAxis::HzToPosition(double hz) const noexcept {
  const double keys = lastNote + 1.0 - firstNote;
  return (12.0 * std::log2(hz / (a4 / 32.0)) + 9.0 - firstNote) / keys + 0.5 / keys;
}

}  // namespace VELMOR
