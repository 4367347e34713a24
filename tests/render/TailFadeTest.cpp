// The fade of a quiet signal end before a result is published: the faded end
// reaches zero and the render tail behind it stays silent, so a player that
// reads past the signal never steps back up.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/RenderProcessor.h"

namespace {

using VELMOR::RenderProcessor;

TEST(TailFadeTest, AQuietEndFadesToZeroAndALoudOneStays) {
  struct Case {
    const char* name;
    double level;  // of the last 10 ms
    bool faded;
  };
  const Case cases[] = {{"peak 0.03 fades", 0.03, true},
                        {"peak 0.05 stays", 0.05, false},
                        {"peak exactly -30 dB stays", RenderProcessor::kQuietTailPeak, false}};
  constexpr int kRate = 48000;
  constexpr int kSignal = 1000;  // 10 ms = 480 samples, then a 100-sample tail
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> left(kSignal + 100, c.level), right(kSignal + 100, -c.level);
    left[0] = 1.0;  // loud before the last 10 ms: does not count
    RenderProcessor::FadeQuietTail(left, right, kSignal, kRate);
    EXPECT_EQ(left[519], c.level);  // just before the faded span
    EXPECT_EQ(left[520], c.level);  // its first sample keeps gain 1
    if (c.faded) {
      EXPECT_EQ(left[kSignal - 1], 0.0);
      EXPECT_EQ(right[kSignal - 1], 0.0);
      EXPECT_NEAR(left[520 + 240], c.level * 0.5 * (1.0 + std::cos(3.141592653589793 * 240.0 / 479.0)), 1e-15);
      for (size_t i = kSignal; i < left.size(); ++i) {
        ASSERT_EQ(left[i], 0.0) << "tail sample " << i;
        ASSERT_EQ(right[i], 0.0) << "tail sample " << i;
      }
    } else {
      EXPECT_EQ(left[kSignal - 1], c.level);
      EXPECT_EQ(left[kSignal], c.level);  // a loud end keeps its tail
      EXPECT_EQ(right.back(), -c.level);
    }
  }
}

TEST(TailFadeTest, ChannelsOfUnequalLengthAreSilencedToTheirOwnEnds) {
  std::vector<double> left(700, 0.01), right(650, 0.01);
  RenderProcessor::FadeQuietTail(left, right, 600, 48000);
  EXPECT_EQ(left[0], 0.01);
  EXPECT_EQ(left[599], 0.0);
  for (size_t i = 599; i < left.size(); ++i) ASSERT_EQ(left[i], 0.0) << i;
  for (size_t i = 599; i < right.size(); ++i) ASSERT_EQ(right[i], 0.0) << i;
  EXPECT_EQ(left.size(), 700u);
  EXPECT_EQ(right.size(), 650u);
}

TEST(TailFadeTest, NothingFadesWithoutARateOrASignal) {
  struct Case {
    const char* name;
    int signalLength;
    double rate;
    size_t size;
  };
  const Case cases[] = {{"rate 0", 100, 0.0, 200}, {"negative rate", 100, -1.0, 200}, {"empty result", 100, 48000, 0},
                        {"signal length 0", 0, 48000, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> left(c.size, 0.01), right(c.size, 0.01);
    RenderProcessor::FadeQuietTail(left, right, c.signalLength, c.rate);
    EXPECT_EQ(left, std::vector<double>(c.size, 0.01));
  }
}

TEST(TailFadeTest, AShortSignalFadesWhollyAndANegativeLengthIsTakenAsUnsigned) {
  std::vector<double> left(5, 0.01), right(3, 0.01);  // the shorter channel bounds the count
  RenderProcessor::FadeQuietTail(left, right, -1, 48000);
  EXPECT_EQ(left[0], 0.01);
  EXPECT_EQ(left[2], 0.0);
  EXPECT_EQ(right[2], 0.0);
  EXPECT_EQ(left[3], 0.0);  // past the faded end: silent
  EXPECT_EQ(left[4], 0.0);
  std::vector<double> one{0.01}, other{0.01};
  RenderProcessor::FadeQuietTail(one, other, 1, 48000);
  EXPECT_EQ(one[0], 0.01);  // a one-sample span keeps gain cos(0)
}

}  // namespace
