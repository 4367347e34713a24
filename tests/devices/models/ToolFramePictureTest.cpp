// The tool's frame on screen: its rows and buttons, the region over the work
// view and the gestures on it (a grabbed edge shows the range arrows), with
// pictures under test-output/devices/.
#include <cmath>

#include "devices/models/ToolDevice.h"
#include "frames/DeviceTypes.h"
#include "frames/ToolFrame.h"
#include "tests/engine/ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

using VELMOR::ToolDevice;
using VELMOR::ToolFrame;
using Grip = VELMOR::ToolRegionLayout::Grip;

class ToolFramePictureTest : public ScreenFixture {
 protected:
  ToolFramePictureTest() {
    VELMOR::UseThumpkinDevices(manager);
    manager.Chain.SignalLength = 480;
  }
  ToolDevice* ShowTool() {
    ThumpkinDevice* osc = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false);
    ThumpkinDevice* device = manager.AddDeviceOfType(ThumpkinDevice::Tool, -1, osc, false);
    ToolDevice* tool = device != nullptr ? device->As<ToolDevice>() : nullptr;
    if (tool == nullptr) return nullptr;
    tool->SyncDeviceState();  // the record knows the signal's length
    OpenEditor();
    ShowSelected(tool);
    return tool;
  }
  static ToolFrame& FrameOf(ToolDevice* tool) { return *static_cast<ToolFrame*>(VELMOR::test::FrameOrNull(tool)); }
  // Samples per pixel of the work view.
  double SamplesPerPixel() const { return 480.0 * (time.PixelToData(time.DataToPixel(0.0) + 1.0)); }
};

TEST_F(ToolFramePictureTest, ItsRowsShowTheSettingsAndTheRegionCoversThePiece) {
  ToolDevice* tool = ShowTool();
  ASSERT_NE(tool, nullptr);
  ToolFrame& frame = FrameOf(tool);
  tool->modifier.Factor = 0.5;
  tool->modifier.DestEnd = 240.0;
  tool->onSettingsChanged();
  Draw();
  standin::Clock::AdvanceMs(300);
  Draw();
  KeepPicture("tool-frame.png");
  for (const auto& row : frame.rows) ASSERT_TRUE(row);
  for (size_t i = 1; i < frame.rows.size(); ++i) EXPECT_FALSE(frame.rows[i]->Hidden) << i;
  EXPECT_EQ(tool->RowReadout(ToolDevice::Row::Speed), "Speed: 200.00 %");
  // The curve spans the placed piece, above the zero line.
  const VELMOR::ToolRegionLayout layout = frame.CurrentLayout();
  EXPECT_NEAR(frame.chain.Plane.Rect().L, time.DataToPixel(0.0), 0.5);
  EXPECT_NEAR(frame.chain.Plane.Rect().R, time.DataToPixel(0.5), 0.5);
  EXPECT_NEAR(frame.chain.Plane.Rect().B, layout.zeroLine, 0.5);
  // Hits in the stated order.
  const IRECT body = layout.BodyRect();
  EXPECT_EQ(layout.Hit(body.MW(), body.MH()), Grip::Body);
  EXPECT_EQ(layout.Hit(layout.xs, layout.bottom - 1.f), Grip::TrimStart);
  EXPECT_EQ(layout.Hit(layout.xe, layout.bottom - 1.f), Grip::TrimEnd);
  EXPECT_EQ(layout.Hit(layout.xs, layout.zeroLine + 1.f), Grip::StretchStart);
  EXPECT_EQ(layout.Hit(layout.xe, layout.zeroLine + 1.f), Grip::StretchEnd);
  EXPECT_EQ(layout.Hit(layout.xe + 50.f, layout.bottom - 1.f), Grip::None);
}

TEST_F(ToolFramePictureTest, DraggingTheBodyMovesThePieceAndADoubleClickResetsIt) {
  ToolDevice* tool = ShowTool();
  ASSERT_NE(tool, nullptr);
  ToolFrame& frame = FrameOf(tool);
  tool->interacted = false;
  const IRECT body = frame.CurrentLayout().BodyRect();
  Over(body.MW(), body.MH());
  EXPECT_EQ(frame.regionGrip, Grip::Body);
  Down(body.MW(), body.MH());
  Drag(body.MW() + 20.f, body.MH(), 20.f, 0.f);
  Up(body.MW() + 20.f, body.MH());
  EXPECT_NEAR(tool->modifier.DestStart, 20.0 * SamplesPerPixel(), 1e-6);
  EXPECT_NEAR(tool->modifier.DestEnd - tool->modifier.DestStart, 480.0, 1e-6) << "length and speed stay";
  EXPECT_TRUE(tool->interacted) << "the drag's end is a user edit";
  const IRECT moved = frame.CurrentLayout().BodyRect();
  Over(moved.MW(), moved.MH());
  DoubleClick(moved.MW(), moved.MH());
  EXPECT_EQ(tool->modifier.DestStart, 0.0);
  EXPECT_EQ(tool->modifier.DestEnd, 480.0);
}

