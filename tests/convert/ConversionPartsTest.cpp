// The conversion's pure parts: point lists to curves, the zero pin, the
// choice of the wave table's cycles and the split frequency's key mapping.
#include <gtest/gtest.h>

#include <cmath>

#include "convert/ConversionCurves.h"
#include "convert/ConversionWaveTable.h"
#include "convert/SampleToDevicesPanels.h"
#include "render/BezierEvaluation.h"

namespace {

using VELMOR::BezierChainModel;
using VELMOR::ConversionPoints;
using VELMOR::CurveBuildContext;

// The x and y checks on the ends run before the continue, so a list that fails to build must still
// leave ends at 0 and 1. Counts include added ends: three inner points become 3 + 2 = 5, the
// repeated point leaves 2 + 2 = 4, and a list that already touches 0 and 1 stays at 3.
TEST(ConversionCurves, PointListsBecomeCurvesWithFixedEnds) {
  struct Case {
    const char* name;
    ConversionPoints points;
    bool keepAll;
    size_t curvePoints;  // expected count (0: any)
    bool built;
  } cases[] = {
      {"every point kept, ends added", {{0.2, 0.1}, {0.4, 0.9}, {0.6, 0.3}}, true, 5, true},
      {"a point closer than 1e-12 is dropped", {{0.2, 0.1}, {0.2, 0.1}, {0.6, 0.3}}, true, 4, true},
      {"one point gives a flat curve", {{0.5, 0.7}}, false, 3, true},
      {"reaching both ends adds none", {{0.0, 0.2}, {0.5, 0.6}, {1.0, 0.2}}, true, 3, true},
      {"nothing to build", {}, false, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BezierChainModel chain;
    const bool built = VELMOR::PointsToChain(chain, c.points, 0.002, false, c.keepAll, CurveBuildContext{});
    EXPECT_EQ(built, c.built);
    // Must abort on a mismatch, because front() and back() below are undefined on an empty vector.
    ASSERT_EQ(chain.Points.size(), c.curvePoints);
    EXPECT_EQ(chain.Points.front()->xperc, 0.0);
    EXPECT_EQ(chain.Points.back()->xperc, 1.0);
    if (!c.built) continue;
    for (auto* end : {chain.Points.front().get(), chain.Points.back().get()}) {
      EXPECT_FALSE(end->deleteable);
      EXPECT_TRUE(end->fixedx);
    }
    // The only input point lies at x = 0.5, so reading 0.7 at 0.1 and 0.9 shows that both added
    // ends took its height and that the handles between them do not bend the line.
    if (c.points.size() == 1) {
      auto copy = chain.GetPointsCopy();
      EXPECT_NEAR(VELMOR::BezierEvaluation::GetValueAt(0.1, &copy, true), 0.7, 1e-9);
      EXPECT_NEAR(VELMOR::BezierEvaluation::GetValueAt(0.9, &copy, true), 0.7, 1e-9);
    }
  }
}

TEST(ConversionCurves, AnEmptyListResetsOnlyTheCurveItWasAskedToBuild) {
  // The curve asked for goes back to its default ends; the build reports false.
  BezierChainModel target, other;
  other.ResetPoints(false, false, false);
  // 0.9 serves as a marker: if the build below reset this chain too, the value would be lost.
  other.Points.back()->yperc = 0.9;
  target.AddPoint(0.3, 0.3, 0.5, 0.5, false, false, true, {}, {}, true);
  // The chain is emptied first, so the two points found afterwards can only have come from the
  // failed build.
  target.Points.clear();
  EXPECT_FALSE(VELMOR::PointsToChain(target, {}, 0.002, true, false, CurveBuildContext{}));
  ASSERT_EQ(target.Points.size(), 2u);
  EXPECT_EQ(target.Points[0]->yperc, 0.5);
  EXPECT_EQ(other.Points.back()->yperc, 0.9) << "no other curve was touched";
}

TEST(ConversionCurves, ACancelledBuildStopsAndAHandleAboveBothEndsWraps) {
  std::atomic<bool> cancel{true};
  CurveBuildContext context;
  // The context holds only a pointer to the flag, so the flag must outlive the build. The three
  // points form a buildable list, which leaves the flag as the reason for the false result.
  context.cancel = &cancel;
  BezierChainModel chain;
  EXPECT_FALSE(VELMOR::PointsToChain(chain, {{0.0, 0.1}, {0.5, 0.5}, {1.0, 0.1}}, 0.002, false, true, context));
  // A bump between the ends 0.2 and 0.3: the fitted handle lies above both,
  // its byp comes out negative and is increased by 1.
  BezierChainModel bump;
  ConversionPoints points;
  for (int i = 0; i <= 20; ++i) {
    const double x = i / 20.0;
    // The ends are 0.2 and 0.3 while x = 0.5 gives 0.2 + 0.05 + 0.2 = 0.45, so one segment can
    // follow the bump only with its handle above both ends.
    points.emplace_back(x, 0.2 + 0.1 * x + 0.8 * x * (1.0 - x));
  }
  // With 1.0 instead of 0.002 and keepAll off, the 21 points reduce to the two ends, so the whole
  // bump rests on the first point's handle.
  ASSERT_TRUE(VELMOR::PointsToChain(bump, points, 1.0, false, false, CurveBuildContext{}));
  ASSERT_EQ(bump.Points.size(), 2u);
  EXPECT_GE(bump.Points[0]->byp, 0.0);
  EXPECT_LE(bump.Points[0]->byp, 1.0);
  // Unwrapped it would be 1 - (cy - 0.2) / 0.1 with cy near 0.6: about -3.
}

// The reset chain has two ends, so a total of three proves that the second pin, 0.00005 away from
// the first, added nothing. The points are ordered before indexing so that Points[1] is the one in
// the middle.
TEST(ConversionCurves, APinnedPointSitsAtZeroAndStays) {
  BezierChainModel chain;
  chain.ResetPoints(false, false, false);
  VELMOR::PinZeroPoint(chain, 0.3);
  VELMOR::PinZeroPoint(chain, 0.30005);  // within 1e-4: the same point
  chain.OrderPoints(false);
  ASSERT_EQ(chain.Points.size(), 3u);
  EXPECT_EQ(chain.Points[1]->yperc, 0.0);
  EXPECT_TRUE(chain.Points[1]->fixedx);
  EXPECT_FALSE(chain.Points[1]->deleteable);
}

TEST(ConversionWaveTable, CyclesAreKeptChosenAndSpread) {
  std::vector<double> signal(100, 0.5);
  EXPECT_TRUE(VELMOR::KeptCycles(signal, {0.0, 10.0}).empty()) << "two cuts give no cycle";
  // A cycle spans three cuts (start, middle, end) and the next one begins at the previous end:
  // five cuts give {0, 10, 20} and {20, 30, 40}.
  const auto two = VELMOR::KeptCycles(signal, {0.0, 10.0, 20.0, 30.0, 40.0});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0][2], two[1][0]) << "neighbours share a cut";
  EXPECT_EQ(VELMOR::KeptCycles(signal, {80.0, 90.0, 100.0}).size(), 0u) << "an end at the length is dropped";
  EXPECT_EQ(VELMOR::KeptCycles(signal, {80.0, 90.0, 99.5}).size(), 1u) << "an end on the last sample is kept";
  std::vector<double> quiet(100, 0.001);
  EXPECT_TRUE(VELMOR::KeptCycles(quiet, {0.0, 10.0, 20.0}).empty()) << "a silent cycle is dropped";

