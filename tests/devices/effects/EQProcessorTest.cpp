// The EQ device's processing core on rendered buffers: a flat curve with
// symmetry kept leaves the signal as it was and without it removes the DC;
// a bell lifts a sine at its centre by its gain and leaves one two octaves
// away; the copy's bands outlive the shown bands; the state comparison sees
// every setting; the spectrum reaches the user-interface side.
#include "devices/effects/EQProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace VELMOR;
using namespace VELMOR::EQMath;

constexpr double kProcessorRate = 48000.0;

std::vector<double> ProcessorSine(size_t n, double hz, double amplitude = 0.5) {
  std::vector<double> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / kProcessorRate);
  return out;
}

double ProcessorAmplitudeAt(const std::vector<double>& x, double hz, size_t from, size_t to) {
  double re = 0.0, im = 0.0;
  for (size_t i = from; i < to; ++i) {
    const double w = 2.0 * std::numbers::pi * hz * double(i) / kProcessorRate;
    re += x[i] * std::cos(w);
    im += x[i] * std::sin(w);
  }
  return 2.0 * std::hypot(re, im) / double(to - from);
}

struct Shown {
  Shown() {
    chain.ResetPoints(true, true, false);
    for (auto& p : chain.Points) p->fixedx = true;
    model.SampleRate = kProcessorRate;
    model.InstallChainHooks();
  }
  BezierChainModel chain;
  EQBandModel model{chain};
};

TEST(EQProcessorTest, FlatCurveKeepsOrRemovesTheDc) {
  Shown shown;
  EQProcessor eq;
  std::vector<double> x = ProcessorSine(19800, 80.0);  // whole cycles: the sine adds no mean
  for (double& v : x) v += 0.2;
  eq.Sync(shown.chain, shown.model.Axis, kProcessorRate, true, true);
  std::vector<double> kept = x;
  eq.FilterChannel(kept);
  for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(kept[i], x[i], 1e-12) << i;

  eq.Sync(shown.chain, shown.model.Axis, kProcessorRate, true, false);
  std::vector<double> removed = x;
  eq.FilterChannel(removed);
  const double blockMean = 0.2 * double(x.size()) / eq.BlockSize();
  EXPECT_NEAR(removed[9900] - x[9900], -blockMean, 1e-3);
}

TEST(EQProcessorTest, BellLiftsItsCentreByItsGain) {
  Shown shown;
  shown.model.AddFilter(1000.0, Bell, 2.0, 9.0);
  shown.model.AddFilter(120.0, HighPass, 0.707, -2.7);
  EQProcessor eq;
  eq.Sync(shown.chain, shown.model.Axis, kProcessorRate, true, true);
  struct Row {
    double hz, expectedDb, tolerance;
  } rows[] = {{1000.0, 9.0, 0.1}, {4000.0, 0.0, 0.5}, {30.0, -40.0, 40.0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.hz);
    std::vector<double> x = ProcessorSine(24000, r.hz);
    eq.FilterChannel(x);
    const double db = 20.0 * std::log10(ProcessorAmplitudeAt(x, r.hz, 4800, 19200) / 0.5);
    if (r.hz == 30.0) EXPECT_LT(db, -30.0);
    else EXPECT_NEAR(db, r.expectedDb, r.tolerance);
  }
  std::vector<float> spectrum;
  float maximum = 0.f;
  ASSERT_TRUE(eq.TryTakeSpectrum(spectrum, maximum));
  EXPECT_EQ(spectrum.size(), 1584u);
  EXPECT_GT(maximum, 0.f);
}

TEST(EQProcessorTest, CopiedBandsOutliveTheShownBands) {
  Shown shown;
  auto* bell = shown.model.AddFilter(500.0, Bell, 1.0, 6.0);
  EQProcessor eq;
  eq.Sync(shown.chain, shown.model.Axis, kProcessorRate, true, true);
  shown.chain.DeletePoint(bell, true);  // frees the shown band's filter
  std::vector<double> x = ProcessorSine(24000, 500.0);
  eq.FilterChannel(x);
  EXPECT_NEAR(20.0 * std::log10(ProcessorAmplitudeAt(x, 500.0, 4800, 19200) / 0.5), 6.0, 0.1);
}

TEST(EQProcessorTest, EverySyncAfterABandEditFiltersByTheNewBands) {
  // The response is sampled again only when the bands change: a sync of the
  // same bands keeps it, an edit of one is heard at the next render.
  Shown shown;
  auto* bell = shown.model.AddFilter(500.0, Bell, 1.0, 6.0);
  EQProcessor eq;
  const auto measured = [&] {
    eq.Sync(shown.chain, shown.model.Axis, kProcessorRate, true, true);
    std::vector<double> x = ProcessorSine(24000, 500.0);
    eq.FilterChannel(x);
    return 20.0 * std::log10(ProcessorAmplitudeAt(x, 500.0, 4800, 19200) / 0.5);
  };
  EXPECT_NEAR(measured(), 6.0, 0.1);
  EXPECT_NEAR(measured(), 6.0, 0.1);
  bell->dblattri[kGain] = -9.0;
  shown.model.UpdateFilterMod(bell, true, false, false);  // the band's point moves down
  EXPECT_NEAR(measured(), -9.0, 0.1);
}

TEST(EQProcessorTest, StateComparisonSeesEverySetting) {
  Shown shown;
  auto* bell = shown.model.AddFilter(500.0, Bell, 1.0, 6.0);
  EQProcessor eq;
  eq.Sync(shown.chain, shown.model.Axis, kProcessorRate, true, true);
  EXPECT_TRUE(eq.StateEquals(shown.chain, true, true));
  EXPECT_FALSE(eq.StateEquals(shown.chain, false, true));
  EXPECT_FALSE(eq.StateEquals(shown.chain, true, false));
  bell->dblattri[kQ] = 2.0;
  EXPECT_FALSE(eq.StateEquals(shown.chain, true, true));
}

TEST(EQProcessorTest, BlockSizesFollowTheChannel) {
  Shown shown;
  EQProcessor eq;
  eq.Sync(shown.chain, shown.model.Axis, 44100.0, true, true);
  std::vector<double> x(24051, 0.0);
  eq.FilterChannel(x);
  EXPECT_EQ(eq.BlockSize(), 32768);
  std::vector<double> y(1000, 0.0);  // shorter than half a second
  eq.FilterChannel(y);
  EXPECT_EQ(eq.BlockSize(), 32768);
  // A stop request before the FFT leaves the channel as it was.
  std::vector<double> z = ProcessorSine(1000, 100.0);
  const std::vector<double> before = z;
  eq.FilterChannel(z, [] { return true; });
  EXPECT_EQ(z, before);
}

}  // namespace
