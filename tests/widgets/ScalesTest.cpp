// The decibel and gain scales: mappings both ways, tick lists (2 dB steps
// with the 0 dB start, 6/3/1 dB steps), degenerate rectangles, label
// overlap, and a picture of both.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/widgets/WidgetsTestSupport.h"
#include "widgets/DecibelScale.h"
#include "widgets/GainScale.h"

using VELMOR::DecibelScale;
using VELMOR::GainScale;
using ikit::igfx::IColor;
using ikit::igfx::IRECT;

namespace {

// Reduces a tick list to its decibel values in list order, so one comparison checks the contents,
// the order and the length. Pixel positions and Start are not part of it, and the tests check
// those separately.
std::vector<float> Values(const VELMOR::ScaleTickList& list) {
  std::vector<float> out;
  for (const VELMOR::ScaleTick& t : list.Ticks) out.push_back(t.dB);
  return out;
}

TEST(DecibelScaleTest, OneSidedMappingHasMinusInfinityAtTheCentre) {
  DecibelScale s;
  s.Rect = IRECT(0, 0, 1000, 400);  // cy 200; 0 dB lies 2 x 200 px from it
  // At the centre the distance is zero, whose logarithm would be minus infinity. The mapping
  // returns the finite -320 dB there instead.
  EXPECT_FLOAT_EQ(s.PixelToDecibel(200.f), -320.f);
  // 0 dB lies 400 px from the centre, so it maps to -200 above and 600 below. Both are outside the
  // rectangle: the mapping does not clamp, and the bool picks the half.
  EXPECT_FLOAT_EQ(s.DecibelToPixel(0.f, true), -200.f);
  EXPECT_FLOAT_EQ(s.DecibelToPixel(0.f, false), 600.f);
  for (float dB : {-30.f, -12.f, -6.f, 0.f, 3.f}) {
    SCOPED_TRACE(dB);
    EXPECT_NEAR(s.PixelToDecibel(s.DecibelToPixel(dB, true)), dB, 1e-4f);
    EXPECT_NEAR(s.PixelToDecibel(s.DecibelToPixel(dB, false)), dB, 1e-4f);
  }
}

TEST(DecibelScaleTest, TwoSidedMappingHasZeroAtTheCentre) {
  DecibelScale s;
  s.TwoSided = true;
  s.Rect = IRECT(0, 100, 1000, 500);
  EXPECT_FLOAT_EQ(s.PixelToDecibel(300.f), 0.f);
  EXPECT_FLOAT_EQ(s.DecibelToPixel(0.f, true), 300.f);
  for (float dB : {2.f, 6.f, 12.f}) {
    SCOPED_TRACE(dB);
    EXPECT_NEAR(s.PixelToDecibel(s.DecibelToPixel(dB, true)), dB, 1e-4f);
    // The sign goes with the side here: positive values map to the upper half, negative ones to
    // the lower half, and each is read back with its sign.
    EXPECT_NEAR(s.PixelToDecibel(s.DecibelToPixel(-dB, false)), -dB, 1e-4f);
  }
}

TEST(DecibelScaleTest, OneSidedListsStepByTwoAndStartAtZeroDecibels) {
  DecibelScale s;
  s.Rect = IRECT(0, 0, 1000, 400);
  s.UpdateTicks();
  // The first tick clears the centre label: trunc(-14.3) = -14, even: -12.
  EXPECT_EQ(Values(s.Upper), (std::vector<float>{-12, -10, -8, -6, -4, -2, 0, 2}));
  EXPECT_EQ(Values(s.Lower), Values(s.Upper));
  // Start is an index into Ticks, not a level: six ticks, -12 to -2, come before the 0 dB one.
  EXPECT_EQ(s.Upper.Start, 6);
  EXPECT_EQ(s.Lower.Start, 6);
  // The list runs outwards from the centre, so y falls as the level rises in the upper half.
  for (size_t i = 1; i < s.Upper.Ticks.size(); ++i) EXPECT_LT(s.Upper.Ticks[i].y, s.Upper.Ticks[i - 1].y);
  EXPECT_FLOAT_EQ(s.Upper.Ticks[0].y, s.DecibelToPixel(-12.f, true));
}

TEST(DecibelScaleTest, TwoSidedListsRunAwayFromZero) {
  DecibelScale s;
  s.TwoSided = true;
  s.RangeFactor = 0.5f;
  s.Rect = IRECT(0, 0, 1000, 400);
  s.UpdateTicks();
  ASSERT_FALSE(s.Upper.Ticks.empty());
  ASSERT_FALSE(s.Lower.Ticks.empty());
  EXPECT_GT(s.Upper.Ticks.front().dB, 0.f);
  EXPECT_LT(s.Lower.Ticks.front().dB, 0.f);
  EXPECT_EQ(s.Upper.Start, 0);  // the smallest magnitude
  // The last label is 77.25 px high and centred on its tick, so it touches the top edge once y is
  // 38.625 or less.
  EXPECT_LE(s.Upper.Ticks.back().y - 77.25f / 2.f, 0.f);  // the list reaches past the top
  EXPECT_GE(s.Lower.Ticks.back().y + 77.25f / 2.f, 400.f);
}

TEST(DecibelScaleTest, DegenerateRectanglesAndRangesDrawNothingOrAreMended) {
  DecibelScale s;
  // One pixel of height is too little for a scale: the list stays empty, and Draw must then leave
  // the whole canvas without ink.
  s.Rect = IRECT(0, 0, 1000, 1);
  s.UpdateTicks();
  EXPECT_TRUE(s.Upper.Ticks.empty());
  widgetstest::TestDelegate delegate;
  widgetstest::TestGfx g(delegate, 200, 100);
  s.Rect = IRECT(0, 50, 200, 51);
  widgetstest::DrawFrame(g, [&](ikit::igfx::IGfx& gfx) { s.Draw(gfx, true, true); });
  EXPECT_EQ(widgetstest::CountInk(g, 0, 0, 200, 100), 0);

  s.Rect = IRECT(0, 0, 1000, 400);
  s.RangeFactor = NAN;  // read as 2
  s.UpdateTicks();
  EXPECT_EQ(Values(s.Upper).front(), -12.f);
}

TEST(GainScaleTest, StepsAreSixThreeOrOneDecibels) {
  // The step follows range times zoom: 30 gives 6 dB, 15 and 10 give 3, and 1.5 gives 1. A NaN
  // zoom yields the same step as a zoom of 1, and a negative zoom yields the finest step.
  struct Case {
    float range, zoom, step;
  } cases[] = {{30, 1, 6}, {30, 0.5f, 3}, {30, 0.05f, 1}, {10, 1, 3}, {30, NAN, 6}, {30, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.range << " x " << c.zoom);
    GainScale s;
    s.Range = c.range;
    s.Zoom = c.zoom;
    EXPECT_EQ(s.Step(), c.step);
  }
}

TEST(GainScaleTest, MappingPutsTheRangeHalfAHeightFromTheCentre) {
  GainScale s;
  s.Range = 30.f;
  // Range times zoom puts 15 dB at the edges, 200 px from the centre. A point 100 px from the
  // centre is therefore 7.5 dB, positive above and negative below.
  s.Zoom = 0.5f;
  s.Rect = IRECT(0, 0, 1000, 400);
  EXPECT_FLOAT_EQ(s.GainToPixel(15.f), 0.f);
  EXPECT_FLOAT_EQ(s.GainToPixel(-15.f), 400.f);
  EXPECT_FLOAT_EQ(s.GainToPixel(0.f), 200.f);
  EXPECT_FLOAT_EQ(s.PixelToGain(100.f), 7.5f);
  EXPECT_FLOAT_EQ(s.PixelToGain(300.f), -7.5f);
}

TEST(GainScaleTest, TicksStopOneLabelHeightFromTheZeroLine) {
  GainScale s;
  s.Range = 30.f;
  s.Rect = IRECT(0, 0, 1000, 400);  // label height 77.25 px: 11.6 dB
  s.UpdateTicks();
  EXPECT_EQ(Values(s.Upper), (std::vector<float>{30, 24, 18, 12}));
  EXPECT_EQ(Values(s.Lower), (std::vector<float>{-30, -24, -18, -12}));
  // Gain lists run from the edge inwards, so Start is the last index, 3, the tick nearest the zero
  // line.
  EXPECT_EQ(s.Upper.Start, 3);
  EXPECT_EQ(s.Lower.Start, 3);

  s.Zoom = 2.f;  // 60 dB at the edges, ticks from the range only unless extended
  s.UpdateTicks();
  EXPECT_EQ(Values(s.Upper).front(), 30.f);
  s.ExtendToVisibleEdge = true;
  s.UpdateTicks();
  // With 60 dB over 200 px a label height is worth about 23.2 dB, so the list now stops at 24
  // instead of 12.
  EXPECT_EQ(Values(s.Upper), (std::vector<float>{60, 54, 48, 42, 36, 30, 24}));
  EXPECT_EQ(Values(s.Lower).front(), -60.f);

  s.Rect = IRECT(0, 0, 1, 400);
  s.UpdateTicks();
  EXPECT_TRUE(s.Upper.Ticks.empty());
}

TEST(ScalesPictureTest, DecibelAndGainScales) {
  widgetstest::HubRig rig;
  widgetstest::TestDelegate delegate;
  widgetstest::TestGfx g(delegate, 1200, 500);
  DecibelScale db;
  db.Init(&rig.hub);
  ASSERT_NE(db.Icon, nullptr);
  // Both rectangles span y 20 to 480, which puts their centre lines at 250 and gives half heights
  // of 230. The pixel checks below are built on these numbers.
  db.Rect = IRECT(20, 20, 590, 480);
  db.TickThicknessFactor = 1.f;
  db.LabelWidth = 110.f;
  GainScale gain;
  gain.LabelWidth = 110.f;
  gain.Range = 30.f;
  gain.Rect = IRECT(610, 20, 1180, 480);
  gain.TickBlend = ikit::igfx::IBlend(ikit::igfx::kBlendDefault, 0.5f);
  widgetstest::DrawFrame(g, [&](ikit::igfx::IGfx& gfx) {
    gfx.DrawRect(IColor(255, 70, 70, 70), db.Rect);
    gfx.DrawRect(IColor(255, 70, 70, 70), gain.Rect);
    gfx.DrawLine(IColor(255, 255, 127, 0), db.Rect.L, 250, db.Rect.R, 250);
    // Two passes with one flag each, so what the first flag draws lies over what the second one
    // draws.
    db.Draw(gfx, false, true);
    db.Draw(gfx, true, false);
    gain.Draw(gfx);
  }, IColor(255, 20, 18, 40));
  widgetstest::KeepPng(g, "scales.png");

  // The centre label of the decibel scale: "-" and the infinity sign right of it.
  const IRECT centre(590 - 0.91f * 110, 250 - 21, 590 - 11, 250 + 21);
  // Counts pixels whose green channel exceeds 150 within the height of the centre label. The
  // orange line that runs through the label has green 127 and the frame has 70, so neither can
  // pass for the dash or the icon.
  const auto brightIn = [&](float l, float r) {
    int n = 0;
    for (int y = static_cast<int>(centre.T); y < static_cast<int>(centre.B); ++y)
      for (int x = static_cast<int>(l); x < static_cast<int>(r); ++x)
        if (((widgetstest::Pixel(g, x, y) >> 8) & 0xFF) > 150) ++n;
    return n;
  };
  EXPECT_GT(brightIn(centre.L, centre.L + 12), 0);       // the dash
  EXPECT_GT(brightIn(centre.L + 14, centre.R), 0);  // the icon
  // Gain labels at 30, 24, 18, 12 above the zero line and below it: ink in
  // the label column at the 24 dB height (y = 250 - 230 * 24 / 30).
  EXPECT_GT(widgetstest::CountInk(g, 1180 - 99, 55, 1180, 85, 0), 0);
}

}  // namespace
