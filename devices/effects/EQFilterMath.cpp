// Thread: any. See EQFilterMath.h.
#include "devices/effects/EQFilterMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VELMOR::EQMath {

// Turns a band's settings into coefficients and those into a magnitude. MakeFilterRecord takes one
// Q per section from SectionQs, whose output array must have room for them, and fills one set of
// coefficients for each; shelves and bells store only their settings. BandMagnitude evaluates
// those settings directly or multiplies the square roots of the section magnitudes. No state is
// kept between calls.
int SectionQs(int order, double q, double* out)
{
  if (order <= 1) {
    out[0] = q;
    return 1;
  }
  order = std::min(order, kMaxSections);
  double list[kMaxSections];
  int count = 0;
  const double pi = std::numbers::pi;
  // Order 4 starts at pi / 8 and steps by pi / 4, which gives 0.541 and 1.307; at Q 0.707 the
  // output is 0.541, 1.307, 0.541, 1.307.
  double offset = pi / (2.0 * order);
  if (order % 2 == 1) {
    list[count++] = 0.5;
    offset = pi / order;
  }
  for (int i = 0; i < order / 2; ++i)
    list[count++] = 1.0 / (2.0 * std::cos(i * pi / order + offset));
  // At the default Q of 0.707 the scale is 1 and the entries are the plain
  // Butterworth pole Qs.
  const double scale = q * 2.0 * std::cos(pi / 4.0);
  for (int i = 0; i < count; ++i)
    list[i] *= scale;
  // The list appended to itself: the sections of a band run through it twice
  // because each contributes only the square root of its magnitude.
  for (int k = 0; k < order; ++k)
    out[k] = list[k % count];
  return order;
}

FilterRecord MakeFilterRecord(double sampleRateHz, int type, double frequencyHz, double q, double gainDb, int order)
{
  FilterRecord r{};
  order = std::clamp(order, 0, kMaxSections);
  r.type = type;
  r.order = order;
  r.frequency = frequencyHz;
  r.Q = q;
  r.gain = gainDb;
  if (type == LowShelf || type == Bell || type == HighShelf) {
    r.closedForm = 1;
    return r;
  }
  // Such a record has no coefficients, and BandMagnitude answers 1 for it.
  if (type < 0 || type > Peaking || order == 0)
    return r;
  double qs[kMaxSections];
  SectionQs(order, q, qs);
  const double A = std::pow(10.0, gainDb / 40.0);
  const double w0 = 2.0 * std::numbers::pi * frequencyHz / sampleRateHz;
  const double cw = std::cos(w0);
  const double sw = std::sin(w0);
  for (int k = 0; k < order; ++k) {
    const double alpha = sw / (2.0 * qs[k]);
    r.a0[k] = 1.0 + alpha;
    r.a1[k] = -2.0 * cw;
    r.a2[k] = 1.0 - alpha;
    switch (type) {
    case LowPass:
      r.b0[k] = (1.0 - cw) / 2.0;
      r.b1[k] = 1.0 - cw;
      r.b2[k] = (1.0 - cw) / 2.0;
      break;
    case BandPass:
      r.b0[k] = alpha;
      r.b1[k] = 0.0;
      r.b2[k] = -alpha;
      break;
    case Notch:
      r.b0[k] = 1.0;
      r.b1[k] = -2.0 * cw;
      r.b2[k] = 1.0;
      break;
    case HighPass:
      r.b0[k] = (1.0 + cw) / 2.0;
      r.b1[k] = -(1.0 + cw);
      r.b2[k] = (1.0 + cw) / 2.0;
      break;
    case Peaking: {
      // For a cut, a / A equals the plain alpha, so the denominator does not depend on the gain.
      const double a = A < 1.0 ? alpha * A : alpha;
      r.b0[k] = 1.0 + a * A;
      r.b1[k] = -2.0 * cw;
      r.b2[k] = 1.0 - a * A;
      r.a0[k] = 1.0 + a / A;
      r.a2[k] = 1.0 - a / A;
      break;
    }
    default:
      break;
    }
  }
  return r;
}

