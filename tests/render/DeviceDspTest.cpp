// The processing base: the device entry and the common output stages (pan,
// width, gain, volume, mix) and the display sum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CurveTestSupport.h"
#include "TestDsp.h"

namespace {

using namespace enginetest;

// Tight enough to tell a left input of 1e-10 from 0 in the near-silent case, where it would move
// the mean by 5e-11.
constexpr double kTol = 1e-12;

// The tests index an effect's laneStates as 0 mix, 1 gain, 2 pan and 3 width.
DeviceDSP& Effect(DeviceDSP& dsp) {
  dsp.isEffect = true;
  AddCommonLanes(dsp);
  return dsp;
}

// A source has no gain lane, so its order is 0 volume in decibels, 1 pan and 2 width; pan and
// width sit one place lower than in an effect.
DeviceDSP& Source(DeviceDSP& dsp) {
  dsp.isEffect = false;
  AddCommonLanes(dsp);
  return dsp;
}

// One sample per channel, before and after ApplyPanWidth.
struct PanWidthCase {
  const char* name;
  double pan;
  double width;  // percent
  double inLeft, inRight;
  double outLeft, outRight;
};

// Width scales the side around the mean: 0.8 / 0.4 has mean 0.6 and side 0.2, so width 50 gives
// 0.6 + 0.1 and 0.6 - 0.1. Pan comes first: hard left makes 0.8 / 0, whose mean is 0.4 on both
// channels. In the other order the result would be 0.6 / 0.
TEST(DeviceDspTest, PanAndWidthFollowTheirFormulas) {
  const PanWidthCase cases[] = {
      {"centre leaves both", 0.0, 100.0, 0.8, 0.4, 0.8, 0.4},
      {"hard left silences right", -1.0, 100.0, 0.8, 0.4, 0.8, 0.0},
      {"hard right silences left", 1.0, 100.0, 0.8, 0.4, 0.0, 0.4},
      {"half left halves right", -0.5, 100.0, 0.8, 0.4, 0.8, 0.2},
      {"half right halves left", 0.5, 100.0, 0.8, 0.4, 0.4, 0.4},
      {"width 0 makes the mean", 0.0, 0.0, 0.8, 0.4, 0.6, 0.6},
      {"width 50 halves the side", 0.0, 50.0, 0.8, 0.4, 0.7, 0.5},
      {"pan then width", -1.0, 0.0, 0.8, 0.4, 0.4, 0.4},
      {"near-silent left counts as 0", 0.0, 0.0, 1e-10, 0.4, 0.2, 0.2},
  };
  for (const bool effect : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (effect ? " (effect)" : " (source)"));
      DeviceDSP dsp;
      effect ? Effect(dsp) : Source(dsp);
      const size_t panIndex = effect ? 2 : 1;
      dsp.laneStates[panIndex]->value = c.pan;
      dsp.laneStates[panIndex + 1]->value = c.width;
      std::vector<double> left{c.inLeft}, right{c.inRight};
      dsp.ApplyPanWidth(left, right);
      EXPECT_NEAR(left[0], c.outLeft, kTol);
      EXPECT_NEAR(right[0], c.outRight, kTol);
    }
  }
}

TEST(DeviceDspTest, WidthLeavesAPairBelowTheSilenceThresholdAlone) {
  DeviceDSP dsp;
  // Width 0 would turn this pair into its mean, 0. Since both samples are under the threshold,
  // they must come back unchanged.
  Effect(dsp).laneStates[3]->value = 0.0;
  std::vector<double> left{5e-10}, right{-5e-10};
  dsp.ApplyPanWidth(left, right);
  EXPECT_EQ(left[0], 5e-10);
  EXPECT_EQ(right[0], -5e-10);
}

// One lane setting and the linear factor it should produce, with the lane either constant or
// driven by a table.
struct LevelCase {
  const char* name;
  bool effect;
  bool curve;       // lane follows a table of one height
  double setting;   // constant value, or the table height
  double factor;    // expected factor on both channels
};

