// Values of a Bezier point chain: the segment between two points, the rounded
// corner at a point, the segment that an x falls in, and the curve's value at
// any x. The point list is a vector of shared points ordered by x.
// Thread: any. Every function is pure except UpdatePointLinks, which writes
// the corner caches of the list it is given; concurrent readers of one list
// must therefore be started after its corners were computed.
// Owns nothing.
#pragma once

#include "render/QuadraticMath.h"
#include "render/SplinePoint.h"

#include <vector>

namespace VELMOR {

struct BezierEvaluation
{
  using SplinePoint = BezierSplinePoint;

  // The control point of the segment a -> b in absolute coordinates.
  static CurveVec SegmentControl(const SplinePoint& a, const SplinePoint& b) noexcept;
  // The plain value of the segment a -> b at x (no corner rounding). The
  // segment is drawn in its box with the parameter u = (x - a.x) / (b.x - a.x).
  static double SegmentValueAt(const SplinePoint& a, const SplinePoint& b, double x) noexcept;

  // The point on the segment (P0, P1, P2) at distance `distance` from its end
  // `joint` (P2 for an incoming segment, P0 for an outgoing one), within 1e-4.
  static CurveVec PointAtDistance(CurveVec p0, CurveVec p1, CurveVec p2, CurveVec joint, double distance) noexcept;
  // Recomputes the corner cache of p from its neighbours (either may be null).
  static void ComputeCorner(SplinePoint& p, const SplinePoint* prev, const SplinePoint* next) noexcept;
  // The rounded corner at a point, ready to evaluate: a cubic Hermite curve
  // from its cornerin to its cornerout, leaving and entering along the two
  // segments (coefficients of h(s) = c0 + m0 s + k2 s^2 + k3 s^3).
  struct CornerShape
  {
    CurveVec c0, m0, k2, k3;
    double span = 0.0;  // x distance from cornerin to cornerout
    static CornerShape Of(const SplinePoint& p) noexcept;
    double ValueAt(double x) const noexcept;
  };
  // The segment from a to b, ready to evaluate.
  struct SegmentShape
  {
    double startX = 0.0, width = 0.0;
    double perWidth = 0.0;  // 1 / width (0 for a segment of no width)
    QuadraticSolver curve;  // in the segment's box, x from 0 to 1
    static SegmentShape Of(const SplinePoint& a, const SplinePoint& b) noexcept;
    double ValueAt(double x) const noexcept { return curve.YAtX((x - startX) * perWidth); }
  };

  // The corner cache of p from its neighbours in the list, or of every point
  // when p is null. A p that is not in the list is ignored.
  static void UpdatePointLinks(const SplinePoint* p, SplinePointList* points) noexcept;
  // The rounded corner's value at x, from p's corner cache.
  static double CornerValueAt(const SplinePoint& p, double x) noexcept;

  // Index of the segment that x lies in: the last point whose x is not above
  // it; -1 before the first point or for an empty list; the last index at or
  // after the last point. With skipEnds only the inner points are searched.
  static int FindSegment(double x, bool skipEnds, const SplinePointList* points) noexcept;
  // The curve's value at x (clamped to 0 to 1). Flat after the last point;
  // before the first point (which owners keep at x = 0) the first point's y;
  // 0 for an empty or missing list.
  static double GetValueAt(double x, const SplinePointList* points, bool rounding) noexcept;

  // The curve table: out resized to n (n below 0 counts as 0), element i the
  // value at x = i / (n - 1) (x = 0 when n is 1) with corner rounding, clamped
  // to 0 to 1. Computes every corner of `points` first, then fills the table
  // on the calling thread. `points` must be private to the caller (a
  // GetPointsCopy result). An empty or missing list leaves the resized table.
  static void GetBezierData(std::vector<double>* out, int n, SplinePointList* points);
};

} // namespace VELMOR
