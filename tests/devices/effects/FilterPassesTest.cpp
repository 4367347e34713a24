// The filter's cookbook sections at their defining points, the keyboard
// axis, and the forward-backward passes: -6.02 dB at an order-1 corner where
// the display reads -3 dB, orders, curves stretched over the tail, missing
// lanes, frequencies held below 0.49 fs, and no NaN at any setting.
#include "devices/effects/FilterPasses.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/devices/effects/EffectSignals.h"

namespace {

using VELMOR::EffectLane;
using VELMOR::FilterBiquad;
using VELMOR::FilterChannels;
using VELMOR::FilterKeyAxis;
using VELMOR::FilterPassSettings;
using VELMOR::FilterType;
using namespace effect_signals;

constexpr double kPassRate = 48000.0;
// Shared by the tests below, so it arrives holding sections from earlier runs; results must not
// depend on which tests ran before.
VELMOR::FilterScratch scratch;  // kept from run to run, as a device keeps it

FilterBiquad Designed(FilterType type, double f, double q, double gain) {
  FilterBiquad b;
  b.Design(kPassRate, static_cast<int>(type), f, q, gain);
  return b;
}

TEST(FilterPassesTest, CookbookSectionsAtTheirDefiningPoints) {
  // DC is read at 1e-6 Hz rather than at 0. The shelves reach half their gain in decibels at the
  // corner, while the peak has its whole gain there.
  struct Row { const char* name; FilterType type; double q, gain, at, db; } rows[] = {
      {"low-pass: Q at the corner", FilterType::LowPass, 0.707, 0, 1000, Decibels(0.707)},
      {"low-pass: unity at DC", FilterType::LowPass, 4, 0, 1e-6, 0},
      {"high-pass: Q at the corner", FilterType::HighPass, 2, 0, 1000, Decibels(2)},
      {"high-pass: unity at Nyquist", FilterType::HighPass, 0.5, 0, kPassRate / 2, 0},
      {"band-pass: 0 dB at the centre", FilterType::BandPass, 3, 0, 1000, 0},
      {"peak: its gain at the centre", FilterType::Peak, 1, 9, 1000, 9},
      {"peak: unity far away", FilterType::Peak, 5, -12, 20, 0},
      {"low shelf: its gain at DC", FilterType::LowShelf, 1, -10, 1e-6, -10},
      {"low shelf: half its gain at the corner", FilterType::LowShelf, 1, -10, 1000, -5},
      {"high shelf: its gain at Nyquist", FilterType::HighShelf, 1, 6, kPassRate / 2, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(Decibels(Designed(row.type, 1000, row.q, row.gain).MagnitudeAt(row.at, kPassRate)), row.db, 0.01);
  }
  // Kept out of the table because the notch's centre is close to 0, whose decibel value runs
  // towards minus infinity.
  EXPECT_LT(Designed(FilterType::Notch, 1000, 1, 0).MagnitudeAt(1000, kPassRate), 1e-9);
}

TEST(FilterPassesTest, DesignKeepsTheLeadingCoefficientUnnormalised) {
  const FilterBiquad b = Designed(FilterType::LowPass, 1000, 0.707, 0);
  const double w = 2.0 * 3.141592653589793 * 1000 / kPassRate;
  // a0 keeps the value 1 + sin(w) / (2Q), about 1.092 here, although a1 is already divided by it.
  // Code that divides by a0 once more would scale the section wrongly.
  EXPECT_NEAR(b.a0, 1.0 + std::sin(w) / (2.0 * 0.707), 1e-15);
  EXPECT_NEAR(b.a1, -2.0 * std::cos(w) / b.a0, 1e-15);
}

TEST(FilterPassesTest, GainActsOnlyOnPeakAndShelves) {
  for (FilterType type : {FilterType::LowPass, FilterType::HighPass, FilterType::BandPass, FilterType::Notch}) {
    // Gains 48 dB apart must give the very same coefficients, so the comparisons are exact.
    const FilterBiquad a = Designed(type, 700, 2, -24), b = Designed(type, 700, 2, 24);
    EXPECT_EQ(a.b0, b.b0);
    EXPECT_EQ(a.a2, b.a2);
  }
  // The reverse case: the gain is equal and the Qs are far apart, yet the shelf must not change.
  const FilterBiquad a = Designed(FilterType::LowShelf, 700, 0.2, 6), b = Designed(FilterType::LowShelf, 700, 9, 6);
  EXPECT_EQ(a.b0, b.b0) << "Q has no effect on the shelves";
}

TEST(FilterPassesTest, LowPassResponseFallsMonotonically) {
  // These Qs are low enough to have no resonant bump; a higher Q would rise above 1 near the
  // corner and break the monotonic fall.
  for (double q : {0.1, 0.5, 0.707}) {
    const FilterBiquad b = Designed(FilterType::LowPass, 2000, q, 0);
    // Starts above the unity gain at DC, so the first reading passes.
    double last = 2.0;
    for (double f = 10; f < 23900; f *= 1.02) {
      const double m = b.MagnitudeAt(f, kPassRate);
      ASSERT_LE(m, last + 1e-12) << q << " at " << f;
      last = m;
    }
  }
}

TEST(FilterPassesTest, KeyboardAxis) {
  const FilterKeyAxis axis;
  // Position p stands for note 128p - 0.5, so 440 Hz at note 69 lies at 69.5 / 128 = 0.54296875.
  // This axis has 128 keys, and its positions differ from those of the EQ's 132-key axis.
  EXPECT_DOUBLE_EQ(axis.HzToPosition(440.0), 0.54296875);
  EXPECT_NEAR(axis.PositionToHz(0.54296875), 440.0, 1e-9);
  EXPECT_NEAR(axis.PositionToHz(0.0), 7.94, 0.01);
  EXPECT_NEAR(axis.PositionToHz(1.0), 12910, 5);
  for (double p : {0.1, 0.33, 0.9}) EXPECT_NEAR(axis.HzToPosition(axis.PositionToHz(p)), p, 1e-12);
}

FilterPassSettings Settings(FilterType type, int order, double rate = kPassRate) {
  FilterPassSettings s;
  s.type = static_cast<int>(type);
  s.order = order;
  s.sampleRate = rate;
  return s;
}

// Runs one second of a sine through the whole filter and compares its amplitude with the dry
// signal. FilterChannels works in place, so the dry copy must be taken before the call.
double ProcessedGainDb(FilterType type, int order, double hz, double cornerHz, double q) {
  std::vector<double> left = SineAt(48000, hz, kPassRate), right = left;
  const std::vector<double> dry = left;
  // The frequency lane carries axis positions, not hertz, so the corner has to be converted.
  const EffectLane freq = EffectLane::Fixed(FilterKeyAxis{}.HzToPosition(cornerHz));
  const EffectLane qLane = EffectLane::Fixed(q), gain = EffectLane::Fixed(0);
  FilterChannels(left, right, left.size(), &freq, &qLane, &gain, Settings(type, order), scratch);
  // Measures the middle half second alone, away from the transients that the passes leave at both
  // ends of the signal.
  return Decibels(AmplitudeAt(left, hz, kPassRate, 12000, 36000) / AmplitudeAt(dry, hz, kPassRate, 12000, 36000));
}

TEST(FilterPassesTest, OrderOneCornerIsMinusSixInTheSignalAndMinusThreeOnTheDisplay) {
  // A forward and a backward pass apply the section twice, so its -3.01 dB at the corner counts
  // double: -6.02 dB. The display reads the section once.
  EXPECT_NEAR(ProcessedGainDb(FilterType::LowPass, 1, 1000, 1000, 0.70710678), -6.0206, 0.02);
  const FilterBiquad b = Designed(FilterType::LowPass, 1000, 0.70710678, 0);
  EXPECT_NEAR(Decibels(b.MagnitudeAt(1000, kPassRate)) * 1, -3.0103, 0.01);
}

TEST(FilterPassesTest, OrderTwoAppliesFourPasses) {
  const double one = ProcessedGainDb(FilterType::HighPass, 1, 300, 800, 0.707);
  // Each order adds one more forward and backward pair, so the loss in decibels doubles from order
  // 1 to order 2.
  EXPECT_NEAR(ProcessedGainDb(FilterType::HighPass, 2, 300, 800, 0.707), 2.0 * one, 0.05);
}

TEST(FilterPassesTest, OrderZeroLeavesTheSignal) {
  std::vector<double> left = Kick(3000, kPassRate), right = Noise(3000, 4);
  const std::vector<double> l0 = left, r0 = right;
  const EffectLane freq = EffectLane::Fixed(0.3);
  FilterChannels(left, right, 3000, &freq, nullptr, nullptr, Settings(FilterType::LowPass, 0), scratch);
  // Exact equality: order 0 must not touch the samples, not even by rounding.
  EXPECT_EQ(left, l0);
  EXPECT_EQ(right, r0);
}

TEST(FilterPassesTest, MissingLanesFallBack) {
  std::vector<double> values;
  // A missing lane fills the requested length with the fallback value given as the third argument.
  VELMOR::FilterLaneValues(nullptr, 3, 0.1, values);
  EXPECT_EQ(values, std::vector<double>(3, 0.1));
  // Without a frequency lane the low-pass sits at 0 Hz: nothing passes.
  std::vector<double> left = Kick(2000, kPassRate), right = left;
  FilterChannels(left, right, 2000, nullptr, nullptr, nullptr, Settings(FilterType::LowPass, 1), scratch);
  EXPECT_EQ(PeakOf(left), 0.0);
}

TEST(FilterPassesTest, CurvesStretchOverTheWholeSignalWithTheTail) {
  const std::vector<double> table = {0.0, 1.0};
  const EffectLane q = EffectLane::Curve(&table, 0.1, 10.0);
  std::vector<double> values;
  // The first value reads the first height and the last value the last height, whatever the two
  // lengths are. The distortion's curves differ: they advance one height per sample and then hold
  // their end.
  VELMOR::FilterLaneValues(&q, 5, 0.0, values);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_DOUBLE_EQ(values.front(), 0.1);
  EXPECT_DOUBLE_EQ(values.back(), 10.0);
  EXPECT_NEAR(values[2], 5.05, 1e-9) << "the middle of the signal reads the middle of the curve";
}

TEST(FilterPassesTest, FrequenciesAboveTheLimitAreHeldThere) {
  const double rate = 22050.0;
  const FilterKeyAxis axis;
  std::vector<double> a = Noise(20000, 5), b = a, c = a, d = a;
  const EffectLane top = EffectLane::Fixed(1.0);  // 12.9 kHz, above 0.49 x 22050
  // 0.49 * 22050 = 10804.5 Hz, while position 1 asks for about 12910 Hz. If the limit holds, both
  // lanes describe the same filter and the outputs agree.
  const EffectLane held = EffectLane::Fixed(axis.HzToPosition(0.49 * rate));
  const EffectLane q = EffectLane::Fixed(0.707);
  FilterChannels(a, b, 20000, &top, &q, nullptr, Settings(FilterType::LowPass, 2, rate), scratch);
  FilterChannels(c, d, 20000, &held, &q, nullptr, Settings(FilterType::LowPass, 2, rate), scratch);
  EXPECT_TRUE(AllFinite(a));
  for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], c[i], 1e-9) << i;
}

