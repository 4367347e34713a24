// Keeps a curve's shape when a point is deleted or a segment is split: samples
// the present segments, fits the control point of each new segment to them
// (CurveFitting) and turns the control points back into point handles.
// Thread: any (pure functions on the given points). Owns nothing.
#pragma once

#include "render/SplinePoint.h"

namespace VELMOR {

struct SegmentHandle
{
  double bxp = 0.5;
  double byp = 0.5;
};

// The handle of the segment from `from` to `to` whose control point, given in
// that segment's unit box (0, 0) to (1, 1), is c; clamped to 0 to 1.
SegmentHandle HandleFromUnitControl(CurveVec from, CurveVec to, CurveVec c);

// The handle for a's segment once p (between a and b) is removed: fitted to 17
// samples of the two segments a -> p -> b.
SegmentHandle MergedSegmentHandle(const BezierSplinePoint& a, const BezierSplinePoint& p,
                                  const BezierSplinePoint& b);

// The handles of the two halves when the segment a -> b is split at the new
// point `at`: a's handle for a -> at and the new point's for at -> b, each
// fitted to 9 samples of the old segment.
struct SplitHandles
{
  SegmentHandle left;
  SegmentHandle right;
};
SplitHandles SplitSegmentHandles(const BezierSplinePoint& a, const BezierSplinePoint& b, CurveVec at);

} // namespace VELMOR
