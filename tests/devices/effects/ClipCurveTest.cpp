// The clip curve: its hard, ratio and soft forms at known points, oddness,
// monotony, the knee's ends; the process reads curves per sample (the tail
// at the last entry) and stops when asked.
#include "devices/effects/ClipCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/devices/effects/EffectSignals.h"

namespace {

using VELMOR::ClipChannels;
using VELMOR::ClipCurve;
using VELMOR::EffectLane;

// Takes ceiling in dB, softness and ratio in the order of Set. ClipChannels takes the ratio before
// the softness, so the two orders must not be mixed up.
ClipCurve Curve(double db, double softness, double ratio) {
  ClipCurve c;
  c.Set(db, softness, ratio);
  return c;
}

TEST(ClipCurveTest, KnownPoints) {
  // With ratio 50 the part above the ceiling is divided by 2, so 1.5 becomes 1 + 0.5 / 2 = 1.25.
  // The row at -6.0206 dB has a ceiling of 0.5.
  struct Row { const char* name; double db, softness, ratio, x, y; } rows[] = {
      {"hard clip passes below the ceiling", 0, 0, 100, 0.5, 0.5},
      {"hard clip limits above", 0, 0, 100, 1.5, 1.0},
      {"hard clip limits negative", 0, 0, 100, -3.0, -1.0},
      {"hard clip at -6 dB", -6.0206, 0, 100, 0.9, 0.5},
      {"ratio 50 % halves the excess", 0, 0, 50, 1.5, 1.25},
      {"full softness reaches the ceiling at 2", 0, 100, 100, 2.0, 1.0},
      {"full softness beyond the knee", 0, 100, 100, 7.0, 1.0},
      {"full softness below the knee", 0, 100, 100, 0.25, 0.25},
      {"zero maps to zero", -12, 40, 70, 0.0, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClipCurve c = Curve(row.db, row.softness, row.ratio);
    EXPECT_NEAR(c.Evaluate(row.x), row.y, 1e-4);
  }
}

TEST(ClipCurveTest, KneeOfFullSoftnessRunsFromOneLessRootHalfToTwo) {
  ClipCurve c = Curve(0, 100, 100);
  // The knee fields are read only after an evaluation, so the test does not depend on Set filling
  // them.
  c.Evaluate(0.5);
  // This is about 0.293, which is why the input 0.25 in KnownPoints still passes unchanged at full
  // softness.
  EXPECT_NEAR(c.kneeStart, 1.0 - 1.0 / std::sqrt(2.0), 1e-12);
  EXPECT_EQ(c.kneeStartCopy, c.kneeStart);
  EXPECT_NEAR(c.kneeEnd, 2.0, 1e-12);
  EXPECT_NEAR(c.kneeEndOutput, 1.0, 1e-12);
}

TEST(ClipCurveTest, RatioZeroIsTheIdentityAtEverySoftness) {
  for (double softness : {0.0, 30.0, 100.0}) {
    ClipCurve c = Curve(-3, softness, 0);
    for (double x = -3.0; x <= 3.0; x += 0.01) ASSERT_NEAR(c.Evaluate(x), x, 1e-9) << softness << " at " << x;
  }
}

TEST(ClipCurveTest, RatioSetsTheDivisor) {
  // The divisor is 1 / (1 - ratio / 100): 50 gives 2, and 99.9999 gives about 1e6, still finite.
  // From 100 upwards it is infinite, which makes the clip hard, instead of dividing by zero or
  // turning negative at 130.
  EXPECT_TRUE(std::isinf(Curve(0, 0, 100).divisor));
  EXPECT_TRUE(std::isinf(Curve(0, 0, 130).divisor));
  const double nearlyHard = Curve(0, 0, 99.9999).divisor;
  EXPECT_TRUE(std::isfinite(nearlyHard));
  EXPECT_GT(nearlyHard, 1e5);
  EXPECT_DOUBLE_EQ(Curve(0, 0, 50).divisor, 2.0);
}

TEST(ClipCurveTest, IsOddAndMonotoneEverywhere) {
  for (double db : {-30.0, -6.0, 0.0})
    for (double softness : {0.0, 10.0, 55.0, 100.0})
      for (double ratio : {0.0, 25.0, 80.0, 99.0, 100.0}) {
        SCOPED_TRACE(testing::Message() << db << " dB, soft " << softness << ", ratio " << ratio);
        ClipCurve c = Curve(db, softness, ratio);
        // Starts at minus infinity so that the first sample has nothing to fall below.
        double last = -std::numeric_limits<double>::infinity();
        for (double x = -4.0; x <= 4.0; x += 0.002) {
          const double y = c.Evaluate(x);
          ASSERT_TRUE(std::isfinite(y));
          ASSERT_EQ(y, -c.Evaluate(-x)) << x;
          // The small slack allows for rounding where the curve is flat, while the oddness check
          // above is exact.
          ASSERT_GE(y, last - 1e-12) << x;
          last = y;
        }
      }
}

TEST(ClipCurveTest, SilentCeilingFollowsTheLineAboveTheKnee) {
  // Minus infinity dB is an amplitude of 0, so the whole input counts as excess and is halved: 0.8
  // becomes 0.4.
  ClipCurve c = Curve(-std::numeric_limits<double>::infinity(), 0, 50);
  EXPECT_EQ(c.ceiling, 0.0);
  EXPECT_NEAR(c.Evaluate(0.8), 0.4, 1e-15);
  EXPECT_NEAR(c.Evaluate(-0.6), -0.3, 1e-15);
}

TEST(ClipCurveTest, CeilingCurveIsAnAmplitudeAndItsTailReadsTheLastEntry) {
  const std::vector<double> heights = {1.0, 0.5};  // 0 dB, then -6.02 dB
  std::vector<double> left(5, 0.9), right(5, -0.9);
  // The ceiling lane holds amplitudes, not dB. Sample 0 reads 1.0 and lets 0.9 through; sample 1
  // reads 0.5, and samples 2 to 4 lie past the two entries and keep using 0.5.
  ASSERT_TRUE(ClipChannels(left, right, EffectLane::Curve(&heights, 0.0, 1.0, 1.0), EffectLane::Fixed(100),
                           EffectLane::Fixed(0), nullptr));
  EXPECT_NEAR(left[0], 0.9, 1e-12);
  for (size_t i = 1; i < 5; ++i) {
    EXPECT_NEAR(left[i], 0.5, 1e-6) << i;
    EXPECT_NEAR(right[i], -0.5, 1e-6) << i;
  }
}

TEST(ClipCurveTest, StopLeavesTheRestAsItWas) {
  std::vector<double> left(1000, 2.0), right(1000, -2.0);
  int asked = 0;
  const bool finished = ClipChannels(left, right, EffectLane::Fixed(1.0), EffectLane::Fixed(100), EffectLane::Fixed(0),
                                     [&] { return ++asked >= 2; });
  EXPECT_FALSE(finished);
  // The question comes after each block, so two blocks are finished by the time the answer is yes.
  // The checks need this to be less than the 1000 samples of the buffer.
  const size_t done = 2 * VELMOR::kClipStopInterval;
  for (size_t i = 0; i < done; ++i) ASSERT_EQ(left[i], 1.0) << i;
  for (size_t i = done; i < left.size(); ++i) ASSERT_EQ(left[i], 2.0) << i;
  // Both channels must stop at the same sample.
  EXPECT_EQ(right[done - 1], -1.0);
  EXPECT_EQ(right[done], -2.0);
}

}  // namespace
