// Fitting quadratic segments to samples. Thread: any.
#include "render/CurveFitting.h"

#include "render/QuadraticMath.h"

#include <algorithm>
#include <cmath>

namespace VELMOR {
namespace {

// At this share one of the two probes of a bracket is again a probe of the shrunken bracket, so
// each further step costs one evaluation of f.
constexpr double kGolden = 0.3819660112501051;  // (3 - sqrt 5) / 2

// Golden-section minimum of f over [lo, hi]: the middle of the final bracket.
template <class F>
double GoldenMinimum(F&& f, double lo, double hi, double width, int maxIterations)
{
  double t1 = lo + kGolden * (hi - lo);
  double t2 = hi - kGolden * (hi - lo);
  double f1 = f(t1);
  double f2 = f(t2);
  for (int i = 0; i < maxIterations && hi - lo > width; ++i) {
    if (f2 > f1) {
      // The minimum is taken to lie left of t2. From 0 to 1 the probes are 0.382 and 0.618; with
      // hi at 0.618 the new upper probe is 0.382, the old t1, whose value is reused. This relies
      // on f having a single minimum in the bracket.
      hi = t2;
      t2 = t1;
      f2 = f1;
      t1 = lo + kGolden * (hi - lo);
      f1 = f(t1);
    } else {
      lo = t1;
      t1 = t2;
      f1 = f2;
      t2 = hi - kGolden * (hi - lo);
      f2 = f(t2);
    }
  }
  return (lo + hi) * 0.5;
}

struct Box
{
  double left, right, bottom, top;
  double Width() const { return right - left; }
  double Height() const { return top - bottom; }
  CurveVec Clamp(CurveVec c) const
  {
    return {std::clamp(c.real(), left, right), std::clamp(c.imag(), bottom, top)};
  }
};

// A control point held in this box keeps x and y of the curve monotone between its ends, so a
// fitted segment cannot overshoot them.
Box BoxOf(CurveVec p0, CurveVec p2)
{
  return {std::min(p0.real(), p2.real()), std::max(p0.real(), p2.real()), std::min(p0.imag(), p2.imag()),
          std::max(p0.imag(), p2.imag())};
}

bool Differs(CurveVec a, CurveVec b)
{
  return std::fabs(a.real() - b.real()) >= 1e-10 || std::fabs(a.imag() - b.imag()) >= 1e-10;
}

double DistanceToCurve(CurveVec p0, CurveVec c, CurveVec p2, CurveVec s)
{
  const double t = NearestPointOnQuadratic(p0, c, p2, s);
  return std::abs(QuadraticPointAt(p0, c, p2, t) - s);
}

} // namespace

// Golden section first brings t near a minimum, then Newton steps sharpen it. The bracket shrinks
// to 0.618 of its width each time, so 1e-10 is reached after 48 steps, within the limit of 50.
double NearestPointOnQuadratic(CurveVec p0, CurveVec c, CurveVec p2, CurveVec s) noexcept
{
  const auto f = [&](double t) { return SquaredLength(QuadraticPointAt(p0, c, p2, t) - s); };
  double t = GoldenMinimum(f, 0.0, 1.0, 1e-10, 50);

  // The second derivative of a quadratic is the same for every t, so it is computed once outside
  // the loop.
  const CurveVec second = (p0 - 2.0 * c + p2) * 2.0;
  for (int i = 0; i < 10; ++i) {
    const CurveVec d = QuadraticPointAt(p0, c, p2, t) - s;
    const CurveVec first = QuadraticTangentAt(p0, c, p2, t);
    const double h = SquaredLength(first) + Dot(d, second);
    // Where the curvature of the squared distance vanishes, the Newton step would divide by almost
    // zero; the t found so far is kept.
    if (std::fabs(2.0 * h) < 1e-16) break;
    const double step = 2.0 * Dot(d, first) / (2.0 * h);
    // The clamp keeps t on the segment: for a sample lying beyond an end, t stays at 0 or 1.
    t = std::clamp(t - step, 0.0, 1.0);
    if (std::fabs(step) < 1e-12) break;
  }
  return t;
}

double SumSquaredDistances(CurveVec p0, CurveVec c, CurveVec p2, const CurvePolyline& samples) noexcept
{
  double sum = 0.0;
  for (const CurveVec& s : samples) {
    const double t = NearestPointOnQuadratic(p0, c, p2, s);
    sum += SquaredLength(QuadraticPointAt(p0, c, p2, t) - s);
  }
  return sum;
}

// Works in three stages: a start point solved from one sample, a pattern search over the box, then
// a golden-section search along each axis. All of them minimise the summed squared distance to the
// kept samples.
CurveVec FitQuadraticControlPoint(CurveVec p0, CurveVec p2, const CurvePolyline& samples)
{
  const CurveVec middle = (p0 + p2) * 0.5;
  CurvePolyline kept;
  for (const CurveVec& s : samples) {
    // The curve passes through both ends whatever the control point is, so samples there say
    // nothing about it.
    if (!Differs(s, p0) || !Differs(s, p2)) continue;
    // A repeated sample would count twice in the error and pull the curve towards itself. The scan
    // compares each sample with all kept ones, so its cost grows with the square of the list.
    if (std::any_of(kept.begin(), kept.end(), [&](CurveVec k) { return !Differs(s, k); })) continue;
    kept.push_back(s);
  }
  if (kept.empty()) return middle;

  const double width = p2.real() - p0.real();
  // Ends at the same x give no share of the width to divide by; every sample then counts as the
  // middle, and the stable sort leaves them in input order.
  const bool degenerate = std::fabs(width) <= 1e-12;
  const auto share = [&](CurveVec s) { return degenerate ? 0.5 : (s.real() - p0.real()) / width; };
  std::stable_sort(kept.begin(), kept.end(),
                   [&](CurveVec a, CurveVec b) { return std::fabs(share(a) - 0.5) < std::fabs(share(b) - 0.5); });

  // Start with the control point whose curve passes through the sample nearest
  // the middle at the parameter of its x.
  const Box box = BoxOf(p0, p2);
  // A share close to 0 or 1 would make the weight tiny and throw the start point far away; the
  // limits keep the weight at 0.18 or more.
  const double h = degenerate ? 0.5 : std::clamp(share(kept.front()), 0.1, 0.9);
  const double weight = 2.0 * h * (1.0 - h);
  CurveVec c = middle;
  // Solves the curve equation at parameter h for the control point. Ends (0,0) and (1,1) with a
  // sample at (0.5,0.25) give h 0.5, weight 0.5 and control point (0.5,0).
  if (weight >= 1e-12) c = (kept.front() - p0 * ((1.0 - h) * (1.0 - h)) - p2 * (h * h)) / weight;
  c = box.Clamp(c);
  const auto error = [&](CurveVec at) { return SumSquaredDistances(p0, at, p2, kept); };
  double e = error(c);

  // Pattern search with shrinking steps.
  const double m = std::max(box.Width() + 1e-9, box.Height() + 1e-9);
  // Five step sizes from m/4 down to m/64. The 1e-9 in m matters when both ends coincide: with m
  // at 0 the step would stay 0 and the loop would never end.
  for (double step = m / 4.0; step >= m / 64.0; step *= 0.5) {
    bool improved = true;
    for (int pass = 0; pass < 50 && improved; ++pass) {
      improved = false;
      for (int axis = 0; axis < 2; ++axis) {
        for (double sign : {-1.0, 1.0}) {
          CurveVec trial = c;
          if (axis == 0) {
            trial.real(std::clamp(c.real() + sign * step, box.left, box.right));
          } else {
            trial.imag(std::clamp(c.imag() + sign * step, box.bottom, box.top));
          }
          const double te = error(trial);
          // Only a strictly smaller error counts, so a trial clamped back onto c is no improvement
          // and the passes can stop. A better trial is taken at once, and the next one starts from
          // it.
          if (te < e) {
            e = te;
            c = trial;
            improved = true;
          }
        }
      }
    }
  }

  // Golden refinement, one axis at a time.
  for (double half = m / 8.0; half >= m / 32.0; half *= 0.5) {
    // The bracket is cut to the box, so the result needs no clamp; y is then searched with the new
    // x already in place.
    const double x = GoldenMinimum([&](double v) { return error({v, c.imag()}); },
                                   std::max(c.real() - half, box.left), std::min(c.real() + half, box.right),
                                   1e-12, 40);
    c.real(x);
    const double y = GoldenMinimum([&](double v) { return error({c.real(), v}); },
                                   std::max(c.imag() - half, box.bottom), std::min(c.imag() + half, box.top),
                                   1e-12, 40);
    c.imag(y);
  }
  return c;
}

namespace {

// The samples that decide whether samples fit one segment, in the order
// they are tested: every sample for three or fewer (or when the ends
// meet); none when all lie on the chord; else the farthest on each side of
// the chord and the one nearest the middle of the span.
std::vector<size_t> DecidingSamples(CurveVec p0, CurveVec p2, const CurvePolyline& samples)
{
  std::vector<size_t> deciding;
  const double chord = std::abs(p2 - p0);
  if (samples.size() <= 3 || chord < 1e-12) {
    for (size_t i = 0; i < samples.size(); ++i) deciding.push_back(i);
    return deciding;
  }
  // Signed distances from the chord pick the three samples worth testing.
  double highest = 0.0, lowest = 0.0;
  size_t above = 0, below = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double x = samples[i].real(), y = samples[i].imag();
    // The sign follows the direction from p0 to p2: for a chord from (0,0) to (1,0) a sample at y
    // 0.2 gets -0.2 and so counts towards `lowest`.
    const double d = ((p2.imag() - p0.imag()) * x - (p2.real() - p0.real()) * y + p2.real() * p0.imag() -
                      p0.real() * p2.imag()) /
                     chord;
    if (d > highest) {
      highest = d;
      above = i;
    }
    if (d < lowest) {
      lowest = d;
      below = i;
    }
  }
  // Samples within 1e-6 of the chord count as straight; the empty list tells the callers that no
  // fit is needed.
  if (highest < 1e-6 && lowest > -1e-6) return deciding;
  if (highest > 0.0) deciding.push_back(above);
  if (lowest < 0.0 && below != above) deciding.push_back(below);

