// The two-lane forms against the one-value forms, bit for bit, over pairs
// of every kind their callers meet (both lanes in one branch, split across
// branches, at the branch edges, signed zeros, values the pair must refuse).
#include "foundation/PolyMathPair.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace VELMOR;
using PolyMath::Pair;

namespace {

// Compares the two-lane functions with their one-value forms, demanding identical bits in each
// lane. TanhPair and SinOfCyclePair handle only pairs whose lanes share a branch, so the tests ask
// the matching Fits function first and evaluate only what it accepts; FloorPair takes its pairs
// without such a question. Named rows pin the branch edges, and seeded random pairs cover the
// ranges between them. A minimum count of accepted pairs keeps those random loops from passing
// with little compared.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// Comparing bits tells -0.0 from 0.0, which == would treat as equal.
uint64_t BitsOf(double v) { return std::bit_cast<uint64_t>(v); }

// Both lanes of `pair` equal `one` of the lanes' inputs, bit for bit.
template <class One>
void ExpectLanesAre(Pair pair, Pair input, One one) {
  for (int lane = 0; lane < 2; ++lane) {
    SCOPED_TRACE(lane);
    EXPECT_EQ(BitsOf(pair[lane]), BitsOf(one(input[lane]))) << "input " << input[lane];
  }
}

TEST(PolyMathPair, TanhLanesAreTanhWhereTheBranchesAgree) {
  // The branches meet at a magnitude of 0.25, which itself belongs to the exponential side. From
  // 20 upwards the pair is refused, even if both lanes are large.
  const struct {
    const char* name;
    Pair x;
    bool fits;
  } rows[] = {
      {"both near zero", {0.1, -0.2}, true},
      {"signed zeros", {-0.0, 0.0}, true},
      {"tiny and subnormal", {1e-300, -4.9e-324}, true},
      {"just below the series edge", {0.24999999999999997, -0.1}, true},
      {"both exponential", {-3.0, 5.0}, true},
      {"the series edge itself", {0.25, -0.25}, true},
      {"just below saturation", {19.999999999999996, -0.3}, true},
      {"split across the edge", {0.1, 0.3}, false},
      {"saturated", {20.0, 1.0}, false},
      {"infinite", {kInf, 1.0}, false},
      {"not a number", {kNaN, 1.0}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(PolyMath::TanhPairFits(row.x), row.fits);
    if (row.fits) ExpectLanesAre(PolyMath::TanhPair(row.x), row.x, PolyMath::Tanh);
  }
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> x(-21.0, 21.0);
  int fitted = 0;
  for (int i = 0; i < 20000; ++i) {
    const Pair p{x(random), x(random)};
    if (!PolyMath::TanhPairFits(p)) continue;
    ++fitted;
    ExpectLanesAre(PolyMath::TanhPair(p), p, PolyMath::Tanh);
  }
  // A lane lands between 0.25 and 20 in about 94% of draws, so roughly 17700 of the 20000 pairs
  // should fit.
  EXPECT_GT(fitted, 15000);
}

TEST(PolyMathPair, FloorPairIsTheLibraryFloor) {
  // The last two lie half a unit inside 2^40 and do not fit a 32-bit integer. -1e-20 must go down
  // to -1, and -0.0 must keep its sign.
  const double values[] = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 0.9999999999999999, -1e-20, 1e-300,
                           3.0, -3.0, 123456.75, -1099511627775.5, 1099511627775.5};
  for (double a : values)
    for (double b : values) ExpectLanesAre(PolyMath::FloorPair(Pair{a, b}), Pair{a, b}, [](double v) { return std::floor(v); });
}

TEST(PolyMathPair, SineLanesAreTheCycleSineWithinOneQuarter) {
  // Quarters are centred on multiples of 0.25, so 0.2 and 0.3 belong together while 0.1 and 0.2 do
  // not. Values just under 1 round up to the whole turn and form a group apart from 0.8.
  const struct {
    const char* name;
    Pair a;
    bool fits;
  } rows[] = {
      {"first quarter", {0.0, 0.1}, true},
      {"second quarter", {0.2, 0.3}, true},
      {"third quarter", {0.55, 0.6}, true},
      {"last quarter", {0.8, 0.87}, true},
      {"the top of the cycle, reduced from a whole turn", {0.99, 0.9999999999999999}, true},
      {"the last quarter and the top", {0.8, 0.9999999999999999}, false},
      {"negative zero", {-0.0, 0.01}, true},
      {"across a quarter", {0.1, 0.2}, false},
      {"a whole cycle", {1.0, 0.5}, false},
      {"below zero", {-0.1, 0.1}, false},
      {"not a number", {kNaN, 0.1}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(PolyMath::SinPairFits(row.a), row.fits);
    if (row.fits) ExpectLanesAre(PolyMath::SinOfCyclePair(row.a), row.a, PolyMath::SinOfCycle);
  }
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> start(0.0, 1.0);
  int fitted = 0;
  for (int i = 0; i < 20000; ++i) {
    const double a = start(random);
    // The cap keeps the second lane below 1.0, which is refused. Only pairs that straddle 0.125,
    // 0.375, 0.625 or 0.875 drop out, about 80 of 20000.
    const Pair p{a, std::min(a + 1e-3, 0.9999999999999999)};
    if (!PolyMath::SinPairFits(p)) continue;
    ++fitted;
    ExpectLanesAre(PolyMath::SinOfCyclePair(p), p, PolyMath::SinOfCycle);
  }
  EXPECT_GT(fitted, 19000);
}

}  // namespace
