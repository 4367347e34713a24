// The saturator's curve and peak restore. Thread: any (see SaturatorCurve.h).
#include "devices/effects/SaturatorCurve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "devices/effects/IdenticalChannels.h"
#include "foundation/CpuFeatures.h"
#include "foundation/PolyMath.h"
#include "foundation/PolyMathQuad.h"

namespace VELMOR {

namespace {

// The larger of a peak and a magnitude; a NaN magnitude leaves the peak.
inline double Larger(double peak, double magnitude) noexcept { return peak < magnitude ? magnitude : peak; }
inline PolyMath::Pair Larger(PolyMath::Pair peak, PolyMath::Pair magnitude) noexcept {
  return PolyMath::Select(peak < magnitude, magnitude, peak);
}
inline double LargerLane(PolyMath::Pair peak) noexcept { return Larger(peak[0], peak[1]); }

// The largest magnitude of x[0 .. count), two samples at a time.
double PeakOf(const double* x, size_t count) noexcept {
  PolyMath::Pair peak{0.0, 0.0};
  size_t i = 0;
  for (; i + 2 <= count; i += 2) peak = Larger(peak, PolyMath::Abs(PolyMath::LoadPair(x + i)));
  double last = LargerLane(peak);
  for (; i < count; ++i) last = Larger(last, std::fabs(x[i]));
  return last;
}

// ApplyToAll's pair loop four samples at a time (AVX2, exponent 1): the
// shaped samples' peak on the way; returns how many it took.
[[gnu::target("avx2"), gnu::noinline]] size_t ApplyFour(double* x, size_t count, const SaturatorSetting& given,
                                                        double& peakOut) noexcept {
  using PolyMath::Quad;
  const SaturatorSetting setting = given;
  Quad peak = PolyMath::Splat(0.0);
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const Quad v = PolyMath::LoadQuad(x + i);
    Quad y;
    if (PolyMath::TanhQuadFits(setting.drive * v)) {
      // SaturatorSetting::ApplyPair's steps.
      const Quad t = PolyMath::TanhQuad(setting.drive * v);
      const Quad m = setting.slope * v + 1.0;
      y = PolyMath::Select(v < 0.0, 2.0 - m, m) * t / setting.norm;
    } else {
      y = Quad{setting.Apply(v[0]), setting.Apply(v[1]), setting.Apply(v[2]), setting.Apply(v[3])};
    }
    PolyMath::StoreQuad(x + i, y);
    const Quad magnitude = PolyMath::Abs(y);
    peak = PolyMath::Select(peak < magnitude, magnitude, peak);
  }
  peakOut = Larger(Larger(peak[0], peak[1]), Larger(peak[2], peak[3]));
  return i;
}

// Every sample through one setting, the curve inlined into the loop so that
// the arithmetic of neighbouring samples overlap. Without a shape's power
// two samples at a time share their instructions where their tanh takes
// the same branch (the same values as one at a time). The peak of the
// shaped samples is taken on the way.
[[gnu::noinline, gnu::flatten]] double ApplyToAll(double* x, size_t count, const SaturatorSetting& given) noexcept {
  // A copy on the stack: the samples written cannot alias it, so its
  // numbers stay in registers.
  const SaturatorSetting setting = given;
  size_t i = 0;
  PolyMath::Pair peak{0.0, 0.0};
  if (setting.exponent == 1.0 && CpuHasAvx2()) {
    double fourPeak = 0.0;
    i = ApplyFour(x, count, setting, fourPeak);
    peak = PolyMath::Pair{fourPeak, fourPeak};
  }
  if (setting.exponent == 1.0) {
    for (; i + 2 <= count; i += 2) {
      const PolyMath::Pair v = PolyMath::LoadPair(x + i);
      PolyMath::Pair y;
      if (PolyMath::TanhPairFits(setting.drive * v)) {
        y = setting.ApplyPair(v);
      } else {
        y = PolyMath::Pair{setting.Apply(v[0]), setting.Apply(v[1])};
      }
      PolyMath::StorePair(x + i, y);
      peak = Larger(peak, PolyMath::Abs(y));
    }
  }
  double last = LargerLane(peak);
  for (; i < count; ++i) {
    x[i] = setting.Apply(x[i]);
    last = Larger(last, std::fabs(x[i]));
  }
  return last;
}

// Shapes x[0 .. count) and gives the shaped samples' peak.
double SaturateOne(std::vector<double>& x, size_t count, const EffectLane& drive, const EffectLane& pressure,
                   const EffectLane& shape) {
  float d = static_cast<float>(drive.value);
  float p = static_cast<float>(pressure.value);
  float s = static_cast<float>(shape.value);
  SaturatorSetting setting = SaturatorSetting::From(d, p, s);
  if (drive.Constant() && pressure.Constant() && shape.Constant()) return ApplyToAll(x.data(), count, setting);
  double peak = 0.0;
  for (size_t i = 0; i < count; ++i) {
    if (!drive.Constant()) d = static_cast<float>(drive.At(i));
    if (!pressure.Constant()) p = static_cast<float>(pressure.At(i));
    if (!shape.Constant()) s = static_cast<float>(shape.At(i));
    setting = SaturatorSetting::From(d, p, s);
    x[i] = setting.Apply(x[i]);
    peak = Larger(peak, std::fabs(x[i]));
  }
  return peak;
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
  return Larger(PeakOf(left.data(), n), PeakOf(right.data(), n));
}

void SaturateChannels(std::vector<double>& left, std::vector<double>& right, const EffectLane& drive,
                      const EffectLane& pressure, const EffectLane& shape) {
  const size_t count = std::min(left.size(), right.size());
  const bool identical = IdenticalChannels(left, right);
  const double inputPeak = identical ? PeakOf(left.data(), count) : StereoPeak(left, right);
  double outputPeak = SaturateOne(left, count, drive, pressure, shape);
  if (identical) {
    std::copy(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(count), right.begin());
  } else {
    outputPeak = Larger(outputPeak, SaturateOne(right, count, drive, pressure, shape));
  }
  if (outputPeak > 0.0) {
    const double restore = inputPeak / outputPeak;
    for (size_t i = 0; i < count; ++i) {
      left[i] *= restore;
      right[i] *= restore;
    }
  }
}

}  // namespace VELMOR
