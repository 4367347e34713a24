// Refitting segment handles. Thread: any.
#include "render/SegmentRefit.h"

#include "render/BezierEvaluation.h"
#include "render/CurveFitting.h"

#include <algorithm>

namespace VELMOR {
namespace {

// Derives handles for new curve segments from the shape of old ones. Old segments are sampled at
// even x steps, the samples are scaled into the new segment's unit box, a quadratic control point
// is fitted there, and that point becomes a clamped handle. Merging puts two old segments into one
// fit; splitting fits two parts of one old segment.
constexpr int kSteps = 8;

// Samples of the plain segment a -> b at x = start + i (end - start) / 8 for
// i = first .. 8, mapped into the unit box from `from` to `to`. A side whose
// step is not above 1e-9 adds nothing.
void AddSamples(CurvePolyline& out, const BezierSplinePoint& a, const BezierSplinePoint& b, double start, double end,
                int first, CurveVec from, CurveVec to)
{
  const double step = (end - start) / kSteps;
  // Written as a negation so that a NaN step is turned away too.
  if (!(step > 1e-9)) return;
  const double width = to.real() - from.real();
  const double height = to.imag() - from.imag();
  for (int i = first; i <= kSteps; ++i) {
    const double x = start + i * step;
    const double y = BezierEvaluation::SegmentValueAt(a, b, x);
    const double u = width == 0.0 ? 0.0 : (x - from.real()) / width;
    const double v = height == 0.0 ? 0.0 : (y - from.imag()) / height;
    out.emplace_back(u, v);
  }
}

CurveVec Position(const BezierSplinePoint& p) { return {p.xperc, p.yperc}; }

} // namespace

SegmentHandle HandleFromUnitControl(CurveVec from, CurveVec to, CurveVec c)
{
  SegmentHandle h;
  h.bxp = from.real() == to.real() ? 0.0 : std::clamp(c.real(), 0.0, 1.0);
  if (from.imag() == to.imag()) {
    h.byp = 0.0;
  } else {
    const double top = std::max(from.imag(), to.imag());
    const double bottom = std::min(from.imag(), to.imag());
    const double w = from.imag() + (to.imag() - from.imag()) * c.imag();
    // The handle counts down from the higher end. From y 0.2 to 0.8 with c at 0.25, w is 0.35 and
    // byp is (0.35 - 0.8) / -0.6 = 0.75.
    h.byp = std::clamp((w - top) / (bottom - top), 0.0, 1.0);
  }
  return h;
}

SegmentHandle MergedSegmentHandle(const BezierSplinePoint& a, const BezierSplinePoint& p,
                                  const BezierSplinePoint& b)
{
  CurvePolyline samples;
  AddSamples(samples, a, p, a.xperc, p.xperc, 0, Position(a), Position(b));
  // Starts at 1 because p is already the last sample of the first call and would otherwise weigh
  // double in the fit.
  AddSamples(samples, p, b, p.xperc, b.xperc, 1, Position(a), Position(b));
  const CurveVec c = FitQuadraticControlPoint({0.0, 0.0}, {1.0, 1.0}, samples);
  return HandleFromUnitControl(Position(a), Position(b), c);
}

SplitHandles SplitSegmentHandles(const BezierSplinePoint& a, const BezierSplinePoint& b, CurveVec at)
{
  CurvePolyline left, right;
  AddSamples(left, a, b, a.xperc, at.real(), 0, Position(a), at);
  AddSamples(right, a, b, at.real(), b.xperc, 0, at, Position(b));
  SplitHandles h;
  h.left = HandleFromUnitControl(Position(a), at, FitQuadraticControlPoint({0.0, 0.0}, {1.0, 1.0}, left));
  h.right = HandleFromUnitControl(at, Position(b), FitQuadraticControlPoint({0.0, 0.0}, {1.0, 1.0}, right));
  return h;
}

} // namespace VELMOR
