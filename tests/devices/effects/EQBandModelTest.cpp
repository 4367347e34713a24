// The band model on the 132-key axis: positions and frequencies, the
// handle-to-Q curves, the sampled response, bands added by AddFilter,
// transposition, loaded states with broken numbers, mute and fit mode, and
// the processing copy that builds filters of its own.
#include "devices/effects/EQBandModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace VELMOR::EQMath;
using VELMOR::BezierChainModel;

// A band model bound to a chain that holds just its reset end points, so a test finds its first
// band at Points[1]. The axis and sample rate are set before the hooks go in, and so before a band
// can be added.
struct Bands {
  Bands() {
    chain.ResetPoints(true, true, false);
    for (auto& p : chain.Points) p->fixedx = true;
    model.Axis = KeyAxis{0.0, 131.0, 440.0};
    model.SampleRate = 48000.0;
    model.InstallChainHooks();
  }
  // Must stay declared before the model: the model keeps a reference to it, and members are built
  // in this order and destroyed in reverse.
  BezierChainModel chain;
  EQBandModel model{chain};
};

double BandDb(double v) { return 20.0 * std::log10(v); }

TEST(EQBandModelTest, KeyAxisOf132Keys) {
  // Position p stands for note 132p - 0.5, half a key beyond the outer keys at both ends. Position
  // 0.5 is note 65.5, which lies 3.5 semitones below 440 Hz at note 69: 440 * 2^(-3.5 / 12) =
  // 359.46 Hz.
  const KeyAxis axis{0.0, 131.0, 440.0};
  EXPECT_NEAR(axis.FrequencyAt(0.5), 359.46, 0.01);
  EXPECT_NEAR(axis.PositionOf(axis.FrequencyAt(0.5)), 0.5, 1e-12);
  EXPECT_NEAR(axis.FrequencyAt(0.0), 7.94, 0.01);
  EXPECT_NEAR(axis.FrequencyAt(1.0), 16267.0, 1.0);
}

TEST(EQBandModelTest, HandleHeightToQ) {
  EXPECT_NEAR(QToHandle(2, 0.707), -2.71, 0.01);
  struct Row {
    double h;
    double q[7];
  } rows[] = {
      {-2.7, {0.535, 0.708, 0.715, 0.710, 0.708, 0.705, 0.703}},
      {0.0, {0.996, 0.969, 0.833, 0.785, 0.763, 0.739, 0.728}},
  };
  // The columns of q above follow this list, so the two must change together.
  const int orders[7] = {1, 2, 4, 6, 8, 12, 16};
  for (const Row& r : rows)
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(HandleToQ(orders[i], r.h), r.q[i], 0.0015) << r.h << " order " << orders[i];
  // Unlisted orders use the nearest listed curve.
  EXPECT_EQ(HandleToQ(3, 0.0), HandleToQ(2, 0.0));
  // Orders 3 and 7 lie midway between two listed orders and take the lower one; 15 is nearer to 16
  // than to 12.
  EXPECT_EQ(HandleToQ(7, 0.0), HandleToQ(6, 0.0));
  EXPECT_EQ(HandleToQ(15, 0.0), HandleToQ(16, 0.0));
}

TEST(EQBandModelTest, LowPassQIsClampedAtDeepHandles) {
  Bands b;
  auto* p = b.model.AddFilter(1000, LowPass, 0.707, -20.0);
  // AddFilter makes a band of order 8, so the order is overwritten here and UpdateFilterMod has to
  // run before kQ reflects it. The clamp touches the Q alone: the handle height kept in kGain
  // stays at -20.
  p->dblattri[kOrder] = 1;
  b.model.UpdateFilterMod(p, true, false, false);
  EXPECT_EQ(p->dblattri[kQ], kMinQ);
  EXPECT_NEAR(p->dblattri[kGain], -20.0, 1e-9);
}

