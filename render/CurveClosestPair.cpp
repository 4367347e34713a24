// Closest pair of points by divide and conquer. Thread: any.
#include "render/CurveClosestPair.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VELMOR {
namespace {

double Distance(const PlanePoint& a, const PlanePoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool ByY(const PlanePoint& a, const PlanePoint& b) { return a.y < b.y; }

// points[lo, hi) is sorted by x on entry and by y on return (merge sort on
// the way back up, so every level costs linear time).
double Solve(std::vector<PlanePoint>& points, std::vector<PlanePoint>& scratch, size_t lo, size_t hi)
{
  double best = std::numeric_limits<double>::max();
  if (hi - lo <= 3) {
    for (size_t i = lo; i < hi; ++i) {
      for (size_t j = i + 1; j < hi; ++j) best = std::min(best, Distance(points[i], points[j]));
    }
    std::sort(points.begin() + static_cast<std::ptrdiff_t>(lo), points.begin() + static_cast<std::ptrdiff_t>(hi), ByY);
    return best;
  }
  const size_t mid = lo + (hi - lo) / 2;
  const double midX = points[mid].x;
  best = std::min(Solve(points, scratch, lo, mid), Solve(points, scratch, mid, hi));
  std::merge(points.begin() + static_cast<std::ptrdiff_t>(lo), points.begin() + static_cast<std::ptrdiff_t>(mid),
             points.begin() + static_cast<std::ptrdiff_t>(mid), points.begin() + static_cast<std::ptrdiff_t>(hi),
             scratch.begin() + static_cast<std::ptrdiff_t>(lo), ByY);
  std::copy(scratch.begin() + static_cast<std::ptrdiff_t>(lo), scratch.begin() + static_cast<std::ptrdiff_t>(hi),
            points.begin() + static_cast<std::ptrdiff_t>(lo));

  // The strip of every point closer than `best` to the dividing line, in y
  // order: each needs comparing only with the following ones less than
  // `best` higher (at most seven of them).
  size_t strip = lo;
  for (size_t i = lo; i < hi; ++i) {
    if (std::abs(points[i].x - midX) >= best) continue;
    for (size_t j = strip; j-- > lo;) {
      if (points[i].y - scratch[j].y >= best) break;
      best = std::min(best, Distance(points[i], scratch[j]));
    }
    scratch[strip++] = points[i];
  }
  return best;
}

} // namespace

double ClosestPairDistance(std::vector<PlanePoint> points)
{
  if (points.size() < 2) return std::numeric_limits<double>::max();
  std::sort(points.begin(), points.end(), [](const PlanePoint& a, const PlanePoint& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (points[i].x == points[i + 1].x && points[i].y == points[i + 1].y) return 0.0;
  }
  std::vector<PlanePoint> scratch(points.size());
  return Solve(points, scratch, 0, points.size());
}

} // namespace VELMOR
