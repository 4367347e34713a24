// The pitch device's signal core: a static +12 or -12 semitones doubles or
// halves a sine's measured frequency, a flat table passes the signal, the
// channels keep their lengths, and the pitch table comes from the lane.
#include "devices/generators/PitchRender.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/devices/generators/SignalMeasures.h"

namespace {

using VELMOR::GeneratorLane;
using VELMOR::PitchTableOf;
using VELMOR::TransposeChannels;
using namespace signal_measures;

// The table is 2001 entries shorter than the channels, so the calls below also cover samples past
// the table's end.
constexpr size_t kPitchN = 12000;
constexpr size_t kTotal = kPitchN + 2001;

struct Channels {
  // Both sides start as the same sine of 96 samples a period, which lets a test ask for identical
  // outputs.
  std::vector<double> dryLeft = Sine(kTotal, 96.0, 0.5);
  std::vector<double> dryRight = Sine(kTotal, 96.0, 0.5);
  std::vector<double> left = std::vector<double>(kTotal, 0.0);
  std::vector<double> right = std::vector<double>(kTotal, 0.0);
};

TEST(PitchRenderTest, SemitonesMoveAMeasuredFrequency) {
  struct Row {
    const char* name;
    // The lane maps 0 ... 1 to -12 ... +12 semitones, so a value is 0.5 + semitones / 24: +7 gives
    // 12/24 + 7/24 = 19/24.
    double value;   // normalised lane value
    double factor;  // on the frequency
  } rows[] = {{"+12 semitones", 1.0, 2.0}, {"-12 semitones", 0.0, 0.5}, {"flat", 0.5, 1.0}, {"+7", 19.0 / 24.0, std::pow(2.0, 7.0 / 12.0)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Channels c;
    const std::vector<double> table = PitchTableOf(GeneratorLane::Fixed(row.value), kPitchN);
    ASSERT_TRUE(TransposeChannels(table, c.dryLeft, c.dryRight, c.left, c.right, {}));
    ASSERT_EQ(c.left.size(), kTotal);
    ASSERT_EQ(c.right.size(), kTotal);
    // Measured well inside the table's 12000 samples, clear of both ends. At +12 semitones the
    // period should be 48, and 96 / 48 gives the factor 2.
    const double period = MeanPeriod(c.left, 3000, 9000);
    EXPECT_NEAR(96.0 / period, row.factor, row.factor * 0.01);
    EXPECT_EQ(c.left, c.right);
  }
}

TEST(PitchRenderTest, ChannelsThatDifferAreTransposedApart) {
  // Alike channels are transposed once; channels that differ each by itself.
  Channels c;
  // Another period and another level on the right: an octave up, 96 becomes 48 and 150 becomes 75,
  // so a result copied from the left would fail.
  c.dryRight = Sine(kTotal, 150.0, 0.3);
  const std::vector<double> table = PitchTableOf(GeneratorLane::Fixed(1.0), kPitchN);
  ASSERT_TRUE(TransposeChannels(table, c.dryLeft, c.dryRight, c.left, c.right, {}));
  EXPECT_NEAR(MeanPeriod(c.left, 3000, 9000), 48.0, 0.5);
  EXPECT_NEAR(MeanPeriod(c.right, 3000, 9000), 75.0, 0.75);
  EXPECT_NEAR(Rms(c.right, 3000, 9000), 0.3 / std::sqrt(2.0), 0.03);
}

TEST(PitchRenderTest, AFlatTablePassesTheSignal) {
  Channels c;
  ASSERT_TRUE(TransposeChannels(PitchTableOf(GeneratorLane::Fixed(0.5), kPitchN), c.dryLeft, c.dryRight, c.left,
                                c.right, {}));
  double worst = 0.0;
  // Compared at the same index, so a delay counts as an error: one sample late, this sine is
  // already off by up to about 0.033, above the limit.
  for (size_t i = 3000; i < 9000; ++i) worst = std::max(worst, std::fabs(c.left[i] - c.dryLeft[i]));
  EXPECT_LT(worst, 0.03) << "no delay, no change of level";
}

TEST(PitchRenderTest, ThePitchTableComesFromTheLane) {
  const std::vector<double> curve = {0.1, 0.2, 0.3};
  EXPECT_EQ(PitchTableOf(GeneratorLane::Fixed(0.75), 3), std::vector<double>(3, 0.75));
  EXPECT_EQ(PitchTableOf(GeneratorLane::Table(curve), 3), curve);
  EXPECT_TRUE(PitchTableOf(GeneratorLane::Table(curve), 4).empty()) << "a table of another length is rendered anew";
  EXPECT_TRUE(PitchTableOf(GeneratorLane::Fixed(0.75), 0).empty());
}

TEST(PitchRenderTest, NoTableOrNoSamplesLeaveTheDrySignal) {
  Channels c;
  // An empty table is no failure: the call returns true and the output equals the dry signal
  // exactly.
  ASSERT_TRUE(TransposeChannels({}, c.dryLeft, c.dryRight, c.left, c.right, {}));
  EXPECT_EQ(c.left, c.dryLeft);
  std::vector<double> none;
  std::vector<double> noneRight;
  const std::vector<double> table(10, 1.0);
  ASSERT_TRUE(TransposeChannels(table, {}, {}, none, noneRight, {}));
  EXPECT_TRUE(none.empty());
}

TEST(PitchRenderTest, AStopIsAskedBeforeEachStage) {
  for (int stopAt = 1; stopAt <= 3; ++stopAt) {
    SCOPED_TRACE(stopAt);
    Channels c;
    int asked = 0;
    // The callback says stop on its stopAt-th call. The transposer must then return false without
    // asking again, and must ask at least three times in a full run.
    EXPECT_FALSE(TransposeChannels(std::vector<double>(kPitchN, 1.0), c.dryLeft, c.dryRight, c.left, c.right,
                                   [&] { return ++asked == stopAt; }));
    EXPECT_EQ(asked, stopAt);
  }
}

}  // namespace
