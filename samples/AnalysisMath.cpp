// Shared operations of the sample analysis. Thread: any.
#include "samples/AnalysisMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VELMOR::SampleAnalysis {

std::vector<double> ZeroCrossings(const std::vector<float>& s) {
  std::vector<double> out;
  for (size_t i = 1; i < s.size(); ++i) {
    const double a = s[i - 1], b = s[i];
    // A zero counts only as the later sample, so 1, 0, -1 gives the single crossing 1.0. The same
    // test lets 1, 0, 1 give one there too, though the sign never changes.
    if (a != 0.0 && ((a > 0.0 && b <= 0.0) || (a < 0.0 && b >= 0.0))) {
      // Linear interpolation to the zero: samples 3 and -1 at i = 1 give 0 + 3 / 4 = 0.75. The
      // divisor is above 0 because a is not 0.
      out.push_back(static_cast<double>(i - 1) + std::abs(a) / (std::abs(a) + std::abs(b)));
    }
  }
  return out;
}

namespace {

// Between points[next - 1] and points[next], the first later than x.
double Between(const TimePoints& points, size_t next, double x) {
  // Needs next from 1 to size - 1. Both callers first return for x at or outside the end points,
  // which leaves a point on either side of x.
  const TimePoint& p = points[next - 1];
  const TimePoint& q = points[next];
  if (q.first - p.first < 1e-9) return p.second;
  return p.second + (q.second - p.second) * (x - p.first) / (q.first - p.first);
}

}  // namespace

double Interpolate(const TimePoints& points, double x) {
  if (points.empty()) return 0.0;
  if (x <= points.front().first) return points.front().second;
  if (x >= points.back().first) return points.back().second;
  // The binary search relies on ascending times. Among points of equal time it passes them all, so
  // the last of them becomes the left neighbour.
  const auto next = std::upper_bound(points.begin(), points.end(), x,
                                     [](double v, const TimePoint& p) { return v < p.first; });
  return Between(points, static_cast<size_t>(next - points.begin()), x);
}

double PointCursor::At(double x) {
  if (mPoints.empty()) return 0.0;
  if (x <= mPoints.front().first) return mPoints.front().second;
  if (x >= mPoints.back().first) return mPoints.back().second;
  while (mNext < mPoints.size() && mPoints[mNext].first <= x) ++mNext;
  // mNext never moves back, so a smaller x than in an earlier call could be extrapolated from a
  // later pair of points.
  return Between(mPoints, mNext, x);
}

double Area(const TimePoints& points) {
  double area = 0.0;
  for (size_t i = 1; i < points.size(); ++i) {
    area += (points[i].first - points[i - 1].first) * (points[i - 1].second + points[i].second) / 2.0;
  }
  return area;
}

void BandPass::SetCoefficients(double centreHz, double rate, double q) {
  // Only the coefficients change; the x and y memory stays, which lets a caller move the centre
  // between samples without restarting the filter.
  const double w0 = 2.0 * std::numbers::pi * centreHz / rate;
  const double alpha = std::sin(w0) / (2.0 * q);
  const double norm = 1.0 + alpha;
  b0 = alpha / norm;
  b2 = -alpha / norm;
  a1 = -2.0 * std::cos(w0) / norm;
  a2 = (1.0 - alpha) / norm;
}

void AppendStretchPeaks(const std::vector<double>& crossings, const float* values, size_t length, float divisor,
                        double offset, double rate, TimePoints& points) {
  if (crossings.empty()) return;
  // Samples first..last inclusive (as signed positions; a stretch may be empty).
  auto stretch = [&](int64_t first, int64_t last) {
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, static_cast<int64_t>(length) - 1);
    int64_t best = -1;
    float bestLevel = 0.0f;
    for (int64_t k = first; k <= last; ++k) {
      const float level = std::abs(values[k]) / divisor;
      // The first sample is taken even at level 0, and the strict comparison keeps the earliest of
      // equal levels.
      if (best < 0 || level > bestLevel) {
        best = k;
        bestLevel = level;
      }
    }
    if (best >= 0 && bestLevel > 1e-9) points.emplace_back((offset + static_cast<double>(best)) / rate, bestLevel);
  };
  double previous = 0.0;
  for (const double crossing : crossings) {
    // Crossings 2.5 and 5.0 give samples 0 to 1, then 3 to 4; sample 2 falls in no stretch.
    // Crossings less than a sample apart can give last < first, which adds no point.
    stretch(static_cast<int64_t>(std::ceil(previous)), static_cast<int64_t>(std::floor(crossing)) - 1);
    previous = crossing;
  }
  stretch(static_cast<int64_t>(std::ceil(previous)), static_cast<int64_t>(length) - 1);
}

}  // namespace VELMOR::SampleAnalysis
