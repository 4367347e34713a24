// Quadratic Bezier arithmetic shared by curve evaluation and curve fitting:
// the point at a parameter, its derivative, and the y of the curve at an x.
// Thread: any (pure functions). Owns nothing.
#pragma once

#include "render/SplinePoint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace VELMOR {

// B(t) = (1 - t)^2 P0 + 2 (1 - t) t P1 + t^2 P2.
CurveVec QuadraticPointAt(CurveVec p0, CurveVec p1, CurveVec p2, double t) noexcept;
// B'(t) = 2 (1 - t) (P1 - P0) + 2 t (P2 - P1).
CurveVec QuadraticTangentAt(CurveVec p0, CurveVec p1, CurveVec p2, double t) noexcept;

// The y of a quadratic Bezier (P0, P1, P2) where its x equals a given x, or
// NaN when no parameter in 0 to 1 (within 1e-7) reaches that x. At either
// end's x (within 1e-12) the end's y is returned without solving. When two
// parameters qualify, the one nearer t = 0.5 wins. The coefficients that do
// not depend on x are formed once, so tables evaluate a segment cheaply; the
// results are those of forming everything anew.
class QuadraticSolver
{
public:
  QuadraticSolver() = default;
  QuadraticSolver(CurveVec p0, CurveVec p1, CurveVec p2) noexcept
    : mX0(p0.real()), mX2(p2.real()), mY0(p0.imag()), mY2(p2.imag())
    // x(t) - x = A t^2 + B t + C; y(t) = (Ya t + Yb) t + y0
    , mA(p0.real() - 2.0 * p1.real() + p2.real()), mB(2.0 * (p1.real() - p0.real()))
    , mYa(p0.imag() - 2.0 * p1.imag() + p2.imag()), mYb(2.0 * (p1.imag() - p0.imag()))
    , mInvB(mB != 0.0 ? 1.0 / mB : 0.0), mInv2A(mA != 0.0 ? 1.0 / (2.0 * mA) : 0.0)
  {
  }
  double YAtX(double x) const noexcept;
  // YAtX of x[0 .. count) into y (the arrays may be the same): the same
  // results, several at a time without branches where the curve allows:
  // four where the processor has AVX2 (unless `widest` is false), else two.
  void YAtXMany(const double* x, double* y, size_t count, bool widest = true) const noexcept;

 private:
  // YAtXMany's loops: four lanes (AVX2), two lanes; each returns how many
  // x it took (the rest go one at a time).
  size_t YAtXFour(const double* x, double* y, size_t count, bool straight) const noexcept;
  size_t YAtXTwo(const double* x, double* y, size_t count, bool straight) const noexcept;

  double mX0 = 0.0, mX2 = 0.0, mY0 = 0.0, mY2 = 0.0;
  double mA = 0.0, mB = 0.0, mYa = 0.0, mYb = 0.0;
  // Reciprocals of B and 2A: a table solves one segment for thousands of x,
  // and a product is several times cheaper than a quotient.
  double mInvB = 0.0, mInv2A = 0.0;
};

inline double QuadraticYAtX(CurveVec p0, CurveVec p1, CurveVec p2, double x) noexcept
{
  return QuadraticSolver(p0, p1, p2).YAtX(x);
}

inline double QuadraticSolver::YAtX(double x) const noexcept
{
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kLowT = -1e-7;
  constexpr double kHighT = 1.0000001;
  if (std::fabs(mX0 - x) <= 1e-12) return mY0;
  if (std::fabs(mX2 - x) <= 1e-12) return mY2;
  const double c = mX0 - x;
  double t = 0.0;
  if (std::fabs(mA) < 1e-10) {
    if (std::fabs(mB) < 1e-12) return kNaN;
    t = -c * mInvB;
    // One Newton step polishes the root of the nearly linear case (of a
    // straight one, A = 0, the slope is B throughout).
    if (mA == 0.0) {
      t = t - std::fma(mB, t, c) * mInvB;
    } else {
      const double d = std::fma(2.0 * mA, t, mB);
      if (std::fabs(d) > 1e-16) t = t - std::fma(std::fma(mA, t, mB), t, c) / d;
    }
  } else {
    const double disc = mB * mB - 4.0 * mA * c;
    if (disc < -1e-12) return kNaN;
    const double s = std::sqrt(std::max(disc, 0.0));
    const double t1 = (s - mB) * mInv2A;
    const double t2 = (-mB - s) * mInv2A;
    const bool ok1 = t1 >= kLowT && t1 <= kHighT;
    const bool ok2 = t2 >= kLowT && t2 <= kHighT;
    if (ok1 && ok2) {
      t = std::fabs(t2 - 0.5) < std::fabs(t1 - 0.5) ? t2 : t1;
    } else if (ok1) {
      t = t1;
    } else if (ok2) {
      t = t2;
    } else {
      return kNaN;
    }
  }
  if (!(t >= kLowT && t <= kHighT)) return kNaN;
  t = std::clamp(t, 0.0, 1.0);
  return (mYa * t + mYb) * t + mY0;
}

inline double Dot(CurveVec a, CurveVec b) noexcept { return a.real() * b.real() + a.imag() * b.imag(); }
inline double SquaredLength(CurveVec a) noexcept { return Dot(a, a); }

} // namespace VELMOR
