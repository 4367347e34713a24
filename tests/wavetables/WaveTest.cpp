// A wave's reads and the options of custom cycles: normalisation, inversion,
// zero offset, seam blend and symmetry.
#include "render/Wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "WaveFixtures.h"

namespace {

using VELMOR::SampleLibrary;
using VELMOR::WaveTableWave;

// Lowest and highest processed value over 2048 phases.
std::pair<double, double> ProcessedRange(const WaveTableWave& wave) {
  double lo = 1e300, hi = -1e300;
  for (int i = 0; i < 2048; ++i) {
    const double v = wave.GetProcessedValue(i / 2048.0);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return {lo, hi};
}

TEST(WaveTest, ACustomWaveWithoutSampleIsSilentAndKeepsItsDefaults) {
  WaveTableWave wave;
  EXPECT_EQ(wave.WFT, 6);
  EXPECT_EQ(wave.NoiseSeed, 888u);
  EXPECT_TRUE(wave.SymmetryUseLeft);
  wave.NormalizeWave = wave.ZeroOffset = wave.Invert = wave.Symmetric = true;
  wave.WaveBlend = 0.2;
  wave.ApplyOptions();
  EXPECT_EQ(wave.NormalizeOffset, 0.0);
  EXPECT_EQ(wave.NormalizeGain, 1.0);
  EXPECT_TRUE(wave.SymmetricData.empty());
  for (double phase : {0.0, 0.3, 0.99, -2.5}) EXPECT_EQ(wave.GetProcessedValue(phase), 0.0) << phase;
}

TEST(WaveTest, BuiltInShapesIgnoreTheCustomOptions) {
  WaveTableWave wave;
  wave.WFT = 0;
  wave.Invert = true;
  wave.NormalizeWave = true;
  wave.ZeroOffset = true;
  wave.ApplyOptions();
  for (double phase : {0.1, 0.25, 0.8}) {
    EXPECT_EQ(wave.GetProcessedValue(phase), VELMOR::WaveShapes::ShapeValue(0, phase, wave.NoiseSeed));
    EXPECT_NEAR(wave.GetProcessedValue(phase), std::sin(2.0 * M_PI * phase), 1e-15);
  }
  wave.WFT = 7;
  wave.NoiseSeed = 5;
  EXPECT_EQ(wave.GetValue(0.5), VELMOR::WaveShapes::ShapeValue(7, 0.5, 5));
}

TEST(WaveTest, ACustomCycleIsReadByMonotoneCubicAcrossTheWrap) {
  SampleLibrary library;
  auto wave = wavetest::CustomWave(library, wavetest::SineCycle(2048));
  for (int i = 0; i < 2048; i += 97) EXPECT_DOUBLE_EQ(wave->GetValue(i / 2048.0), std::sin(2.0 * M_PI * i / 2048.0));
  EXPECT_NEAR(wave->GetValue(0.3), std::sin(2.0 * M_PI * 0.3), 1e-6);
  EXPECT_DOUBLE_EQ(wave->GetValue(1.3), wave->GetValue(0.3));
  EXPECT_DOUBLE_EQ(wave->GetValue(-0.7), wave->GetValue(0.3));
  const double plain = wave->GetValue(0.3);
  wave->Invert = true;
  EXPECT_EQ(wave->GetValue(0.3), -plain);
  EXPECT_LT(wave->GetValue(0.25), -0.999);
  EXPECT_EQ(wave->GetValue(std::nan("")), 0.0);
}

TEST(WaveTest, NormalisationMapsTheCycleOntoPlusMinusOne) {
  struct Row {
    const char* name;
    std::vector<double> cycle;
    bool invert;
    double offset;
    double gain;
  } rows[] = {
      {"a raised sine", wavetest::SineCycle(2048, 0.2, 0.4), false, 0.4, 1.0 / 0.2},
      {"inverted", wavetest::SineCycle(2048, 0.2, 0.4), true, -0.4, 1.0 / 0.2},
      {"a constant", std::vector<double>(512, 0.3), false, 0.3, 1.0},
      {"a constant, inverted", std::vector<double>(512, 0.3), true, -0.3, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SampleLibrary library;
    auto wave = std::make_shared<WaveTableWave>();
    wave->Invert = row.invert;
    wave->NormalizeWave = true;
    wave->SetSourceSample(wavetest::AddCycle(library, row.cycle));
    wave->ApplyOptions();
    EXPECT_NEAR(wave->NormalizeOffset, row.offset, 1e-6);
    EXPECT_NEAR(wave->NormalizeGain, row.gain, 1e-4);
    if (row.gain != 1.0) {
      const auto [lo, hi] = ProcessedRange(*wave);
      EXPECT_NEAR(lo, -1.0, 1e-4);
      EXPECT_NEAR(hi, 1.0, 1e-4);
    }
  }
}

TEST(WaveTest, ZeroOffsetStartsTheCycleAtTheCrossingNearestPhaseZero) {
  struct Row {
    const char* name;
    double cyclePhase;   // the cycle is sin(2 pi (x + cyclePhase))
    double offset;       // expected ZeroCrossOffset
  } rows[] = {
      // A cosine crosses at 0.25 (forward) and 0.75 (backward): equal
      // distance, the forward one wins.
      {"cosine", 0.25, 0.75},
      // Crossings at 0.1 and 0.6: the one 0.1 before the end is nearer.
      {"sine shifted by 0.4", 0.4, 0.9},
      // Crossings at 0.3 and 0.8: 0.2 before the end.
      {"sine shifted by -0.3", -0.3, 0.2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SampleLibrary library;
    auto wave = wavetest::CustomWave(library, wavetest::SineCycle(2048, 1.0, 0.0, row.cyclePhase));
    EXPECT_NEAR(wave->ZeroCrossOffset, row.offset, 1e-4);
    wave->ZeroOffset = true;
    EXPECT_NEAR(wave->GetProcessedValue(0.0), 0.0, 1e-3);
  }
  // A sine starting exactly on 0: that reading is no crossing; the search
  // finds the wrap from the other end, offset 0.
  SampleLibrary library;
  auto sine = wavetest::CustomWave(library, wavetest::SineCycle(2048));
  EXPECT_EQ(sine->ZeroCrossOffset, 0.0);
  // Without a sign change both offsets stay 0.
  auto raised = wavetest::CustomWave(library, wavetest::SineCycle(2048, 0.3, 0.5));
  EXPECT_EQ(raised->ZeroCrossOffset, 0.0);
  EXPECT_EQ(raised->ZeroCrossOffsetNormalized, 0.0);
}

TEST(WaveTest, TheNormalisedCrossingIsFoundOnTheNormalisedCycle) {
  // A raised sine never crosses zero raw; normalised it crosses where it
  // passes its middle (0 and 0.5 of the cycle).
  SampleLibrary library;
  auto wave = wavetest::CustomWave(library, wavetest::SineCycle(2048, 0.3, 0.5, 0.1));
  EXPECT_EQ(wave->ZeroCrossOffset, 0.0);
  EXPECT_NEAR(wave->ZeroCrossOffsetNormalized, 0.1, 1e-4);
  wave->NormalizeWave = true;
  wave->ZeroOffset = true;
  EXPECT_NEAR(wave->GetProcessedValue(0.0), 0.0, 1e-3);
  EXPECT_GT(wave->GetProcessedValue(0.1), 0.5);
}

TEST(WaveTest, SymmetryAndBlendAreBuiltOnceByApplyOptions) {
  SampleLibrary library;
  auto wave = wavetest::CustomWave(library, wavetest::RampCycle(2048, -1.0, 1.0));
  ASSERT_EQ(wave->SymmetricData.size(), 1u);
  EXPECT_EQ(wave->SymmetricData[0].size(), 2046u);  // built even while Symmetric is off

  wave->Symmetric = true;
  wave->ApplyOptions();
  // The left part of the ramp (-1 up to 0) followed by its negated mirror
  // image (0 up to 1): a cycle of 2046 values.
  EXPECT_NEAR(wave->GetValue(0.0), -1.0, 1e-9);
  EXPECT_NEAR(wave->GetValue(0.25), -0.5, 1e-2);
  EXPECT_NEAR(wave->GetValue(0.5), 0.0, 1e-2);
  EXPECT_NEAR(wave->GetValue(0.75), 0.5, 1e-2);
  EXPECT_NEAR(wave->GetValue(2045.0 / 2046.0), 1.0, 1e-2);

  // A symmetric wave on a cycle without a crossing reads 0.
  auto flat = wavetest::CustomWave(library, wavetest::SineCycle(2048, 0.3, 0.5));
  flat->Symmetric = true;
  flat->ApplyOptions();
  ASSERT_EQ(flat->SymmetricData.size(), 1u);
  EXPECT_TRUE(flat->SymmetricData[0].empty());
  EXPECT_EQ(flat->GetValue(0.3), 0.0);

  // The blend's range is measured on what is read: the ramp's blended seam
  // stays inside -1..1, so the gain stays about 1.
  auto blended = wavetest::CustomWave(library, wavetest::RampCycle(2048, -1.0, 1.0));
  blended->WaveBlend = 0.25;
  blended->NormalizeWave = true;
  blended->ApplyOptions();
  const auto [lo, hi] = ProcessedRange(*blended);
  EXPECT_NEAR(lo, -1.0, 1e-3);
  EXPECT_NEAR(hi, 1.0, 1e-3);
  EXPECT_LT(std::fabs(blended->GetProcessedValue(0.0) - blended->GetProcessedValue(2047.0 / 2048.0)), 0.05);
}

}  // namespace
