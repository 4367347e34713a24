// The FFT adapter against a naive DFT, and the whole-signal filter: block
// sizes (every length filtered), placement in the block, a flat response
// with and without symmetry, a bell measured on a rendered sine, the display
// grid and the response lookup at and beyond the ends of the axis.
#include "devices/effects/FixedDataFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

using namespace VELMOR;
using namespace VELMOR::EQMath;

std::vector<double> FftSine(size_t n, double hz, double rate, double amplitude = 0.5) {
  std::vector<double> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate);
  return out;
}

double FftAmplitudeAt(const std::vector<double>& x, double hz, double rate, size_t from, size_t to) {
  double re = 0.0, im = 0.0;
  for (size_t i = from; i < to; ++i) {
    const double w = 2.0 * std::numbers::pi * hz * double(i) / rate;
    re += x[i] * std::cos(w);
    im += x[i] * std::sin(w);
  }
  return 2.0 * std::hypot(re, im) / double(to - from);
}

// A band model over its own curve at `fs`, ready for AddFilter.
struct FftBands {
  explicit FftBands(double fs) {
    chain.ResetPoints(true, true, false);
    model.SampleRate = fs;
    model.InstallChainHooks();
  }
  BezierChainModel chain;
  EQBandModel model{chain};
};

TEST(ComplexFFTTest, MatchesANaiveDftBothWaysUnscaled) {
  for (int n : {8, 64, 4096}) {
    SCOPED_TRACE(n);
    ComplexBlock in(n), out(n), back(n);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    for (int i = 0; i < n; ++i) in[i] = Complex(d(rng), d(rng));
    const ComplexFFT fft(n);
    fft.Forward(in, out);
    fft.Inverse(out, back);
    for (int k : {0, 1, n / 2 - 1, n / 2, n - 1}) {
      Complex sum = 0.0;
      for (int j = 0; j < n; ++j) sum += in[j] * std::polar(1.0, -2.0 * std::numbers::pi * double(k) * j / n);
      EXPECT_NEAR(out[k].real(), sum.real(), 1e-9 * n);
      EXPECT_NEAR(out[k].imag(), sum.imag(), 1e-9 * n);
    }
    for (int i = 0; i < n; i += n / 8) EXPECT_NEAR(back[i].real(), n * in[i].real(), 1e-9 * n);
  }
}

TEST(FixedDataFFTTest, BlockSizesHoldEveryLength) {
  struct Row {
    size_t len;
    double fs;
    int n;
  } rows[] = {
      {24051, 44100, 32768}, {100, 44100, 32768}, {100, 8000, 8192},
      {31207, 48000, 32768}, {31208, 48000, 65536}, {62416, 48000, 131072}, {0, 1000, 4096},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.len);
    const int n = FixedDataFFT::BlockSizeFor(r.len, r.fs);
    EXPECT_EQ(n, r.n);
    EXPECT_LE(double(r.len) * 1.05, double(n));
  }
  // A length whose block was sized here is filtered, not passed through.
  FixedDataFFT fft;
  fft.SampleRate = 48000;
  fft.SetBlockSize(FixedDataFFT::BlockSizeFor(31208, 48000));
  std::vector<double> x(31208, 0.25);
  fft.Process(x, {}, nullptr, false);
  // The block's mean is gone: 31,208 samples of 0.25 in a block of 65,536.
  EXPECT_NEAR(x[15000], 0.25 - 0.25 * 31208.0 / 65536.0, 1e-3);
}

TEST(FixedDataFFTTest, SignalSitsInTheMiddleOfTheBlock) {
  FixedDataFFT fft;
  fft.SetBlockSize(4096);
  std::vector<double> x(100, 1.0);
  fft.Process(x, {}, nullptr, true);
  EXPECT_EQ(fft.LastOffset, 1998);
  fft.SetBlockSize(32768);
  std::vector<double> y(24051, 0.0);
  fft.Process(y, {}, nullptr, true);
  EXPECT_EQ(fft.LastOffset, 4359);
}

