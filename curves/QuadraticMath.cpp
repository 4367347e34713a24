// Quadratic Bezier arithmetic. Thread: any.
#include "curves/QuadraticMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VELMOR {

// Evaluates a quadratic Bezier curve from its three control points and inverts it in x. Two
// functions take the parameter as given; the third finds it by solving a quadratic in t, then
// evaluates the y polynomial there. No state is kept between calls.
CurveVec QuadraticPointAt(CurveVec p0, CurveVec p1, CurveVec p2, double t) noexcept
{
  const double s = 1.0 - t;
  return p0 * (s * s) + p1 * (2.0 * s * t) + p2 * (t * t);
}

CurveVec QuadraticTangentAt(CurveVec p0, CurveVec p1, CurveVec p2, double t) noexcept
{
  return (p1 - p0) * (2.0 * (1.0 - t)) + (p2 - p1) * (2.0 * t);
}

double QuadraticYAtX(CurveVec p0, CurveVec p1, CurveVec p2, double x) noexcept
{
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kLowT = -1e-7;
  constexpr double kHighT = 1.0000001;
  const double x0 = p0.real(), x1 = p1.real(), x2 = p2.real();
  const double y0 = p0.imag(), y1 = p1.imag(), y2 = p2.imag();
  if (std::fabs(x0 - x) <= 1e-12) return y0;
  if (std::fabs(x2 - x) <= 1e-12) return y2;

  // x(t) - x = A t^2 + B t + C
  const double a = x0 - 2.0 * x1 + x2;
  const double b = 2.0 * (x1 - x0);
  const double c = x0 - x;
  double t = 0.0;
  // Evenly spaced control x values make A vanish, so t comes from B t + C = 0 instead of a
  // division by 2A.
  if (std::fabs(a) < 1e-10) {
    if (std::fabs(b) < 1e-12) return kNaN;
    t = -c / b;
    // One Newton step polishes the root that the nearly-linear case dropped.
    const double d = std::fma(2.0 * a, t, b);
    if (std::fabs(d) > 1e-16) t = t - std::fma(std::fma(a, t, b), t, c) / d;
  } else {
    const double disc = b * b - 4.0 * a * c;
    if (disc < -1e-12) return kNaN;
    const double s = std::sqrt(std::max(disc, 0.0));
    const double t1 = (s - b) / (2.0 * a);
    const double t2 = (-b - s) / (2.0 * a);
    const bool ok1 = t1 >= kLowT && t1 <= kHighT;
    const bool ok2 = t2 >= kLowT && t2 <= kHighT;
    if (ok1 && ok2) {
      // With x0 = 0, x1 = 1, x2 = 0 and x = 0.375 the roots are 0.25 and 0.75; on this tie the
      // strict comparison keeps t1.
      t = std::fabs(t2 - 0.5) < std::fabs(t1 - 0.5) ? t2 : t1;
    } else if (ok1) {
      t = t1;
    } else if (ok2) {
      t = t2;
    } else {
      return kNaN;
    }
  }
  // Written as a negation so that a NaN t is rejected too.
  if (!(t >= kLowT && t <= kHighT)) return kNaN;
  t = std::clamp(t, 0.0, 1.0);
  return ((y0 - 2.0 * y1 + y2) * t + 2.0 * (y1 - y0)) * t + y0;
}

} // namespace VELMOR
