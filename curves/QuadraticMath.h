// Quadratic Bezier arithmetic shared by curve evaluation and curve fitting:
// the point at a parameter, its derivative, and the y of the curve at an x.
// Thread: any (pure functions). Owns nothing.
#pragma once

#include "curves/SplinePoint.h"

namespace VELMOR {

// B(t) = (1 - t)^2 P0 + 2 (1 - t) t P1 + t^2 P2.
CurveVec QuadraticPointAt(CurveVec p0, CurveVec p1, CurveVec p2, double t) noexcept;
// B'(t) = 2 (1 - t) (P1 - P0) + 2 t (P2 - P1).
CurveVec QuadraticTangentAt(CurveVec p0, CurveVec p1, CurveVec p2, double t) noexcept;

// The y of the quadratic Bezier (P0, P1, P2) where its x equals `x`, or NaN
// when no parameter in 0 to 1 (within 1e-7) reaches that x. At either end's x
// (within 1e-12) the end's y is returned without solving. When two parameters
// qualify, the one nearer t = 0.5 wins.
double QuadraticYAtX(CurveVec p0, CurveVec p1, CurveVec p2, double x) noexcept;

inline double Dot(CurveVec a, CurveVec b) noexcept { return a.real() * b.real() + a.imag() * b.imag(); }
inline double SquaredLength(CurveVec a) noexcept { return Dot(a, a); }

} // namespace VELMOR
