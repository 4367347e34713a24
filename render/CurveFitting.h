// Fitting quadratic segments to sample points: the control point that makes a
// segment pass closest to samples, the test whether samples fit one segment
// within a tolerance, greedy simplification of a dense polyline into run ends,
// and removal of near-duplicate points. Points are complex numbers (real part
// x, imaginary part y).
// Thread: any (pure functions). Owns nothing.
// Cost: a fit evaluates the error a few hundred times, each a golden-section
// and Newton search per sample; keep sample lists short (tens of points).
#pragma once

#include "render/SplinePoint.h"

#include <vector>

namespace VELMOR {

using CurvePolyline = std::vector<CurveVec>;

// Parameter t (0 to 1) of the point of the quadratic (P0, C, P2) nearest to S.
double NearestPointOnQuadratic(CurveVec p0, CurveVec c, CurveVec p2, CurveVec s) noexcept;

// Sum over the samples of the squared distance to the nearest curve point.
double SumSquaredDistances(CurveVec p0, CurveVec c, CurveVec p2, const CurvePolyline& samples) noexcept;

// The control point inside the box spanned by P0 and P2 whose curve passes
// closest to the samples. Samples equal to an end or repeated are ignored;
// without any other sample the result is the midpoint of P0 and P2.
CurveVec FitQuadraticControlPoint(CurveVec p0, CurveVec p2, const CurvePolyline& samples);

// Whether the samples lie within `tolerance` of the segment fitted to them
// (with more than three samples only the extreme and the middle ones count).
bool FitsQuadratic(CurveVec p0, CurveVec p2, const CurvePolyline& samples, double tolerance);

// The smallest tolerance at which FitsQuadratic accepts the samples.
double QuadraticFitError(CurveVec p0, CurveVec p2, const CurvePolyline& samples);
// The smallest tolerance at which SimplifyPolyline leaves one run (the
// points' two ends): the largest fit error of the run's prefixes. Costs one
// fit per point instead of a simplification per tolerance tried.
double SingleSegmentTolerance(const CurvePolyline& points);
// Run ends of a greedy simplification: every run is a pair (start, end); an
// end that starts the next run appears twice in a row (RemoveClosePoints
// removes the doubles).
CurvePolyline SimplifyPolyline(const CurvePolyline& points, double tolerance);

// The points without those closer than `tolerance` in both x and y to their
// predecessor in the input.
CurvePolyline RemoveClosePoints(const CurvePolyline& points, double tolerance);

} // namespace VELMOR
