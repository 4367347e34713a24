// The pitch shifter's promises to the transposer: silence stays silence,
// counts are kept, octaves come out at twice the frequency and the same
// level, factor 1 is a plain delay of one block, a factor is heard where the
// shifter says it lands, the output stays one block behind whatever the
// factor did, low factors render in the block they ask for, runs repeat
// exactly, and nothing folds back from above Nyquist.
#include "devices/generators/PitchShifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "tests/devices/generators/SignalMeasures.h"

namespace {

using VELMOR::PitchShifter;
using namespace signal_measures;

// Room for every factor these tests use (down to an octave below).
const int kBlock = PitchShifter::BlockSamplesFor(0.5);

// Runs `x` (followed by one block of silence) through a fresh shifter in
// steps of 32 samples, the factor of each step given by its first sample.
std::vector<double> ShiftRun(const std::vector<double>& x, const std::function<double(size_t)>& factorAt,
                        uint64_t* starved = nullptr) {
  PitchShifter shifter;
  shifter.Configure(1, kBlock, 1024);
  std::vector<double> in = x;
  in.resize(x.size() + kBlock, 0.0);
  std::vector<double> out(in.size(), 0.0);
  for (size_t g = 0; g < in.size(); g += 32) {
    const int b = static_cast<int>(std::min<size_t>(32, in.size() - g));
    shifter.SetTransposeFactor(factorAt(g));
    shifter.Process(in.data() + g, out.data() + g, b);
  }
  if (starved != nullptr) *starved = shifter.StarvedSamples();
  return out;
}

TEST(PitchShifterTest, ConfiguresTheBlockItWasAskedFor) {
  PitchShifter shifter;
  EXPECT_EQ(shifter.BlockSamples(), 0);
  shifter.Configure(1, 4096, 1024);
  EXPECT_EQ(shifter.BlockSamples(), 4096);
  EXPECT_EQ(shifter.IntervalSamples(), 1024);
  shifter.Configure(2, 8192, 512);
  EXPECT_EQ(shifter.BlockSamples(), 8192);
  EXPECT_EQ(shifter.Channels(), 2);
  shifter.Configure(1, 256, 64);
  EXPECT_EQ(shifter.BlockSamples(), PitchShifter::kMinBlockSamples) << "too small to hide the stretcher";
}

TEST(PitchShifterTest, SilenceInGivesSilenceOut) {
  for (double factor : {0.5, 1.0, 2.0}) {
    SCOPED_TRACE(factor);
    const std::vector<double> out = ShiftRun(std::vector<double>(20000, 0.0), [=](size_t) { return factor; });
    EXPECT_EQ(MaxAbs(out), 0.0);
  }
}

TEST(PitchShifterTest, EveryCallWritesAsManySamplesAsItWasGiven) {
  PitchShifter shifter;
  shifter.Configure(1, kBlock, 1024);
  shifter.SetTransposeFactor(1.5);
  const double sentinel = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> x = Sine(20000, 77.0);
  size_t at = 0;
  for (int count : {1, 7, 31, 32, 33, 100, 4096, 5000, 64}) {
    SCOPED_TRACE(count);
    std::vector<double> out(static_cast<size_t>(count) + 16, sentinel);
    shifter.Process(x.data() + at, out.data(), count);
    for (int i = 0; i < count; ++i) ASSERT_TRUE(std::isfinite(out[static_cast<size_t>(i)])) << "sample " << i;
    for (size_t i = static_cast<size_t>(count); i < out.size(); ++i) ASSERT_TRUE(std::isnan(out[i]));
    at += static_cast<size_t>(count);
  }
  EXPECT_EQ(shifter.StarvedSamples(), 0u);
}

TEST(PitchShifterTest, FactorOneDelaysByExactlyOneBlock) {
  std::vector<double> x = Sine(30000, 237.0, 0.5);
  const std::vector<double> other = Sine(30000, 61.3, 0.3);
  const std::vector<double> high = Sine(30000, 9.7, 0.1);
  for (size_t i = 0; i < x.size(); ++i) x[i] += other[i] + high[i];
  const std::vector<double> out = ShiftRun(x, [](size_t) { return 1.0; });
  // Compared where the stretcher has settled; a shift of one sample either
  // way would be far off.
  double worst = 0.0;
  for (size_t i = 4096; i < x.size() - 4096; ++i) worst = std::max(worst, std::fabs(out[i + kBlock] - x[i]));
  EXPECT_LT(worst, 0.02);
  double shifted = 0.0;
  for (size_t i = 4096; i < x.size() - 4096; ++i) shifted = std::max(shifted, std::fabs(out[i + kBlock + 1] - x[i]));
  EXPECT_GT(shifted, 0.05);
}

TEST(PitchShifterTest, OctaveUpDoublesTheFrequencyAtTheSameLevel) {
  struct Row {
    const char* name;
    double period;
    double factor;
  } rows[] = {{"low sine up", 400.0, 2.0}, {"mid sine up", 90.0, 2.0}, {"low sine down", 200.0, 0.5},
              {"fifth up", 150.0, 1.5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<double> x = Sine(40000, row.period);
    const std::vector<double> out = ShiftRun(x, [&](size_t) { return row.factor; });
    const size_t from = 8192 + kBlock;
    const size_t to = x.size() - 4096 + kBlock;
    EXPECT_NEAR(MeanPeriod(out, from, to), row.period / row.factor, row.period / row.factor * 0.01);
    EXPECT_NEAR(Rms(out, from, to) / Rms(x, from - kBlock, to - kBlock), 1.0, 0.1);
  }
}

TEST(PitchShifterTest, AFactorIsHeardWhereTheShifterSaysItLands) {
  // The factor changes from 1 to 2 at step T; the period of the output halves
  // where the input sample named by FactorLandsAt at T comes out, give or
  // take half of the stretcher's hop (256): every phase of that hop is tried.
  for (size_t change = 16000; change < 16256; change += 32) {
    SCOPED_TRACE(change);
    const std::vector<double> x = Sine(30000, 100.0);
    PitchShifter shifter;
    shifter.Configure(1, kBlock, 1024);
    std::vector<double> in = x;
    in.resize(x.size() + static_cast<size_t>(kBlock), 0.0);
    std::vector<double> out(in.size(), 0.0);
    int64_t lands = -1;
    for (size_t g = 0; g < in.size(); g += 32) {
      if (g == change) lands = shifter.FactorLandsAt();
      shifter.SetTransposeFactor(g >= change ? 2.0 : 1.0);
      shifter.Process(in.data() + g, out.data() + g, static_cast<int>(std::min<size_t>(32, in.size() - g)));
    }
    ASSERT_GT(lands, 8000);
    EXPECT_LT(lands, static_cast<int64_t>(change)) << "a factor shapes output still to come";
    const size_t seen = EndOfLongPeriods(out, 8000 + kBlock, x.size() - 2000 + kBlock, 75.0);
    EXPECT_NEAR(static_cast<double>(seen), static_cast<double>(lands + kBlock), 160.0);
  }
}

TEST(PitchShifterTest, StaysOneBlockBehindAfterTheFactorMoved) {
  // A short burst at factor 1 after the factor went elsewhere comes out
  // exactly one block later: the stretcher's own delay change is made up.
  struct Row {
    const char* name;
    std::function<double(size_t)> factor;
  } rows[] = {
      {"steady", [](size_t) { return 1.0; }},
      {"octave up, then back", [](size_t g) { return g < 20000 ? 2.0 : 1.0; }},
      {"octave down, then back", [](size_t g) { return g < 20000 ? 0.5 : 1.0; }},
      {"falling kick sweep", [](size_t g) {
         return g >= 30000 ? 1.0 : std::pow(2.0, 1.0 - 2.0 * std::min(1.0, static_cast<double>(g) / 8000.0));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<double> x(48000, 0.0);
    const std::vector<double> cycle = Sine(400, 100.0);
    for (size_t i = 0; i < 400; ++i) {
      x[40000 + i] = cycle[i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / 400.0));
    }
    const std::vector<double> out = ShiftRun(x, row.factor);
    double weight = 0.0;
    double moment = 0.0;
    for (size_t i = 38000 + kBlock; i < out.size(); ++i) {
      weight += out[i] * out[i];
      moment += out[i] * out[i] * static_cast<double>(i);
    }
    ASSERT_GT(weight, 0.0);
    EXPECT_NEAR(moment / weight, 40200.0 + kBlock, 48.0);
  }
}

TEST(PitchShifterTest, LowFactorsRenderInTheBlockTheyAskFor) {
  // Down to four octaves below, a block from BlockSamplesFor keeps up and the
  // pitch is right; the smallest block is too short for the lowest ones and
  // stands silence in for what comes late.
  struct Row {
    double factor;
    bool ownBlock;
    bool starves;
  } rows[] = {{1.0 / 16.0, true, false}, {0.125, true, false}, {0.3, true, false}, {0.5, true, false},
              {1.0, true, false}, {0.3, false, true}, {1.0 / 16.0, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.factor << (row.ownBlock ? " in its own block" : " in the smallest block"));
    const int block = row.ownBlock ? PitchShifter::BlockSamplesFor(row.factor) : PitchShifter::kMinBlockSamples;
    PitchShifter shifter;
    shifter.Configure(1, block, 1024);
    shifter.SetTransposeFactor(row.factor);
    std::vector<double> in = Sine(60000, 20.0);
    in.resize(in.size() + static_cast<size_t>(block), 0.0);
    std::vector<double> out(in.size(), 0.0);
    for (size_t g = 0; g < in.size(); g += 32) {
      shifter.Process(in.data() + g, out.data() + g, static_cast<int>(std::min<size_t>(32, in.size() - g)));
    }
    if (row.starves) {
      EXPECT_GT(shifter.StarvedSamples(), 0u);
      continue;
    }
    EXPECT_EQ(shifter.StarvedSamples(), 0u);
    const double period = 20.0 / row.factor;
    EXPECT_NEAR(MeanPeriod(out, static_cast<size_t>(block) + 16000, 56000 + static_cast<size_t>(block)), period,
                period * 0.01);
  }
  EXPECT_EQ(PitchShifter::BlockSamplesFor(4.0), PitchShifter::kMinBlockSamples);
  EXPECT_GT(PitchShifter::BlockSamplesFor(0.5), PitchShifter::BlockSamplesFor(1.0));
}

TEST(PitchShifterTest, RunsRepeatExactly) {
  const std::vector<double> x = Sine(20000, 123.0);
  const auto sweep = [](size_t g) { return std::pow(2.0, std::sin(static_cast<double>(g) * 0.0007)); };
  const std::vector<double> first = ShiftRun(x, sweep);
  EXPECT_EQ(ShiftRun(x, sweep), first);

  // Reset forgets everything: the same shifter gives the same output again.
  PitchShifter shifter;
  shifter.Configure(1, kBlock, 1024);
  std::vector<double> in = x;
  in.resize(x.size() + kBlock, 0.0);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    shifter.Reset();
    std::vector<double> out(in.size());
    for (size_t g = 0; g < in.size(); g += 32) {
      shifter.SetTransposeFactor(sweep(g));
      shifter.Process(in.data() + g, out.data() + g, static_cast<int>(std::min<size_t>(32, in.size() - g)));
    }
    EXPECT_EQ(out, first);
  }
}

TEST(PitchShifterTest, UpwardShiftsAddNothingAboveNyquist) {
  struct Row {
    const char* name;
    double cyclesPerSample;
    double factor;
    bool kept;
  } rows[] = {{"0.3 to 0.6", 0.3, 2.0, false}, {"0.4 to 0.6", 0.4, 1.5, false},
              {"0.45 to 0.9", 0.45, 2.0, false}, {"0.3 to 0.45 stays", 0.3, 1.5, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<double> x = Sine(30000, 1.0 / row.cyclesPerSample);
    const std::vector<double> out = ShiftRun(x, [&](size_t) { return row.factor; });
    const double ratio = Rms(out, 8192 + kBlock, 26000 + kBlock) / Rms(x, 8192, 26000);
    if (row.kept) {
      EXPECT_GT(ratio, 0.9);
    } else {
      EXPECT_LT(ratio, 1e-3) << "folded back below Nyquist";
    }
  }
}

TEST(PitchShifterTest, FastSweepsKeepUpWithTheFixedDelay) {
  struct Row {
    const char* name;
    std::function<double(size_t)> factor;
  } rows[] = {
      {"octave each way, every step", [](size_t g) { return (g / 32) % 2 ? 0.5 : 2.0; }},
      {"slow wobble", [](size_t g) { return std::pow(2.0, std::sin(static_cast<double>(g) * 0.0005)); }},
      {"two octaves down in one second", [](size_t g) { return std::pow(2.0, 1.0 - 2.0 * std::min(1.0, static_cast<double>(g) / 48000.0)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    uint64_t starved = 1;
    const std::vector<double> out = ShiftRun(Sine(48000, 100.0), row.factor, &starved);
    EXPECT_EQ(starved, 0u);
    for (double v : out) ASSERT_TRUE(std::isfinite(v));
  }
}

TEST(PitchShifterTest, FactorsOutsideTheRangeAreHeld) {
  PitchShifter shifter;
  shifter.Configure(1, kBlock, 1024);
  struct Row {
    double given;
    double held;
  } rows[] = {{2.0, 2.0}, {100.0, 16.0}, {1e-9, 1.0 / 16.0}, {0.0, 1.0}, {-3.0, 1.0},
              {std::numeric_limits<double>::quiet_NaN(), 1.0}, {std::numeric_limits<double>::infinity(), 1.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.given);
    shifter.SetTransposeFactor(row.given);
    EXPECT_EQ(shifter.TransposeFactor(), row.held);
  }
}

TEST(PitchShifterTest, ChannelsAreShiftedApart) {
  PitchShifter shifter;
  shifter.Configure(2, kBlock, 1024);
  shifter.SetTransposeFactor(2.0);
  std::vector<double> left = Sine(32000, 200.0);
  std::vector<double> right(32000, 0.0);
  left.resize(32000 + kBlock, 0.0);
  right.resize(32000 + kBlock, 0.0);
  std::vector<double> outLeft(left.size()), outRight(left.size());
  for (size_t g = 0; g < left.size(); g += 32) {
    const double* in[2] = {left.data() + g, right.data() + g};
    double* out[2] = {outLeft.data() + g, outRight.data() + g};
    shifter.Process(in, out, 32);
  }
  EXPECT_NEAR(MeanPeriod(outLeft, 12000, 30000), 100.0, 1.0);
  EXPECT_EQ(MaxAbs(outRight), 0.0);
}

}  // namespace