TEST(EQBandModelTest, AddFilterMakesOrderEightBandsAtTheirFrequency) {
  Bands b;
  auto* lp = b.model.AddFilter(2000, LowPass, 0.707, -2.7);
  auto* hp = b.model.AddFilter(100, HighPass, 0.707, -2.7);
  // The two end points of the chain count as well, so the bands sit at indices 1 and 2.
  ASSERT_EQ(b.chain.Points.size(), 4u);
  EXPECT_EQ(b.chain.Points[1].get(), hp);  // ordered by frequency
  for (auto* p : {lp, hp}) {
    EXPECT_EQ(p->dblattri[kOrder], 8.0);
    EXPECT_NEAR(p->dblattri[kGain], -2.7, 1e-9);
    // For a pass band kGain holds the handle height, and the Q follows from that height on the
    // order 8 curve; the two have to agree.
    EXPECT_NEAR(p->dblattri[kQ], HandleToQ(8, -2.7), 1e-12);
    ASSERT_NE(BandFilterOf(*p), nullptr);
    EXPECT_EQ(BandFilterOf(*p)->filter.order, 8);
  }
  EXPECT_NEAR(lp->dblattri[kFrequency], 2000.0, 1e-6);
  EXPECT_EQ(b.model.Filters.size(), 2u);
  ASSERT_EQ(b.model.Response.size(), 2048u);
  // The response: the pass band near 1, both stop bands far down.
  EXPECT_NEAR(b.model.GetResponseAt(450, false), 1.0, 0.02);
  // Order 8 falls by about 48 dB per octave, and 8000 Hz and 25 Hz are each two octaves outside
  // their corner, so the limit of -40 dB leaves wide room.
  EXPECT_LT(BandDb(b.model.GetResponseAt(8000, false)), -40.0);
  EXPECT_LT(BandDb(b.model.GetResponseAt(25, false)), -40.0);
  EXPECT_NEAR(b.model.ResponseMax, 1.0, 0.05);
}

TEST(EQBandModelTest, ResponseSamplesTheKeyboardRange) {
  Bands b;
  b.model.AddFilter(1000, Bell, 1.0, 12.0);
  ASSERT_EQ(b.model.Response.size(), 2048u);
  for (int i : {0, 700, 1500, 2047}) {
    // Index 0 is note -0.5 and index 2047 is note 131.5, the same ends as positions 0 and 1 of the
    // axis. Neighbouring samples are 132 / 2047, about 0.064, of a semitone apart.
    const double note = i / 2047.0 * 132.0 - 0.5;
    EXPECT_DOUBLE_EQ(b.model.Response[size_t(i)], b.model.GetResponseAt(b.model.Axis.NoteFrequency(note), false));
  }
  EXPECT_NEAR(BandDb(b.model.ResponseMax), 12.0, 0.05);
}

TEST(EQBandModelTest, TransposeByAnOctaveDoublesFrequencies) {
  Bands b;
  auto* p = b.model.AddFilter(500, Bell, 1.0, 6.0);
  // An octave up would be 24000 Hz, beyond the axis end near 16267 Hz, so this band is held at the
  // top instead of doubling.
  auto* top = b.model.AddFilter(12000, Bell, 1.0, 6.0);
  b.model.TransposeFilters(12.0);
  EXPECT_NEAR(p->dblattri[kFrequency], 1000.0, 1e-6);
  EXPECT_NEAR(p->xperc, b.model.Axis.PositionOf(1000.0), 1e-12);
  // The point's numbers, its position on the axis and the filter that does the work must move
  // together.
  EXPECT_NEAR(BandFilterOf(*p)->filter.frequency, 1000.0, 1e-6);
  EXPECT_EQ(top->xperc, 0.9999999);  // stops at the top of the axis
  EXPECT_NEAR(top->dblattri[kFrequency], b.model.Axis.FrequencyAt(0.9999999), 1e-6);
}

TEST(EQBandModelTest, GainIsTheHeightOnAFixedThirtyDecibelSpan) {
  Bands b;
  auto* p = b.model.AddFilter(800, Bell, 2.0, 6.0);
  // The height maps to 60 * y - 30 dB: 6 dB sits at 0.6, and 0.25 gives -15 dB.
  EXPECT_NEAR(p->yperc, 0.6, 1e-12);
  p->yperc = 0.25;
  // Writing yperc alone leaves kGain as it was; the chain's OnPointMoved call carries the new
  // height over.
  b.chain.OnPointMoved(p);
  EXPECT_NEAR(p->dblattri[kGain], -15.0, 1e-12);
}

