// The distortion's shaping: half-wave peaks (running in the first
// half-wave, looked ahead afterwards), the phase nudge, the amount's
// smoothstep blend, silent half-waves and the lanes as the device maps them.
#include "devices/effects/DistortionShaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/devices/effects/EffectSignals.h"

namespace {

using VELMOR::DistortionPhase;
using VELMOR::EffectLane;
using VELMOR::HalfWavePeak;
using VELMOR::ShapeChannel;
using namespace effect_signals;

// Undoes the mapping from normalised sample to phase: -1, 0 and 1 land near phases 0, 0.5 and 1,
// and 2 * phase - 1 brings them back. The second argument, the morph position, is ignored.
const auto kRamp = [](double phase, double) { return 2.0 * phase - 1.0; };
// Triples the normalised sample before clipping, so the output sits at full scale once the sample
// passes a third of its peak.
const auto kHardClip = [](double phase, double) { return std::clamp(3.0 * (2.0 * phase - 1.0), -1.0, 1.0); };

TEST(DistortionShaperTest, HalfWavePeaks) {
  // A zero does not end a half-wave: the 0.0 at index 7 still reads -0.4 and the one at index 10
  // still reads 0.6. The first half-wave has no look-ahead, so index 1 reads 0.2 although 0.5
  // follows.
  const std::vector<double> x = {0.0, 0.2, 0.5, 0.3, -0.1, -0.4, -0.2, 0.0, 0.3, 0.6, 0.0, 0.1};
  const double expected[] = {0.0, 0.2, 0.5, 0.5, -0.4, -0.4, -0.4, -0.4, 0.6, 0.6, 0.6, 0.6};
  HalfWavePeak peaks(x);
  for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(peaks.At(i), expected[i]) << i;
}

TEST(DistortionShaperTest, PhaseNudgeKeepsAwayFromTheEnds) {
  EXPECT_DOUBLE_EQ(DistortionPhase(-1.0), 1e-7);
  // Zero is nudged down like the positive end, while -1 is nudged up.
  EXPECT_DOUBLE_EQ(DistortionPhase(0.0), 0.5 - 1e-7);
  EXPECT_DOUBLE_EQ(DistortionPhase(1.0), 1.0 - 1e-7);
}

TEST(DistortionShaperTest, RampWaveLeavesTheSignalAtEveryAmount) {
  const std::vector<double> x = Kick(3000, 48000.0);
  for (double amount : {0.0, 0.3, 1.0}) {
    std::vector<double> y;
    ShapeChannel(x, y, EffectLane::Fixed(0.0), EffectLane::Fixed(amount), kRamp);
    // The phase nudge of 1e-7 grows to 2e-7 of the peak through the ramp, which the tolerance has
    // to cover.
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(y[i], x[i], 1e-6) << amount << " at " << i;
  }
}

TEST(DistortionShaperTest, AmountBlendsWithASmoothstep) {
  const std::vector<double> x = {0.5, 0.25, -0.2, -0.1};
  const auto wave = [](double, double) { return 0.0; };  // a silent wave: the result is (1 - s) x
  // The weight is 3a^2 - 2a^3: an amount of 0.25 gives 0.1875 - 0.03125 = 0.15625. An amount of
  // 7.0 weighs as much as 1.0, so values above the range are held.
  for (const auto& [amount, weight] : std::vector<std::pair<double, double>>{{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}, {0.25, 0.15625}, {7.0, 1.0}}) {
    std::vector<double> y;
    ShapeChannel(x, y, EffectLane::Fixed(0.0), EffectLane::Fixed(amount), wave);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y[i], (1.0 - weight) * x[i], 1e-15) << amount;
  }
}

TEST(DistortionShaperTest, HardClipAtFullAmountGivesThePeakBeyondAThird) {
  const std::vector<double> x = {0.0, 0.1, 0.4, 0.2, 0.05, -0.1, -0.5, -0.3, -0.16, -0.17};
  std::vector<double> y;
  ShapeChannel(x, y, EffectLane::Fixed(0.9648460149765015), EffectLane::Fixed(1.0), kHardClip);
  EXPECT_NEAR(y[2], 0.4, 1e-12);
  EXPECT_NEAR(y[3], 0.4, 1e-12) << "0.2 of 0.4 is beyond a third";
  EXPECT_NEAR(y[6], -0.5, 1e-12);
  EXPECT_NEAR(y[7], -0.5, 1e-12);
  EXPECT_NEAR(y[9], -0.5, 1e-12) << "0.17 of 0.5 is beyond a third";
  // 0.16 / 0.5 = 0.32, tripled 0.96, just misses the clip and gives about -0.48; 0.17 / 0.5 = 0.34
  // triples to 1.02 and clips to the whole peak.
  EXPECT_LT(std::fabs(y[8]), 0.5) << "0.16 of 0.5 is inside it";
}

TEST(DistortionShaperTest, FirstHalfWaveIsNormalisedByItsRunningPeak) {
  const std::vector<double> x = {0.0, 0.1, 0.3, 0.2, 0.6};
  std::vector<double> phases;
  std::vector<double> y;
  // The running peaks are 0, 0.1, 0.3, 0.3 and 0.6. A sample that sets a new peak normalises to 1,
  // so 0.2 / 0.3 is the one ratio below it.
  ShapeChannel(x, y, EffectLane::Fixed(0.0), EffectLane::Fixed(1.0), [&](double phase, double) {
    phases.push_back(phase);
    return 0.0;
  });
  ASSERT_EQ(phases.size(), 4u) << "the silent first sample reads nothing";
  EXPECT_DOUBLE_EQ(phases[0], 1.0 - 1e-7);
  EXPECT_DOUBLE_EQ(phases[1], 1.0 - 1e-7);
  EXPECT_NEAR(phases[2], DistortionPhase(0.2 / 0.3), 1e-15);
  EXPECT_DOUBLE_EQ(phases[3], 1.0 - 1e-7);
}

TEST(DistortionShaperTest, SilentOrVanishingHalfWavesGiveZero) {
  const std::vector<double> x = {0.0, 0.0, 1e-320, 0.0};
  std::vector<double> y;
  // With a constant wave of 1 at full amount, a half-wave that was shaped would come out at its
  // peak; the subnormal 1e-320 must count as silence instead.
  ShapeChannel(x, y, EffectLane::Fixed(0.0), EffectLane::Fixed(1.0), [](double, double) { return 1.0; });
  EXPECT_EQ(y, std::vector<double>(4, 0.0));
}

TEST(DistortionShaperTest, LaneCurvesReadPerSampleAndHoldTheirEnd) {
  const std::vector<double> morph = {1.0, 0.25};   // the device reads 1 - height: positions 0, 0.75
  const std::vector<double> amount = {0.0, 1.0};
  const std::vector<double> x = {0.5, 0.5, 0.5, 0.5};
  std::vector<double> positions, y;
  ShapeChannel(x, y, EffectLane::Curve(&morph, 1.0, 0.0), EffectLane::Curve(&amount, 0.0, 1.0), [&](double, double position) {
    positions.push_back(position);
    return -1.0;
  });
  EXPECT_EQ(positions, (std::vector<double>{0.0, 0.75, 0.75, 0.75}));
  EXPECT_NEAR(y[0], 0.5, 1e-15);
  // The amount has reached 1 here, so the result is the wave's -1 times the peak 0.5; at sample 0
  // the amount is 0 and the input passes.
  EXPECT_NEAR(y[3], -0.5, 1e-15);
}

}  // namespace
