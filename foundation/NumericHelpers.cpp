// Numeric helpers: powers of two, decibels, curve segments, monotone cubic, gradient lines.
// Thread: any. Owns nothing.
#include "foundation/NumericHelpers.h"

#include "foundation/PolyMathPair.h"

#include <algorithm>
#include <cmath>

namespace VELMOR {

namespace {

// Mostly evaluates cubic Hermite curves: one group builds a segment from handles and solves it for
// y at a given x, another runs through samples with slopes that cannot overshoot. Resampling works
// one output at a time or, with a slope buffer, in pairs. The remaining helpers stand apart, and
// nothing keeps state between calls.
constexpr double kPi = 3.14159265358979323846;

struct Hermite
{
  // h00 and h01 weight the end values and sum to 1; h10 and h11 weight the end slopes.
  double h00, h01, h10, h11;
  explicit Hermite(double t)
  {
    const double t2 = t * t, t3 = t2 * t;
    h00 = 2.0 * t3 - 3.0 * t2 + 1.0;
    h01 = 3.0 * t2 - 2.0 * t3;
    h10 = t3 - 2.0 * t2 + t;
    h11 = t3 - t2;
  }
};

// Unit vector of (dx, dy); the zero vector stays zero.
CurvePoint Unit(double dx, double dy)
{
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0.0) return {0.0, 0.0};
  return {dx / len, dy / len};
}

} // namespace

