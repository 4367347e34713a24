// The saturator's signal core: a normalised hyperbolic-tangent curve with a
// drive (steepness), a pressure (level-dependent gain) and a shape
// (exponent), followed by a peak restore that gives the processed buffers
// the input's peak. Also the curve of the saturator's transfer view.
// Thread: any (pure functions; the render worker runs them). Owns nothing.
#pragma once

#include <cmath>
#include <vector>

#include "devices/effects/EffectLane.h"
#include "foundation/PolyMath.h"
#include "foundation/PolyMathPair.h"

namespace VELMOR {

// Per-sample constants of the curve for one set of lane values.
struct SaturatorSetting {
  double drive = 0.1;     // tanh multiplier a = 0.1 + 20 (Drive / 100)^3
  double exponent = 1.0;  // e = 1 - Shape / 100 (2 down to 0)
  double slope = 0.0;     // g = -Pressure / 200: the level-dependent gain
  double norm = 1.0;      // (g + 1) x sign(tanh a) |tanh a|^e: maps 1 to 1

  // From lane values in percent (Drive 0..100, Pressure and Shape -100..100).
  static SaturatorSetting From(double drivePercent, double pressurePercent, double shapePercent) noexcept;
  // The curve at x before the peak restore: 1 gives 1 and -1 gives -1.
  // Inline: the render applies it to every sample.
  double Apply(double x) const noexcept {
    // The polynomial tanh (within 4 units in the last place of the
    // library's) at half its cost; the norm uses the same one, so 1 still
    // gives 1.
    const double t = PolyMath::Tanh(drive * x);
    double m = slope * x + 1.0;
    if (x < 0.0) m = 2.0 - m;
    return m * SignedPower(t, exponent) / norm;
  }
  // Apply for both lanes of a pair, for exponent 1 and a pair whose
  // drive x x passes PolyMath::TanhPairFits.
  PolyMath::Pair ApplyPair(PolyMath::Pair x) const noexcept {
    const PolyMath::Pair t = PolyMath::TanhPair(drive * x);
    const PolyMath::Pair m = slope * x + 1.0;
    return PolyMath::Select(x < 0.0, 2.0 - m, m) * t / norm;
  }

  // sign(t) |t|^e with the sign taken from t's sign bit, so that |0|^0 = 1
  // keeps the sign of a negative zero. e = 1 is exact without the power.
  static double SignedPower(double t, double e) noexcept {
    if (e == 1.0) return t;
    return std::copysign(std::pow(std::fabs(t), e), t);
  }
};

// The transfer view's function T(x) = sign(u) |u|^e m with u = k tanh(a x)
// and m = 1 + (p - 1) / 2 |x|.
double SaturatorTransfer(double x, double a, double k, double p, double e) noexcept;

// The largest magnitude of either channel below the left channel's length.
double StereoPeak(const std::vector<double>& left, const std::vector<double>& right) noexcept;

// Shapes both channels in place (the right one must be at least as long as
// the left). Lane values are taken in single precision, as the lanes show
// them; a lane with a curve is read per sample (Drive 0..100, Pressure and
// Shape -100..100). Then both are scaled so that their peak equals the
// input's (nothing is scaled when the processed buffers are silent).
void SaturateChannels(std::vector<double>& left, std::vector<double>& right, const EffectLane& drive,
                      const EffectLane& pressure, const EffectLane& shape);

}  // namespace VELMOR
