// The wave designer's and the wave selector's signal cores: the periodic
// extension of a drawn cycle, the cut at zero crossings, the turn to a
// crossing and the periodic output.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "devices/generators/WaveDesignerRender.h"
#include "devices/generators/WaveSelectorRender.h"

namespace {

using namespace VELMOR;

TEST(WaveDesignRenderTest, TheCycleRepeatsWithPeriodCountMinusOneAroundItsWindow) {
  // A ramp table 0..1 over 5 values, stretched to 9: c[i] = i / 8.
  const std::vector<double> table = {0.0, 0.25, 0.5, 0.75, 1.0};
  const std::vector<double> cycle = StretchCycle(table, 9);
  ASSERT_EQ(cycle.size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(cycle[i], static_cast<double>(i) / 8.0);
  EXPECT_EQ(StretchCycle(table, 1), std::vector<double>{0.0});
  EXPECT_TRUE(StretchCycle({}, 4).empty());

  struct Row {
    long long offset;
    size_t index;
  } rows[] = {{0, 0}, {1, 1}, {8, 8}, {9, 1}, {16, 8}, {17, 1}, {-1, 7}, {-7, 1}, {-8, 0}, {-9, 7}};
  for (const Row& row : rows) EXPECT_EQ(DesignedValueAt(cycle, row.offset), cycle[row.index]) << row.offset;

  // n = 16, window 0.25..0.75: the cycle covers samples 4..11 (count 8).
  std::vector<double> left(20, 9.0), right(20, 9.0);
  ASSERT_TRUE(RenderDesignedWave(table, 16, 4, 0.25, 0.75, left, right, {}));
  const std::vector<double> c8 = StretchCycle(table, 8);
  for (long long i = 0; i < 20; ++i) {
    // The extended buffer ends at start + count + end - 1 = 23: nothing held here.
    EXPECT_DOUBLE_EQ(left[static_cast<size_t>(i)], 2.0 * DesignedValueAt(c8, i - 4) - 1.0) << i;
  }
  EXPECT_EQ(left, right);
  // A window of fewer than two samples writes nothing.
  std::vector<double> untouched(20, 0.0), alsoUntouched(20, 0.0);
  EXPECT_TRUE(RenderDesignedWave(table, 16, 4, 0.5, 0.55, untouched, alsoUntouched, {}));
  EXPECT_EQ(untouched, std::vector<double>(20, 0.0));
}

TEST(WaveDesignRenderTest, CrossingsTiesTurnsAndTheOutputsPlace) {
  EXPECT_EQ(ZeroCrossings(std::vector<double>{1.0, -1.0, 0.0, 0.0, 2.0, 2.0, -2.0}, {}),
            (std::vector<double>{0.5, 2.0, 3.0, 5.5}));
  EXPECT_TRUE(ZeroCrossings(std::vector<double>{1.0, -1.0, 1.0}, [] { return true; }).empty());
  const std::vector<double> crossings = {10.0, 20.0, 30.0};
  EXPECT_EQ(NearestCrossing(crossings, 15.0), 10.0) << "equally near: the earlier";
  EXPECT_EQ(NearestCrossing(crossings, 15.5), 20.0);
  EXPECT_EQ(NearestCrossing(crossings, -4.0), 10.0);
  EXPECT_EQ(NearestCrossing(crossings, 99.0), 30.0);

  // A sine starting a quarter in: turned, its crossing moves to index 0.
  std::vector<double> shifted(64);
  for (size_t i = 0; i < 64; ++i) shifted[i] = std::sin(2.0 * std::numbers::pi * (static_cast<double>(i) + 16.0) / 64.0);
  const std::vector<double> turned = TurnToZeroCrossing(shifted);
  EXPECT_NEAR(turned[0], 0.0, 1e-12);
  EXPECT_NEAR(std::fabs(turned[16]), 1.0, 1e-9);
  const std::vector<double> positive(32, 0.5);
  EXPECT_EQ(TurnToZeroCrossing(positive), positive) << "no sign change: not turned";

  std::vector<double> table(8);
  for (size_t k = 0; k < 8; ++k) table[k] = static_cast<double>(k);
  const std::vector<double> out = PeriodicOutput(table, 20);
  ASSERT_EQ(out.size(), 20u);
  EXPECT_EQ(out[5], 0.0);   // table[0] at trunc(20 / 4)
  EXPECT_EQ(out[4], 7.0);   // the table's last value before it
  EXPECT_EQ(out[13], 0.0);  // the next period
  EXPECT_EQ(out[0], 3.0);
  EXPECT_EQ(PeriodicOutput(table, 3), std::vector<double>(3, 0.0));
  EXPECT_EQ(PeriodicOutput({1.0, 2.0}, 16), std::vector<double>(16, 0.0));
}

TEST(WaveDesignRenderTest, TheCutFollowsItsOptions) {
  // Two periods of a sine over 400 samples: crossings every 100 samples.
  std::vector<double> x(400);
  for (size_t i = 0; i < 400; ++i) x[i] = std::sin(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / 200.0);
  struct Row {
    bool atCrossing;
    bool distortion;
    double cutStart, cutEnd;
  } rows[] = {{true, false, 99.5 / 400.0, 299.5 / 400.0}, {false, false, 0.26, 0.74}, {true, true, 99.5 / 400.0, 299.5 / 400.0}};
  for (const Row& row : rows) {
    const SelectedCycle s = SelectCycle(x, 0.26, 0.74, row.atCrossing, row.distortion, {});
    EXPECT_NEAR(s.cutStart, row.cutStart, 1e-9);
    EXPECT_NEAR(s.cutEnd, row.cutEnd, 1e-9);
    ASSERT_EQ(s.cycle.size(), static_cast<size_t>(kSelectedCycleLength));
  }
  // A range that cuts fewer than two samples makes no cycle.
  EXPECT_TRUE(SelectCycle(x, 0.5, 0.5, false, false, {}).cycle.empty());
  EXPECT_TRUE(SelectCycle(x, 0.6, 0.4, false, false, {}).cycle.empty());
}

}  // namespace
