// The musical grid: bar.beat texts, line positions and weights, the
// automatic unit, label spacing, time texts, a grid without a tempo, the
// line count bound, the fly label, and a picture over a waveform.
#include "widgets/GridLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "core/SyncEngine.h"
#include "foundation/PitchText.h"
#include "host/IKitProcessor.h"
#include "planes/DataPixelBridge.h"
#include "tests/widgets/WidgetsTestSupport.h"
#include "widgets/DataDrawer.h"
#include "widgets/DebugDraw.h"

using VELMOR::Break;
using VELMOR::GridLines;
using VELMOR::SyncEngine;
using ikit::igfx::IColor;
using ikit::igfx::IRECT;

namespace {

TEST(GridLinesTextTest, BarBeatTextCountsBarsBeatsAndSixteenths) {
  struct Case {
    double sixteenths;
    const char* text;
  } cases[] = {{0, "1"},      {4, "1.2"},   {5, "1.2.2"},  {16, "2"},     {17, "2.1.2"},  {36, "3.2"},
               {1, "1.1.2"},  {15, "1.4.4"}, {2.5, "1.1.3"}, {-4, "0.4"},  {-16, "0"},     {-1, "0.4.4"},
               {-17, "-1.4.4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sixteenths);
    EXPECT_EQ(GridLines::BarBeatText(c.sixteenths), c.text);
  }
  EXPECT_EQ(GridLines::BarBeatText(NAN), "");
}

class GridLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.hub.SyncHandle = std::make_shared<SyncEngine>(rig.hub.Processor);
    rig.hub.Sync = rig.hub.SyncHandle.get();
    SyncEngine::SampleRate.store(48000.0);
    SyncEngine::SamplesPerBeat.store(24000.0);  // 120 beats per minute
    IRECT plane(100, 0, 1100, 500);
    bridge.Construct(&rig.hub, "Bridge", -1, &plane, nullptr, nullptr, false);
    Show(96000);
    grid.Construct(&bridge, &offset, &rig.hub, "Plane:GridLines");
    grid.GridPlane.Layout->SetRect(plane, false);
  }
  void TearDown() override {
    SyncEngine::SamplesPerBeat.store(0.0);
    VELMOR::DebugDrawSwitch = false;
  }
  // n samples across the bridge's plane.
  void Show(int n) {
    *bridge.Resolution = n;
    bridge.SetViewFromPixels(0.0, n, 100, 1100, false, true);
  }
  void Manual(Break unit) {
    grid.AutoUnit = false;
    grid.SetTimeSignature(unit);
    grid.UpdateGrid(false);
  }

  widgetstest::HubRig rig;
  VELMOR::DataPixelBridge bridge;
  double offset = 0.0;
  GridLines grid;
};

TEST_F(GridLinesTest, ConstructBuildsTwoPlanesThatIgnoreTheMouse) {
  EXPECT_EQ(grid.GridPlane.Name(), "Plane:GridLines");
  EXPECT_TRUE(grid.GridPlane.IgnoreMouse);
  EXPECT_TRUE(grid.GridPlane.Cached);
  EXPECT_FALSE(grid.GridPlane.DrawStyle);
  EXPECT_EQ(grid.FlyLabel.Name(), "P:GL-FlyLabel");
  EXPECT_TRUE(grid.FlyLabel.Hidden);
  EXPECT_TRUE(grid.FlyLabel.AlwaysRedraw);
  EXPECT_FALSE(grid.FlyLabel.Cached);
  EXPECT_EQ(grid.GridPlane.RemoteDrawFuncs.size(), 1u);
  EXPECT_EQ(grid.GridPlane.RemoteMouseDownFuncs.size(), 1u);
}

TEST_F(GridLinesTest, LinesAreConsecutiveMultiplesOfTheUnitAcrossTheView) {
  offset = 12000.0;  // the view's first sample is half a beat into the timeline
  Manual(Break(1, 16));
  EXPECT_DOUBLE_EQ(grid.UnitLength, 6000.0);
  EXPECT_DOUBLE_EQ(grid.UnitWidth, 62.5);
  ASSERT_EQ(grid.Lines.size(), 17u);
  for (size_t j = 0; j < grid.Lines.size(); ++j) {
    SCOPED_TRACE(j);
    const GridLines::Line& line = grid.Lines[j];
    EXPECT_DOUBLE_EQ(line.Absolute, 12000.0 + 6000.0 * static_cast<double>(j));
    EXPECT_DOUBLE_EQ(line.Relative, line.Absolute - offset);
    EXPECT_NEAR(line.X, 100.0 + line.Relative / 96.0, 1e-9);
    EXPECT_EQ(line.Index, static_cast<int>(2 + j));
    EXPECT_DOUBLE_EQ(line.Sixteenths, 2.0 + static_cast<double>(j));
    EXPECT_TRUE(line.OnSixteenth);
  }
}

