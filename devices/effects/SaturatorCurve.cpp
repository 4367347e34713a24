// The saturator's curve and peak restore. Thread: any (see SaturatorCurve.h).
#include "devices/effects/SaturatorCurve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "devices/effects/IdenticalChannels.h"
#include "foundation/PolyMath.h"

namespace VELMOR {

namespace {

// Every sample through one setting, the curve inlined into the loop so that
// the arithmetic of neighbouring samples overlaps. Without a shape's power
// two samples at a time share their instructions where their tanh takes
// the same branch (the same values as one at a time).
[[gnu::noinline, gnu::flatten]] void ApplyToAll(double* x, size_t count, const SaturatorSetting& setting) noexcept {
  size_t i = 0;
  if (setting.exponent == 1.0) {
    for (; i + 2 <= count; i += 2) {
      const PolyMath::Pair v = PolyMath::LoadPair(x + i);
      if (PolyMath::TanhPairFits(setting.drive * v)) {
        PolyMath::StorePair(x + i, setting.ApplyPair(v));
      } else {
        x[i] = setting.Apply(x[i]);
        x[i + 1] = setting.Apply(x[i + 1]);
      }
    }
  }
  for (; i < count; ++i) x[i] = setting.Apply(x[i]);
}

void SaturateOne(std::vector<double>& x, size_t count, const EffectLane& drive, const EffectLane& pressure,
                 const EffectLane& shape) {
  float d = static_cast<float>(drive.value);
  float p = static_cast<float>(pressure.value);
  float s = static_cast<float>(shape.value);
  SaturatorSetting setting = SaturatorSetting::From(d, p, s);
  if (drive.Constant() && pressure.Constant() && shape.Constant()) {
    ApplyToAll(x.data(), count, setting);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    if (!drive.Constant()) d = static_cast<float>(drive.At(i));
    if (!pressure.Constant()) p = static_cast<float>(pressure.At(i));
    if (!shape.Constant()) s = static_cast<float>(shape.At(i));
    setting = SaturatorSetting::From(d, p, s);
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
  s.norm = (s.slope + 1.0) * SaturatorSetting::SignedPower(PolyMath::Tanh(s.drive), s.exponent);
  return s;
}

double SaturatorTransfer(double x, double a, double k, double p, double e) noexcept {
  const double u = k * std::tanh(a * x);
  double m = (p - 1.0) / 2.0 * x + 1.0;
  if (x < 0.0) m = 2.0 - m;
  return SaturatorSetting::SignedPower(u, e) * m;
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