  // The choice is spread evenly with the first and last cycle included: (10 - 1) / (4 - 1) = 3
  // between picks. A limit of one keeps just the first cycle, and a limit above the count returns
  // each index once, without repeats.
  EXPECT_EQ(VELMOR::ChosenCycles(10, 4), (std::vector<size_t>{0, 3, 6, 9}));
  EXPECT_EQ(VELMOR::ChosenCycles(10, 1), (std::vector<size_t>{0}));
  EXPECT_EQ(VELMOR::ChosenCycles(3, 64), (std::vector<size_t>{0, 1, 2}));

  std::vector<double> wave(40);
  // The minus sign makes samples 1 to 19 negative and 21 to 39 positive. The last cut is 39, not
  // 40, because it has to fall on a sample of the 40-value wave.
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = -std::sin(2.0 * M_PI * double(i) / 40.0);
  EXPECT_TRUE(VELMOR::StartsNegative(wave, {0.0, 20.0, 40.0 - 1.0}));
  for (double& v : wave) v = -v;
  EXPECT_FALSE(VELMOR::StartsNegative(wave, {0.0, 20.0, 39.0}));
}

TEST(ConversionSplit, TheKeyMappingIsLinearInSemitonesAndInvertible) {
  for (double hz : {50.0, 200.0, 1000.0, 10000.0}) {
    // 440.0 is the tuning reference and has to be the same in both directions for the round trip
    // to return the frequency. The tolerance scales with hz, as rounding errors do.
    const double p = VELMOR::SplitFrequencyToPosition(hz, 440.0);
    EXPECT_NEAR(VELMOR::SplitPositionToFrequency(p, 440.0), hz, 1e-9 * hz);
  }
  EXPECT_GT(VELMOR::SplitFrequencyToPosition(50.0, 440.0), 0.0) << "half a key inside";
  EXPECT_LT(VELMOR::SplitFrequencyToPosition(10000.0, 440.0), 1.0);
  // One semitone is about 11.9 Hz at 200 Hz but 118.9 Hz at 2000 Hz. Equal position steps for both
  // show that the mapping is linear in pitch, not in Hz.
  const double semitone = VELMOR::SplitFrequencyToPosition(200.0 * std::pow(2.0, 1.0 / 12.0), 440.0) -
                          VELMOR::SplitFrequencyToPosition(200.0, 440.0);
  EXPECT_NEAR(VELMOR::SplitFrequencyToPosition(2000.0 * std::pow(2.0, 1.0 / 12.0), 440.0) -
                  VELMOR::SplitFrequencyToPosition(2000.0, 440.0),
              semitone, 1e-12);
}

}  // namespace
