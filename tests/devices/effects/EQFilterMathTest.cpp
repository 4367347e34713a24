// One band's arithmetic at its defining points: null records, bells exact at
// their centre, shelves at DC, the section Qs of orders 1 to 4 (order 1 keeps
// its Q), notches at their centre, and sample-rate dependence of section
// types only.
#include "devices/effects/EQFilterMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace VELMOR::EQMath;
constexpr double kMathRate = 48000.0;

double MagnitudeDb(double v) { return 20.0 * std::log10(v); }

// A missing record reads as 0, not as the neutral factor 1.
TEST(EQFilterMathTest, NullRecordHasNoMagnitude) { EXPECT_EQ(BandMagnitude(nullptr, 1000.0, kMathRate), 0.0); }

TEST(EQFilterMathTest, MagnitudesAtDefiningPoints) {
  // The expected values are linear factors, not decibels. At the corner, a pass filter gives the
  // square root of the product of its section Qs: order 3 at Q 0.707 has Qs near 0.5, 1 and 0.5,
  // product 0.25, root 0.5, which is -6 dB. Order 4 has a product of 0.5 and so stays at -3 dB.
  struct Row {
    const char* name;
    int type;
    double f0, q, gain;
    int order;
    double at, expected;
  } rows[] = {
      {"bell: its gain at the centre, Q 0.3", Bell, 1000, 0.3, 9, 1, 1000, std::pow(10.0, 9 / 20.0)},
      {"bell: its gain at the centre, Q 4 order 8", Bell, 250, 4, -12, 8, 250, std::pow(10.0, -12 / 20.0)},
      {"bell at 20 kHz, Q 0.5: exact at the centre", Bell, 20000, 0.5, 6, 1, 20000, std::pow(10.0, 6 / 20.0)},
      {"low shelf: full gain at DC", LowShelf, 500, 1, -8, 2, 0.0, std::pow(10.0, -8 / 20.0)},
      {"high shelf: 0 dB at DC", HighShelf, 500, 1, -8, 2, 0.0, 1.0},
      {"low shelf: half its gain in dB at the corner", LowShelf, 500, 1, 10, 3, 500, std::pow(10.0, 5 / 20.0)},
      {"order-1 low-pass: the root of Q at the corner", LowPass, 1000, 0.707, 0, 1, 1000, std::sqrt(0.707)},
      {"order-2 high-pass: -3 dB at the corner", HighPass, 1000, 0.707, 0, 2, 1000, 0.70710678},
      {"order-4 low-pass: -3 dB at the corner", LowPass, 1000, 0.707, 0, 4, 1000, 0.70710678},
      {"order-3 low-pass: -6 dB at the corner (odd orders)", LowPass, 1000, 0.707, 0, 3, 1000, 0.5},
      {"notch: 0 at its centre", Notch, 1000, 1, 0, 1, 1000, 0.0},
      {"peaking: half its gain in dB at the centre", Peaking, 1000, 1, 12, 4, 1000, std::pow(10.0, 6 / 20.0)},
      {"band-pass order 2: 0 dB at the centre", BandPass, 1000, 0.707, 0, 2, 1000, 1.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const FilterRecord rec = MakeFilterRecord(kMathRate, r.type, r.f0, r.q, r.gain, r.order);
    EXPECT_NEAR(BandMagnitude(&rec, r.at, kMathRate), r.expected, 2e-3);
  }
}

TEST(EQFilterMathTest, HighOrderPassesRollOffSixDbPerOctavePerOrder) {
  for (int order : {2, 4, 8, 16}) {
    SCOPED_TRACE(order);
    const FilterRecord rec = MakeFilterRecord(kMathRate, LowPass, 100, 0.707, 0, order);
    // Measured between the fourth and fifth octave above the 100 Hz corner, where the curve has
    // settled into its straight slope. The tolerance grows with the order, as the slope does.
    const double slope =
        MagnitudeDb(BandMagnitude(&rec, 1600, kMathRate)) - MagnitudeDb(BandMagnitude(&rec, 3200, kMathRate));
    EXPECT_NEAR(slope, 6.0 * order, 0.15 * order);
  }
}

TEST(EQFilterMathTest, SectionQsScaleOrdersFromTwoOnly) {
  // The caller owns the array; SectionQs fills it from the start and returns how many entries it
  // wrote, equal to the order in the cases here.
  double q[kMaxSections];
  ASSERT_EQ(SectionQs(1, 0.707, q), 1);
  EXPECT_DOUBLE_EQ(q[0], 0.707);  // no sqrt(2) on order 1
  // From order 2 on, the plain Qs are scaled by Q * sqrt(2), about 1.838 here. The factor is 1 at
  // Q 0.7071, and it makes both sections of order 2 equal to Q: 0.7071 * 1.838 = 1.3.
  const double s = 1.3 * std::sqrt(2.0);
  struct Row {
    int order;
    std::vector<double> plain;
  } rows[] = {
      {2, {0.70710678, 0.70710678}},
      {3, {0.5, 1.0, 0.5}},
      {4, {0.5411961, 1.3065630, 0.5411961, 1.3065630}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.order);
    // Asserted first, since the loop reads as many entries as the row lists.
    ASSERT_EQ(SectionQs(r.order, 1.3, q), r.order);
    for (size_t k = 0; k < r.plain.size(); ++k) EXPECT_NEAR(q[k], r.plain[k] * s, 1e-6) << "section " << k;
  }
}

TEST(EQFilterMathTest, ClosedFormTypesCarryTheFlagAndIgnoreTheRate) {
  for (int type = 0; type <= Peaking; ++type) {
    SCOPED_TRACE(type);
    const FilterRecord rec = MakeFilterRecord(kMathRate, type, 2000, 1.2, 6, 2);
    const bool closed = type == LowShelf || type == Bell || type == HighShelf;
    EXPECT_EQ(rec.closedForm, closed ? 1 : 0);
    // The record is the same for both readings and only the rate passed in differs. 3000 Hz lies
    // below half of either rate, so the difference for the section types comes from the rate
    // itself and not from folding.
    const double a = BandMagnitude(&rec, 3000, 48000), b = BandMagnitude(&rec, 3000, 22050);
    if (closed) EXPECT_EQ(a, b);
    else EXPECT_NE(a, b);
  }
}

TEST(EQFilterMathTest, NoNanAtAnyEdge) {
  // Types -1 and 8 fall just outside the 0 to 7 that the band model lets a loaded band have; they
  // too must give a finite value.
  for (int type = -1; type <= 8; ++type)
    for (double f0 : {0.0, 1e-3, 20.0, 24000.0, 1e6})
      for (double q : {0.025, 40.0})
        for (double hz : {0.0, 1.0, 24000.0, 30000.0}) {
          // The corners include 0 Hz and frequencies far above half the sample rate, and the
          // readings include 30000 Hz, beyond the 24000 Hz limit. Order 16 with a gain of 30
          // multiplies whatever error a single section makes.
          const FilterRecord rec = MakeFilterRecord(kMathRate, type, f0, q, 30, 16);
          const double m = BandMagnitude(&rec, hz, kMathRate);
          EXPECT_TRUE(std::isfinite(m) && m >= 0.0) << type << " " << f0 << " " << q << " " << hz;
        }
}

}  // namespace