TEST(FilterPassesTest, NoNaNOrInfinityAtExtremeSettings) {
  // Swings the corner across the whole axis three times within 4000 samples. At a rate of 8000 the
  // axis top also lies far above the 3920 Hz limit, so the hold is exercised along with the fast
  // movement.
  const std::vector<double> sweep = {0.0, 1.0, 0.0, 1.0};
  for (int type = 0; type < VELMOR::kFilterTypeCount; ++type)
    for (double rate : {8000.0, 44100.0, 192000.0})
      for (double q : {0.1, 10.0})
        for (double gain : {-24.0, 24.0}) {
          SCOPED_TRACE(testing::Message() << type << " " << rate << " " << q << " " << gain);
          std::vector<double> left = Kick(4000, rate), right = Noise(4000, 9);
          const EffectLane freq = EffectLane::Curve(&sweep, 0.0, 1.0);
          const EffectLane qLane = EffectLane::Fixed(q), gainLane = EffectLane::Fixed(gain);
          // Order 8 makes sixteen passes, so a section that grows without bound has ample chance
          // to overflow.
          FilterChannels(left, right, 4000, &freq, &qLane, &gainLane, Settings(static_cast<FilterType>(type), 8, rate), scratch);
          ASSERT_TRUE(AllFinite(left) && AllFinite(right));
        }
}

