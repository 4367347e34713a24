// The envelope's signal core: the curve's gain through the kick, its end
// value through the first half of the tail, the smoothstep fade to exact
// silence, the same gain on both channels, and passing the signal where
// there is no curve to read.
#include "devices/generators/EnvelopeRender.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/devices/generators/SignalMeasures.h"

namespace {

using VELMOR::ApplyEnvelope;

// In a tail of 2001 samples, the first 1000 hold the curve's last gain, samples 1000 to 1999 fall
// to zero, and sample 2000 stays there.
constexpr int kN = 4000;
constexpr int kTail = 2001;

struct Io {
  std::vector<double> inLeft = signal_measures::Sine(kN + kTail, 91.0, 0.8);
  std::vector<double> inRight = signal_measures::Sine(kN + kTail, 37.0, 0.6);
  // The 7.0 marks samples the render has not written; the stop test reads it back.
  std::vector<double> outLeft = std::vector<double>(kN + kTail, 7.0);
  std::vector<double> outRight = std::vector<double>(kN + kTail, 7.0);
  bool Run(const std::vector<double>& curve, int n = kN, const VELMOR::RenderStop& stop = {}) {
    return ApplyEnvelope(curve, n, kTail, inLeft, inRight, outLeft, outRight, stop);
  }
};

TEST(EnvelopeRenderTest, AFullCurvePassesTheKickAndFadesTheTail) {
  Io io;
  ASSERT_TRUE(io.Run(std::vector<double>(kN, 1.0)));
  for (size_t i = 0; i < kN + 1000; ++i) {
    ASSERT_EQ(io.outLeft[i], io.inLeft[i]) << i;
    ASSERT_EQ(io.outRight[i], io.inRight[i]) << i;
  }
  const double fade = 1.0 / 1000.0;
  // Smoothstep at the first fading sample: t = 0.001 gives g = 2.998 * 1e-6, so the gain is just
  // below 1. At tail sample 1999 t reaches 1 and the gain is exactly 0.
  const double g = (3.0 - 2.0 * fade) * (fade * fade);
  EXPECT_DOUBLE_EQ(io.outLeft[kN + 1000], io.inLeft[kN + 1000] * (1.0 - g));
  EXPECT_EQ(io.outLeft[kN + 1999], 0.0);
  EXPECT_EQ(io.outLeft[kN + 2000], 0.0);
  EXPECT_EQ(io.outRight[kN + 2000], 0.0);
}

TEST(EnvelopeRenderTest, TheCurveScalesBothChannelsAndItsEndHolds) {
  std::vector<double> curve(kN);
  for (int i = 0; i < kN; ++i) curve[static_cast<size_t>(i)] = 1.0 - static_cast<double>(i) / (kN - 1) * 0.75;
  Io io;
  ASSERT_TRUE(io.Run(curve));
  for (size_t i : {0u, 1u, 1000u, 3999u, 4000u, 4999u}) {
    SCOPED_TRACE(i);
    // Past the curve its last value applies: samples 4000 and 4999 both expect curve[3999] = 0.25.
    // Sample 4999 is the last one before the fade.
    const double c = curve[std::min<size_t>(i, kN - 1)];
    EXPECT_EQ(io.outLeft[i], c * io.inLeft[i]);
    EXPECT_EQ(io.outRight[i], c * io.inRight[i]);
  }
}

TEST(EnvelopeRenderTest, ACurveEndingAtZeroSilencesTheTail) {
  std::vector<double> curve(kN, 1.0);
  // One zero at the very end is enough, because the tail takes its gain from that value alone.
  curve.back() = 0.0;
  Io io;
  ASSERT_TRUE(io.Run(curve));
  for (size_t i = kN - 1; i < kN + kTail; ++i) ASSERT_EQ(io.outLeft[i], 0.0) << i;
}

TEST(EnvelopeRenderTest, NoCurveToReadPassesTheSignal) {
  struct Row {
    const char* name;
    int n;
    size_t curveValues;
  } rows[] = {{"no signal", 0, 0}, {"no signal but a curve", 0, 5}, {"no curve", kN, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Io io;
    ASSERT_TRUE(io.Run(std::vector<double>(row.curveValues, 0.5), row.n));
    // The check covers the tail too: without a curve it passes at full level and does not fade.
    const size_t total = static_cast<size_t>(row.n + kTail);
    for (size_t i = 0; i < total; ++i) ASSERT_EQ(io.outLeft[i], io.inLeft[i]) << i;
  }
}

TEST(EnvelopeRenderTest, AStopEndsTheRenderWithinOneSample) {
  Io io;
  int asked = 0;
  // Call 1 comes before the loop and calls 2 to 4 follow samples 0 to 2, so sample 3 keeps its
  // 7.0.
  EXPECT_FALSE(io.Run(std::vector<double>(kN, 0.5), kN, [&asked] { return ++asked == 4; }));
  EXPECT_EQ(asked, 4) << "once before the loop, then after every sample";
  EXPECT_EQ(io.outLeft[2], 0.5 * io.inLeft[2]);
  EXPECT_EQ(io.outLeft[3], 7.0);
}

}  // namespace
