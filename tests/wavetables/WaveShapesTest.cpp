// The built-in shapes, the seeded noise, the seam blend zones and the
// symmetric cycle.
#include "render/WaveShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "WaveFixtures.h"

namespace {

using VELMOR::WaveShapes;

TEST(WaveShapesTest, ShapeValuesFollowTheirFormulas) {
  struct Row {
    const char* name;
    int wft;
    double phase;
    double expected;
  } rows[] = {
      {"sine at a quarter", 0, 0.25, 1.0},
      {"sine wraps by itself", 0, 1.25, 1.0},
      {"cosine at a half", 1, 0.5, -1.0},
      {"square, first half", 2, 0.25, 1.0},
      {"square, second half", 2, 0.75, -1.0},
      {"square at 0 is high", 2, 0.0, 1.0},
      {"triangle peak", 3, 0.25, 1.0},
      {"triangle at an eighth", 3, 0.125, 0.5},
      {"triangle falling", 3, 0.625, -0.5},
      {"saw", 4, 0.25, -0.5},
      {"saw wraps", 4, 1.25, -0.5},
      {"saw keeps the sign of a negative phase", 4, -0.25, -1.5},
      {"custom data reads 0", 6, 0.3, 0.0},
      {"ramp", 8, 0.75, 0.5},
      {"ramp is not wrapped", 8, 1.5, 2.0},
      {"hard clip, middle", 9, 0.4, -0.6},
      {"hard clip, low", 9, 0.2, -1.0},
      {"soft clip, top", 10, 1.0, 1.0},
      {"soft clip, middle", 10, 0.5, 0.0},
      {"arc tangent, top", 11, 1.0, 1.0},
      {"arc tangent, bottom", 11, 0.0, -1.0},
      {"double S, start", 12, 0.0, -1.0},
      {"double S, first quarter", 12, 0.25, -0.5},
      {"double S, middle", 12, 0.5, 0.0},
      {"double S, third quarter", 12, 0.75, 0.5},
      {"staircase, bottom", 13, 0.0, -1.0},
      {"staircase, top", 13, 1.0, 1.0},
      {"signed square", 14, 0.25, -0.25},
      {"signed square, top", 14, 1.0, 1.0},
      {"unknown type", 15, 0.3, 0.0},
      {"negative type", -1, 0.3, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(WaveShapes::ShapeValue(row.wft, row.phase, 888), row.expected, 1e-12);
  }
}

TEST(WaveShapesTest, StaircaseHasSixteenLevelsAndHardClipSaturates) {
  std::set<double> levels;
  for (int i = 0; i <= 100000; ++i) {
    const double a = i / 100000.0;
    levels.insert(std::round(WaveShapes::ShapeValue(13, a, 888) * 1e9) / 1e9);
    const double clip = WaveShapes::ShapeValue(9, a, 888);
    if (a <= 1.0 / 3.0) {
      EXPECT_EQ(clip, -1.0) << a;
    }
    if (a >= 2.0 / 3.0) {
      EXPECT_EQ(clip, 1.0) << a;
    }
  }
  ASSERT_EQ(levels.size(), 16u);
  EXPECT_EQ(*levels.begin(), -1.0);
  EXPECT_EQ(*levels.rbegin(), 1.0);
  // Evenly spaced: 15 steps of 2/15.
  double previous = -1.0 - 2.0 / 15.0;
  for (double level : levels) {
    EXPECT_NEAR(level - previous, 2.0 / 15.0, 1e-9);
    previous = level;
  }
}

TEST(WaveShapesTest, SeededNoiseIsAFixedHashOfSeedAndPhase) {
  // The values every machine must give (unsigned 32-bit arithmetic on the
  // phase's bit pattern).
  struct Row {
    const char* name;
    double phase;
    uint32_t seed;
    double expected;
  } rows[] = {
      {"quarter, default seed", 0.25, 888, -0.7888749470002949},
      {"quarter, next seed", 0.25, 889, -0.5268377489410341},
      {"a tenth", 0.1, 888, 0.020230464171618223},
      {"zero phase", 0.0, 888, 0.835431951098144},
      {"seed 5 at a half", 0.5, 5, -0.7950454070232809},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WaveShapes::ShapeValue(7, row.phase, row.seed), row.expected);
    EXPECT_EQ(WaveShapes::ShapeValue(7, row.phase, row.seed), WaveShapes::ShapeValue(7, row.phase, row.seed));
  }
  int differing = 0;
  double low = 1.0, high = -1.0;
  for (int i = 0; i < 4096; ++i) {
    const double a = i / 4096.0;
    const double v = WaveShapes::ShapeValue(7, a, 888);
    if (v != WaveShapes::ShapeValue(7, a, 889)) ++differing;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_EQ(differing, 4096);
  EXPECT_GE(low, -1.0);
  EXPECT_LT(high, 1.0);
}

TEST(WaveShapesTest, RandomShapeDrawsFreshNumbersOfFifteenBits) {
  std::set<double> seen;
  for (int i = 0; i < 200000; ++i) {
    const double v = WaveShapes::ShapeValue(5, 0.5, 888);
    const double k = (v + 1.0) * 32767.0 / 2.0;
    ASSERT_NEAR(k, std::round(k), 1e-6);
    ASSERT_GE(k, -1e-9);
    ASSERT_LE(k, 32767.0 + 1e-9);
    seen.insert(v);
  }
  // The phase does not decide the value, and nearly every level turns up.
  EXPECT_GT(seen.size(), 32000u);
}

// The seam blend of a ramp cycle (a jump of 2 at the wrap) read at sample
// position g of 2048.
double Blend(const std::vector<double>& cycle, double g, double blend = 0.25) {
  return WaveShapes::ReadWithSeamBlend(g / 2048.0, cycle, blend);
}

TEST(WaveShapesTest, SeamBlendZonesOfAQuarterBlend) {
  const std::vector<double> cycle = wavetest::RampCycle(2048, -1.0, 1.0);
  // L = 511, M = 1536: positions below 511 and from 1536 on are blended.
  struct Row {
    const char* name;
    double g;
    bool plain;
  } rows[] = {
      {"inside the left zone", 510.5, false},
      {"the left zone's end", 511.0, true},
      {"between the zones", 1000.0, true},
      {"just before the right zone", 1535.5, true},
      {"the right zone's start reads plain (weight 0)", 1536.0, true},
      {"inside the right zone", 1536.5, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const double plain = WaveShapes::ReadCycleAt(cycle, row.g);
    if (row.plain) {
      EXPECT_EQ(Blend(cycle, row.g), plain);
    } else {
      EXPECT_NE(Blend(cycle, row.g), plain);
    }
  }

  // Within half a zone of the seam only the seam curve is read: changing the
  // cycle there changes nothing; further in, the plain cycle fades in.
  struct Probe {
    const char* name;
    int index;
    bool curveAlone;
  } probes[] = {
      {"near the start", 100, true},
      {"at 255", 255, true},
      {"at 257 the cycle fades in", 257, false},
      {"at 300", 300, false},
      {"at 1700", 1700, false},
      {"at 1792", 1792, true},
      {"near the end", 1950, true},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.name);
    std::vector<double> changed = cycle;
    for (int k = probe.index - 2; k <= probe.index + 2; ++k) changed[k] += 0.5;
    const double before = Blend(cycle, probe.index), after = Blend(changed, probe.index);
    if (probe.curveAlone) {
      EXPECT_EQ(before, after);
    } else {
      EXPECT_NE(before, after);
    }
  }

  // The blended cycle has no jump at the wrap; the plain one jumps by 2.
  const std::vector<double> table = WaveShapes::BuildSeamBlendTable(cycle, 0.25);
  ASSERT_EQ(table.size(), cycle.size());
  EXPECT_LT(std::fabs(table.front() - table.back()), 0.05);
  EXPECT_NEAR(std::fabs(WaveShapes::ReadCycleAt(cycle, 0) - WaveShapes::ReadCycleAt(cycle, 2047)), 2.0, 1e-9);
  for (size_t i = 1; i < table.size(); ++i) ASSERT_LT(std::fabs(table[i] - table[i - 1]), 0.05) << i;
}

TEST(WaveShapesTest, SeamBlendTooSmallOrTooShortReadsThePlainCycle) {
  const std::vector<double> cycle = wavetest::SineCycle(2048, 1.0, 0.0, 0.1);
  for (double g : {0.0, 0.7, 3.25, 2047.5}) {
    SCOPED_TRACE(g);
    // 2048 x blend below 2 gives L <= 0.
    EXPECT_EQ(Blend(cycle, g, 1.9 / 2048.0), WaveShapes::ReadCycleAt(cycle, g));
    // Zones that would overlap: L = 1227 and n <= 2L + 1.
    EXPECT_EQ(Blend(cycle, g, 0.6), WaveShapes::ReadCycleAt(cycle, g));
  }
  EXPECT_EQ(WaveShapes::ReadWithSeamBlend(0.3, {1.0, 2.0, 3.0}, 0.25), 0.0);
  EXPECT_EQ(WaveShapes::ReadWithSeamBlend(std::nan(""), cycle, 0.25), 0.0);
}

TEST(WaveShapesTest, SymmetricCycleMirrorsOneSideOfTheMiddleCrossing) {
  const std::vector<double> cycle = wavetest::SineCycle(2048);
  for (bool useLeft : {true, false}) {
    SCOPED_TRACE(useLeft ? "left part" : "right part");
    const std::vector<double> s = WaveShapes::MakeSymmetricCycle(cycle, useLeft);
    ASSERT_EQ(s.size(), 2046u);
    const size_t m = 1024;
    for (size_t j = 1; j + 1 < m; ++j) ASSERT_EQ(s[m - 1 + j], -s[m - 1 - j]) << j;
    // The sine's halves: the first half positive, the mirrored half negative
    // (the right part ends one value before the wrap).
    EXPECT_NEAR(s[0], 0.0, 0.004);
    EXPECT_NEAR(s[511], 1.0, 1e-3);
    EXPECT_NEAR(s[1534], -1.0, 1e-3);
  }
  EXPECT_TRUE(WaveShapes::MakeSymmetricCycle(wavetest::SineCycle(2048, 0.3, 0.5), true).empty());
  EXPECT_TRUE(WaveShapes::MakeSymmetricCycle({1.0, -1.0, 1.0}, true).empty());
  // A crossing at the very start leaves the left part no length.
  EXPECT_TRUE(WaveShapes::MakeSymmetricCycle({0.0, 1.0, 2.0, 3.0}, true).empty());
  EXPECT_EQ(WaveShapes::MakeSymmetricCycle({0.0, 1.0, 2.0, 3.0}, false).size(), 2u);
}

}  // namespace
