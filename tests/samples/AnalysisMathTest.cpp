// The analysis's shared operations and its pitch-curve builder on small,
// hand-made inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "samples/AnalysisMath.h"
#include "samples/PitchCurve.h"

using namespace VELMOR::SampleAnalysis;

namespace {

// Puts small hand-made inputs through the shared math and the pitch-curve builder, with expected
// values that can be worked out on paper. The first tests cover crossings, interpolation, area and
// the band-pass filter. The later ones turn half cycles into pitch points, check their integral
// with the same Area, and cut off a quiet tail.
TEST(AnalysisMath, ZeroCrossingRule) {
  // A pair counts when its first sample is not zero and its second is zero or of the other sign.
  // From 1 to -3 the line meets zero at 1 / (1 + 3) = 0.25 samples.
  const struct {
    const char* name;
    std::vector<float> signal;
    std::vector<double> crossings;
  } cases[] = {
      {"too short", {1.0f}, {}},
      {"down through zero", {1.0f, -3.0f}, {0.25}},
      {"up through zero", {0.0f, -1.0f, 1.0f}, {1.5}},
      {"a later 0 counts", {2.0f, 0.0f, 0.0f, 1.0f}, {1.0}},
      {"an earlier 0 does not", {0.0f, 1.0f, 0.0f, -1.0f}, {2.0}},
      {"no sign change", {1.0f, 2.0f, 0.5f}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZeroCrossings(c.signal), c.crossings);
  }
}

TEST(AnalysisMath, InterpolationAndCursorAgree) {
  // At exactly 1.0 the later of the two equal points wins (5); at 2.0 the value lies midway
  // between 9 and 7. Outside the points the end values hold.
  const TimePoints points{{0.0, 1.0}, {1.0, 3.0}, {1.0, 5.0}, {1.0 + 1e-12, 9.0}, {3.0, 7.0}};
  const struct {
    double x, value;
  } cases[] = {{-1.0, 1.0}, {0.0, 1.0}, {0.5, 2.0}, {1.0, 5.0}, {2.0, 8.0}, {3.0, 7.0}, {5.0, 7.0}};
  PointCursor cursor(points);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(Interpolate(points, c.x), c.value, 1e-9);
    EXPECT_NEAR(cursor.At(c.x), c.value, 1e-9);
  }
  EXPECT_EQ(Interpolate({}, 1.0), 0.0);
  EXPECT_EQ(Area({{0.0, 1.0}}), 0.0);
  // Trapezoids: 2 x (1 + 3) / 2 = 4, plus 1 x 3 = 3.
  EXPECT_EQ(Area({{0.0, 1.0}, {2.0, 3.0}, {3.0, 3.0}}), 7.0);
}

TEST(AnalysisMath, BandPassPassesItsCentreAtUnityGain) {
  BandPass filter;
  filter.SetCoefficients(1000.0, 48000.0, 2.0);
  double peak = 0.0;
  for (int i = 0; i < 48000; ++i) {
    const double y = filter.Step(std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
    // The first half second is left out so that the filter's start-up cannot set the peak.
    if (i > 24000) peak = std::max(peak, std::abs(y));
  }
  EXPECT_NEAR(peak, 1.0, 1e-3);
}

TEST(PitchCurve, LevelHalfCyclesNeedNoCorrection) {
  const std::vector<HalfCycle> hc{{0.0, 0.01, 50.0}, {0.01, 0.02, 50.0}, {0.02, 0.03, 50.0}};
  const TimePoints pitch = PitchFromHalfCycles(hc);
  EXPECT_EQ(pitch, (TimePoints{{0.0, 50.0}, {0.01, 50.0}, {0.02, 50.0}, {0.03, 50.0}}));
}

// Each segment between turning points integrates to the cycles counted, and
// no knot leaves the range of its neighbouring half cycles.
TEST(PitchCurve, KeepsTheCountedCyclesWithinNeighbourBounds) {
  std::vector<HalfCycle> hc;
  double t = 0.0;
  for (const double f : {200.0, 150.0, 110.0, 80.0, 60.0, 55.0, 52.0, 50.0}) {
    hc.push_back({t, t + 1.0 / (2.0 * f), f});
    t += 1.0 / (2.0 * f);
  }
  const TimePoints pitch = PitchFromHalfCycles(hc);
  ASSERT_EQ(pitch.size(), hc.size() + 1);
  // Hz integrated over seconds gives cycles: eight half cycles make 4.
  EXPECT_NEAR(Area(pitch), 0.5 * static_cast<double>(hc.size()), 1e-9);
  for (size_t k = 0; k < pitch.size(); ++k) {
    SCOPED_TRACE(k);
    // Knot k joins half cycles k - 1 and k; the two end knots have a single neighbour, which gives
    // both bounds.
    const double before = hc[k == 0 ? 0 : k - 1].Frequency, after = hc[std::min(k, hc.size() - 1)].Frequency;
    EXPECT_GE(pitch[k].second, std::min(before, after) - 1e-9);
    EXPECT_LE(pitch[k].second, std::max(before, after) + 1e-9);
  }
}

TEST(PitchCurve, HoldTailStopsThePitchWhereTheLevelFalls) {
  TimePoints pitch{{0.0, 100.0}, {0.1, 80.0}, {0.2, 60.0}, {0.3, 40.0}};
  std::vector<HalfCycle> hc{{0.0, 0.1, 100.0}, {0.1, 0.2, 80.0}, {0.2, 0.3, 60.0}};
  const TimePoints envelope{{0.0, 1.0}, {0.1, 0.5}, {0.2, 0.01}, {0.3, 0.0}};
  // -30 dB is a ratio of about 0.032, so 0.1 s is the last loud point: its 80 Hz is held until 0.5
  // s.
  HoldTail(pitch, hc, envelope, -30.0, 0.5, 48000.0);
  EXPECT_EQ(pitch, (TimePoints{{0.0, 100.0}, {0.1, 80.0}, {0.5, 80.0}}));
  ASSERT_EQ(hc.size(), 1u);
  EXPECT_EQ(hc[0].Start, 0.0);

  TimePoints loud{{0.0, 100.0}, {0.1, 80.0}};
  std::vector<HalfCycle> none;
  HoldTail(loud, none, {{0.0, 1.0}, {0.1, 1.0}}, -30.0, 0.5, 48000.0);
  EXPECT_EQ(loud.size(), 2u);  // loud to the end: nothing held
}

}  // namespace
