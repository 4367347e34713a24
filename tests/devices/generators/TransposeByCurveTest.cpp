// The pitch-curve transposer: exact lengths, no delay left, the table's
// values as cents between the two limits, held ends, a step in the table
// heard where it stands, and an empty table passing the signal through.
#include "devices/generators/TransposeByCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "tests/devices/generators/SignalMeasures.h"

namespace {

using VELMOR::TransposeByCurve;
using namespace signal_measures;

std::vector<double> Constant(size_t n, double value) { return std::vector<double>(n, value); }

TEST(TransposeByCurveTest, CentsBecomeFactors) {
  struct Row {
    double cents;
    double factor;
  } rows[] = {{0.0, 1.0}, {1200.0, 2.0}, {-1200.0, 0.5}, {2400.0, 4.0}, {700.0, std::pow(2.0, 7.0 / 12.0)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cents);
    EXPECT_NEAR(VELMOR::CentsToFactor(row.cents), row.factor, 1e-12);
  }
}

TEST(TransposeByCurveTest, KeepsTheLengthOfTheSignal) {
  for (size_t n : {0u, 1u, 31u, 32u, 33u, 5000u}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(TransposeByCurve(Sine(n, 50.0), Constant(100, 0.7), -1200.0, 1200.0).size(), n);
  }
}

TEST(TransposeByCurveTest, AnEmptyTableLeavesTheSignalAlone) {
  const std::vector<double> x = Sine(3000, 77.0);
  EXPECT_EQ(TransposeByCurve(x, {}, -1200.0, 1200.0), x);
}

TEST(TransposeByCurveTest, TheMiddleOfTheRangeLeavesPitchAndTimingAlone) {
  std::vector<double> x = Sine(40000, 237.0, 0.5);
  const std::vector<double> other = Sine(40000, 13.7, 0.2);
  for (size_t i = 0; i < x.size(); ++i) x[i] += other[i];
  const std::vector<double> out = TransposeByCurve(x, Constant(1, 0.5), -1200.0, 1200.0);
  double worst = 0.0;
  for (size_t i = 4096; i < x.size() - 4096; ++i) worst = std::max(worst, std::fabs(out[i] - x[i]));
  EXPECT_LT(worst, 0.02) << "the first sample belongs to the first input sample";
}

TEST(TransposeByCurveTest, TableValuesSpanTheCentsRange) {
  struct Row {
    const char* name;
    double value;
    double minCents;
    double maxCents;
    double factor;
  } rows[] = {
      {"top of the range", 1.0, -1200.0, 1200.0, 2.0},
      {"bottom of the range", 0.0, -1200.0, 1200.0, 0.5},
      {"beyond the top continues the line", 1.5, -1200.0, 1200.0, 4.0},
      {"a fifth up in an upward range", 0.5, 0.0, 1400.0, std::pow(2.0, 7.0 / 12.0)},
      {"-1400 cents renders", 0.0, -1400.0, 0.0, std::pow(2.0, -14.0 / 12.0)},
      {"-1600 cents renders", 0.0, -1600.0, 0.0, std::pow(2.0, -16.0 / 12.0)},
      {"-1800 cents renders", 0.0, -1800.0, 0.0, std::pow(2.0, -1.5)},
      {"four octaves up renders", 1.0, 0.0, 4800.0, 16.0},
      {"two octaves down renders", -0.5, -1200.0, 1200.0, 0.25},
      {"four octaves down renders", 0.0, -4800.0, 0.0, 1.0 / 16.0},
      {"below four octaves down is held there", 0.0, -6000.0, 0.0, 1.0 / 16.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<double> x = Sine(40000, 160.0);
    const std::vector<double> out = TransposeByCurve(x, Constant(40000, row.value), row.minCents, row.maxCents);
    EXPECT_NEAR(MeanPeriod(out, 8000, 36000), 160.0 / row.factor, 160.0 / row.factor * 0.01);
    // No stretch falls silent, from the first window to the last.
    for (size_t from = 0; from + 4096 <= out.size(); from += 4096) {
      EXPECT_GT(Rms(out, from, from + 4096), 0.2) << "samples " << from << " on";
    }
  }
}

TEST(TransposeByCurveTest, AShortTableHoldsItsLastValue) {
  // 10000 values rising to the top; the signal goes on to 40000.
  std::vector<double> table(10000);
  for (size_t i = 0; i < table.size(); ++i) table[i] = 0.5 + 0.5 * static_cast<double>(i) / 9999.0;
  const std::vector<double> out = TransposeByCurve(Sine(40000, 160.0), table, -1200.0, 1200.0);
  EXPECT_NEAR(MeanPeriod(out, 16000, 38000), 80.0, 0.8);
}

TEST(TransposeByCurveTest, AStepInTheTableIsHeardWhereItStands) {
  // Up an octave from sample `step` on: the output's period halves there,
  // give or take half of the shifter's hop and one factor step.
  for (size_t step : {12000u, 12100u, 12345u, 12500u}) {
    SCOPED_TRACE(step);
    std::vector<double> table(30000, 0.5);
    std::fill(table.begin() + static_cast<std::ptrdiff_t>(step), table.end(), 1.0);
    const std::vector<double> out = TransposeByCurve(Sine(30000, 100.0), table, -1200.0, 1200.0);
    const size_t seen = EndOfLongPeriods(out, 4000, 28000, 75.0);
    EXPECT_NEAR(static_cast<double>(seen), static_cast<double>(step), 352.0);
  }
}

// The table's factor at a fractional sample position (the table is read per
// sample; a position between two samples takes the earlier one).
double TableFactor(const std::vector<double>& table, double at, double minCents, double maxCents) {
  const size_t i = std::min(table.size() - 1, static_cast<size_t>(std::max(0.0, at)));
  return VELMOR::CentsToFactor(minCents + table[i] * (maxCents - minCents));
}

TEST(TransposeByCurveTest, MovingTranspositionsKeepTheirPitch) {
  // The pitch a kick sweeps through: every period of the output lies within
  // 20 cents of the table past the shifter's first block, on sweeps of an
  // octave either way and on a step of an octave (the periods across the
  // step itself, within half of the stretcher's hop, are a mix of both).
  constexpr size_t kLength = 48000;
  constexpr double kPeriod = 240.0;  // 200 Hz at 48 kHz
  struct Row {
    const char* name;
    std::function<double(size_t)> value;
    double stepAt;  // where the table steps, or < 0
  } rows[] = {
      {"falling +1200 to -1200 cents over 24000 samples",
       [](size_t i) { return 1.0 - std::clamp((static_cast<double>(i) - 8000.0) / 24000.0, 0.0, 1.0); }, -1.0},
      {"rising -1200 to +1200 cents over 24000 samples",
       [](size_t i) { return std::clamp((static_cast<double>(i) - 8000.0) / 24000.0, 0.0, 1.0); }, -1.0},
      {"kick fall +1200 to 0 cents over 6000 samples",
       [](size_t i) { return 1.0 - 0.5 * std::clamp((static_cast<double>(i) - 8000.0) / 6000.0, 0.0, 1.0); }, -1.0},
      {"slow wobble of an octave each way",
       [](size_t i) { return 0.5 + 0.5 * std::sin(static_cast<double>(i) * 2.0 * std::numbers::pi / 40000.0); }, -1.0},
      {"step 200 to 400 Hz", [](size_t i) { return i < 20000 ? 0.5 : 1.0; }, 20000.0},
      {"step 400 to 200 Hz", [](size_t i) { return i < 20000 ? 1.0 : 0.5; }, 20000.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<double> table(kLength);
    for (size_t i = 0; i < kLength; ++i) table[i] = row.value(i);
    const std::vector<double> out = TransposeByCurve(Sine(kLength, kPeriod), table, -1200.0, 1200.0);
    // The last block is left out: there the stretcher's window reaches past
    // the end of the signal.
    const auto errors = PeriodErrors(out, 4096, kLength - 4096, kPeriod,
                                     [&](double at) { return TableFactor(table, at, -1200.0, 1200.0); });
    ASSERT_GT(errors.size(), 100u);
    double worst = 0.0;
    double worstAt = 0.0;
    for (const PeriodError& e : errors) {
      if (row.stepAt >= 0.0 && e.to > row.stepAt - 256.0 && e.from < row.stepAt + 256.0) continue;
      if (std::fabs(e.cents) > std::fabs(worst)) {
        worst = e.cents;
        worstAt = e.from;
      }
    }
    EXPECT_LT(std::fabs(worst), 20.0) << "period from " << worstAt;
  }
}

TEST(TransposeByCurveTest, RunsRepeatExactly) {
  std::vector<double> table(20000);
  for (size_t i = 0; i < table.size(); ++i) table[i] = 1.0 - static_cast<double>(i) / 20000.0;
  const std::vector<double> x = Sine(20000, 90.0);
  EXPECT_EQ(TransposeByCurve(x, table, -1200.0, 1200.0), TransposeByCurve(x, table, -1200.0, 1200.0));
}

TEST(TransposeByCurveTest, SilenceAroundTheSoundStaysSilent) {
  // A sine from 6000 to 14000 in 20000 samples of silence, shifted both
  // ways: nothing sounds before it starts or after it ends.
  for (double value : {0.0, 1.0}) {
    SCOPED_TRACE(value);
    std::vector<double> x(20000, 0.0);
    const std::vector<double> tone = Sine(8000, 90.0);
    std::copy(tone.begin() + 1, tone.end(), x.begin() + 6001);
    const std::vector<double> out = TransposeByCurve(x, Constant(20000, value), -1200.0, 1200.0);
    for (size_t i = 0; i <= 6000; ++i) ASSERT_EQ(out[i], 0.0) << i;
    for (size_t i = 14000; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0) << i;
    EXPECT_GT(Rms(out, 8000, 12000), 0.2);
  }
}

TEST(TransposeByCurveTest, SilenceStaysSilent) {
  std::vector<double> table(9000);
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<double>(i % 700) / 700.0;
  EXPECT_EQ(MaxAbs(TransposeByCurve(Constant(9000, 0.0), table, -1200.0, 1200.0)), 0.0);
}

}  // namespace
