// The fit error behind the simplification's tolerance search: it decides
// exactly as FitsQuadratic and SimplifyPolyline do, so measuring it once
// gives the same largest tolerance as simplifying at every halving.
#include "render/CurveFitting.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using VELMOR::CurvePolyline;
using VELMOR::CurveVec;

// Builds n points evenly spaced in x from 0 to 1, so n must be at least 2: the spacing divides by
// n - 1.
CurvePolyline RandomWalk(std::mt19937& random, size_t n)
{
  std::uniform_real_distribution<double> step(-0.15, 0.15);
  CurvePolyline points;
  double y = 0.5;
  for (size_t i = 0; i < n; ++i) {
    points.emplace_back(static_cast<double>(i) / static_cast<double>(n - 1), y);
    // The step comes after the point is stored, so each walk starts at 0.5; clamping keeps the
    // heights within 0 to 1.
    y = std::clamp(y + step(random), 0.0, 1.0);
  }
  return points;
}

TEST(FitTolerance, ErrorDecidesAsTheFitTest)
{
  std::mt19937 random(7);
  for (int set = 0; set < 40; ++set) {
    // Sizes run from 3 to 8 points, which leaves 1 to 6 samples between the ends.
    const CurvePolyline points = RandomWalk(random, 3 + static_cast<size_t>(set % 6));
    const CurvePolyline inner(points.begin() + 1, points.end() - 1);
    const double error = VELMOR::QuadraticFitError(points.front(), points.back(), inner);
    SCOPED_TRACE("set " + std::to_string(set));
    // The values just below, at and just above the error pin the comparison as inclusive: a
    // tolerance equal to the error still fits.
    for (double tolerance : {0.0, error * 0.999, error, error * 1.001, 0.01, 0.1}) {
      EXPECT_EQ(VELMOR::FitsQuadratic(points.front(), points.back(), inner, tolerance), error <= tolerance);
    }
  }
  EXPECT_EQ(VELMOR::QuadraticFitError({0, 0}, {1, 1}, {{0.5, 0.5}, {0.25, 0.25}, {0.1, 0.1}, {0.9, 0.9}}), 0.0);
}

TEST(FitTolerance, SingleSegmentToleranceIsWhereTheSimplificationCollapses)
{
  std::mt19937 random(11);
  for (int set = 0; set < 12; ++set) {
    const CurvePolyline points = RandomWalk(random, 3 + static_cast<size_t>(set));
    const double single = VELMOR::SingleSegmentTolerance(points);
    // Each run brings both its ends, so joints come out doubled until RemoveClosePoints merges
    // them. One segment then leaves two points, and a split leaves at least three.
    const auto runs = [&](double tolerance) {
      return VELMOR::RemoveClosePoints(VELMOR::SimplifyPolyline(points, tolerance), 1e-12).size();
    };
    SCOPED_TRACE("set " + std::to_string(set));
    EXPECT_LT(runs(single), 3u);
    // With a tolerance of 0 there is no smaller one to try.
    if (single > 0.0) {
      EXPECT_GE(runs(single * 0.999), 3u);
    }
  }
}

} // namespace