namespace {

// The squared magnitude's polynomial in phi = sin^2(pi f / fs) of one
// coefficient triple.
double PowerPolynomial(double c0, double c1, double c2, double phi)
{
  // At phi = 0 this leaves the squared sum; at phi = 1, half the sample rate, it reduces to (c0 -
  // c1 + c2)^2.
  const double s = c0 + c1 + c2;
  return s * s - 4.0 * phi * (c0 * c1 + 4.0 * c0 * c2 + c1 * c2) + 16.0 * c0 * c2 * phi * phi;
}

double FromDb(double level)
{
  const double v = std::pow(10.0, level / 20.0);
  // Overflow is capped to keep the factor finite; minus infinity already gives 0 through pow.
  return std::isfinite(v) ? v : (level > 0.0 ? 1e300 : 0.0);
}

}  // namespace

double BandMagnitude(const FilterRecord* record, double hz, double sampleRateHz)
{
  if (!record)
    return 0.0;
  const FilterRecord& r = *record;
  const double f0 = r.frequency;
  const double order = r.order;
  switch (r.type) {
  case LowShelf: {
    // At f0 the power is 1, so the level is half the gain: 6 dB for a 12 dB shelf.
    const double level = r.gain / (1.0 + std::pow(hz / f0, 2.0 * order));
    return std::isfinite(level) ? FromDb(level) : 1.0;
  }
  case HighShelf: {
    const double level = r.gain / (1.0 + std::pow(f0 / hz, 2.0 * order));
    return std::isfinite(level) ? FromDb(level) : 1.0;
  }
  case Bell: {
    // The edges mirror each other around f0: 1000 Hz at Q 1 gives 1500 and 666.7 Hz. Since num is
    // den taken at f0, the level there is the full gain.
    const double fhRaw = f0 + f0 / (2.0 * r.Q);
    const double fl = std::clamp(f0 * f0 / fhRaw, 0.0, 25000.0);
    const double fh = std::clamp(fhRaw, 0.0, 25000.0);
    const double m = r.Q > 1.0 ? 2.0 * order * r.Q : 2.0 * order;
    const double num = 1.0 + std::pow(fl / f0, m) + std::pow(f0 / fh, m);
    const double den = 1.0 + std::pow(fl / hz, m) + std::pow(hz / fh, m);
    const double level = r.gain * num / den;
    return std::isfinite(level) ? FromDb(level) : 1.0;
  }
  case LowPass:
  case BandPass:
  case Notch:
  case HighPass:
  case Peaking: {
    const double s = std::sin(std::numbers::pi * hz / sampleRateHz);
    const double phi = s * s;
    // The limits keep the loop inside the coefficient arrays whatever order the record carries.
    const int sections = r.type == Peaking ? std::min(r.order, 1) : std::clamp(r.order, 0, kMaxSections);
    double result = 1.0;
    for (int k = 0; k < sections; ++k) {
      // A notch at its centre has N = 0: log10(0) is -inf and the section
      // contributes 0; rounding may leave N a hair below 0, which counts as 0.
      const double n = std::max(0.0, PowerPolynomial(r.b0[k], r.b1[k], r.b2[k], phi));
      const double d = PowerPolynomial(r.a0[k], r.a1[k], r.a2[k], phi);
      const double level = 10.0 * std::log10(n) - 10.0 * std::log10(d);
      // When n and d are both 0 the level is NaN and counts as silence.
      double u = std::isnan(level) ? 0.0 : FromDb(level);
      u = std::max(u, 0.0);
      // An order 2 low-pass at Q 0.707 has two sections of 0.707 at its frequency; their roots,
      // 0.841 each, multiply to 0.707, or -3 dB.
      result *= std::sqrt(u);
    }
    return result;
  }
  default:
    return 1.0;
  }
}

}  // namespace VELMOR::EQMath