  const double centre = (p0.real() + p2.real()) / 2.0;
  size_t mid = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (std::fabs(samples[i].real() - centre) < std::fabs(samples[mid].real() - centre)) mid = i;
  }
  if (mid != above && mid != below) deciding.push_back(mid);
  return deciding;
}

} // namespace

// The control point is fitted to all samples, but only the deciding ones are measured against the
// tolerance.
bool FitsQuadratic(CurveVec p0, CurveVec p2, const CurvePolyline& samples, double tolerance)
{
  // The fit is costly; it is made only when a distance must be measured.
  const std::vector<size_t> deciding = DecidingSamples(p0, p2, samples);
  if (deciding.empty()) return true;
  const CurveVec c = FitQuadraticControlPoint(p0, p2, samples);
  return std::all_of(deciding.begin(), deciding.end(),
                     [&](size_t i) { return DistanceToCurve(p0, c, p2, samples[i]) <= tolerance; });
}

// Takes the same steps as FitsQuadratic and must stay in line with it, since
// SingleSegmentTolerance relies on both agreeing.
double QuadraticFitError(CurveVec p0, CurveVec p2, const CurvePolyline& samples)
{
  const std::vector<size_t> deciding = DecidingSamples(p0, p2, samples);
  if (deciding.empty()) return 0.0;
  const CurveVec c = FitQuadraticControlPoint(p0, p2, samples);
  double error = 0.0;
  for (size_t i : deciding) error = std::max(error, DistanceToCurve(p0, c, p2, samples[i]));
  return error;
}