TEST(FixedDataFFTTest, FlatResponseKeepsOrRemovesTheDc) {
  FixedDataFFT fft;
  fft.SampleRate = 48000;
  fft.SetBlockSize(FixedDataFFT::BlockSizeFor(3000, 48000));
  std::vector<double> x = FftSine(3000, 440, 48000);
  for (double& v : x) v += 0.3;
  const std::vector<double> flat(2048, 1.0);
  for (const auto& response : {flat, std::vector<double>{}}) {
    std::vector<double> kept = x;
    fft.Process(kept, response, nullptr, true);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(kept[i], x[i], 1e-12) << i;
    std::vector<double> removed = x;
    fft.Process(removed, response, nullptr, false);
    // The block's mean (3000 samples of 0.3 over the block) is gone.
    const double blockMean = 0.3 * 3000.0 / fft.BlockSize;
    EXPECT_NEAR(removed[1500] - x[1500], -blockMean, 1e-3);
  }
}

TEST(FixedDataFFTTest, BellBoostsItsCentreAndLeavesTwoOctavesAway) {
  const double fs = 48000;
  FftBands bands(fs);
  EQBandModel& model = bands.model;
  model.AddFilter(1000, Bell, 2.0, 9.0);
  FixedDataFFT fft;
  fft.SampleRate = fs;
  const size_t len = 24000;
  fft.SetBlockSize(FixedDataFFT::BlockSizeFor(len, fs));
  for (double hz : {1000.0, 250.0, 4000.0}) {
    SCOPED_TRACE(hz);
    std::vector<double> x = FftSine(len, hz, fs);
    fft.Process(x, model.Response, &model, true);
    const double gain = 20.0 * std::log10(FftAmplitudeAt(x, hz, fs, 6000, 18000) / 0.5);
    if (hz == 1000.0) EXPECT_NEAR(gain, 9.0, 0.1);
    else EXPECT_NEAR(gain, 0.0, 0.5);
  }
  EXPECT_EQ(model.Spectrum.size(), 1584u);
  EXPECT_GT(model.SpectrumMax, 0.f);
}

TEST(FixedDataFFTTest, ShortChannelsFilterAsTheirWholeBlockDoes) {
  // A channel much shorter than its block is filtered in a smaller block;
  // asking for the spectrum filters it in the whole block. Both must agree
  // for every length, with and without symmetry, the response edited between.
  const double fs = 48000;
  FftBands bands(fs);
  EQBandModel& model = bands.model;
  model.AddFilter(40, HighPass, 0.707, -2.7);
  model.AddFilter(110, Bell, 4.0, 9.0);
  model.AddFilter(2500, Notch, 4.0, 0.0);
  BezierChainModel sinkChain;
  EQBandModel sink(sinkChain);
  FixedDataFFT shortcut, whole;
  for (FixedDataFFT* fft : {&shortcut, &whole}) {
    fft->SampleRate = fs;
    fft->SetBlockSize(FixedDataFFT::BlockSizeFor(100, fs));
  }
  for (bool symmetry : {true, false}) {
    for (size_t len : {1u, 2u, 100u, 2049u, 6801u, 8192u}) {
      SCOPED_TRACE(testing::Message() << "length " << len << " symmetry " << symmetry);
      std::vector<double> a = FftSine(len, 70, fs), b;
      for (size_t i = 0; i < len; ++i) a[i] += 0.3 * std::sin(0.37 * double(i) * double(i) / double(len + 1));
      b = a;
      shortcut.Process(a, model.Response, nullptr, symmetry);
      whole.Process(b, model.Response, &sink, symmetry);
      double worst = 0.0;
      for (size_t i = 0; i < len; ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
      EXPECT_LT(worst, 1e-12);
    }
    model.AddFilter(800, Bell, 1.0, -6.0);  // a new response for the next round
  }
}

TEST(FixedDataFFTTest, AKeptChannelGivesTheSpectrumTheFilterWouldHaveGiven) {
  const double fs = 48000;
  FftBands bands(fs);
  EQBandModel& model = bands.model;
  model.AddFilter(300, Bell, 1.0, 8.0);
  std::vector<double> x = FftSine(20000, 90, fs);
  const std::vector<double> y = FftSine(20000, 700, fs, 0.3);
  for (size_t i = 0; i < x.size(); ++i) x[i] += y[i];

  FixedDataFFT direct, later;
  for (FixedDataFFT* fft : {&direct, &later}) {
    fft->SampleRate = fs;
    fft->SetBlockSize(FixedDataFFT::BlockSizeFor(x.size(), fs));
  }
  BezierChainModel sinkChain;
  EQBandModel now(sinkChain), kept(sinkChain);
  std::vector<double> a = x, b = x;
  direct.Process(a, model.Response, &now, true);
  EXPECT_FALSE(later.SpectrumOfLast(&kept)) << "nothing filtered yet";
  later.Process(b, model.Response, nullptr, true);
  EXPECT_TRUE(kept.Spectrum.empty()) << "no spectrum without a taker";
  EXPECT_EQ(a, b);
  ASSERT_TRUE(later.SpectrumOfLast(&kept));
  ASSERT_EQ(kept.Spectrum.size(), now.Spectrum.size());
  for (size_t i = 0; i < now.Spectrum.size(); ++i)
    ASSERT_NEAR(kept.Spectrum[i], now.Spectrum[i], 1e-6 * now.SpectrumMax + 1e-12) << i;
  EXPECT_FLOAT_EQ(kept.SpectrumMax, now.SpectrumMax);
}

TEST(FixedDataFFTTest, BinGainsFollowEveryChangeOfTheirInputs) {
  // One engine through a run of settings; each result must equal a fresh
  // engine's, so no gain is kept past a change of what it was made from.
  const double fs = 48000;
  FftBands bands(fs);
  EQBandModel& model = bands.model;
  model.AddFilter(200, Bell, 1.0, 6.0);
  const std::vector<double> boosted = model.Response;
  const std::vector<double> flat;
  struct Row {
    const char* name;
    const std::vector<double>* response;
    bool symmetry;
    double a4;
    double rate;
    size_t length;
  } rows[] = {
      {"a bell", &boosted, true, 440.0, fs, 12000},
      {"flat", &flat, true, 440.0, fs, 12000},
      {"the bell again", &boosted, true, 440.0, fs, 12000},
      {"without symmetry", &boosted, false, 440.0, fs, 12000},
      {"another A4", &boosted, false, 432.0, fs, 12000},
      {"another rate", &boosted, false, 432.0, 44100.0, 12000},
      {"a longer channel", &boosted, false, 432.0, 44100.0, 40000},
  };
  FixedDataFFT reused;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FixedDataFFT fresh;
    std::vector<double> a = FftSine(row.length, 150, row.rate), b = a;
    for (FixedDataFFT* fft : {&reused, &fresh}) {
      fft->SampleRate = row.rate;
      fft->Axis.a4 = row.a4;
      fft->SetBlockSize(FixedDataFFT::BlockSizeFor(row.length, row.rate));
    }
    reused.Process(a, *row.response, nullptr, row.symmetry);
    fresh.Process(b, *row.response, nullptr, row.symmetry);
    EXPECT_EQ(a, b);
  }
}

