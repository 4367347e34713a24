// Values of a Bezier point chain. Thread: any.
#include "curves/BezierEvaluation.h"

#include "curves/QuadraticMath.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <system_error>
#include <thread>

namespace VELMOR {
namespace {

// Used both as the accepted error of a distance and as the length below which a distance or an x
// range counts as zero.
constexpr double kDistanceTolerance = 1e-4;

// One quadratic segment in curve coordinates, read as y over x instead of by its parameter.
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
  // Coinciding points have no direction; returning zero avoids a division by zero and gives the
  // corner curve a zero tangent.
  if (magnitude <= 1e-9) return {0.0, 0.0};
  return v / magnitude * length;
}

} // namespace

// bxp runs from a to b, while byp runs down from the higher end, whichever point that is. For a =
// (0, 0.2), b = (0.5, 0.8), bxp 0.5 and byp 0.25 the control point is (0.25, 0.65). On a flat
// segment byp has no effect. ApplySimplify inverts this formula, so the two must change together.
CurveVec BezierEvaluation::SegmentControl(const SplinePoint& a, const SplinePoint& b) noexcept
{
  const double top = std::max(a.yperc, b.yperc);
  const double bottom = std::min(a.yperc, b.yperc);
  return {a.xperc + a.bxp * (b.xperc - a.xperc), top - (top - bottom) * a.byp};
}

double BezierEvaluation::SegmentValueAt(const SplinePoint& a, const SplinePoint& b, double x) noexcept
{
  const double width = b.xperc - a.xperc;
  // Scaling x to the segment's width lets bxp serve directly as the control point's x. A segment
  // of zero width has no such scale and is evaluated at its start.
  const double u = width == 0.0 ? 0.0 : (x - a.xperc) / width;
  const double top = std::max(a.yperc, b.yperc);
  const double bottom = std::min(a.yperc, b.yperc);
  return QuadraticYAtX({0.0, a.yperc}, {a.bxp, top - (top - bottom) * a.byp}, {1.0, b.yperc}, u);
}

