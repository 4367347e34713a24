// The saturator's curve and peak restore. Thread: any (see SaturatorCurve.h).
#include "devices/effects/SaturatorCurve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "devices/effects/IdenticalChannels.h"
#include "foundation/PolyMath.h"

namespace VELMOR {

namespace {

// sign(t) |t|^e with the sign taken from t's sign bit, so that |0|^0 = 1
// keeps the sign of a negative zero. e = 1 is exact without the power.
double SignedPower(double t, double e) noexcept {
  if (e == 1.0) return t;
  return std::copysign(std::pow(std::fabs(t), e), t);
}

void SaturateOne(std::vector<double>& x, size_t count, const EffectLane& drive, const EffectLane& pressure,
                 const EffectLane& shape) {
  float d = static_cast<float>(drive.value);
  float p = static_cast<float>(pressure.value);
  float s = static_cast<float>(shape.value);
  const bool constant = drive.Constant() && pressure.Constant() && shape.Constant();
  SaturatorSetting setting = SaturatorSetting::From(d, p, s);
  for (size_t i = 0; i < count; ++i) {
    if (!constant) {
      if (!drive.Constant()) d = static_cast<float>(drive.At(i));
      if (!pressure.Constant()) p = static_cast<float>(pressure.At(i));
      if (!shape.Constant()) s = static_cast<float>(shape.At(i));
      setting = SaturatorSetting::From(d, p, s);
    }
    x[i] = setting.Apply(x[i]);
  }
}

}  // namespace

SaturatorSetting SaturatorSetting::From(double drivePercent, double pressurePercent, double shapePercent) noexcept {
  SaturatorSetting s;
  const double d = drivePercent / 100.0;
  s.drive = 0.1 + 20.0 * d * d * d;
  s.exponent = 1.0 - shapePercent / 100.0;
  s.slope = ((100.0 - pressurePercent) / 100.0 - 1.0) * 0.5;
  s.norm = (s.slope + 1.0) * SignedPower(PolyMath::Tanh(s.drive), s.exponent);
  return s;
}

double SaturatorSetting::Apply(double x) const noexcept {
  // The polynomial tanh (within 4 units in the last place of the library's)
  // at half its cost; the norm above uses the same one, so 1 still gives 1.
  const double t = PolyMath::Tanh(drive * x);
  double m = slope * x + 1.0;
  if (x < 0.0) m = 2.0 - m;
  return m * SignedPower(t, exponent) / norm;
}

double SaturatorTransfer(double x, double a, double k, double p, double e) noexcept {
  const double u = k * std::tanh(a * x);
  double m = (p - 1.0) / 2.0 * x + 1.0;
  if (x < 0.0) m = 2.0 - m;
  return SignedPower(u, e) * m;
}

double StereoPeak(const std::vector<double>& left, const std::vector<double>& right) noexcept {
  const size_t n = std::min(left.size(), right.size());
  double peak = 0.0;
  for (size_t i = 0; i < n; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  return peak;
}

void SaturateChannels(std::vector<double>& left, std::vector<double>& right, const EffectLane& drive,
                      const EffectLane& pressure, const EffectLane& shape) {
  const size_t count = std::min(left.size(), right.size());
  const double inputPeak = StereoPeak(left, right);
  if (IdenticalChannels(left, right)) {
    SaturateOne(left, count, drive, pressure, shape);
    std::copy(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(count), right.begin());
  } else {
    SaturateOne(left, count, drive, pressure, shape);
    SaturateOne(right, count, drive, pressure, shape);
  }
  const double outputPeak = StereoPeak(left, right);
  if (outputPeak > 0.0) {
    const double restore = inputPeak / outputPeak;
    for (size_t i = 0; i < count; ++i) {
      left[i] *= restore;
      right[i] *= restore;
    }
  }
}

}  // namespace VELMOR