// A kept scratch designs again whenever anything the rows depend on moved:
// each run equals the run of a fresh scratch.
TEST(FilterPassesTest, AKeptScratchFiltersAsAFreshOne) {
  std::vector<double> curve(600), nudged(600);
  for (size_t i = 0; i < curve.size(); ++i) curve[i] = 0.8 - 0.5 * static_cast<double>(i) / 600.0;
  nudged = curve;
  // Far too small to hear, but the kept sections must still be replaced: heights without a table
  // version have to be compared exactly, not within a tolerance.
  nudged[300] += 1e-12;
  const EffectLane sweep = EffectLane::Curve(&curve, 0.0, 1.0);
  const EffectLane other = EffectLane::Curve(&nudged, 0.0, 1.0);
  const EffectLane q = EffectLane::Fixed(4.0), q2 = EffectLane::Fixed(4.5);
  // Run 2 repeats run 1, and each later run changes one thing from the run before it: the heights,
  // the Q, the rate and finally the length. A dependency that the scratch failed to notice would
  // show up in its own run.
  const struct {
    const EffectLane* frequency;
    const EffectLane* q;
    double rate;
    size_t n;
  } runs[] = {{&sweep, &q, kPassRate, 700}, {&sweep, &q, kPassRate, 700}, {&other, &q, kPassRate, 700},
              {&other, &q2, kPassRate, 700}, {&other, &q2, 44100.0, 700}, {&other, &q2, 44100.0, 650}};
  VELMOR::FilterScratch kept;
  for (const auto& run : runs) {
    std::vector<double> a = Noise(run.n, 3), b = Noise(run.n, 4), c = a, d = b;
    FilterChannels(a, b, run.n, run.frequency, run.q, nullptr, Settings(FilterType::LowPass, 1, run.rate), kept);
    // Built anew inside the loop, so it has nothing to reuse and gives the reference result.
    VELMOR::FilterScratch fresh;
    FilterChannels(c, d, run.n, run.frequency, run.q, nullptr, Settings(FilterType::LowPass, 1, run.rate), fresh);
    // Compared exactly: reusing sections may save work but must not change a single bit.
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
  }
}

