/*
 * Checks the steps that turn a polyline into quadratic segments, on small inputs whose results can
 * be worked out by hand. The lowest step finds the place on a curve nearest to a sample, and the
 * sum of squared distances measures a whole sample set. Above it, a control point is fitted within
 * the box spanned by the segment's ends, and a tolerance decides whether one segment is enough.
 * The last tests cover splitting a polyline into runs and merging the doubled joints that this
 * leaves.
 */
#include "render/CurveFitting.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VELMOR;

namespace {

TEST(FitQuadraticControlPoint, CollinearSamplesGiveTheStraightSegment)
{
  const CurveVec c = FitQuadraticControlPoint({0, 0}, {1, 1}, {{0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}});
  EXPECT_NEAR(c.real(), 0.5, 1e-8);
  EXPECT_NEAR(c.imag(), 0.5, 1e-8);
}

TEST(FitQuadraticControlPoint, IgnoresEndsAndRepeats)
{
  const CurveVec p0{0, 0}, p2{1, 1};
  EXPECT_EQ(FitQuadraticControlPoint(p0, p2, {}), CurveVec(0.5, 0.5));
  // Samples equal to an end say nothing about the bend, so a list of ends acts like an empty one
  // and gives the chord's midpoint.
  EXPECT_EQ(FitQuadraticControlPoint(p0, p2, {p0, p2, p0}), CurveVec(0.5, 0.5));
  const CurvePolyline bent{{0.2, 0.6}, {0.5, 0.8}};
  const CurvePolyline bentWithRepeats{{0.2, 0.6}, p0, {0.5, 0.8}, {0.2, 0.6}, p2, {0.5, 0.8}};
  // Exact equality holds only if the ends and repeats are dropped before the fit; merely weighting
  // them less would shift the result.
  EXPECT_EQ(FitQuadraticControlPoint(p0, p2, bent), FitQuadraticControlPoint(p0, p2, bentWithRepeats));
}

TEST(FitQuadraticControlPoint, StaysInsideTheBox)
{
  // Samples far above the higher end pull the control point to the box's top.
  const CurveVec c = FitQuadraticControlPoint({0, 0.2}, {1, 0.6}, {{0.3, 3.0}, {0.5, 4.0}, {0.7, 2.5}});
  EXPECT_GE(c.real(), 0.0);
  EXPECT_LE(c.real(), 1.0);
  EXPECT_GE(c.imag(), 0.2);
  EXPECT_LE(c.imag(), 0.6);
  EXPECT_NEAR(c.imag(), 0.6, 1e-6);
}

// Samples a known curve at t = 1/8 to 7/8 and fits it back. At t = 0.5 the sample is 0.5 * c +
// 0.25 * p2 = (0.35, 0.7).
TEST(FitQuadraticControlPoint, RecoversAKnownControlPoint)
{
  const CurveVec p0{0, 0}, c{0.2, 0.9}, p2{1, 1};
  CurvePolyline samples;
  for (int i = 1; i < 8; ++i) {
    const double t = i / 8.0;
    samples.push_back(p0 * ((1 - t) * (1 - t)) + c * (2 * t * (1 - t)) + p2 * (t * t));
  }
  const CurveVec fitted = FitQuadraticControlPoint(p0, p2, samples);
  EXPECT_LT(std::abs(fitted - c), 0.01);
  EXPECT_LT(SumSquaredDistances(p0, fitted, p2, samples), 1e-5);
}

TEST(NearestPointOnQuadratic, FindsTheEnd)
{
  EXPECT_LT(NearestPointOnQuadratic({0, 0}, {0.3, 0.8}, {1, 1}, {0, 0}), 1e-9);
  // The result is the curve parameter, not a distance: a point beyond p2 gives a value at 1,
  // although it lies about 0.22 away.
  EXPECT_GT(NearestPointOnQuadratic({0, 0}, {0.3, 0.8}, {1, 1}, {1.2, 1.1}), 1 - 1e-9);
  EXPECT_DOUBLE_EQ(SumSquaredDistances({0, 0}, {0.5, 0.5}, {1, 1}, {}), 0.0);
}

TEST(FitsQuadratic, JudgesSamplesAgainstTheTolerance)
{
  // Four or more samples on the chord fit at once.
  EXPECT_TRUE(FitsQuadratic({0, 0}, {1, 1}, {{0.2, 0.2}, {0.4, 0.4}, {0.6, 0.6}, {0.8, 0.8}}, 0.0));
  EXPECT_TRUE(FitsQuadratic({0, 0}, {1, 1}, {}, 0.0));
  // One sample inside the box is met; a zigzag across a flat box is not.
  EXPECT_TRUE(FitsQuadratic({0, 0}, {1, 1}, {{0.5, 0.7}}, 1e-4));
  EXPECT_FALSE(FitsQuadratic({0, 0}, {1, 1}, {{0.5, 0.7}, {0.6, 0.2}}, 1e-3));
  // Both ends have y = 0, so the box has no height and the curve cannot leave that line. Each
  // sample stays 0.5 away, which only the large tolerance below accepts.
  EXPECT_FALSE(FitsQuadratic({0, 0}, {1, 0}, {{0.25, 0.5}, {0.5, -0.5}, {0.75, 0.5}}, 0.01));
  EXPECT_TRUE(FitsQuadratic({0, 0}, {1, 0}, {{0.25, 0.5}, {0.5, -0.5}, {0.75, 0.5}}, 10.0));
}

TEST(SimplifyPolyline, KeepsRunEnds)
{
  EXPECT_EQ(SimplifyPolyline({{0, 0}, {0.5, 0.5}, {1, 1}}, 1e-6), (CurvePolyline{{0, 0}, {1, 1}}));
  const CurvePolyline zigzag{{0, 0}, {0.25, 1}, {0.5, 0}, {0.75, 1}, {1, 0}};
  const CurvePolyline runs = SimplifyPolyline(zigzag, 1e-3);
  // Four runs give eight points, because each inner joint ends one run and starts the next.
  EXPECT_EQ(runs, (CurvePolyline{{0, 0}, {0.25, 1}, {0.25, 1}, {0.5, 0}, {0.5, 0}, {0.75, 1}, {0.75, 1}, {1, 0}}));
  EXPECT_EQ(RemoveClosePoints(runs, 1e-12), zigzag);
  EXPECT_EQ(SimplifyPolyline({{0.3, 0.3}}, 1.0), (CurvePolyline{{0.3, 0.3}}));
}

TEST(RemoveClosePoints, ComparesWithTheInputPredecessor)
{
  EXPECT_TRUE(RemoveClosePoints({}, 1.0).empty());
  // 0.15 is close to 0.1 and dropped; 0.2 is compared with 0.15 (not with the
  // kept 0.1) and dropped too.
  EXPECT_EQ(RemoveClosePoints({{0.1, 0}, {0.15, 0}, {0.2, 0}, {0.5, 0}}, 0.06), (CurvePolyline{{0.1, 0}, {0.5, 0}}));
  // Close in x only: kept.
  EXPECT_EQ(RemoveClosePoints({{0.1, 0}, {0.1, 1}}, 0.5).size(), 2u);
}

} // namespace
