// The dispersion engine: identity at amount 0, the trim alone at mix 0, the
// band corners' limits, centre frequencies and pole radii, the latency, the
// per-sample path equal to the whole-buffer run, and finite output at every
// extreme.
#include "devices/effects/DispersionEngine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/devices/effects/EffectSignals.h"

namespace {

using VELMOR::DispersionEngine;
using namespace effect_signals;

using Params = DispersionEngine::Params;

// Mix is in percent, latency in milliseconds and trim in dB; the corners are in Hz.
Params Make(double amount, double tilt, double low, double high, double mix, double latency, double trim) {
  Params p;
  p.amount = amount, p.tilt = tilt, p.bandLow = low, p.bandHigh = high, p.mix = mix, p.latency = latency, p.trim = trim;
  return p;
}

TEST(DispersionEngineTest, AmountZeroReturnsTheInput) {
  DispersionEngine engine(48000.0);
  const std::vector<double> x = Kick(6000, 48000.0);
  // Tilt, band and mix vary on purpose: without any amount, latency or trim none of them may alter
  // the signal.
  for (const Params& p : {Make(0, 0, 50, 12000, 100, 0, 0), Make(0, 100, 300, 900, 30, 0, 0), Make(0, -60, 20, 20000, 0, 0, 0)}) {
    const std::vector<double> y = engine.Run(p, x);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(y[i], x[i], 1e-12) << i;
  }
}

TEST(DispersionEngineTest, MixZeroLeavesOnlyTheTrim) {
  DispersionEngine engine(48000.0);
  const std::vector<double> x = Noise(4000, 11);
  const std::vector<double> y = engine.Run(Make(80, 30, 100, 3000, 0, 0, -24), x);
  DispersionEngine::Section hp, lp;
  // Builds the same split that the engine uses, so the expected output can be worked out outside
  // it.
  engine.DesignBandSplit(100, 3000, hp, lp);
  const double g = std::pow(10.0, -24.0 / 20.0);
  for (size_t i = 0; i < x.size(); ++i) {
    // The sections carry their filter state from sample to sample, so this must be called exactly
    // once per sample and in order.
    const double d = DispersionEngine::SplitBand(x[i], hp, lp);
    // The trim applies to the band only: the remainder x - d keeps its level, while d is
    // multiplied by 10^(-24/20), about 0.063.
    ASSERT_NEAR(y[i], (x[i] - d) + d * g, 1e-12) << i;
  }
}

// Compares the coefficients exactly and leaves out any filter state, since the sections are only
// designed here and not run.
bool SameSections(const DispersionEngine::Section& a, const DispersionEngine::Section& b) {
  return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

TEST(DispersionEngineTest, BandCornersAreLimited) {
  // The held corners are the requested ones after limiting: 200 lies below 2000 and becomes 2000 +
  // 5, 20000 becomes 0.49 * 32000 = 15680, and the pair 1 and 3 becomes 5 and 5 + 5.
  struct Row { const char* name; double rate, low, high, lowHeld, highHeld; } rows[] = {
      {"an inverted band is 5 Hz wide", 48000, 2000, 200, 2000, 2005},
      {"the top corner stays below 0.49 fs", 32000, 50, 20000, 50, 15680},
      {"the lowest corner is 5 Hz", 48000, 1, 3, 5, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DispersionEngine engine(row.rate);
    DispersionEngine::Section hp1, lp1, hp2, lp2;
    engine.DesignBandSplit(row.low, row.high, hp1, lp1);
    engine.DesignBandSplit(row.lowHeld, row.highHeld, hp2, lp2);
    // Equality also needs corners already within the limits to pass through unchanged.
    EXPECT_TRUE(SameSections(hp1, hp2));
    EXPECT_TRUE(SameSections(lp1, lp2));
  }
}

TEST(DispersionEngineTest, CentreFrequenciesFollowTheTilt) {
  DispersionEngine engine(48000.0);
  // Full tilt shifts the upper two centres by 320.83 and 962.5 Hz, and the opposite tilt shifts
  // them back by as much. The lowest would end below zero at tilt 100, 300 - 962.5, and is 50 Hz
  // instead.
  struct Row { double tilt; double f[4]; } rows[] = {
      {0, {300, 1000, 3000, 8000}},
      {100, {50, 679.17, 3320.83, 8962.5}},
      {-100, {1262.5, 1320.83, 2679.17, 7037.5}},
  };
  for (const Row& row : rows)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(engine.CentreFrequency(k, row.tilt), row.f[k], 0.01) << row.tilt << " " << k;
}

TEST(DispersionEngineTest, PoleRadiiGrowWithTheAmount) {
  // The amount is a fraction here. The distance from 1 scales with it: the first radius is 1 -
  // 0.15 = 0.85 at full amount and 1 - 0.075 = 0.925 at half. At amount 0 all four are 1.
  struct Row { double amount; double r[4]; } rows[] = {
      {1.0, {0.85, 0.8833, 0.9167, 0.95}},
      {0.5, {0.925, 0.9417, 0.9583, 0.975}},
      {0.0, {1, 1, 1, 1}},
  };
  for (const Row& row : rows)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(DispersionEngine::PoleRadius(k, row.amount), row.r[k], 1e-4);
}

TEST(DispersionEngineTest, LatencyDelaysTheOutputAndKeepsItsLength) {
  DispersionEngine engine(48000.0);
  const std::vector<double> x = Kick(3000, 48000.0);
  const std::vector<double> plain = engine.Run(Make(60, 0, 50, 12000, 100, 0, 0), x);
  const std::vector<double> late = engine.Run(Make(60, 0, 50, 12000, 100, 5, 0), x);
  ASSERT_EQ(late.size(), x.size());
  // 5 ms at 48000 Hz is 240 samples of exact silence before the signal starts.
  for (size_t i = 0; i < 240; ++i) ASSERT_EQ(late[i], 0.0);
  // The output keeps the input's length, so the last 240 samples of the plain run are lost. Both
  // runs share one engine, so the match also needs each run to start from a cleared state.
  for (size_t i = 240; i < x.size(); ++i) ASSERT_EQ(late[i], plain[i - 240]);
  // 100 ms is 4800 samples, more than the 3000 in the buffer.
  EXPECT_EQ(PeakOf(engine.Run(Make(60, 0, 50, 12000, 100, 100, 0), x)), 0.0) << "longer than the buffer: silence";
  EXPECT_TRUE(engine.Run(Make(60, 0, 50, 12000, 100, 0, 0), {}).empty());
}

TEST(DispersionEngineTest, SampleBySampleMatchesTheWholeRun) {
  DispersionEngine engine(44100.0);
  const std::vector<double> x = Noise(5000, 12);
  const Params p = Make(75, -40, 80, 6000, 65, 2, 3);
  const std::vector<double> whole = engine.Run(p, x);
  // Clears what the whole run left behind; without it the first samples would start from old
  // filter and delay contents.
  engine.Reset(x.size());
  // The settings include latency, mix and trim, so the per-sample path has to apply them too and
  // agree to the last bit.
  for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(engine.ProcessSample(x[i], p), whole[i]) << i;
}

TEST(DispersionEngineTest, DispersesOnlyTheBand) {
  // A low sine far below the band passes unchanged at full amount.
  DispersionEngine engine(48000.0);
  const std::vector<double> x = SineAt(48000, 40, 48000.0);
  const std::vector<double> y = engine.Run(Make(100, 0, 2000, 12000, 100, 0, 0), x);
  // The measured stretch holds 20 whole periods of 1200 samples. Only the amplitude is compared,
  // so a small phase shift would not count.
  EXPECT_NEAR(AmplitudeAt(y, 40, 48000.0, 12000, 36000), AmplitudeAt(x, 40, 48000.0, 12000, 36000), 1e-3);
}

TEST(DispersionEngineTest, NoNaNOrInfinityAtExtremeSettings) {
  // One signal serves all the rates; it only has to excite the filters, so its own rate does not
  // matter.
  const std::vector<double> x = Kick(3000, 48000.0);
  for (double rate : {8000.0, 48000.0, 192000.0})
    for (double amount : {0.0, 100.0, 300.0})
      for (double tilt : {-100.0, 100.0})
        for (double band : {20.0, 20000.0}) {
          DispersionEngine engine(rate);
          // Passing the same value for both corners asks for a band of no width, and 20000 Hz lies
          // above half the rate at 8000 Hz, so the corner limits are needed too. The amount 300
          // goes beyond the full 100.
          const std::vector<double> y = engine.Run(Make(amount, tilt, band, band, 100, 20, 24), x);
          ASSERT_TRUE(AllFinite(y)) << rate << " " << amount << " " << tilt << " " << band;
        }
}

}  // namespace