TEST_F(GridLinesTest, LineWeightsFollowBarsAndBeats) {
  Manual(Break(1, 16));
  struct Case {
    double sixteenths;
    GridLines::Weight weight;
  } cases[] = {{0, GridLines::Weight::Bar},
               {16, GridLines::Weight::Bar},
               {4, GridLines::Weight::Beat},
               {1, GridLines::Weight::Minor},
               {7, GridLines::Weight::Minor}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sixteenths);
    GridLines::Line line;
    line.Sixteenths = c.sixteenths;
    line.OnSixteenth = true;
    EXPECT_EQ(grid.LineWeight(line), c.weight);
  }
  Manual(Break(1, 1));  // whole notes: every fourth is a bar line
  GridLines::Line line;
  line.Absolute = 4 * grid.UnitLength;
  EXPECT_EQ(grid.LineWeight(line), GridLines::Weight::Bar);
  line.Absolute = 5 * grid.UnitLength;
  EXPECT_EQ(grid.LineWeight(line), GridLines::Weight::Beat);
}

TEST_F(GridLinesTest, TheAutomaticUnitIsThePowerOfTwoNearestTheUnitWidth) {
  // 96 samples per pixel: 20 px hold 1920 samples, 163.84 notes of 1/8192,
  // rounded up to 256 of them: 1/32 (31.25 px).
  grid.UpdateGrid(false);
  EXPECT_EQ(grid.GridUnit.Numerator, 1.0);
  EXPECT_EQ(grid.GridUnit.Denominator, 32.0);
  EXPECT_DOUBLE_EQ(grid.UnitLength, 3000.0);
  EXPECT_DOUBLE_EQ(grid.UnitWidth, 20.0);  // unchanged in automatic mode
  EXPECT_EQ(grid.Lines.size(), 33u);
}

TEST_F(GridLinesTest, OverlappingLabelsWidenTheLabelUnitToAPowerOfTwo) {
  grid.LabelBand = 80.f;  // labels 162 px wide; sixteenths 62.5 px apart
  Manual(Break(1, 64));
  EXPECT_EQ(grid.LabelUnit.Numerator, 4.0);
  EXPECT_EQ(grid.LabelUnit.Denominator, 16.0);
  int labelled = 0;
  for (const GridLines::Line& line : grid.Lines) {
    if (!line.Labelled) continue;
    ++labelled;
    EXPECT_DOUBLE_EQ(std::fmod(line.Sixteenths, 4.0), 0.0);
  }
  EXPECT_EQ(labelled, 5);  // 0, 4, 8, 12, 16 sixteenths

  grid.LabelBand = 10.f;  // small labels: every sixteenth keeps its own
  Manual(Break(1, 64));
  EXPECT_EQ(grid.LabelUnit.Numerator, 1.0);
  EXPECT_EQ(grid.LabelUnit.Denominator, 16.0);
}

TEST_F(GridLinesTest, TimeTextsInMillisecondsOrAsTime) {
  grid.UseTimeText = false;
  EXPECT_EQ(grid.LineTimeText(VELMOR::SamplesToMs(24000)), "500 ms");
  EXPECT_EQ(grid.FlyTimeText(VELMOR::SamplesToMs(24000)), "500.0 ms");
  EXPECT_EQ(grid.FlyTimeText(12.34), "12.3 ms");
  grid.UseTimeText = true;
  grid.LargestTimeUnit = 2;
  grid.SmallestTimeUnit = 0;
  EXPECT_EQ(grid.LineTimeText(65250), "01:05.250");
}

TEST_F(GridLinesTest, WithoutATempoThereAreNoLines) {
  Manual(Break(1, 16));
  ASSERT_FALSE(grid.Lines.empty());
  SyncEngine::SamplesPerBeat.store(0.0);
  for (bool automatic : {false, true}) {
    SCOPED_TRACE(automatic);
    grid.AutoUnit = automatic;
    grid.UpdateGrid(false);
    EXPECT_TRUE(grid.Lines.empty());
    EXPECT_EQ(grid.UnitLength, 0.0);
  }
  // A resize without a tempo keeps the unit width, so that the automatic
  // unit is found again once the tempo arrives.
  grid.GridPlane.OnResize(nullptr, nullptr, grid.GridPlane.Rect());
  EXPECT_DOUBLE_EQ(grid.UnitWidth, 62.5);
  SyncEngine::SamplesPerBeat.store(24000.0);
  grid.UpdateGrid(false);
  EXPECT_EQ(grid.GridUnit.Denominator, 16.0);
  EXPECT_EQ(grid.Lines.size(), 17u);
}

TEST_F(GridLinesTest, TheLineCountIsBoundByThePlaneWidth) {
  Show(480000);  // 10 s
  Manual(Break(1, 8192));  // a unit of 11.7 samples: 41000 lines wanted
  EXPECT_LE(grid.Lines.size(), 1002u);
  EXPECT_GT(grid.Lines.size(), 900u);
}

