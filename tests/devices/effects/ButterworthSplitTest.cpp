// The crossover sections: Butterworth gains, zero phase and -6 dB at the
// cut-off after the two passes, bands that add up to the input, ordered
// crossovers and cut-offs held below half the rate.
#include "devices/effects/ButterworthSplit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/devices/effects/EffectSignals.h"

namespace {

using VELMOR::ButterworthSection;
using VELMOR::FilterForwardBackward;
using VELMOR::SplitBand;
using namespace effect_signals;

constexpr double kRate = 48000.0;

TEST(ButterworthSplitTest, SectionGainsAtTheEdgesAndTheCutoff) {
  for (double f : {50.0, 500.0, 5000.0, 15000.0}) {
    SCOPED_TRACE(f);
    const ButterworthSection low = ButterworthSection::Design(f, kRate, true);
    const ButterworthSection high = ButterworthSection::Design(f, kRate, false);
    // A frequency just above zero stands for the low end, where the low-pass must have gain 1; the
    // high-pass has its gain of 1 at half the rate.
    EXPECT_NEAR(low.Magnitude(1e-9, kRate), 1.0, 1e-9);
    EXPECT_NEAR(high.Magnitude(kRate / 2.0, kRate), 1.0, 1e-9);
    // A Butterworth section has gain 1/sqrt(2) at its cut-off, and 20 log10(0.7071) = -3.0103 dB.
    EXPECT_NEAR(Decibels(low.Magnitude(f, kRate)), -3.0103, 1e-3);
    EXPECT_NEAR(Decibels(high.Magnitude(f, kRate)), -3.0103, 1e-3);
  }
}

TEST(ButterworthSplitTest, TwoPassesGiveMinusSixDecibelsAtTheCutoffWithoutDelay) {
  const double f = 1000.0;
  std::vector<double> x = SineAt(48000, f, kRate);
  const std::vector<double> dry = x;
  FilterForwardBackward(x, ButterworthSection::Design(f, kRate, true));
  // Only the middle half is measured, away from the transients that the forward pass leaves at the
  // start and the backward pass at the end. It holds 500 whole periods of the sine.
  const size_t from = 12000, to = 36000;
  // Two passes square the gain: 0.7071 squared is 0.5, or -6.0206 dB.
  EXPECT_NEAR(Decibels(AmplitudeAt(x, f, kRate, from, to) / AmplitudeAt(dry, f, kRate, from, to)), -6.0206, 0.01);
  // No phase shift: the filtered sine lines up with the dry one.
  double dot = 0.0;
  for (size_t i = from; i < to; ++i) dot += x[i] * dry[i];
  // In phase and at half the amplitude, the product sums to half the dry energy. A shift of 10
  // degrees would already give 0.985 and fail.
  EXPECT_NEAR(dot / (EnergyOf(dry, from, to) * 0.5), 1.0, 0.01);
}

TEST(ButterworthSplitTest, ImpulseResponseIsSymmetric) {
  std::vector<double> x(8001, 0.0);
  // The impulse sits in the exact middle, with 4000 samples on each side. A zero phase filter
  // answers it with a mirror image, so equal distances must give equal values.
  x[4000] = 1.0;
  FilterForwardBackward(x, ButterworthSection::Design(800.0, kRate, false));
  for (size_t k = 1; k < 3000; ++k) ASSERT_NEAR(x[4000 + k], x[4000 - k], 1e-12) << k;
}

TEST(ButterworthSplitTest, BandsAddUpToTheInputAwayFromTheEnd) {
  const std::vector<double> input = Noise(20000, 7);
  std::vector<double> sum(input.size(), 0.0), band;
  for (int b = 0; b < 3; ++b) {
    SplitBand(input, b, 150.0, 4000.0, kRate, band);
    ASSERT_EQ(band.size(), input.size());
    for (size_t i = 0; i < sum.size(); ++i) sum[i] += band[i];
  }
  // Skips 2000 samples at each end, where the responses are cut off by the buffer's edges.
  for (size_t i = 2000; i < 18000; ++i) ASSERT_NEAR(sum[i], input[i], 1e-6) << i;
}

TEST(ButterworthSplitTest, BandSumIsFlatWithinATenthOfADecibel) {
  for (double low : {30.0, 100.0, 1000.0})
    for (double high : {500.0, 5000.0, 18000.0}) {
      // The lists include an inverted pair, 1000 over 500, so the corners are sorted before the
      // design.
      const ButterworthSection lp1 = ButterworthSection::Design(std::min(low, high), kRate, true);
      const ButterworthSection hp1 = ButterworthSection::Design(std::min(low, high), kRate, false);
      const ButterworthSection lp2 = ButterworthSection::Design(std::max(low, high), kRate, true);
      const ButterworthSection hp2 = ButterworthSection::Design(std::max(low, high), kRate, false);
      for (double f = 10.0; f < 23000.0; f *= 1.05) {
        const auto sq = [&](const ButterworthSection& s) { return std::pow(s.Magnitude(f, kRate), 2.0); };
        // After two passes a squared magnitude acts as the band's gain. At each crossover the
        // squared low and high gains add up to 1, so the three bands should total about 1, or 0
        // dB.
        const double total = sq(lp1) + sq(hp1) * sq(lp2) + sq(hp1) * sq(hp2);
        ASSERT_LT(std::fabs(Decibels(total)), 0.1) << low << "/" << high << " at " << f;
      }
    }
}

TEST(ButterworthSplitTest, SwappedCrossoversRenderAlike) {
  const std::vector<double> input = Kick(6000, kRate);
  for (int b = 0; b < 3; ++b) {
    std::vector<double> one, other;
    SplitBand(input, b, 3000.0, 500.0, kRate, one);
    SplitBand(input, b, 500.0, 3000.0, kRate, other);
    // Exact equality: the crossovers have to be put in order before any arithmetic uses them.
    EXPECT_EQ(one, other) << b;
  }
}

TEST(ButterworthSplitTest, OtherBandIndicesPassTheInput) {
  const std::vector<double> input = Kick(1000, kRate);
  // Only 0, 1 and 2 name a band; an index on either side of that range returns the input
  // unfiltered.
  for (int b : {-1, 3, 7}) {
    std::vector<double> out;
    SplitBand(input, b, 100.0, 5000.0, kRate, out);
    EXPECT_EQ(out, input) << b;
  }
}

TEST(ButterworthSplitTest, CutoffsAtOrAboveHalfTheRateStayStable) {
  const double rate = 32000.0;
  // The limit is 0.49 of the rate, here 15680 Hz. Each cut-off in the loop lies above it and must
  // give the same coefficients as this one.
  const ButterworthSection held = ButterworthSection::Design(0.49 * rate, rate, false);
  for (double f : {16000.0, 20000.0, 1e9}) {
    SCOPED_TRACE(f);
    const ButterworthSection s = ButterworthSection::Design(f, rate, false);
    EXPECT_EQ(s.b0, held.b0);
    EXPECT_EQ(s.a1, held.a1);
    std::vector<double> x = Noise(30000, 3);
    FilterForwardBackward(x, s);
    EXPECT_TRUE(AllFinite(x));
    // An unstable section would grow without bound over 30000 samples, so a modest limit on the
    // peak is enough to catch it.
    EXPECT_LT(PeakOf(x), 2.0);
  }
}

}  // namespace
