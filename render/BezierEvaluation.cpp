// Values of a Bezier point chain. Thread: any.
#include "render/BezierEvaluation.h"

#include "foundation/PolyMathPair.h"
#include "render/QuadraticMath.h"

#include <algorithm>
#include <cmath>

namespace VELMOR {
namespace {

constexpr double kDistanceTolerance = 1e-4;

struct Segment
{
  CurveVec p0, p1, p2;
  double YAt(double x) const { return QuadraticYAtX(p0, p1, p2, x); }
  CurveVec At(double x) const { return {x, YAt(x)}; }
};

Segment AbsoluteSegment(const BezierSplinePoint& a, const BezierSplinePoint& b)
{
  return {{a.xperc, a.yperc}, BezierEvaluation::SegmentControl(a, b), {b.xperc, b.yperc}};
}

// Unit vector of v scaled to `length`, or zero when v is (nearly) zero.
CurveVec Tangent(CurveVec v, double length)
{
  const double magnitude = std::abs(v);
  if (magnitude <= 1e-9) return {0.0, 0.0};
  return v / magnitude * length;
}

} // namespace

CurveVec BezierEvaluation::SegmentControl(const SplinePoint& a, const SplinePoint& b) noexcept
{
  const double top = std::max(a.yperc, b.yperc);
  const double bottom = std::min(a.yperc, b.yperc);
  return {a.xperc + a.bxp * (b.xperc - a.xperc), top - (top - bottom) * a.byp};
}

BezierEvaluation::SegmentShape BezierEvaluation::SegmentShape::Of(const SplinePoint& a, const SplinePoint& b) noexcept
{
  const double top = std::max(a.yperc, b.yperc);
  const double bottom = std::min(a.yperc, b.yperc);
  const double width = b.xperc - a.xperc;
  const double perWidth = width == 0.0 ? 0.0 : 1.0 / width;
  return {a.xperc, width, std::isfinite(perWidth) ? perWidth : 0.0,
          QuadraticSolver({0.0, a.yperc}, {a.bxp, top - (top - bottom) * a.byp}, {1.0, b.yperc})};
}

double BezierEvaluation::SegmentValueAt(const SplinePoint& a, const SplinePoint& b, double x) noexcept
{
  return SegmentShape::Of(a, b).ValueAt(x);
}

CurveVec BezierEvaluation::PointAtDistance(CurveVec p0, CurveVec p1, CurveVec p2, CurveVec joint,
                                           double distance) noexcept
{
  const Segment segment{p0, p1, p2};
  if (distance < kDistanceTolerance) return segment.At(joint.real());
  const CurveVec far = joint == p2 ? p0 : p2;
  const CurveVec farPoint = segment.At(far.real());
  if (distance >= std::abs(joint - farPoint) - kDistanceTolerance) return farPoint;

  double lo = std::min(p0.real(), p2.real());
  double hi = std::max(p0.real(), p2.real());
  if (hi - lo < kDistanceTolerance) return segment.At(lo);
  const bool jointAtLow = joint.real() <= far.real();
  double middle = 0.0;
  for (int i = 0; i < 100; ++i) {
    middle = (lo + hi) * 0.5;
    const CurveVec m = segment.At(middle);
    const double d = std::abs(joint - m);
    if (std::fabs(d - distance) < kDistanceTolerance) return m;
    // Walking away from the joint increases the distance.
    if (jointAtLow == (d < distance)) {
      lo = middle;
    } else {
      hi = middle;
    }
  }
  return segment.At(middle);
}

void BezierEvaluation::ComputeCorner(SplinePoint& p, const SplinePoint* prev, const SplinePoint* next) noexcept
{
  const CurveVec at{p.xperc, p.yperc};
  if (prev == nullptr || next == nullptr) {
    p.linked = false;
    if (prev == nullptr) p.cornerin = p.cornerin2 = at;
    if (next == nullptr) p.cornerout = p.cornerout2 = at;
    return;
  }
  const CurveVec before{prev->xperc, prev->yperc};
  const CurveVec after{next->xperc, next->yperc};
  const double r = std::min({p.smooth, std::abs(at - before) / 2.01, std::abs(at - after) / 2.01});
  const Segment in = AbsoluteSegment(*prev, p);
  const Segment out = AbsoluteSegment(p, *next);
  p.cornerin = PointAtDistance(in.p0, in.p1, in.p2, at, r);
  p.cornerin2 = PointAtDistance(in.p0, in.p1, in.p2, at, r - 0.001);
  p.cornerout = PointAtDistance(out.p0, out.p1, out.p2, at, r);
  p.cornerout2 = PointAtDistance(out.p0, out.p1, out.p2, at, r - 0.001);
  p.linked = true;
}

void BezierEvaluation::UpdatePointLinks(const SplinePoint* p, SplinePointList* points) noexcept
{
  if (points == nullptr) return;
  const size_t count = points->size();
  const auto update = [&](size_t i) {
    ComputeCorner(*(*points)[i], i > 0 ? (*points)[i - 1].get() : nullptr,
                  i + 1 < count ? (*points)[i + 1].get() : nullptr);
  };
  for (size_t i = 0; i < count; ++i) {
    if (p == nullptr) {
      update(i);
    } else if ((*points)[i].get() == p) {
      update(i);
      return;
    }
  }
}

BezierEvaluation::CornerShape BezierEvaluation::CornerShape::Of(const SplinePoint& p) noexcept
{
  const CurveVec at{p.xperc, p.yperc};
  const CurveVec c0 = p.cornerin, c1 = p.cornerin2, c2 = p.cornerout, c3 = p.cornerout2;
  CornerShape shape;
  shape.c0 = c0;
  shape.m0 = Tangent(c1 - c0, 2.0 * std::abs(at - c1));
  const CurveVec m1 = Tangent(c2 - c3, 2.0 * std::abs(at - c3));
  shape.k2 = 3.0 * (c2 - c0) - 2.0 * shape.m0 - m1;
  shape.k3 = 2.0 * (c0 - c2) + shape.m0 + m1;
  shape.span = c2.real() - c0.real();
  return shape;
}

double BezierEvaluation::CornerShape::ValueAt(double x) const noexcept
{
  const auto xAt = [&](double s) { return c0.real() + m0.real() * s + k2.real() * (s * s) + k3.real() * (s * s * s); };
  const auto slopeAt = [&](double s) { return m0.real() + 2.0 * k2.real() * s + 3.0 * k3.real() * (s * s); };
  double s = std::fabs(span) > 1e-9 ? (x - c0.real()) / span : 0.5;
  s = std::clamp(s, 0.0, 1.0);
  for (int i = 0; i < 10; ++i) {
    const double error = xAt(s) - x;
    const double slope = slopeAt(s);
    if (std::fabs(error) < 1e-7 || std::fabs(slope) < 1e-9) break;
    s = std::clamp(s - error / slope, 0.0, 1.0);
  }
  return c0.imag() + m0.imag() * s + k2.imag() * (s * s) + k3.imag() * (s * s * s);
}

double BezierEvaluation::CornerValueAt(const SplinePoint& p, double x) noexcept
{
  return CornerShape::Of(p).ValueAt(x);
}

int BezierEvaluation::FindSegment(double x, bool skipEnds, const SplinePointList* points) noexcept
{
  if (points == nullptr || points->empty()) return -1;
  const int count = static_cast<int>(points->size());
  int first = 0, last = count - 1;
  if (skipEnds) {
    if (count < 3) return -1;
    first = 1;
    last = count - 2;
  }
  const auto xOf = [&](int i) { return (*points)[static_cast<size_t>(i)]->xperc; };
  if (x < xOf(first)) return -1;
  if (x >= xOf(last)) return last;
  // Invariant: x(lo) <= x < x(hi).
  int lo = first, hi = last;
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (xOf(mid) <= x) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

double BezierEvaluation::GetValueAt(double x, const SplinePointList* points, bool rounding) noexcept
{
  if (points == nullptr || points->empty()) return 0.0;
  x = std::clamp(x, 0.0, 1.0);
  const int i = FindSegment(x, false, points);
  if (i < 0) return points->front()->yperc;
  const SplinePoint& a = *(*points)[static_cast<size_t>(i)];
  if (static_cast<size_t>(i) + 1 == points->size()) return a.yperc;
  const SplinePoint& b = *(*points)[static_cast<size_t>(i) + 1];
  if (rounding) {
    if (a.smooth != 0.0 && a.linked && i != 0 && a.xperc <= x && x <= a.cornerout.real()) return CornerValueAt(a, x);
    if (b.smooth != 0.0 && b.linked && b.cornerin.real() <= x && x <= b.xperc) return CornerValueAt(b, x);
  }
  return SegmentValueAt(a, b, x);
}

namespace {

// A point list with every shape computed once, for filling tables: the same
// decisions and arithmetic as GetValueAt, so each value is bit for bit the
// one GetValueAt gives. Read-only once built; tasks share it.
class PreparedCurve
{
public:
  explicit PreparedCurve(const SplinePointList& points)
  {
    const size_t count = points.size();
    mPoints.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      const BezierSplinePoint& p = *points[i];
      Point q;
      q.x = p.xperc;
      q.y = p.yperc;
      q.roundsOut = p.smooth != 0.0 && p.linked && i != 0;
      q.roundsIn = p.smooth != 0.0 && p.linked;
      q.cornerInX = p.cornerin.real();
      q.cornerOutX = p.cornerout.real();
      if (q.roundsIn) q.corner = BezierEvaluation::CornerShape::Of(p);
      if (i + 1 < count) q.segment = BezierEvaluation::SegmentShape::Of(p, *points[i + 1]);
      mPoints.push_back(q);
    }
  }

  // The last point whose x is not above x, -1 before the first; `from` must
  // not lie beyond it (tables walk forward from the previous x's index).
  int IndexAt(double x, int from) const noexcept
  {
    const int last = static_cast<int>(mPoints.size()) - 1;
    int i = from;
    while (i < last && mPoints[static_cast<size_t>(i + 1)].x <= x) ++i;
    return i;
  }

  // The segment whose plain value ValueAt gives at x (index i), or null
  // where it gives an end's y or a corner's value.
  const BezierEvaluation::SegmentShape* PlainSegmentAt(double x, int i) const noexcept {
    if (i < 0 || static_cast<size_t>(i) + 1 >= mPoints.size()) return nullptr;
    const Point& a = mPoints[static_cast<size_t>(i)];
    const Point& b = mPoints[static_cast<size_t>(i) + 1];
    if (a.roundsOut && a.x <= x && x <= a.cornerOutX) return nullptr;
    if (b.roundsIn && b.cornerInX <= x && x <= b.x) return nullptr;
    return &a.segment;
  }

  // The x below which a column stays on segment i outside the corner of
  // its end point (PlainSegmentAt then holds from any column that it
  // holds for, up to that x: x only rises along a table).
  double PlainEndX(int i) const noexcept {
    const Point& b = mPoints[static_cast<size_t>(i) + 1];
    return b.roundsIn ? std::min(b.x, b.cornerInX) : b.x;
  }

  double ValueAt(double x, int i) const noexcept
  {
    if (i < 0) return mPoints.front().y;
    const Point& a = mPoints[static_cast<size_t>(i)];
    if (static_cast<size_t>(i) + 1 == mPoints.size()) return a.y;
    const Point& b = mPoints[static_cast<size_t>(i) + 1];
    if (a.roundsOut && a.x <= x && x <= a.cornerOutX) return a.corner.ValueAt(x);
    if (b.roundsIn && b.cornerInX <= x && x <= b.x) return b.corner.ValueAt(x);
    return a.segment.ValueAt(x);
  }

private:
  struct Point
  {
    double x = 0.0, y = 0.0;
    bool roundsOut = false;  // a's corner may be used for x after a (not for the first point)
    bool roundsIn = false;   // b's corner may be used for x before b
    double cornerInX = 0.0, cornerOutX = 0.0;
    BezierEvaluation::CornerShape corner;
    BezierEvaluation::SegmentShape segment;
  };
  std::vector<Point> mPoints;
};

} // namespace

// On the calling thread: renders already run side by side on the shared
// render pool, and a table of a second at 48 kHz takes about a millisecond on
// one core, less than starting and joining a thread per core costs on a busy
// machine (bench/CurveTableBench.cpp).
void BezierEvaluation::GetBezierData(std::vector<double>* out, int n, SplinePointList* points)
{
  if (out == nullptr) return;
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  out->resize(count);
  if (points == nullptr || points->empty() || count == 0) return;
  UpdatePointLinks(nullptr, points);

  const PreparedCurve curve(*points);
  double* values = out->data();
  const double last = count > 1 ? static_cast<double>(count - 1) : 1.0;
  const auto xAt = [&](size_t i) { return count > 1 ? std::clamp(static_cast<double>(i) / last, 0.0, 1.0) : 0.0; };
  int index = FindSegment(xAt(0), false, points);
  // Runs of columns on one segment, outside its corners, are solved
  // together (QuadraticSolver::YAtXMany: the same values), their x two at a
  // time by the same quotient as xAt.
  constexpr size_t kRun = 64;
  double run[kRun];
  size_t i = 0;
  while (i < count) {
    const double x = xAt(i);
    index = curve.IndexAt(x, index);
    const SegmentShape* segment = count > 1 ? curve.PlainSegmentAt(x, index) : nullptr;
    if (segment == nullptr) {
      values[i++] = std::clamp(curve.ValueAt(x, index), 0.0, 1.0);
      continue;
    }
    // The run's end: the first column at or past the segment's plain end,
    // estimated and then set exactly by xAt.
    const double end = curve.PlainEndX(index);
    const double estimate = std::ceil(end * last);
    size_t stop = estimate >= 0.0 && estimate < static_cast<double>(count) ? static_cast<size_t>(estimate) : count;
    stop = std::max(stop, i + 1);
    while (stop > i + 1 && xAt(stop - 1) >= end) --stop;
    while (stop < count && xAt(stop) < end) ++stop;
    const double startX = segment->startX, perWidth = segment->perWidth;
    for (; i < stop; i += kRun) {
      const size_t m = std::min(kRun, stop - i);
      size_t k = 0;
      for (; k + 2 <= m; k += 2) {
        const double column = static_cast<double>(i + k);
        PolyMath::Pair at = PolyMath::Pair{column, column + 1.0} / last;
        at = PolyMath::Select(at < 0.0, PolyMath::Pair{0.0, 0.0},
                              PolyMath::Select(1.0 < at, PolyMath::Pair{1.0, 1.0}, at));
        PolyMath::StorePair(run + k, (at - startX) * perWidth);
      }
      for (; k < m; ++k) run[k] = (xAt(i + k) - startX) * perWidth;
      segment->curve.YAtXMany(run, run, m);
      for (k = 0; k + 2 <= m; k += 2) {
        const PolyMath::Pair v = PolyMath::LoadPair(run + k);
        PolyMath::StorePair(values + i + k, PolyMath::Select(v < 0.0, PolyMath::Pair{0.0, 0.0},
                                                             PolyMath::Select(1.0 < v, PolyMath::Pair{1.0, 1.0}, v)));
      }
      for (; k < m; ++k) values[i + k] = std::clamp(run[k], 0.0, 1.0);
    }
    i = stop;
  }
}

} // namespace VELMOR
