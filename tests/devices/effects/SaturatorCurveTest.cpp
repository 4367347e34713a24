// The saturator's curve maps 1 to 1 for every setting, its pressure and
// shape behave at their ends, and the processed buffers keep the input's
// peak; curves are read per sample with the tail at the last entry.
#include "devices/effects/SaturatorCurve.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "tests/devices/effects/EffectSignals.h"

namespace {

using VELMOR::EffectLane;
using VELMOR::SaturateChannels;
using VELMOR::SaturatorSetting;
using namespace effect_signals;

TEST(SaturatorCurveTest, MapsOneToOneForEverySetting) {
  for (double drive : {0.0, 30.0, 50.0, 100.0})
    for (double pressure : {-100.0, -30.0, 0.0, 70.0, 100.0})
      for (double shape : {-100.0, -50.0, 0.0, 50.0, 100.0}) {
        SCOPED_TRACE(testing::Message() << "drive " << drive << " pressure " << pressure << " shape " << shape);
        const SaturatorSetting s = SaturatorSetting::From(drive, pressure, shape);
        EXPECT_NEAR(s.Apply(1.0), 1.0, 1e-12);
        EXPECT_NEAR(s.Apply(-1.0), -1.0, 1e-12);
        // At shape 100 the magnitude is raised to the power 0, and 0 to the power 0 is 1, so even
        // a zero input comes out non-zero. Every other shape keeps silence at exactly 0.
        EXPECT_EQ(s.Apply(0.0) == 0.0, shape != 100.0) << "only the exponent 0 lifts silence";
      }
}

TEST(SaturatorCurveTest, DriveSetsTheTanhMultiplier) {
  // The multiplier is 0.1 + 20 x (drive / 100)^3. At 50 this is 0.1 + 20 x 0.125 = 2.6, so most of
  // the range lies in the upper half of the control.
  struct Row { double drive, multiplier; } rows[] = {{0.0, 0.1}, {50.0, 2.6}, {100.0, 20.1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.drive);
    EXPECT_NEAR(SaturatorSetting::From(row.drive, 0.0, 0.0).drive, row.multiplier, 1e-12);
  }
}

TEST(SaturatorCurveTest, ShapeHundredHardLimitsWithTheSignOfEachSample) {
  const SaturatorSetting s = SaturatorSetting::From(30.0, 40.0, 100.0);
  // Dividing by slope + 1, the value of the linear part at magnitude 1, is what keeps 1 mapped to
  // 1. The drive does not appear in the expected values because the exponent 0 turns the tanh part
  // into 1 for any drive.
  const double h = s.slope + 1.0;
  for (double x : {0.01, 0.3, 0.9}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(s.Apply(x), (s.slope * x + 1.0) / h, 1e-12);
    EXPECT_NEAR(s.Apply(-x), -(2.0 - (s.slope * -x + 1.0)) / h, 1e-12);
  }
  EXPECT_NEAR(s.Apply(0.0), 1.0 / h, 1e-12);
  EXPECT_NEAR(s.Apply(-0.0), -1.0 / h, 1e-12) << "a zero takes the sign of its sign bit";
}

TEST(SaturatorCurveTest, FullPressureSilencesMagnitudeTwoAndFlipsBeyond) {
  const SaturatorSetting s = SaturatorSetting::From(50.0, 100.0, 0.0);
  // The linear part is 1 - 0.5 x magnitude: 0 at magnitude 2 and -0.5 at 3. Beyond 2 the output
  // therefore takes the opposite sign to the input.
  EXPECT_DOUBLE_EQ(s.slope, -0.5);
  EXPECT_NEAR(s.Apply(2.0), 0.0, 1e-15);
  EXPECT_NEAR(s.Apply(-2.0), 0.0, 1e-15);
  EXPECT_LT(s.Apply(3.0), 0.0);
  EXPECT_GT(s.Apply(-3.0), 0.0);
}

TEST(SaturatorCurveTest, ProcessedBuffersKeepTheInputPeak) {
  const EffectLane settings[][3] = {
      {EffectLane::Fixed(30), EffectLane::Fixed(0), EffectLane::Fixed(0)},
      {EffectLane::Fixed(100), EffectLane::Fixed(-100), EffectLane::Fixed(80)},
      {EffectLane::Fixed(5), EffectLane::Fixed(90), EffectLane::Fixed(-100)},
  };
  int row = 0;
  for (const auto& lanes : settings) {
    SCOPED_TRACE(row++);
    std::vector<double> left = Noise(5000, 1, 0.7), right = Noise(5000, 2, 0.4);
    // The peak is the larger of the two channels', before and after. Neither channel is held to
    // its own former peak.
    const double inputPeak = std::max(PeakOf(left), PeakOf(right));
    SaturateChannels(left, right, lanes[0], lanes[1], lanes[2]);
    EXPECT_NEAR(std::max(PeakOf(left), PeakOf(right)), inputPeak, 1e-12);
    EXPECT_TRUE(AllFinite(left) && AllFinite(right));
  }
}

TEST(SaturatorCurveTest, SilenceStaysSilentEvenAtShapeHundred) {
  std::vector<double> left(300, 0.0), right(300, 0.0);
  // At this setting the curve alone would lift every zero, so SaturateChannels itself has to keep
  // silent buffers silent.
  SaturateChannels(left, right, EffectLane::Fixed(50), EffectLane::Fixed(0), EffectLane::Fixed(100));
  EXPECT_EQ(PeakOf(left), 0.0);
  EXPECT_EQ(PeakOf(right), 0.0);
}

TEST(SaturatorCurveTest, IdenticalChannelsGiveWhatTwoSeparateRunsGive) {
  const std::vector<double> kick = Kick(4000, 48000.0);
  std::vector<double> left = kick, right = kick;
  SaturateChannels(left, right, EffectLane::Fixed(80), EffectLane::Fixed(20), EffectLane::Fixed(-30));
  std::vector<double> other = kick, offset = kick;
  // This relies on the kick starting at or extremely near zero, since 1e-300 added to an ordinary
  // sample is rounded away and the channels would stay identical. It is also too small to move the
  // peak.
  offset[0] += 1e-300;  // the channels differ: both are processed
  SaturateChannels(other, offset, EffectLane::Fixed(80), EffectLane::Fixed(20), EffectLane::Fixed(-30));
  for (size_t i = 1; i < kick.size(); ++i) ASSERT_EQ(left[i], other[i]) << i;
  EXPECT_EQ(left, right);
}

TEST(SaturatorCurveTest, TailSamplesReadTheCurvesLastEntry) {
  const std::vector<double> drive = {0.0, 0.0, 1.0};  // 0 %, 0 %, 100 %
  std::vector<double> left(6, 0.5), right(6, 0.5);
  SaturateChannels(left, right, EffectLane::Curve(&drive, 0.0, 100.0), EffectLane::Fixed(0), EffectLane::Fixed(0));
  const double low = SaturatorSetting::From(0, 0, 0).Apply(0.5);
  const double high = SaturatorSetting::From(100, 0, 0).Apply(0.5);
  EXPECT_DOUBLE_EQ(left[0], left[1]);
  for (size_t i = 3; i < 6; ++i) EXPECT_DOUBLE_EQ(left[i], left[2]) << i;
  // The output is rescaled to the input's peak, so absolute values do not match the curve. That
  // gain is common to all samples and cancels in the ratio of a 100 % sample to a 0 % one.
  EXPECT_NEAR(left[5] / left[0], high / low, 1e-12);
}

TEST(SaturatorCurveTest, AConstantSettingGivesWhatTheCurveReadGivesBitForBit) {
  // The constant case runs two samples at a time where their tanh takes one
  // branch; a curve holding the same value runs one sample at a time. The
  // kick crosses every branch: silence, the series near zero, the
  // exponential, and pairs split between them.
  std::vector<double> kick = Kick(6000, 48000.0);
  kick[10] = -0.0;
  kick[11] = 0.0;
  kick[12] = 1e-300;
  // 0.6 x 100 rounds to exactly 60 in double precision, which the bit-for-bit comparison depends
  // on. Two entries are enough, as later samples read the last one.
  const std::vector<double> sixty(2, 0.6);  // 60 % as a flat curve
  std::vector<double> left = kick, right = kick;
  std::vector<double> curveLeft = kick, curveRight = kick;
  curveRight[0] += 1e-300;  // the channels differ: both are processed
  right[0] += 1e-300;
  SaturateChannels(left, right, EffectLane::Fixed(60), EffectLane::Fixed(25), EffectLane::Fixed(0));
  SaturateChannels(curveLeft, curveRight, EffectLane::Curve(&sixty, 0.0, 100.0), EffectLane::Fixed(25),
                   EffectLane::Fixed(0));
  for (size_t i = 0; i < kick.size(); ++i) {
    // Comparing bit patterns tells -0.0 from 0.0, which compare equal as doubles, so the signed
    // zeros planted in the kick are really checked.
    ASSERT_EQ(std::bit_cast<uint64_t>(left[i]), std::bit_cast<uint64_t>(curveLeft[i])) << i;
    ASSERT_EQ(std::bit_cast<uint64_t>(right[i]), std::bit_cast<uint64_t>(curveRight[i])) << i;
  }
}

TEST(SaturatorCurveTest, ViewPassesThroughTheUnitPointsAtDriveFifty) {
  // This is the drive multiplier for 50 %, 2.6, written out. The raw transfer does not reach 1 at
  // input 1, so its value there is divided out before the three points are compared.
  const double a = 0.1 + 20.0 * 0.125;
  const double top = VELMOR::SaturatorTransfer(1.0, a, 1.0, 1.0, 1.0);
  for (double x : {-1.0, 0.0, 1.0}) EXPECT_NEAR(VELMOR::SaturatorTransfer(x, a, 1.0, 1.0, 1.0) / top, x, 1e-12);
}

}  // namespace