TEST(EQBandModelTest, MutedBandsLeaveTheResponseAndFitModeIgnoresCuts) {
  Bands b;
  auto* bell = b.model.AddFilter(1000, Bell, 1.0, 10.0);
  bell->dblattri[kOff] = 1.0;
  // The mute flag is read when the response is asked for, so no update call is needed after
  // changing kOff. A muted band contributes a factor of exactly 1.
  EXPECT_EQ(b.model.GetResponseAt(1000, false), 1.0);
  ASSERT_NE(BandFilterOf(*bell), nullptr);  // kept while muted
  bell->dblattri[kOff] = 0.5;  // counts as active
  EXPECT_NEAR(BandDb(b.model.GetResponseAt(1000, false)), 10.0, 1e-3);
  // Muted again so that the low-pass alone shapes the two readings that follow.
  bell->dblattri[kOff] = 1.0;
  b.model.AddFilter(200, LowPass, 0.707, -2.7);
  EXPECT_LT(b.model.GetResponseAt(5000, false), 0.01);
  EXPECT_EQ(b.model.GetResponseAt(5000, true), 1.0);
}

TEST(EQBandModelTest, LoadedBandsWithBrokenNumbersAreClamped) {
  Bands b;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    std::vector<double> numbers;
  } rows[] = {
      {"empty: a low-pass", {}},
      {"all NaN", {nan, nan, nan, nan, nan, nan}},
      {"infinite", {inf, inf, inf, inf, -inf, inf}},
      {"out of range", {99, -5, 1e9, 400, 1e9, 0}},
      {"short", {3, 1000}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    b.chain.Points.clear();
    b.chain.ResetPoints(true, true, false);
    // The band goes between the two end points, where PointsLoaded has to find it and repair its
    // numbers.
    b.chain.Points.insert(b.chain.Points.begin() + 1,
                          std::make_shared<VELMOR::BezierSplinePoint>(0.4, 0.7, 0.5, 0.5, false, false, true));
    b.chain.Points[1]->dblattri = r.numbers;
    b.model.PointsLoaded(&b.chain.Points);
    const auto& d = b.chain.Points[1]->dblattri;
    // Asserted, because the reads below index up to six numbers and the empty and short rows start
    // with fewer.
    ASSERT_EQ(d.size(), 6u);
    for (double v : d) EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(d[kType], 0.0);
    EXPECT_LE(d[kType], 7.0);
    EXPECT_GE(d[kQ], kMinQ);
    EXPECT_LE(d[kQ], kMaxQ);
    EXPECT_GE(d[kOrder], 1.0);
    EXPECT_LE(d[kOrder], 16.0);
    // The frequency comes from the point's position, not from the loaded number: 0.4 is note 52.3,
    // about 168 Hz, even for the rows that carry 1e9 or 1000.
    EXPECT_NEAR(d[kFrequency], b.model.Axis.FrequencyAt(0.4), 1e-9);
    // One filter after each row: those of the previous row must not pile up.
    EXPECT_EQ(b.model.Filters.size(), 1u);
    EXPECT_TRUE(b.chain.Points[0]->dblattri.empty());
    b.model.UpdateResponse();
    for (double v : b.model.Response) EXPECT_TRUE(std::isfinite(v));
  }
  EXPECT_EQ(b.chain.Points[1]->dblattri[kType], 3.0);  // the short row kept its bell
}

TEST(EQBandModelTest, ProcessingCopyBuildsFiltersOfItsOwn) {
  Bands shown;
  shown.model.AddFilter(300, Bell, 1.0, 8.0);
  shown.model.AddFilter(3000, HighShelf, 1.0, -6.0);
  Bands copy;
  copy.chain.CopyStateFrom(shown.chain);
  copy.model.RebuildFilters();
  copy.model.UpdateResponse();
  EXPECT_EQ(copy.model.Filters.size(), 2u);
  for (const auto& p : copy.chain.Points) {
    // The end points carry no band and so have no filter to look for.
    if (!IsBand(*p)) continue;
    // Compares addresses, not settings: a band pointing at a filter of the shown model would have
    // equal numbers and still fail.
    EXPECT_TRUE(std::any_of(copy.model.Filters.begin(), copy.model.Filters.end(),
                            [&](const auto& f) { return f.get() == BandFilterOf(*p); }));
  }
  EXPECT_EQ(copy.model.Response, shown.model.Response);
  // Deleting the shown band leaves the copy's filters intact.
  shown.chain.DeletePoint(shown.chain.Points[1].get(), true);
  copy.model.UpdateResponse();
  // The shelf at 3000 Hz is still in the copy and reaches slightly down to 300 Hz, hence the wider
  // tolerance.
  EXPECT_NEAR(BandDb(copy.model.GetResponseAt(300, false)), 8.0, 0.1);
}

}  // namespace
