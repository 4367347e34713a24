// The polynomial functions and the walks against the library, each within
// the bound its header states, over its whole range and near its edges.
#include "foundation/PolyMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace VELMOR;

namespace {

// |a - b| in units in the last place of b; for b near a zero of a periodic
// function, in units of `floor` (the spacing of the values around 1).
double PolyUlps(double a, double b, double floor = 0.0) {
  if (a == b) return 0.0;
  const double magnitude = std::max(std::fabs(b), floor);
  const double ulp = std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
  return std::fabs(a - b) / ulp;
}

TEST(PolyMath, FunctionsAgreeWithTheLibraryWithinTheirBounds) {
  constexpr double kTwoPi = 6.283185307179586;
  const struct {
    const char* name;
    double low, high, ulps, floor;
    std::function<double(double)> ours, library;
  } cases[] = {
      {"exp", -699.0, 699.0, 2.0, 0.0, PolyMath::Exp, [](double x) { return std::exp(x); }},
      {"exp near 0", -0.5, 0.5, 2.0, 0.0, PolyMath::Exp, [](double x) { return std::exp(x); }},
      {"tanh", -25.0, 25.0, 4.0, 0.0, PolyMath::Tanh, [](double x) { return std::tanh(x); }},
      {"tanh near 0", -0.3, 0.3, 4.0, 0.0, PolyMath::Tanh, [](double x) { return std::tanh(x); }},
      {"tanh tiny", -1e-9, 1e-9, 4.0, 0.0, PolyMath::Tanh, [](double x) { return std::tanh(x); }},
      // The library rounds 2 pi a first; within one cycle that is up to 8
      // units of the values around 1.
      {"sin of cycle", 0.0, 1.0, 8.0, 1.0, PolyMath::SinOfCycle, [=](double a) { return std::sin(kTwoPi * a); }},
      {"cos of cycle", -1.0, 1.0, 8.0, 1.0, PolyMath::CosOfCycle, [=](double a) { return std::cos(kTwoPi * a); }},
  };
  std::mt19937_64 random(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::uniform_real_distribution<double> x(c.low, c.high);
    double worst = 0.0;
    for (int i = 0; i < 4000; ++i) {
      const double v = x(random);
      worst = std::max(worst, PolyUlps(c.ours(v), c.library(v), c.floor));
    }
    for (double v : {c.low, c.high, 0.0, 0.25, 0.5, 0.75}) worst = std::max(worst, PolyUlps(c.ours(v), c.library(v), c.floor));
    EXPECT_LE(worst, c.ulps);
  }
}

TEST(PolyMath, EdgesGoToTheLibraryOrKeepTheirSign) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(PolyMath::Exp(800.0), inf);
  EXPECT_EQ(PolyMath::Exp(-inf), 0.0);
  EXPECT_TRUE(std::isnan(PolyMath::Exp(std::nan(""))));
  EXPECT_EQ(PolyMath::Tanh(30.0), 1.0);
  EXPECT_EQ(PolyMath::Tanh(-inf), -1.0);
  EXPECT_TRUE(std::isnan(PolyMath::Tanh(std::nan(""))));
  EXPECT_TRUE(std::signbit(PolyMath::Tanh(-0.0)));
  EXPECT_EQ(PolyMath::Tanh(0.0), 0.0);
  EXPECT_EQ(PolyMath::SinOfCycle(0.0), 0.0);
  EXPECT_EQ(PolyMath::CosOfCycle(0.0), 1.0);
  EXPECT_TRUE(std::isnan(PolyMath::SinOfCycle(inf)));
}

// Walks along a sweep (small steps, both ways) with jumps between runs: each
// value within the stated relative (2^y) or absolute (sine, cosine) bound.
TEST(PolyMath, WalksStayWithinTheirBoundsOfTheLibrary) {
  std::vector<double> path;
  for (int i = 0; i < 3000; ++i) path.push_back(0.3 + 1e-4 * i);         // a rising sweep
  for (int i = 0; i < 2000; ++i) path.push_back(3.0 - 9e-4 * i);         // a jump, then falling
  for (int i = 0; i < 500; ++i) path.push_back(1.0 + 0.05 * std::sin(i * 0.01));
  path.push_back(2.5);
  path.push_back(2.5);
  PolyMath::Exp2Walk power;
  PolyMath::SinCosWalk angle;
  double worstPower = 0.0, worstAngle = 0.0;
  for (double y : path) {
    worstPower = std::max(worstPower, std::fabs(power.Next(y) / std::exp2(y) - 1.0));
    double s = 0.0, c = 0.0;
    angle.Next(y, s, c);
    worstAngle = std::max({worstAngle, std::fabs(s - std::sin(y)), std::fabs(c - std::cos(y))});
  }
  EXPECT_LE(worstPower, 1e-14);
  EXPECT_LE(worstAngle, 2e-14);
}

}  // namespace