// A curve lane with a table version is kept by its table and version, not
// by its heights: a new version designs again, heights changed under the
// same version (which a lane's memo never does) are not read.
TEST(FilterPassesTest, ATableVersionStandsForTheHeights) {
  std::vector<double> curve(600, 0.7), lower(600, 0.3);
  EffectLane freq = EffectLane::Curve(&curve, 0.0, 1.0);
  freq.tableVersion = 5;
  const EffectLane q = EffectLane::Fixed(4.0);
  // The parameter hides the file-wide scratch, so each call chooses which state is reused. The
  // noise seed is fixed, and outputs therefore differ only through the sections.
  const auto run = [&](VELMOR::FilterScratch& scratch) {
    std::vector<double> a = Noise(700, 3), b = a;
    FilterChannels(a, b, 700, &freq, &q, nullptr, Settings(FilterType::LowPass, 1, kPassRate), scratch);
    return a;
  };
  VELMOR::FilterScratch kept;
  const std::vector<double> high = run(kept);
  // Assigning into the same vector keeps the lane's pointer valid, so neither the table's address
  // nor its version reveals the change.
  curve = lower;  // the same version: the kept sections stay
  EXPECT_EQ(run(kept), high);
  freq.tableVersion = 6;
  const std::vector<double> low = run(kept);
  // Shows that the lower heights do alter the sound, without which the equality above would prove
  // nothing.
  EXPECT_NE(low, high);
  VELMOR::FilterScratch fresh;
  // A fresh scratch reads the current heights, so this confirms that version 6 was designed from
  // them and not from the old ones.
  EXPECT_EQ(run(fresh), low);
}

}  // namespace