// A constant in decibels scales by 10^(dB / 20), so 6.0206 dB gives 2. Table heights are not
// decibels: 0, 0.5 and 1 stand for -30, 0 and +30 dB. An effect's mix is a plain factor in both
// modes.
TEST(DeviceDspTest, GainAndVolumeScaleByDecibelsAndMixLinearly) {
  const LevelCase gainCases[] = {
      {"effect gain +6.0206 dB doubles", true, false, 6.020599913279624, 2.0},
      {"effect gain curve 0.5 is 0 dB", true, true, 0.5, 1.0},
      {"effect gain curve 1.0 is +30 dB", true, true, 1.0, std::pow(10.0, 1.5)},
      {"effect gain curve 0 is -30 dB", true, true, 0.0, std::pow(10.0, -1.5)},
  };
  for (const auto& c : gainCases) {
    SCOPED_TRACE(c.name);
    DeviceDSP dsp;
    Effect(dsp);
    dsp.laneStates[1] = c.curve ? CurveLane({c.setting}) : ConstantLane(c.setting);
    std::vector<double> left{0.25, 0.5}, right{-0.25, 0.125};
    // Gain has no stage of its own; it is applied along with pan and width, which stay neutral
    // here.
    dsp.ApplyPanWidth(left, right);
    // Index 1 lies past the one-entry table, so the curve cases also rely on the last height being
    // held.
    EXPECT_NEAR(left[1], 0.5 * c.factor, 1e-9);
    EXPECT_NEAR(right[1], 0.125 * c.factor, 1e-9);
  }
  const LevelCase volumeCases[] = {
      {"source volume -6.0206 dB halves", false, false, -6.020599913279624, 0.5},
      {"source volume curve 0.5 is 0 dB", false, true, 0.5, 1.0},
      {"source volume curve 1.0 is +30 dB", false, true, 1.0, std::pow(10.0, 1.5)},
      {"effect mix 0.25 scales linearly", true, false, 0.25, 0.25},
      {"effect mix curve 0.75 scales linearly", true, true, 0.75, 0.75},
  };
  for (const auto& c : volumeCases) {
    SCOPED_TRACE(c.name);
    DeviceDSP dsp;
    c.effect ? Effect(dsp) : Source(dsp);
    // Lane 0 is the mix of an effect but the volume of a source, so the same call scales linearly
    // or by decibels depending on isEffect.
    dsp.laneStates[0] = c.curve ? CurveLane({c.setting}) : ConstantLane(c.setting);
    std::vector<double> left{0.5}, right{-0.25};
    dsp.ApplyVolume(left, right);
    EXPECT_NEAR(left[0], 0.5 * c.factor, 1e-9);
    EXPECT_NEAR(right[0], -0.25 * c.factor, 1e-9);
  }
}

