#include "render/QuadraticMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using VELMOR::CurveVec;
using VELMOR::QuadraticSolver;
using VELMOR::QuadraticYAtX;

namespace {

struct RootCase
{
  const char* name;
  CurveVec p0, p1, p2;
  double x;
  double expected;  // NaN: no parameter reaches x
};

TEST(QuadraticYAtX, FollowsTheRootRules)
{
  const double nan = std::nan("");
  const RootCase cases[] = {
    // Straight line: the linear case, t = x.
    {"line middle", {0, 0}, {0.5, 0.5}, {1, 1}, 0.25, 0.25},
    // At an end's x the end's y comes back without solving, even for a
    // control point that would make the solve fail.
    {"start end exactly", {0, 0.3}, {5, 9}, {1, 0.7}, 0.0, 0.3},
    {"finish end exactly", {0, 0.3}, {5, 9}, {1, 0.7}, 1.0, 0.7},
    {"within 1e-12 of an end", {0, 0.3}, {0.2, 0.9}, {1, 0.7}, 1e-13, 0.3},
    // x(t) = 2t(1-t)*0 + t^2: quadratic, one root in range.
    {"quadratic single root", {0, 0}, {0, 1}, {1, 1}, 0.25, 0.75},
    // x outside the curve's reach gives NaN.
    {"beyond the end", {0, 0}, {0.5, 0.5}, {1, 1}, 1.5, nan},
    {"degenerate vertical", {0.5, 0}, {0.5, 0.5}, {0.5, 1}, 0.7, nan},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double y = QuadraticYAtX(c.p0, c.p1, c.p2, c.x);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(y)) << y;
    } else {
      EXPECT_NEAR(y, c.expected, 1e-12);
    }
  }
}

TEST(QuadraticYAtX, PrefersTheRootNearerTheMiddle)
{
  // x(t) = 3t - 2.2t^2 rises past x = 0.9 and comes back: t = 0.4457 and
  // t = 0.9180 both reach it; the one nearer t = 0.5 wins.
  const CurveVec p0{0, 0}, p1{1.5, 1}, p2{0.8, 0};
  const double disc = std::sqrt(9.0 - 4 * 2.2 * 0.9);
  const double nearer = (3.0 - disc) / 4.4;
  const double farther = (3.0 + disc) / 4.4;
  ASSERT_LT(farther, 1.0);
  const auto yAt = [](double t) { return 2 * t * (1 - t); };
  EXPECT_NEAR(QuadraticYAtX(p0, p1, p2, 0.9), yAt(nearer), 1e-12);
}

// The solver for many x gives, bit for bit, the value of each x alone: on
// the straight line, quadratic curves with one root and with two, a nearly
// linear one, a vertical one, at and near the ends, beyond them and at
// numbers that are not finite; an odd count leaves one x for the last.
TEST(QuadraticSolver, ManyGiveTheValuesOfOneAtATime) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    CurveVec p0, p1, p2;
  } curves[] = {
      {"straight", {0, 0.2}, {0.5, 0.6}, {1, 0.9}},    {"rising fast", {0, 0}, {0, 1}, {1, 1}},
      {"rising slowly", {0, 0.9}, {1, 0.1}, {1, 0.3}}, {"handle low", {0, 0.4}, {0.2, 0.9}, {1, 0.1}},
      {"two roots", {0, 0}, {1.5, 1}, {0.8, 0}},       {"nearly linear", {0, 0.1}, {0.5 + 1e-12, 0.7}, {1, 0.8}},
      {"vertical", {0.5, 0}, {0.5, 0.5}, {0.5, 1}},
  };
  std::vector<double> xs = {0.0, 1e-13, -1e-13, 1.0, 1.0 - 1e-13, 0.5, -0.1, 1.5, std::nan(""), inf, -inf, 1e-7};
  std::mt19937 random(73);
  std::uniform_real_distribution<double> spread(-0.2, 1.2);
  for (int i = 0; i < 1001; ++i) xs.push_back(spread(random));
  // Around the turn of the two-root curve, where its discriminant crosses 0
  // (and lies within the small negative margin a root is still taken in).
  for (int k = -40; k <= 40; ++k) xs.push_back(9.0 / 8.8 + k * 2e-14);
  for (const auto& c : curves) {
    SCOPED_TRACE(c.name);
    const QuadraticSolver solver(c.p0, c.p1, c.p2);
    // The widest lanes the processor has, and two lanes.
    for (const bool widest : {true, false}) {
      SCOPED_TRACE(widest ? "widest" : "two lanes");
      std::vector<double> many(xs.size());
      solver.YAtXMany(xs.data(), many.data(), xs.size(), widest);
      for (size_t i = 0; i < xs.size(); ++i) {
        ASSERT_EQ(std::bit_cast<uint64_t>(many[i]), std::bit_cast<uint64_t>(solver.YAtX(xs[i])))
            << "x " << xs[i] << " gives " << many[i] << " and " << solver.YAtX(xs[i]);
      }
      // In place, as the curve tables call it.
      std::vector<double> inPlace = xs;
      solver.YAtXMany(inPlace.data(), inPlace.data(), inPlace.size(), widest);
      EXPECT_EQ(std::memcmp(inPlace.data(), many.data(), many.size() * sizeof(double)), 0);
    }
  }
}

} // namespace
