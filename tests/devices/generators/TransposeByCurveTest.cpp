// The pitch-curve transposer: exact lengths, no delay left, the table's
// values as cents between the two limits, held ends, a step in the table
// heard where it stands, and an empty table passing the signal through.
#include "devices/generators/TransposeByCurve.h"

#include <gtest/gtest.h>

#include <cmath>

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
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<double> x = Sine(40000, 160.0);
    const std::vector<double> out = TransposeByCurve(x, Constant(40000, row.value), row.minCents, row.maxCents);
    EXPECT_NEAR(MeanPeriod(out, 8000, 36000), 160.0 / row.factor, 160.0 / row.factor * 0.01);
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

TEST(TransposeByCurveTest, RunsRepeatExactly) {
  std::vector<double> table(20000);
  for (size_t i = 0; i < table.size(); ++i) table[i] = 1.0 - static_cast<double>(i) / 20000.0;
  const std::vector<double> x = Sine(20000, 90.0);
  EXPECT_EQ(TransposeByCurve(x, table, -1200.0, 1200.0), TransposeByCurve(x, table, -1200.0, 1200.0));
}

TEST(TransposeByCurveTest, SilenceStaysSilent) {
  std::vector<double> table(9000);
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<double>(i % 700) / 700.0;
  EXPECT_EQ(MaxAbs(TransposeByCurve(Constant(9000, 0.0), table, -1200.0, 1200.0)), 0.0);
}

}  // namespace