// Zero or less gives 2, while 1 gives 1 and 5 gives 8. The cap at 2^30 keeps the shift from
// overflowing, so a larger n also gets 2^30.
int NextPowerOfTwo(int n) noexcept
{
  if (n <= 0) return 2;
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

// Zero is replaced by 1e-16, giving -320 dB instead of minus infinity; a negative gain gives NaN.
double GainDecibels(double x, bool toDecibels) noexcept
{
  if (!toDecibels) return std::pow(10.0, x / 20.0);
  return 20.0 * std::log10(x == 0.0 ? 1e-16 : x);
}

// Each handle starts at its end point, aims at p or q, and is as long as the distance from that
// end to m. One that passes the other end's x is shortened along its own direction, which assumes
// s.x <= e.x.
std::array<double, 4> CurveSegmentHandles(CurvePoint s, CurvePoint p, CurvePoint q, CurvePoint e,
                                          CurvePoint m) noexcept
{
  const double a = std::hypot(m.x - s.x, m.y - s.y);
  const double b = std::hypot(m.x - e.x, m.y - e.y);

  const CurvePoint d1 = Unit(p.x - s.x, p.y - s.y);
  CurvePoint h1{s.x + a * d1.x, s.y + a * d1.y};
  if (h1.x > e.x && d1.x != 0.0) {
    // From (0, 0) along (0.707, 0.707) with e.x = 1, k is 1.414 and the handle ends at (1, 1).
    const double k = (e.x - s.x) / d1.x;
    h1 = {e.x, s.y + k * d1.y};
  }

  const CurvePoint d2 = Unit(q.x - e.x, q.y - e.y);
  CurvePoint h2{e.x + b * d2.x, e.y + b * d2.y};
  if (h2.x < s.x && d2.x != 0.0) {
    const double k = (s.x - e.x) / d2.x;
    h2 = {s.x, e.y + k * d2.y};
  }
  return {h1.x, h1.y, h2.x, h2.y};
}

// Finds the t whose curve x matches, then evaluates y there. The bisection needs x(t) to rise from
// s to e.
double CurveSegmentValueAtX(CurvePoint s, CurvePoint p, CurvePoint q, CurvePoint e, double x,
                            double k, CurvePoint m) noexcept
{
  if (m.x == kNoMidPoint) m = {(s.x + e.x) * 0.5, (s.y + e.y) * 0.5};
  const std::array<double, 4> h = CurveSegmentHandles(s, p, q, e, m);
  // Handle offsets times k are the Hermite end slopes; k = 3 gives the cubic Bezier with these
  // handles.
  const double ax = (h[0] - s.x) * k, bx = (e.x - h[2]) * k;
  const double ay = (h[1] - s.y) * k, by = (e.y - h[3]) * k;

  x = std::clamp(x, std::min(s.x, e.x), std::max(s.x, e.x));

  double lo = 0.0, hi = 1.0, t = 0.5;
  bool found = false;
  for (int i = 0; i < 30; ++i) {
    t = (lo + hi) * 0.5;
    const Hermite hb(t);
    const double xt = hb.h00 * s.x + hb.h01 * e.x + hb.h10 * ax + hb.h11 * bx;
    if (std::fabs(xt - x) < 1e-6) {
      found = true;
      break;
    }
    if (x > xt) lo = t;
    else hi = t;
  }
  // Without a match within 1e-6, the middle of the last bracket, 2^-30 wide, is used.
  if (!found) t = (lo + hi) * 0.5;
  const Hermite hb(t);
  return hb.h00 * s.y + hb.h01 * e.y + hb.h10 * ay + hb.h11 * by;
}

double MonotoneCubic(double y0, double y1, double y2, double y3, double t) noexcept
{
  const double d0 = y1 - y0, d1 = y2 - y1, d2 = y3 - y2;
  const double m1 = d0 * d1 > 0.0 ? 2.0 * d0 * d1 / (d0 + d1) : 0.0;
  const double m2 = d1 * d2 > 0.0 ? 2.0 * d1 * d2 / (d1 + d2) : 0.0;
  const Hermite h(t);
  return h.h00 * y1 + h.h10 * m1 + h.h01 * y2 + h.h11 * m2;
}

std::vector<double> ResampleMonotone(const std::vector<double>& src, int n)
{
  std::vector<double> out;
  ResampleMonotoneInto(src, n, out);
  return out;
}

// Keeps a pointer into source, which must outlive the resampler and not be resized meanwhile.
MonotoneResampler::MonotoneResampler(const std::vector<double>& source, int n) noexcept
    : mSource(source.data()), mM(static_cast<int>(source.size())), mN(n), mCount(source.empty() || n < 1 ? 0 : n) {
  // Output i lies at i (m - 1) / (n - 1) on the source: a product with the
  // step (within two rounding steps of the quotient form), the last one
  // exactly on the last source value. The position formula divides by
  // n - 1; a single output takes the first value.
  if (mM > 1 && mN > 1) mStep = static_cast<double>(mM - 1) / (mN - 1);
}

// out must not be src: resizing it could move the values still being read.
void ResampleMonotoneInto(const std::vector<double>& src, int n, std::vector<double>& out) {
  MonotoneResampler resampler(src, n);
  out.resize(static_cast<size_t>(resampler.Count()));
  for (double& value : out) value = resampler.Next();
}

void ResampleMonotoneInto(const std::vector<double>& src, int n, std::vector<double>& out,
                          std::vector<double>& slopes) {
  using PolyMath::Pair;
  const int m = static_cast<int>(src.size());
  if (m < 2 || n < 2) {
    ResampleMonotoneInto(src, n, out);
    return;
  }
  // MonotoneResampler's slope at every source value (its ends extended
  // linearly), then its Hermite values from them: the same numbers.
  const double* y = src.data();
  slopes.resize(static_cast<size_t>(m));
  double* slope = slopes.data();
  const auto slopeAt = [](double before, double at, double after) {
    const double d0 = at - before, d1 = after - at;
    return d0 * d1 > 0.0 ? 2.0 * d0 * d1 / (d0 + d1) : 0.0;
  };
  slope[0] = slopeAt(2.0 * y[0] - y[1], y[0], y[1]);
  int k = 1;
  // Each pass reads up to y[k + 2], hence the bound; a leftover slope is done singly below.
  for (; k + 2 <= m - 1; k += 2) {
    const Pair before = PolyMath::LoadPair(y + k - 1), at = PolyMath::LoadPair(y + k);
    const Pair after = PolyMath::LoadPair(y + k + 1);
    const Pair d0 = at - before, d1 = after - at;
    // Lanes without a common sign divide by 1, as d0 + d1 may be 0 there, and become 0 next.
    const Pair rising = 2.0 * d0 * d1 / PolyMath::Select(d0 * d1 > 0.0, d0 + d1, Pair{1.0, 1.0});
    PolyMath::StorePair(slope + k, PolyMath::Select(d0 * d1 > 0.0, rising, Pair{0.0, 0.0}));
  }
  for (; k < m - 1; ++k) slope[k] = slopeAt(y[k - 1], y[k], y[k + 1]);
  slope[m - 1] = slopeAt(y[m - 2], y[m - 1], 2.0 * y[m - 1] - y[m - 2]);

  out.resize(static_cast<size_t>(n));
  const double step = static_cast<double>(m - 1) / (n - 1);
  const auto hermite = [](auto t, auto y1, auto m1, auto y2, auto m2) {
    const auto t2 = t * t, t3 = t2 * t;
    const auto h00 = 2.0 * t3 - 3.0 * t2 + 1.0, h01 = 3.0 * t2 - 2.0 * t3;
    const auto h10 = t3 - 2.0 * t2 + t, h11 = t3 - t2;
    return h00 * y1 + h10 * m1 + h01 * y2 + h11 * m2;
  };
  int i = 0;
  for (; i + 2 <= n - 1; i += 2) {
    const Pair a = Pair{static_cast<double>(i), static_cast<double>(i + 1)} * step;
    // a is never negative: truncation is its floor.
    const int c0 = std::min(m - 2, static_cast<int>(a[0])), c1 = std::min(m - 2, static_cast<int>(a[1]));
    const Pair t = a - Pair{static_cast<double>(c0), static_cast<double>(c1)};
    PolyMath::StorePair(out.data() + i, hermite(t, Pair{y[c0], y[c1]}, Pair{slope[c0], slope[c1]},
                                                Pair{y[c0 + 1], y[c1 + 1]}, Pair{slope[c0 + 1], slope[c1 + 1]}));
  }
  for (; i < n; ++i) {
    const double a = i + 1 == n ? static_cast<double>(m - 1) : static_cast<double>(i) * step;
    // The cell is at most m - 2 because c + 1 is read; the last output then has t = 1 and equals
    // y[m - 1].
    const int c = std::min(m - 2, static_cast<int>(a));
    out[static_cast<size_t>(i)] = hermite(a - c, y[c], slope[c], y[c + 1], slope[c + 1]);
  }
}

std::array<CurvePoint, 2> GradientLine(const ikit::igfx::IRECT& bounds, float angleDegrees) noexcept
{
  double b = std::fmod(static_cast<double>(angleDegrees), 360.0);
  if (b < 0.0) b += 360.0;
  // Negated because y grows downward: 90 degrees runs from bottom to top.
  const double g = -b * kPi / 180.0;
  const double cx = bounds.MW(), cy = bounds.MH();
  const double left = bounds.L, top = bounds.T, right = bounds.R, bottom = bounds.B;

  CurvePoint pts[4];
  int count = 0;
  // Near vertical the tangent is huge, so the line goes straight through the centre.
  if (std::fabs(std::fmod(b, 180.0) - 90.0) < 0.1) {
    pts[count++] = {cx, top};
    pts[count++] = {cx, bottom};
  } else {
    const double slope = std::tan(g);
    auto collect = [&](double x, double y, bool within) {
      if (!within) return;
      // A line through a corner meets two edges there: on a square from 0 to 100 at 45 degrees,
      // four hits become (0, 100) and (100, 0).
      for (int i = 0; i < count; ++i)
        if (std::fabs(pts[i].x - x) < 0.1 && std::fabs(pts[i].y - y) < 0.1) return;
      pts[count++] = {x, y};
    };
    const double yLeft = cy + slope * (left - cx);
    collect(left, yLeft, yLeft >= top && yLeft <= bottom);
    // A zero slope gives infinity or NaN here, which fails the range test.
    const double xBottom = cx + (bottom - cy) / slope;
    collect(xBottom, bottom, xBottom >= left && xBottom <= right);
    const double yRight = cy + slope * (right - cx);
    collect(right, yRight, yRight >= top && yRight <= bottom);
    const double xTop = cx + (top - cy) / slope;
    collect(xTop, top, xTop >= left && xTop <= right);
  }

  // Hits closer than 0.1 merge, so a tiny rectangle can end here with two zero points.
  if (count < 2) return {CurvePoint{0.0, 0.0}, CurvePoint{0.0, 0.0}};
  CurvePoint first = pts[0], second = pts[1];
  const double dot = (second.x - first.x) * std::cos(g) + (second.y - first.y) * std::sin(g);
  if (dot < 0.0) std::swap(first, second);
  return {first, second};
}

} // namespace VELMOR