// An effect gives dry * (1 - mix) + wet, where wet already carries the mix: at 0.5 that is 0.5 +
// 0.1 = 0.6. The two calls must therefore stay in this order. For a source, lane 0 is a volume of
// 0 dB, so 0.2 is added in full.
TEST(DeviceDspTest, MixDryWetBlendsEffectsAndAddsSources) {
  struct Case {
    const char* name;
    bool effect;
    double mix;
    double expected;  // out for dry 1.0 and a wet signal already scaled by the mix
  };
  // The processed signal is 0.2; ApplyVolume scaled it by the mix before.
  const Case cases[] = {
      {"effect mix 1: processed alone", true, 1.0, 0.2},
      {"effect mix 0: dry alone", true, 0.0, 1.0},
      {"effect mix 0.5: half of each", true, 0.5, 0.6},
      {"source adds its signal", false, 0.0, 1.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceDSP dsp;
    c.effect ? Effect(dsp) : Source(dsp);
    dsp.laneStates[0]->value = c.mix;
    std::vector<double> signalLeft{1.0}, signalRight{1.0};
    std::vector<double> wetLeft{0.2}, wetRight{0.2};
    dsp.ApplyVolume(wetLeft, wetRight);
    // The signal is passed as both output and dry input, so mixing must work in place.
    dsp.MixDryWet(signalLeft, signalLeft, wetLeft, signalRight, signalRight, wetRight);
    EXPECT_NEAR(signalLeft[0], c.expected, kTol);
    EXPECT_NEAR(signalRight[0], c.expected, kTol);
  }
}

// The length of 3 comes from the left wet buffer. The left signal is padded with zeros to 1, 0, 0,
// the right one is cut from four samples to three, and the short right wet buffer counts as 0.5,
// 0, 0.
TEST(DeviceDspTest, MixDryWetSizesEverythingToTheWetLength) {
  DeviceDSP dsp;
  Source(dsp);
  std::vector<double> signalLeft{1.0}, signalRight{1.0, 1.0, 1.0, 1.0};
  std::vector<double> wetLeft{0.5, 0.5, 0.5}, wetRight{0.5};
  dsp.MixDryWet(signalLeft, signalLeft, wetLeft, signalRight, signalRight, wetRight);
  EXPECT_EQ(signalLeft, (std::vector<double>{1.5, 0.5, 0.5}));
  EXPECT_EQ(signalRight, (std::vector<double>{1.5, 1.0, 1.0}));
}

TEST(DeviceDspTest, ACurveDrivenPanHoldsItsLastValueDuringTheTail) {
  DeviceDSP dsp;
  Source(dsp);
  dsp.laneStates[1] = CurveLane({0.5, 0.5, 0.0});  // centre, centre, hard left
  std::vector<double> left(6, 1.0), right(6, 1.0);
  // The table covers three samples and the buffers six; samples 3 to 5 reuse the last height, 0,
  // which keeps the right channel silent.
  dsp.ApplyPanWidth(left, right);
  EXPECT_EQ(right, (std::vector<double>{1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(left, (std::vector<double>(6, 1.0)));
}

TEST(DeviceDspTest, StagesWithoutTheirLaneStatesChangeNothing) {
  DeviceDSP dsp;
  dsp.isEffect = true;
  // The missing width lane skips the whole stage: the 6 dB gain and the hard right pan that are
  // present must not act either.
  dsp.laneStates = {ConstantLane(0.5), ConstantLane(6.0), ConstantLane(1.0)};  // no width lane
  std::vector<double> left{0.5}, right{0.25};
  dsp.ApplyPanWidth(left, right);
  EXPECT_EQ(left[0], 0.5);
  EXPECT_EQ(right[0], 0.25);
  dsp.laneStates.clear();
  dsp.ApplyVolume(left, right);
  EXPECT_EQ(left[0], 0.5);
}

TEST(DeviceDspTest, AnEmptyCurveTableReadsTheConstantInstead) {
  DeviceDSP dsp;
  Source(dsp);
  // A lane in curve mode without a table must not be indexed; it falls back to value, here -6.0206
  // dB or a factor of 0.5.
  dsp.laneStates[0] = CurveLane({});
  dsp.laneStates[0]->value = -6.020599913279624;
  std::vector<double> left{1.0}, right{1.0};
  dsp.ApplyVolume(left, right);
  EXPECT_NEAR(left[0], 0.5, 1e-9);
}

TEST(DeviceDspTest, ProcessDeviceStartsSourcesFromSilenceAndEffectsFromTheSignal) {
  for (const bool effect : {true, false}) {
    SCOPED_TRACE(effect ? "effect" : "source");
    DeviceDSP dsp;
    effect ? Effect(dsp) : Source(dsp);
    // Four samples of signal and two of tail make six, so the two-sample inputs below get padded
    // with zeros.
    SetLengths(dsp, 4, 2);
    std::vector<double> wetSeen;
    // Copies the wet buffer as the render finds it, before any output stage could change it.
    dsp.render = [&] { wetSeen = dsp.wetLeft; };
    std::vector<double> left{0.5, 0.5}, right{0.25, 0.25};
    ASSERT_TRUE(dsp.ProcessDevice(left, right));
    // The caller's signal is only lengthened; ProcessDevice does not mix the device's output into
    // it.
    EXPECT_EQ(left, (std::vector<double>{0.5, 0.5, 0, 0, 0, 0}));
    EXPECT_EQ(dsp.dryRight, (std::vector<double>{0.25, 0.25, 0, 0, 0, 0}));
    // A source starts from zeros even though its dry buffers hold the incoming signal.
    EXPECT_EQ(wetSeen, effect ? left : std::vector<double>(6, 0.0));
  }
}

TEST(DeviceDspTest, ProcessDeviceReportsAnAbortBeforeAndAfterRendering) {
  DeviceDSP dsp;
  Effect(dsp);
  SetLengths(dsp, 4, 0);
  int renders = 0;
  bool abortNow = true;
  dsp.render = [&] { ++renders; };
  dsp.abortCheck = [&] { return abortNow; };
  std::vector<double> left, right;
  // With the abort already raised, the render must not run at all.
  EXPECT_FALSE(dsp.ProcessDevice(left, right));
  EXPECT_EQ(renders, 0);
  abortNow = false;
  // This render raises the abort itself, so only a check made after rendering can report it.
  dsp.render = [&] {
    ++renders;
    abortNow = true;
  };
  EXPECT_FALSE(dsp.ProcessDevice(left, right));
  EXPECT_EQ(renders, 1);
}

TEST(DeviceDspTest, ALaneFollowingItsCurveGetsATableAndOneHoldingAValueFreesIt) {
  DeviceDSP dsp;
  Effect(dsp);
  SetLengths(dsp, 400, 0);
  auto lane = CurveLane({});
  // Two points rising from 0.25 to 0.75; the table's first and last entries must hit these heights
  // exactly.
  lane->points = MakeList({{0, 0.25}, {1, 0.75}});
  dsp.laneStates.push_back(lane);
  dsp.RenderLaneTables();
  ASSERT_EQ(lane->table.size(), 400u);
  EXPECT_DOUBLE_EQ(lane->table.back(), 0.75);
  lane->useValue = true;
  dsp.RenderLaneTables();
  // Capacity rather than size is checked, because clearing a vector alone would keep its memory.
  EXPECT_EQ(lane->table.capacity(), 0u);
  EXPECT_TRUE(lane->ReadsConstant());
  lane->useValue = false;  // back to the curve: made anew
  dsp.RenderLaneTables();
  ASSERT_EQ(lane->table.size(), 400u);
  EXPECT_DOUBLE_EQ(lane->table.front(), 0.25);
}

TEST(DeviceDspTest, SumNormalizedKeepsTheLouderInputsPeak) {
  std::vector<double> out;
  // The sums are 1.0 and -0.25. The louder input peaks at 0.5, so both are scaled by 0.5 / 1.0.
  // The count of 2 leaves out the third sample.
  DeviceDSP::SumNormalized(out, {0.5, -0.25, 0.0}, {0.5, 0.0, 0.1}, 2);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(out[0], 0.5, kTol);  // sum 1.0 scaled to the louder peak 0.5
  EXPECT_NEAR(out[1], -0.125, kTol);

  // The inputs cancel, so the sum's peak is 0 and scaling by it would divide by zero.
  DeviceDSP::SumNormalized(out, {0.5, -0.25}, {-0.5, 0.25}, 2);
  EXPECT_EQ(out, (std::vector<double>{0.0, 0.0}));  // silence, not NaN

  // The old content shows that a rejected call neither clears nor resizes the output.
  out = {7.0};
  DeviceDSP::SumNormalized(out, {0.5}, {0.5, 0.5}, 2);
  EXPECT_EQ(out, (std::vector<double>{7.0}));  // count beyond an input: nothing happens
}

}  // namespace