TEST(FixedDataFFTTest, DisplayGridAndResponseLookup) {
  FixedDataFFT fft;
  fft.UpdateDisplayGrid();
  ASSERT_EQ(fft.DisplayFrequencies.size(), 1584u);
  EXPECT_NEAR(fft.DisplayFrequencies.front(), 440.0 / 32.0 * std::pow(2.0, -9.5 / 12.0), 1e-9);
  fft.Axis.a4 = 442.0;  // a new A4 moves the grid with the axis
  fft.UpdateDisplayGrid();
  EXPECT_NEAR(fft.DisplayFrequencies.front(), 442.0 / 32.0 * std::pow(2.0, -9.5 / 12.0), 1e-9);
  fft.Axis.a4 = 440.0;

  std::vector<double> table(2048);
  for (size_t i = 0; i < table.size(); ++i) table[i] = 1.0 + double(i);
  EXPECT_EQ(fft.ResponseAt(table, 0.0), 1.0);
  EXPECT_EQ(fft.ResponseAt(table, 1.0), 1.0);
  EXPECT_EQ(fft.ResponseAt(table, 100000.0), 2048.0);
  // Entry i belongs to note -0.5 + i / 2047 * 132.
  const double note = -0.5 + 1000.0 / 2047.0 * 132.0;
  EXPECT_NEAR(fft.ResponseAt(table, fft.Axis.NoteFrequency(note)), 1001.0, 1e-6);
}

TEST(FixedDataFFTTest, SpectrumStaysInsideTheBlockAtLowRates) {
  FixedDataFFT fft;
  fft.SampleRate = 8000;  // the grid reaches far past 4 kHz
  fft.SetBlockSize(FixedDataFFT::BlockSizeFor(500, 8000));
  BezierChainModel chain;
  EQBandModel sink(chain);
  std::vector<double> x = FftSine(500, 300, 8000);
  fft.Process(x, {}, &sink, true);
  ASSERT_EQ(sink.Spectrum.size(), 1584u);
  for (float v : sink.Spectrum) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
