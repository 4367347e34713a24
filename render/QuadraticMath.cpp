// Quadratic Bezier arithmetic. Thread: any.
#include "render/QuadraticMath.h"

#include <emmintrin.h>

#include "foundation/PolyMathPair.h"

namespace VELMOR {

CurveVec QuadraticPointAt(CurveVec p0, CurveVec p1, CurveVec p2, double t) noexcept
{
  const double s = 1.0 - t;
  return p0 * (s * s) + p1 * (2.0 * s * t) + p2 * (t * t);
}

CurveVec QuadraticTangentAt(CurveVec p0, CurveVec p1, CurveVec p2, double t) noexcept
{
  return (p1 - p0) * (2.0 * (1.0 - t)) + (p2 - p1) * (2.0 * t);
}

void QuadraticSolver::YAtXMany(const double* x, double* y, size_t count) const noexcept {
  using PolyMath::Pair;
  using PolyMath::PairBits;
  using PolyMath::Select;
  // YAtX's steps for both lanes, every branch taken and the lane's own
  // chosen. A straight segment (A = 0 with B = 1, the handle in the middle)
  // has t = -c exactly: B t + c is then exactly 0, so its Newton step
  // changes nothing. Other nearly linear curves need YAtX's fused step.
  const bool straight = mA == 0.0 && mB == 1.0 && mInvB == 1.0;
  if (!straight && std::fabs(mA) < 1e-10) {
    for (size_t i = 0; i < count; ++i) y[i] = YAtX(x[i]);
    return;
  }
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kLowT = -1e-7;
  constexpr double kHighT = 1.0000001;
  const Pair nan{kNaN, kNaN};
  size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    const Pair xi = PolyMath::LoadPair(x + i);
    const Pair c = mX0 - xi;
    Pair t;
    if (straight) {
      t = -c;
    } else {
      const Pair disc = mB * mB - 4.0 * mA * c;
      // std::max(disc, 0): a NaN stays.
      const Pair s =
          reinterpret_cast<Pair>(_mm_sqrt_pd(reinterpret_cast<__m128d>(Select(disc < 0.0, Pair{0.0, 0.0}, disc))));
      const Pair t1 = (s - mB) * mInv2A;
      const Pair t2 = (-mB - s) * mInv2A;
      const PairBits ok1 = (t1 >= kLowT) & (t1 <= kHighT);
      const PairBits ok2 = (t2 >= kLowT) & (t2 <= kHighT);
      const Pair nearer = Select(PolyMath::Abs(t2 - 0.5) < PolyMath::Abs(t1 - 0.5), t2, t1);
      t = Select(ok1 & ok2, nearer, Select(ok1, t1, Select(ok2, t2, nan)));
      t = Select(disc < -1e-12, nan, t);
    }
    const PairBits inRange = (t >= kLowT) & (t <= kHighT);
    // std::clamp(t, 0, 1).
    t = Select(t < 0.0, Pair{0.0, 0.0}, Select(1.0 < t, Pair{1.0, 1.0}, t));
    Pair value = (mYa * t + mYb) * t + mY0;
    value = Select(inRange, value, nan);
    value = Select(PolyMath::Abs(mX2 - xi) <= 1e-12, Pair{mY2, mY2}, value);
    value = Select(PolyMath::Abs(mX0 - xi) <= 1e-12, Pair{mY0, mY0}, value);
    PolyMath::StorePair(y + i, value);
  }
  for (; i < count; ++i) y[i] = YAtX(x[i]);
}

} // namespace VELMOR