TEST_F(GridLinesTest, ADisabledGridKeepsItsLinesAndDrawsNothing) {
  Manual(Break(1, 16));
  const size_t lines = grid.Lines.size();
  grid.Enabled = false;
  Show(9600);
  grid.UpdateGrid(true);
  EXPECT_EQ(grid.Lines.size(), lines);
  widgetstest::TestDelegate delegate;
  widgetstest::TestGfx g(delegate, 1200, 500);
  widgetstest::DrawFrame(g, [&](ikit::igfx::IGfx& gfx) {
    grid.Draw(gfx);
    grid.DrawFlyLabel(gfx);
  });
  EXPECT_EQ(widgetstest::CountInk(g, 0, 0, 1200, 500), 0);
}

TEST_F(GridLinesTest, TheFlyLabelFollowsThePointerInsideTheGrid) {
  Manual(Break(1, 16));
  widgetstest::TestDelegate delegate;
  widgetstest::TestGfx g(delegate, 1200, 500);
  g.pointerX = 1090.f;  // near the right edge: the box ends at the grid's edge
  g.pointerY = 300.f;
  widgetstest::DrawFrame(g, [&](ikit::igfx::IGfx& gfx) { grid.DrawFlyLabel(gfx); });
  EXPECT_FALSE(grid.FlyLabel.Hidden);
  EXPECT_GT(widgetstest::CountInk(g, 1000, 25, 1100, 50), 0);  // box: W/2 tall from W/2
  EXPECT_EQ(widgetstest::CountInk(g, 1100, 0, 1200, 500), 0);
  EXPECT_EQ(widgetstest::CountInk(g, 0, 51, 1200, 500), 0);

  widgetstest::TestGfx outside(delegate, 1200, 500);
  outside.pointerX = 50.f;  // left of the grid
  outside.pointerY = 300.f;
  widgetstest::DrawFrame(outside, [&](ikit::igfx::IGfx& gfx) { grid.DrawFlyLabel(gfx); });
  EXPECT_EQ(widgetstest::CountInk(outside, 0, 0, 1200, 500), 0);

  grid.GridPlane.Hide(true);
  widgetstest::DrawFrame(outside, [&](ikit::igfx::IGfx& gfx) { grid.DrawFlyLabel(gfx); });
  EXPECT_TRUE(grid.FlyLabel.Hidden);
}

TEST_F(GridLinesTest, PictureOfAGridOverAWaveform) {
  std::vector<double> kick(96000);
  double phase = 0.0;
  for (size_t i = 0; i < kick.size(); ++i) {
    const double t = static_cast<double>(i) / 48000.0;
    phase += 2.0 * std::numbers::pi * (45.0 + 160.0 * std::exp(-t / 0.04)) / 48000.0;
    kick[i] = std::sin(phase) * std::exp(-t / 0.4);
  }
  VELMOR::DataDrawer drawer;
  drawer.Bind(&rig.hub, IRECT(100, 60, 1100, 500));
  drawer.Bridge = &bridge;
  drawer.Data = &kick;
  drawer.SetData(kick);
  drawer.Redraw = true;
  grid.LineColor = IColor(255, 200, 200, 255);
  grid.LabelColor = IColor(255, 200, 200, 230);
  grid.LineBlend = ikit::igfx::IBlend(ikit::igfx::kBlendDefault, 0.6f);
  grid.UseTimeText = false;
  // The default thicknesses truncate to 0 (hairlines where the renderer has
  // them); the picture uses whole pixels.
  grid.MinorThickness = 1.f;
  grid.BeatThickness = 1.f;
  grid.BarThickness = 2.f;
  grid.UpdateGrid(true);
  widgetstest::TestDelegate delegate;
  widgetstest::TestGfx g(delegate, 1200, 500);
  g.pointerX = 612.f;
  g.pointerY = 200.f;
  widgetstest::DrawFrame(g, [&](ikit::igfx::IGfx& gfx) {
    drawer.Render(gfx);
    grid.Draw(gfx);
    grid.DrawFlyLabel(gfx);
  }, IColor(255, 20, 18, 40));
  widgetstest::KeepPng(g, "grid-lines.png");
  // 1/32 units: a beat line every 24000 samples (250 px), brighter than the
  // minor lines between; none reaches into the label band unless labelled.
  const auto red = [&](int x, int y) {
    int ink = 0;  // over the background; a line may fall between two pixels
    for (int dx = -1; dx <= 1; ++dx) ink += static_cast<int>((widgetstest::Pixel(g, x + dx, y) >> 16) & 0xFF) - 20;
    return ink;
  };
  const int beatX = static_cast<int>(100.0 + 48000.0 / 96.0);
  const int minorX = static_cast<int>(100.0 + 51000.0 / 96.0);
  EXPECT_GT(red(beatX, 480), red(minorX, 480));
  EXPECT_GT(red(minorX, 480), red(minorX + 10, 480));
  EXPECT_EQ(red(minorX, 45), 0);  // unlabelled lines start below the label band
}

}  // namespace