TEST_F(ToolFramePictureTest, AHandleOfAPieceOffTheLeftEdgeFirstTrimsItToTheVisibleStart) {
  ToolDevice* tool = ShowTool();
  ASSERT_NE(tool, nullptr);
  ToolFrame& frame = FrameOf(tool);
  // The piece starts 48 samples before the kick: off the plot to the left.
  tool->modifier.DestStart = -48.0;
  tool->modifier.DestEnd = 432.0;
  tool->onSettingsChanged();
  Draw();
  const VELMOR::ToolRegionLayout layout = frame.CurrentLayout();
  EXPECT_FLOAT_EQ(layout.xs, layout.plotLeft) << "the start handle is drawn at the plot's edge";
  EXPECT_LT(layout.startOverflow, 0.0);
  const float y = layout.bottom - 2.f;
  Over(layout.xe, y);
  ASSERT_EQ(frame.regionGrip, Grip::TrimEnd);
  Down(layout.xe, y);
  Drag(layout.xe - 1.f, y, -1.f, 0.f);
  Up(layout.xe - 1.f, y);
  const double perPixel = SamplesPerPixel();
  EXPECT_NEAR(tool->modifier.SourceStart, -layout.startOverflow * perPixel, 1e-6) << "cut to the visible start";
  EXPECT_NEAR(tool->modifier.DestStart, -48.0 - layout.startOverflow * perPixel, 1e-6);
  // (The cut already ends at the signal's end: only a trim inwards moves it.)
  EXPECT_NEAR(tool->modifier.DestEnd, 432.0 - perPixel, 1e-6) << "then the end trimmed by the movement";
}

// A grabbed trim or stretch handle wears the sampler's orange range arrows
// beside its line; with none grabbed no arrows show.
TEST_F(ToolFramePictureTest, AGrabbedEdgeHandleShowsTheRangeArrows) {
  ToolDevice* tool = ShowTool();
  ASSERT_NE(tool, nullptr);
  ToolFrame& frame = FrameOf(tool);
  // The piece inside the plot: both edges' arrows are clear of its limits.
  tool->modifier.DestStart = 120.0;
  tool->modifier.DestEnd = 360.0;
  tool->onSettingsChanged();
  Draw();
  const VELMOR::ToolRegionLayout layout = frame.CurrentLayout();
  const auto orange = [&](float x, float y) {
    const ikit::igfx::IColor c = g->GetPixelColor(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    return c.R > 230 && c.G > 100 && c.G < 160 && c.B < 40;
  };
  struct Case {
    const char* name;
    Grip grip;
    bool arrows;
  } cases[] = {
      {"trim start", Grip::TrimStart, true},     {"trim end", Grip::TrimEnd, true},
      {"stretch start", Grip::StretchStart, true}, {"stretch end", Grip::StretchEnd, true},
      {"none grabbed", Grip::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With none grabbed the pointer rests far right; the start handle is looked at.
    const IRECT r = layout.HandleRect(c.grip == Grip::None ? Grip::TrimStart : c.grip);
    if (c.grip == Grip::None) Over(layout.xe + 100.f, layout.bottom - 1.f);
    else Over(r.MW(), r.MH());
    ASSERT_EQ(frame.regionGrip, c.grip);
    Draw();
    // Inside each arrow: 1.1 units either side of the handle's line.
    const float u = layout.unit;
    EXPECT_EQ(orange(r.MW() - 1.1f * u, r.MH()), c.arrows);
    EXPECT_EQ(orange(r.MW() + 1.1f * u, r.MH()), c.arrows);
    if (c.arrows) KeepPicture(std::string("tool-grabbed-") + (c.grip == Grip::TrimStart ? "trim" : "edge") + ".png");
  }
}

}  // namespace
}  // namespace enginetest
