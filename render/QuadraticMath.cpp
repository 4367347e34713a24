// Quadratic Bezier arithmetic. Thread: any.
#include "render/QuadraticMath.h"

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

} // namespace VELMOR
