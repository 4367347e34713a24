// Tests of the smoothed value, the linear ramp and the numeric helpers.
#include "foundation/NumericHelpers.h"
#include "foundation/Smoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace VELMOR;

namespace {

TEST(SmoothedValue, MovesByOnePoleFactorPerSample)
{
  SmoothedValue s;
  s.SetValue(0.0);
  s.SetTarget(1.0);
  ASSERT_TRUE(s.Process(48000.0));
  EXPECT_NEAR(s.value, 1.0 - std::exp(-1.0 / 2400.0), 1e-15);
  const double before = s.value;
  ASSERT_TRUE(s.Process(48000.0));
  EXPECT_NEAR(s.value, before + (1.0 - std::exp(-1.0 / 2400.0)) * (1.0 - before), 1e-15);
}

TEST(SmoothedValue, EdgeCases)
{
  const struct { const char* name; double time, rate, value, target, expectedValue; bool moving; } cases[] = {
    {"time 0 jumps", 0.0, 48000.0, 0.0, 1.0, 1.0, false},
    {"negative time jumps", -5.0, 48000.0, 0.0, 1.0, 1.0, false},
    {"rate 0 does nothing", 50.0, 0.0, 0.0, 1.0, 0.0, false},
    {"NaN rate does nothing", 50.0, std::nan(""), 0.0, 1.0, 0.0, false},
    {"at target", 50.0, 48000.0, 0.5, 0.5, 0.5, false},
    {"within threshold", 50.0, 48000.0, 0.5, 0.5 + 1e-10, 0.5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SmoothedValue s;
    s.SetTime(c.time);
    s.SetValue(c.value);
    s.SetTarget(c.target);
    EXPECT_EQ(s.Process(c.rate), c.moving);
    EXPECT_DOUBLE_EQ(s.value, c.expectedValue);
  }
}

TEST(SmoothedValue, RangeClampsValueAndTarget)
{
  SmoothedValue s;
  s.SetRange(0.0, 10.0);
  s.SetValue(5.0);
  s.SetTarget(7.0);
  s.SetRange(0.0, 1.0);
  EXPECT_EQ(s.value, 1.0);
  EXPECT_EQ(s.target, 1.0);
  s.SetRange(4.0, 2.0); // reversed bounds swap roles
  EXPECT_EQ(s.value, 2.0);
  s.SetValue(9.0);
  EXPECT_EQ(s.value, 4.0);
  EXPECT_EQ(s.min, 4.0);
  EXPECT_EQ(s.max, 2.0);
}

TEST(LinearRamp, StepsUpAndDown)
{
  const struct { const char* name; double from, to; float step; double divisor; std::vector<double> values; } cases[] = {
    {"up 0.3", 0.0, 1.0, 0.3f, 1.0, {0.3, 0.6, 0.9, 1.0}},
    {"down 10", 25.0, 0.0, 10.f, 1.0, {15.0, 5.0, 0.0}},
    {"divisor", 0.0, 1.0, 0.f, 2.0, {0.5, 0.75, 0.875}},
    {"no usable divisor arrives", 0.0, 1.0, 0.f, 0.0, {1.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinearRamp r;
    r.SetValue(c.from);
    r.SetTarget(c.to);
    for (size_t i = 0; i < c.values.size(); ++i) {
      const bool moving = r.Step(c.step, c.divisor);
      EXPECT_NEAR(r.value, c.values[i], 1e-6);
      EXPECT_EQ(moving, r.value != c.to);
    }
  }
  LinearRamp r;
  r.SetTarget(1.0);
  int steps = 0;
  while (r.Step(0.3f)) ++steps;
  EXPECT_EQ(steps, 3); // 0.3, 0.6, 0.9, then 1 and false
  EXPECT_EQ(r.value, 1.0);
  EXPECT_FALSE(r.Step(0.3f));
}

TEST(NumericHelpers, NextPowerOfTwo)
{
  const struct { int n, p; } cases[] = {{0, 2}, {-7, 2}, {1, 1}, {2, 2}, {5, 8}, {8, 8}, {1000, 1024}, {1 << 30, 1 << 30}, {(1 << 30) + 1, 1 << 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(NextPowerOfTwo(c.n), c.p);
  }
}

TEST(NumericHelpers, GainDecibels)
{
  const struct { double x; bool toDb; double y; } cases[] = {
    {0.0, true, -320.0}, {1.0, true, 0.0}, {10.0, true, 20.0}, {0.0, false, 1.0}, {-20.0, false, 0.1}, {20.0, false, 10.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(GainDecibels(c.x, c.toDb), c.y, 1e-12);
  }
}

TEST(NumericHelpers, MonotoneCubic)
{
  const struct { double y0, y1, y2, y3, t, expected; } cases[] = {
    {0, 1, 1, 0, 0.5, 1.0},  // never overshoots between equal neighbours
    {0, 1, 2, 3, 0.5, 1.5},  // straight line stays straight
    {0, 1, 2, 3, 0.0, 1.0},
    {0, 1, 2, 3, 1.0, 2.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(MonotoneCubic(c.y0, c.y1, c.y2, c.y3, c.t), c.expected, 1e-12);
  }
}

TEST(NumericHelpers, ResampleMonotone)
{
  const struct { const char* name; std::vector<double> src; int n; std::vector<double> expected; } cases[] = {
    {"two to three", {0, 1}, 3, {0, 0.5, 1}},
    {"empty", {}, 4, {}},
    {"n zero", {1, 2}, 0, {}},
    {"one value", {7}, 3, {7, 7, 7}},
    {"n one", {3, 9}, 1, {3}},
    {"same length", {0, 2, 1, 5}, 4, {0, 2, 1, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> out = ResampleMonotone(c.src, c.n);
    ASSERT_EQ(out.size(), c.expected.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-12);
  }
}

// Each resampled value is the monotone cubic of its four neighbours (the ends
// extended linearly), bit for bit, however many outputs share an interval.
TEST(NumericHelpers, ResampleMonotoneGivesTheCubicOfEachOutputsNeighbours)
{
  std::vector<double> src(37);
  for (size_t k = 0; k < src.size(); ++k) src[k] = std::sin(0.7 * static_cast<double>(k)) + (k % 5 == 0 ? 0.3 : 0.0);
  const int m = static_cast<int>(src.size());
  for (int n : {2, 19, 37, 38, 500}) {
    SCOPED_TRACE(n);
    const std::vector<double> out = ResampleMonotone(src, n);
    ASSERT_EQ(out.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      // Output i sits at i (m - 1) / (n - 1), the last one on the last value.
      const double a = i + 1 == n ? m - 1.0 : static_cast<double>(i) * (static_cast<double>(m - 1) / (n - 1));
      const int c = std::min(m - 2, static_cast<int>(std::floor(a)));
      const double y1 = src[c], y2 = src[c + 1];
      const double y0 = c > 0 ? src[c - 1] : 2.0 * y1 - y2;
      const double y3 = c + 2 < m ? src[c + 2] : 2.0 * y2 - y1;
      ASSERT_EQ(out[i], MonotoneCubic(y0, y1, y2, y3, a - c)) << "output " << i;
    }
    // Two at a time from the slopes first: the same values; and one by one.
    std::vector<double> pairs, slopes{1.0};
    ResampleMonotoneInto(src, n, pairs, slopes);
    EXPECT_EQ(pairs, out);
    MonotoneResampler one(src, n);
    ASSERT_EQ(one.Count(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ(one.Next(), out[static_cast<size_t>(i)]) << "output " << i;
  }
  // Short and empty sources through the two-at-a-time form.
  for (const auto& source : {std::vector<double>{}, std::vector<double>{4.0}, std::vector<double>{1.0, -2.0}}) {
    std::vector<double> pairs, slopes;
    ResampleMonotoneInto(source, 5, pairs, slopes);
    EXPECT_EQ(pairs, ResampleMonotone(source, 5));
  }
}

TEST(NumericHelpers, CurveSegmentEndsAndHandles)
{
  const CurvePoint s{0, 0}, p{1, 1}, q{9, 9}, e{10, 10};
  const struct { double x, y; } ends[] = {{0, 0}, {10, 10}, {-5, 0}, {15, 10}};
  for (const auto& c : ends) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(CurveSegmentValueAtX(s, p, q, e, c.x, 1.0), c.y, 1e-6);
  }
  // A straight segment stays straight in the middle.
  EXPECT_NEAR(CurveSegmentValueAtX(s, p, q, e, 5.0, 1.0), 5.0, 1e-5);

  // A handle that would pass the other end's x is pulled back along its line.
  const auto h = CurveSegmentHandles({0, 0}, {10, 5}, {-10, 0}, {4, 0}, {10, 0});
  EXPECT_DOUBLE_EQ(h[0], 4.0);
  EXPECT_DOUBLE_EQ(h[1], 2.0);
  EXPECT_DOUBLE_EQ(h[2], 0.0);
  EXPECT_DOUBLE_EQ(h[3], 0.0);
  // A zero direction leaves the handle on its end point.
  const auto z = CurveSegmentHandles({0, 0}, {0, 0}, {4, 4}, {4, 4}, {2, 2});
  EXPECT_DOUBLE_EQ(z[0], 0.0);
  EXPECT_DOUBLE_EQ(z[1], 0.0);
}

TEST(NumericHelpers, GradientLine)
{
  const ikit::igfx::IRECT square(0, 0, 100, 100);
  const struct { float angle; double x1, y1, x2, y2; } cases[] = {
    {0.f, 0, 50, 100, 50},     // left to right
    {90.f, 50, 100, 50, 0},    // bottom to top
    {180.f, 100, 50, 0, 50},
    {270.f, 50, 0, 50, 100},
    {45.f, 0, 100, 100, 0},    // lower left to upper right
    {-90.f, 50, 0, 50, 100},   // taken modulo 360
    {450.f, 50, 100, 50, 0},
    {90.05f, 50, 100, 50, 0},  // within 0.1 of vertical
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    const auto line = GradientLine(square, c.angle);
    EXPECT_NEAR(line[0].x, c.x1, 1e-9);
    EXPECT_NEAR(line[0].y, c.y1, 1e-9);
    EXPECT_NEAR(line[1].x, c.x2, 1e-9);
    EXPECT_NEAR(line[1].y, c.y2, 1e-9);
  }
  const auto none = GradientLine(ikit::igfx::IRECT(), 30.f); // a point: fewer than two
  EXPECT_EQ(none[0].x, 0.0);
  EXPECT_EQ(none[1].y, 0.0);
}

} // namespace
