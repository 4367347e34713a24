// The table's render copy: baked custom waves, crossfading between
// neighbours, snapping to whole waves, the seam guard, and when a copy is
// current. Also the preview reads of the live table.
#include "render/RenderTable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "WaveFixtures.h"
#include "render/WaveTable.h"

namespace {

using VELMOR::SampleLibrary;
using VELMOR::WaveShapes;
using VELMOR::WaveTable;

double Shape(int wft, double phase) { return WaveShapes::ShapeValue(wft, phase, 888); }

// Sine at 0 and square at 1 (or the positions given).
WaveTable TwoWaves(double first = 0.0, double second = 1.0) {
  WaveTable table;
  table.CreateWave(first, 0, 888);
  table.CreateWave(second, 2, 888);
  return table;
}

TEST(RenderTableTest, AnEmptyTableReadsZero) {
  WaveTable table;
  table.Update();
  WaveTable::RenderTable copy = table.GetRenderTable();
  EXPECT_TRUE(copy.Entries.empty());
  EXPECT_EQ(copy.Text, "<WaveTableStorage><SnapToFullWave>0</SnapToFullWave></WaveTableStorage>");
  for (double position : {0.0, 0.5, 1.0}) {
    EXPECT_EQ(copy.GetValue(0.25, position, true), 0.0);
    EXPECT_EQ(table.GetValue(0.25, position, -1), 0.0);
  }
  EXPECT_EQ(table.GetNearestWavePos(0.4), 0.0);
}

TEST(RenderTableTest, AnyPhaseReadsTheCycleAtItsRemainderOfOne) {
  WaveTable table = TwoWaves();
  WaveTable::RenderTable copy = table.GetRenderTable();
  // The reduction the table promises: fmod into [0, 1), a result of 1 read as 0.
  const auto reduced = [](double phase) {
    double p = std::fmod(phase, 1.0);
    if (p < 0.0) p += 1.0;
    return p == 1.0 ? 0.0 : p;
  };
  for (double phase : {0.0, 0.25, 1.0, 1.3, 7.999999999, 12345.678901, -1e-20, -0.25, -1.0, -3.7, -98765.4321,
                       std::nextafter(1.0, 2.0), std::nextafter(0.0, -1.0), 1e15 + 0.5}) {
    EXPECT_EQ(copy.GetValue(phase, 0.0, true), Shape(0, reduced(phase))) << phase;
    EXPECT_EQ(copy.GetValue(phase, 1.0, true), Shape(2, reduced(phase))) << phase;
  }
  for (double phase : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_EQ(copy.GetValue(phase, 0.0, true), 0.0);
}

TEST(RenderTableTest, PositionsBetweenWavesCrossfade) {
  WaveTable table = TwoWaves();
  WaveTable::RenderTable copy = table.GetRenderTable();
  struct Row {
    const char* name;
    double position;
    double sineWeight;
  } rows[] = {
      {"on the first wave", 0.0, 1.0},
      {"a quarter", 0.25, 0.75},
      {"the middle", 0.5, 0.5},
      {"on the second wave", 1.0, 0.0},
      {"below the first", -0.5, 1.0},
      {"above the last", 1.5, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (double phase : {0.1, 0.3, 0.7}) {
      const double expected = row.sineWeight * Shape(0, phase) + (1.0 - row.sineWeight) * Shape(2, phase);
      EXPECT_NEAR(copy.GetValue(phase, row.position, true), expected, 1e-12);
      EXPECT_NEAR(table.GetValue(phase, row.position, 0), expected, 1e-12);
    }
  }
  // The phase wraps; a phase of exactly 1 reads as 0.
  EXPECT_NEAR(copy.GetValue(1.3, 0.25, true), copy.GetValue(0.3, 0.25, true), 1e-12);
  EXPECT_NEAR(copy.GetValue(-0.7, 0.25, true), copy.GetValue(0.3, 0.25, true), 1e-12);
  EXPECT_EQ(copy.GetValue(1.0, 0.25, true), copy.GetValue(0.0, 0.25, true));
  // Nothing that is not a number comes out.
  EXPECT_EQ(copy.GetValue(std::nan(""), 0.25, true), 0.0);
  EXPECT_EQ(copy.GetValue(INFINITY, 0.25, true), 0.0);
  EXPECT_EQ(copy.GetValue(0.25, std::nan(""), true), Shape(0, 0.25));
}

TEST(RenderTableTest, OneWaveIsReadAtEveryPosition) {
  WaveTable table;
  table.CreateWave(0.3, 3, 888);
  WaveTable::RenderTable copy = table.GetRenderTable();
  for (double position : {0.0, 0.3, 0.31, 1.0}) {
    EXPECT_EQ(copy.GetValue(0.2, position, true), Shape(3, 0.2));
    EXPECT_EQ(table.GetValue(0.2, position, -1), Shape(3, 0.2));
  }
}

TEST(RenderTableTest, ABlockOfPhasesReadsWhatEachPhaseReads) {
  // Phases as an oscillator's passes hand them over: rising far past one
  // cycle, falling below zero, and a few that no cycle holds. A lone sine
  // is read two phases at a time; any other table one at a time.
  std::vector<double> phases;
  for (double phase = 0.0; phases.size() < 3000; phase += 0.0173) phases.push_back(phase);
  for (double phase = 0.0; phases.size() < 6000; phase -= 0.0071) phases.push_back(phase);
  for (double odd : {std::nan(""), std::numeric_limits<double>::infinity(), -0.0, 3e12, 0.25, 0.5, 0.75, 1.0}) phases.push_back(odd);
  const struct {
    const char* name;
    double position;
  } rows[] = {{"sine alone", 0.0}, {"crossfade", 0.3}, {"square alone", 1.0}};
  WaveTable table = TwoWaves();
  WaveTable::RenderTable copy = table.GetRenderTable();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (double ratio : {1.0, 1.5}) {
      std::vector<double> values(phases.size());
      copy.GetValues(phases.data(), ratio, static_cast<int>(phases.size()), copy.BlendAt(row.position), true,
                     values.data());
      for (size_t k = 0; k < phases.size(); ++k) {
        const double one = copy.GetValue(phases[k] * ratio, row.position, true);
        ASSERT_EQ(std::bit_cast<uint64_t>(values[k]), std::bit_cast<uint64_t>(one)) << k << " " << phases[k];
      }
    }
  }
}

TEST(RenderTableTest, SnapHoldsAWholeWaveUntilTheCycleRestarts) {
  WaveTable table = TwoWaves();
  table.SnapToFullWave = true;
  table.Update();
  WaveTable::RenderTable copy = table.GetRenderTable();
  ASSERT_TRUE(copy.SnapToFullWave);
  EXPECT_EQ(copy.HeldIndex, -1);

  // Forward from the first wave: the sine stays, even past the midpoint,
  // until a read in the first tenth of a cycle.
  EXPECT_EQ(copy.GetValue(0.3, 0.0, true), Shape(0, 0.3));
  EXPECT_EQ(copy.HeldIndex, 0);
  EXPECT_EQ(copy.GetValue(0.3, 0.7, true), Shape(0, 0.3));
  EXPECT_EQ(copy.GetValue(0.95, 0.7, true), Shape(0, 0.95));
  EXPECT_EQ(copy.GetValue(0.05, 0.7, true), Shape(2, 0.05));
  EXPECT_EQ(copy.HeldIndex, 1);
  // Back below the midpoint: the square stays until the next start.
  EXPECT_EQ(copy.GetValue(0.5, 0.3, true), Shape(2, 0.5));
  EXPECT_EQ(copy.GetValue(0.02, 0.3, true), Shape(0, 0.02));
  // Exactly halfway: the lower one forward, the upper one backward.
  EXPECT_EQ(copy.GetValue(0.02, 0.5, true), Shape(0, 0.02));
  EXPECT_EQ(copy.GetValue(0.95, 0.5, false), Shape(2, 0.95));
  // Backward: changes only in the last tenth of a cycle.
  EXPECT_EQ(copy.GetValue(0.5, 0.2, false), Shape(2, 0.5));
  EXPECT_EQ(copy.GetValue(0.91, 0.2, false), Shape(0, 0.91));
  // Exactly on a wave: that wave at once.
  EXPECT_EQ(copy.GetValue(0.5, 1.0, true), Shape(2, 0.5));
  EXPECT_EQ(copy.HeldIndex, 1);
  // No held wave yet in a new copy: the lower neighbour.
  WaveTable::RenderTable fresh = table.GetRenderTable();
  EXPECT_EQ(fresh.GetValue(0.5, 0.8, true), Shape(0, 0.5));
}

TEST(RenderTableTest, CustomWavesAreBakedAndGuardedAtTheSeam) {
  SampleLibrary library;
  WaveTable table;
  table.Library = &library;
  // A ramp that jumps from 1 back to -1 at the wrap.
  table.AddWave(wavetest::CustomWave(library, wavetest::RampCycle(2048, -1.0, 1.0), 0.0));
  WaveTable::RenderTable copy = table.GetRenderTable();
  ASSERT_EQ(copy.Entries.size(), 1u);
  const WaveTable::RenderWave& entry = copy.Entries[0];
  ASSERT_EQ(entry.Data.size(), 1u);
  ASSERT_EQ(entry.Data[0].size(), 2048u);
  for (int i = 0; i < 2048; i += 111) EXPECT_EQ(entry.Data[0][i], table.Waves[0]->GetProcessedValue(i / 2048.0));

  // Linear between the baked values...
  const double x = 100.25;
  EXPECT_DOUBLE_EQ(entry.GetValue(x / 2048.0), entry.Data[0][100] + 0.25 * (entry.Data[0][101] - entry.Data[0][100]));
  // ...but the last step does not slide across the jump back to -1.
  const double last = entry.Data[0][2047];
  EXPECT_GT(last, 0.99);
  EXPECT_EQ(entry.GetValue(2047.5 / 2048.0), last);
  EXPECT_EQ(entry.GetValue(std::nan("")), 0.0);

  // A smooth cycle interpolates across the wrap.
  table.Clear();
  table.AddWave(wavetest::CustomWave(library, wavetest::SineCycle(2048), 0.0));
  const WaveTable::RenderWave& smooth = table.Render.Entries[0];
  EXPECT_DOUBLE_EQ(smooth.GetValue(2047.5 / 2048.0), 0.5 * (smooth.Data[0][2047] + smooth.Data[0][0]));
}

TEST(RenderTableTest, ACopyIsCurrentWhileTheTableTextIsUnchanged) {
  SampleLibrary library;
  WaveTable table = TwoWaves();
  table.Library = &library;
  table.AddWave(wavetest::CustomWave(library, wavetest::SineCycle(256), 0.5));
  WaveTable::RenderTable copy = table.GetRenderTable();
  EXPECT_TRUE(table.IsRenderTableCurrent(&copy));
  EXPECT_FALSE(table.IsRenderTableCurrent(nullptr));
  table.Update();
  EXPECT_TRUE(table.IsRenderTableCurrent(&copy));

  struct Row {
    const char* name;
    std::function<void(WaveTable&)> change;
  } rows[] = {
      {"position", [](WaveTable& t) { t.Waves[0]->Pos = 0.1; }},
      {"option", [](WaveTable& t) { t.Waves[1]->NormalizeWave = true; }},
      {"blend", [](WaveTable& t) { t.Waves[1]->WaveBlend = 0.1; }},
      {"shape", [](WaveTable& t) { t.Waves[0]->WFT = 3; }},
      {"seed", [](WaveTable& t) { t.Waves[0]->WFT = 7; t.Waves[0]->NoiseSeed = 4; }},
      {"designer chain", [](WaveTable& t) { t.Waves[1]->WaveDesignerStorage = "<OSCWaveDesigner>x</OSCWaveDesigner>"; }},
      {"source sample", [&](WaveTable& t) { t.Waves[1]->SetSourceSample(wavetest::AddCycle(library, {1, -1, 1, -1})); }},
      {"snap", [](WaveTable& t) { t.SnapToFullWave = true; }},
      {"a wave added", [](WaveTable& t) { t.CreateWave(0.7, 1, 888); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WaveTable changed = table;
    changed.Waves.clear();
    for (const auto& w : table.Waves) changed.Waves.push_back(std::make_shared<WaveTable::Wave>(*w));
    row.change(changed);
    EXPECT_FALSE(changed.IsRenderTableCurrent(&copy));
  }
}

TEST(RenderTableTest, TheTablesListIsSortedAndNearestPositionsFound) {
  WaveTable table;
  EXPECT_EQ(table.AddWave(nullptr), nullptr);
  EXPECT_TRUE(table.Waves.empty());
  table.CreateWave(1.0, 3, 888);
  table.CreateWave(0.0, 0, 5);
  table.CreateWave(0.5, 7, 5);
  ASSERT_EQ(table.Waves.size(), 3u);
  EXPECT_EQ(table.Waves[0]->Pos, 0.0);
  EXPECT_EQ(table.Waves[0]->NoiseSeed, 888u);  // the seed is taken for seeded noise only
  EXPECT_EQ(table.Waves[1]->NoiseSeed, 5u);
  EXPECT_EQ(table.Render.Entries[1].NoiseSeed, 5u);
  EXPECT_EQ(table.Render.Entries[2].NoiseSeed, 888u);

  // A null entry is skipped by every walk and sorted last.
  table.Waves.insert(table.Waves.begin(), nullptr);
  table.SortWaves();
  EXPECT_EQ(table.Waves.back(), nullptr);
  table.Update();
  EXPECT_EQ(table.Render.Entries.size(), 3u);

  struct Row {
    double x;
    double nearest;
  } rows[] = {{0.2, 0.0}, {0.25, 0.5}, {0.3, 0.5}, {0.8, 1.0}, {-1.0, 0.0}, {2.0, 1.0}};
  for (const Row& row : rows) EXPECT_EQ(table.GetNearestWavePos(row.x), row.nearest) << row.x;
}

TEST(RenderTableTest, PreviewReadsCrossfadeOrSnapToTheNearerWave) {
  WaveTable table;
  table.CreateWave(0.0, 0, 888);
  table.CreateWave(0.5, 2, 888);
  table.CreateWave(1.0, 3, 888);
  for (double phase : {0.1, 0.6}) {
    SCOPED_TRACE(phase);
    // Position 0.3: 0.4 of the wave at 0 and 0.6 of the wave at 0.5.
    EXPECT_NEAR(table.GetValue(phase, 0.3, 0), 0.4 * Shape(0, phase) + 0.6 * Shape(2, phase), 1e-12);
    EXPECT_EQ(table.GetValue(phase, 0.3, 1), Shape(2, phase));
    EXPECT_EQ(table.GetValue(phase, 0.2, 1), Shape(0, phase));
    EXPECT_EQ(table.GetValue(phase, 0.25, 1), Shape(2, phase));  // a tie goes up
    EXPECT_EQ(table.GetValue(phase, 0.3, -1), table.GetValue(phase, 0.3, 0));
    table.SnapToFullWave = true;
    EXPECT_EQ(table.GetValue(phase, 0.3, -1), Shape(2, phase));
    table.SnapToFullWave = false;
  }
  // Above the last wave the preview reads the last wave alone, as the render
  // table does.
  WaveTable low;
  low.CreateWave(0.0, 0, 888);
  low.CreateWave(0.6, 2, 888);
  EXPECT_EQ(low.GetValue(0.3, 0.9, 0), Shape(2, 0.3));
  EXPECT_EQ(low.GetRenderTable().GetValue(0.3, 0.9, true), Shape(2, 0.3));
}

}  // namespace
