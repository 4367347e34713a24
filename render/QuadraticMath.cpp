// Quadratic Bezier arithmetic. Thread: any.
#include "render/QuadraticMath.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "foundation/CpuFeatures.h"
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

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLowT = -1e-7;
constexpr double kHighT = 1.0000001;

using Quad = double __attribute__((vector_size(32)));
using QuadBits = int64_t __attribute__((vector_size(32)));

// a where the mask is set, else b; and the magnitude (four lanes).
[[gnu::target("avx2")]] inline Quad SelectFour(QuadBits mask, Quad a, Quad b) noexcept {
  return reinterpret_cast<Quad>((mask & reinterpret_cast<QuadBits>(a)) | (~mask & reinterpret_cast<QuadBits>(b)));
}
[[gnu::target("avx2")]] inline Quad AbsFour(Quad v) noexcept {
  return reinterpret_cast<Quad>(reinterpret_cast<QuadBits>(v) & INT64_MAX);
}

}  // namespace

void QuadraticSolver::YAtXMany(const double* x, double* y, size_t count, bool widest) const noexcept {
  // YAtX's steps for all lanes, every branch taken and the lane's own
  // chosen. A straight segment (A = 0 with B = 1, the handle in the middle)
  // has t = -c exactly: B t + c is then exactly 0, so its Newton step
  // changes nothing. Other nearly linear curves need YAtX's fused step.
  const bool straight = mA == 0.0 && mB == 1.0 && mInvB == 1.0;
  size_t done = 0;
  if (straight || std::fabs(mA) >= 1e-10)
    done = widest && CpuHasAvx2() ? YAtXFour(x, y, count, straight) : YAtXTwo(x, y, count, straight);
  for (size_t i = done; i < count; ++i) y[i] = YAtX(x[i]);
}

size_t QuadraticSolver::YAtXTwo(const double* x, double* y, size_t count, bool straight) const noexcept {
  using PolyMath::Pair;
  using PolyMath::PairBits;
  using PolyMath::Select;
  const Pair nan{kNaN, kNaN}, zero{0.0, 0.0}, one{1.0, 1.0};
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
      const Pair s = reinterpret_cast<Pair>(_mm_sqrt_pd(reinterpret_cast<__m128d>(Select(disc < 0.0, zero, disc))));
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
    t = Select(t < 0.0, zero, Select(1.0 < t, one, t));
    Pair value = (mYa * t + mYb) * t + mY0;
    value = Select(inRange, value, nan);
    value = Select(PolyMath::Abs(mX2 - xi) <= 1e-12, Pair{mY2, mY2}, value);
    value = Select(PolyMath::Abs(mX0 - xi) <= 1e-12, Pair{mY0, mY0}, value);
    PolyMath::StorePair(y + i, value);
  }
  return i;
}

// YAtXTwo's steps in four lanes; it must stay in step with it (the tests
// compare both with YAtX).
[[gnu::target("avx2")]] size_t QuadraticSolver::YAtXFour(const double* x, double* y, size_t count,
                                                         bool straight) const noexcept {
  const Quad nan{kNaN, kNaN, kNaN, kNaN}, zero{0.0, 0.0, 0.0, 0.0}, one{1.0, 1.0, 1.0, 1.0};
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Quad xi;
    std::memcpy(&xi, x + i, sizeof(Quad));
    const Quad c = mX0 - xi;
    Quad t;
    if (straight) {
      t = -c;
    } else {
      const Quad disc = mB * mB - 4.0 * mA * c;
      const Quad s =
          reinterpret_cast<Quad>(_mm256_sqrt_pd(reinterpret_cast<__m256d>(SelectFour(disc < 0.0, zero, disc))));
      const Quad t1 = (s - mB) * mInv2A;
      const Quad t2 = (-mB - s) * mInv2A;
      const QuadBits ok1 = (t1 >= kLowT) & (t1 <= kHighT);
      const QuadBits ok2 = (t2 >= kLowT) & (t2 <= kHighT);
      const Quad nearer = SelectFour(AbsFour(t2 - 0.5) < AbsFour(t1 - 0.5), t2, t1);
      t = SelectFour(ok1 & ok2, nearer, SelectFour(ok1, t1, SelectFour(ok2, t2, nan)));
      t = SelectFour(disc < -1e-12, nan, t);
    }
    const QuadBits inRange = (t >= kLowT) & (t <= kHighT);
    t = SelectFour(t < 0.0, zero, SelectFour(1.0 < t, one, t));
    Quad value = (mYa * t + mYb) * t + mY0;
    value = SelectFour(inRange, value, nan);
    value = SelectFour(AbsFour(mX2 - xi) <= 1e-12, Quad{mY2, mY2, mY2, mY2}, value);
    value = SelectFour(AbsFour(mX0 - xi) <= 1e-12, Quad{mY0, mY0, mY0, mY0}, value);
    std::memcpy(y + i, &value, sizeof(Quad));
  }
  return i;
}

} // namespace VELMOR