double SingleSegmentTolerance(const CurvePolyline& points)
{
  // SimplifyPolyline extends its first run while each longer prefix fits.
  double tolerance = 0.0;
  CurvePolyline between;
  for (size_t j = 1; j + 1 < points.size(); ++j) {
    between.push_back(points[j]);
    // The largest error is needed, not the last: a run stops at its first prefix that does not
    // fit, even if a longer one would. Fewer than three points give 0.
    tolerance = std::max(tolerance, QuadraticFitError(points.front(), points[j + 1], between));
  }
  return tolerance;
}

// With five points where only the run to the last one fails, the first run ends at point 3 and the
// result is points 0, 3, 3, 4.
CurvePolyline SimplifyPolyline(const CurvePolyline& points, double tolerance)
{
  const size_t n = points.size();
  if (n < 2) return points;
  CurvePolyline result;
  size_t i = 0;
  while (i + 1 < n) {
    size_t j = i + 1;
    CurvePolyline between;
    if (i + 2 < n) {
      while (true) {
        between.push_back(points[j]);
        // On failure j still names the last end that fitted, or the direct neighbour of i, which
        // needs no test; so each run advances by at least one point.
        if (!FitsQuadratic(points[i], points[j + 1], between, tolerance)) break;
        if (j + 2 >= n) {
          j = j + 1;
          break;
        }
        ++j;
      }
    }
    result.push_back(points[i]);
    result.push_back(points[j]);
    i = j;
  }
  return result;
}

CurvePolyline RemoveClosePoints(const CurvePolyline& points, double tolerance)
{
  CurvePolyline result;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0 && std::fabs(points[i].real() - points[i - 1].real()) < tolerance &&
        std::fabs(points[i].imag() - points[i - 1].imag()) < tolerance) {
      continue;
    }
    result.push_back(points[i]);
  }
  return result;
}

} // namespace VELMOR