// Bisects over x for the point of the segment at the given straight-line distance from the joint,
// which must be one of the end points.
CurveVec BezierEvaluation::PointAtDistance(CurveVec p0, CurveVec p1, CurveVec p2, CurveVec joint,
                                           double distance) noexcept
{
  const Segment segment{p0, p1, p2};
  // ComputeCorner passes r - 0.001, which is negative for tiny radii; such a distance yields the
  // joint itself.
  if (distance < kDistanceTolerance) return segment.At(joint.real());
  // The exact comparison works because ComputeCorner builds the joint and the segment's end from
  // the same stored values.
  const CurveVec far = joint == p2 ? p0 : p2;
  const CurveVec farPoint = segment.At(far.real());
  if (distance >= std::abs(joint - farPoint) - kDistanceTolerance) return farPoint;

  double lo = std::min(p0.real(), p2.real());
  double hi = std::max(p0.real(), p2.real());
  // A nearly vertical segment cannot be searched by x.
  if (hi - lo < kDistanceTolerance) return segment.At(lo);
  // Tells which bound to move. With the joint at the low end, a point that is too near raises lo;
  // with the joint at the high end it lowers hi.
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

// Caches on the point where its rounded corner begins and ends; GetValueAt and CornerValueAt read
// these fields and don't recompute them.
void BezierEvaluation::ComputeCorner(SplinePoint& p, const SplinePoint* prev, const SplinePoint* next) noexcept
{
  const CurveVec at{p.xperc, p.yperc};
  if (prev == nullptr || next == nullptr) {
    // A point without both neighbours has no corner to round, and linked = false makes GetValueAt
    // skip it.
    p.linked = false;
    if (prev == nullptr) p.cornerin = p.cornerin2 = at;
    if (next == nullptr) p.cornerout = p.cornerout2 = at;
    return;
  }
  const CurveVec before{prev->xperc, prev->yperc};
  const CurveVec after{next->xperc, next->yperc};
  // The divisor just above 2 keeps the radius under half the way to either neighbour, so adjacent
  // corners cannot meet. With smooth 0.15 and neighbours 0.201 and 0.402 away, r is min(0.15, 0.1,
  // 0.2) = 0.1.
  const double r = std::min({p.smooth, std::abs(at - before) / 2.01, std::abs(at - after) / 2.01});
  const Segment in = AbsoluteSegment(*prev, p);
  const Segment out = AbsoluteSegment(p, *next);
  p.cornerin = PointAtDistance(in.p0, in.p1, in.p2, at, r);
  // A second point slightly nearer the node gives CornerValueAt the curve's direction where the
  // corner starts.
  p.cornerin2 = PointAtDistance(in.p0, in.p1, in.p2, at, r - 0.001);
  p.cornerout = PointAtDistance(out.p0, out.p1, out.p2, at, r);
  p.cornerout2 = PointAtDistance(out.p0, out.p1, out.p2, at, r - 0.001);
  p.linked = true;
}

// A null p refreshes the whole list; otherwise only p itself is refreshed. Moving a point also
// changes the corners of its neighbours, which that form leaves as they were.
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

// Joins cornerin to cornerout by a cubic Hermite curve, solves its x for the parameter s by Newton
// steps, then returns y at that s. Meant for x between the two corner points.
double BezierEvaluation::CornerValueAt(const SplinePoint& p, double x) noexcept
{
  const CurveVec at{p.xperc, p.yperc};
  const CurveVec c0 = p.cornerin, c1 = p.cornerin2, c2 = p.cornerout, c3 = p.cornerout2;
  // The tangent follows the segment's direction at the corner's edge, so the rounding leaves the
  // curve without a kink; its length is twice the inner point's distance to the node.
  const CurveVec m0 = Tangent(c1 - c0, 2.0 * std::abs(at - c1));
  const CurveVec m1 = Tangent(c2 - c3, 2.0 * std::abs(at - c3));
  // Hermite basis in power form: h(s) = c0 + m0 s + k2 s^2 + k3 s^3.
  const CurveVec k2 = 3.0 * (c2 - c0) - 2.0 * m0 - m1;
  const CurveVec k3 = 2.0 * (c0 - c2) + m0 + m1;
  const auto xAt = [&](double s) { return c0.real() + m0.real() * s + k2.real() * (s * s) + k3.real() * (s * s * s); };
  const auto slopeAt = [&](double s) { return m0.real() + 2.0 * k2.real() * s + 3.0 * k3.real() * (s * s); };

  const double span = c2.real() - c0.real();
  // The proportional position is the first guess; a corner with almost no width starts in the
  // middle.
  double s = std::fabs(span) > 1e-9 ? (x - c0.real()) / span : 0.5;
  s = std::clamp(s, 0.0, 1.0);
  for (int i = 0; i < 10; ++i) {
    const double error = xAt(s) - x;
    const double slope = slopeAt(s);
    // Stopping on a flat slope avoids dividing by nearly zero, which would throw s far off.
    if (std::fabs(error) < 1e-7 || std::fabs(slope) < 1e-9) break;
    s = std::clamp(s - error / slope, 0.0, 1.0);
  }
  return c0.imag() + m0.imag() * s + k2.imag() * (s * s) + k3.imag() * (s * s * s);
}

// Returns the index of the last point at or left of x, or -1 if there is none; the points must be
// in ascending x. Of equal positions the last wins: for x values 0, 0.4, 0.4, 1 and x = 0.4 the
// result is 2.
int BezierEvaluation::FindSegment(double x, bool skipEnds, const SplinePointList* points) noexcept
{
  if (points == nullptr || points->empty()) return -1;
  const int count = static_cast<int>(points->size());
  int first = 0, last = count - 1;
  if (skipEnds) {
    if (count < 3) return -1;
    // Only the inner points are searched, but the result still indexes the full list.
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
  // Left of the first point the curve holds that point's value, as it holds the last point's value
  // to the right of the end.
  if (i < 0) return points->front()->yperc;
  const SplinePoint& a = *(*points)[static_cast<size_t>(i)];
  if (static_cast<size_t>(i) + 1 == points->size()) return a.yperc;
  const SplinePoint& b = *(*points)[static_cast<size_t>(i) + 1];
  if (rounding) {
    // A corner reaches into both segments beside its node: this line covers the part right of a,
    // the next the part left of b. Both rely on links that are current.
    if (a.smooth != 0.0 && a.linked && i != 0 && a.xperc <= x && x <= a.cornerout.real()) return CornerValueAt(a, x);
    if (b.smooth != 0.0 && b.linked && b.cornerin.real() <= x && x <= b.xperc) return CornerValueAt(b, x);
  }
  return SegmentValueAt(a, b, x);
}

void BezierEvaluation::GetBezierData(std::vector<double>* out, int n, SplinePointList* points)
{
  // hardware_concurrency may return 0 when the count is unknown; the overload raises that to one
  // task.
  GetBezierData(out, n, points, static_cast<int>(std::thread::hardware_concurrency()));
}

void BezierEvaluation::GetBezierData(std::vector<double>* out, int n, SplinePointList* points, int threads)
{
  if (out == nullptr) return;
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  out->resize(count);
  if (points == nullptr || points->empty() || count == 0) return;
  // Refreshes the cached corners before any task starts, so the tasks only read the points. The
  // list must not change until the call returns.
  UpdatePointLinks(nullptr, points);

  const SplinePointList* list = points;
  double* values = out->data();
  const auto fill = [list, values, count](size_t begin, size_t end) {
    const double last = count > 1 ? static_cast<double>(count - 1) : 1.0;
    for (size_t i = begin; i < end; ++i) {
      // The samples include both ends: five of them lie at 0, 0.25, 0.5, 0.75 and 1. A single
      // sample is taken at 0.
      const double x = count > 1 ? static_cast<double>(i) / last : 0.0;
      values[i] = std::clamp(GetValueAt(x, list, true), 0.0, 1.0);
    }
  };

  // Consecutive ranges, the first count % tasks of them one longer.
  const size_t tasks = static_cast<size_t>(std::max(threads, 1));
  // Ten values on four tasks give ranges of 3, 3, 2 and 2. With more tasks than values the surplus
  // ranges are empty and start nothing.
  const size_t base = count / tasks;
  const size_t extra = count % tasks;
  std::vector<std::future<void>> running;
  running.reserve(tasks);
  size_t begin = 0;
  for (size_t t = 0; t < tasks; ++t) {
    const size_t end = begin + base + (t < extra ? 1 : 0);
    if (end > begin) {
      try {
        // The ranges are disjoint, so the tasks write into the shared buffer without a lock.
        running.push_back(std::async(std::launch::async, fill, begin, end));
      } catch (const std::system_error&) {
        fill(begin, end);  // no thread to be had: this range on the calling thread
      }
    }
    begin = end;
  }
  // Waits for every task, since they write into out's buffer, and passes on an exception one of
  // them threw.
  for (auto& task : running) task.get();
}

} // namespace VELMOR
