// A device's frame: the colour popup (when it shows, what a pick changes),
// the controls' opacities, the drawing area in the view port, the layout of
// the controls panel, and the delete-all menu of the device table.
#include <vector>

#include "ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

// A frame that records the opacities its own planes receive.
class OpacityFrame : public VELMOR::DeviceFrame {
 public:
  using DeviceFrame::DeviceFrame;
  // The value is recorded and not passed on to the base class, so a test reads exactly what the
  // frame was sent, in order, with the latest at the back.
  void SetOpacity(float opacity) override { seen.push_back(opacity); }
  std::vector<float> seen;
};

// An effect with that frame.
class OpacityProbe : public EffectDevice {
 public:
  // Valid once the device is in the tree, because the factory given to AddToTree is what creates
  // the OpacityFrame this cast expects.
  OpacityFrame& Probe() { return *dynamic_cast<OpacityFrame*>(FrameHooks()); }
};

// The fixture puts two devices at the top level: the probe under test and a plain source that can
// take the selection away from it. The CommitState hook counts undo commits, and the header
// positions the tests click on come from the draw at the end of SetUp.
class DeviceFrameTest : public ScreenFixture {
 protected:
  void SetUp() override {
    probe = std::make_shared<OpacityProbe>();
    probe->Build(manager, "PROBE", ThumpkinDevice::Tool, 0.5);
    AddToTree(manager, probe, nullptr, [](ThumpkinDevice& device, DeviceManager& in) {
      return std::make_unique<OpacityFrame>(device, in);
    });
    other = AddSource(manager, "OSC", 1.0, 1.0);
    // Hooked after both devices are in the tree, so adding them cannot raise the count the tests
    // start from.
    manager.Links.CommitState = [this] { ++commits; };
    OpenEditor();
    Draw();
  }
  // Shows the popup under the probe's header; the centre of option i.
  std::pair<float, float> OpenPopupAt(int option) {
    // Hovering the oscillogram element is what brings the popup up; its rectangle is read after
    // the following draw.
    const auto [x, y] = CentreOf(*probe, DeviceFrame::Oscillogram);
    Over(x, y);
    Draw();
    const IRECT r = VELMOR::test::FrameOf(*probe).colorPopup.Rect();
    // The popup is split into five equal options, so option 3 has its centre at 3.5 / 5 = 0.7 of
    // the width.
    const float w = r.W() / 5.f;
    return {r.L + w * (static_cast<float>(option) + 0.5f), r.MH()};
  }

  std::shared_ptr<OpacityProbe> probe;
  std::shared_ptr<SourceDevice> other;
  int commits = 0;
};

// One pick on a device whose oscillogram is off changes two things, colour and switch, yet makes a
// single commit.
TEST_F(DeviceFrameTest, PickingAColourSwitchesTheOscillogramOnAndCommits) {
  ASSERT_FALSE(probe->oscillogramAdjuster.IsOn);
  const auto [x, y] = OpenPopupAt(3);
  EXPECT_FALSE(VELMOR::test::FrameOf(*probe).colorPopup.IgnoreMouse);
  Click(x, y);
  EXPECT_EQ(probe->OSCColorIndex, 3);
  EXPECT_TRUE(probe->oscillogramAdjuster.IsOn);
  EXPECT_FALSE(VELMOR::test::FrameOf(*probe).deviceDraw.Hidden);
  EXPECT_EQ(commits, 1);

  // The option already chosen, the oscillogram on: only the colour, no undo entry.
  Click(x, y);
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(VELMOR::test::FrameOf(*probe).oscillogram.WaveColor.GetPattern().GetStop(1).mColor,
            VELMOR::test::FrameOf(*probe).colorOptions[3].GetPattern().GetStop(1).mColor);

  // Half a second after the pointer left, the popup neither shows nor picks.
  const IRECT table = manager.Table.Plane.Rect();
  // 200 below the table's bottom edge the pointer is off the header and the popup, and 600 ms is
  // past the half second.
  Over(table.MW(), table.B + 200.f);
  standin::Clock::AdvanceMs(600);
  Draw();
  EXPECT_TRUE(VELMOR::test::FrameOf(*probe).colorPopup.IgnoreMouse);
  // One fifth of the width to the left is the centre of option 2, so a pick that got through would
  // change the index from 3 to 2.
  VELMOR::test::FrameOf(*probe).PickColorOption(x - VELMOR::test::FrameOf(*probe).colorPopup.Rect().W() / 5.f, y);
  EXPECT_EQ(probe->OSCColorIndex, 3);
  // A double click in the popup takes the first option.
  VELMOR::test::FrameOf(*probe).colorPopup.MouseDouble(nullptr, VELMOR::test::FrameOf(*probe).colorPopup.Rect(), x, y,
                                                       kLeft);
  EXPECT_EQ(probe->OSCColorIndex, 0);
}

// Closing takes two steps: a flag asks for it and OnIdle removes the control and clears the flag.
// A control index of zero or more means the popup is attached to the editor, a negative one that
// it is not.
TEST_F(DeviceFrameTest, AClosedPopupLeavesTheEditorOnTheNextIdleTick) {
  OpenPopupAt(0);
  ASSERT_GE(VELMOR::test::FrameOf(*probe).colorPopup.GetControlIndex(), 0);
  VELMOR::test::FrameOf(*probe).colorPopupCloseRequest = true;
  manager.OnIdle();
  EXPECT_LT(VELMOR::test::FrameOf(*probe).colorPopup.GetControlIndex(), 0);
  EXPECT_FALSE(VELMOR::test::FrameOf(*probe).colorPopupCloseRequest);
}

// The opacity the frame keeps and the one it sends to the planes are separate values: with the
// main menu open a selected device still has 1 but sends 0.1.
TEST_F(DeviceFrameTest, ControlsShowAtFullOpacitySelectedAndAtTheirWeightPinned) {
  struct Case {
    const char* name;
    bool selected;
    bool pinned;
    bool menuOpen;
    float opacity;  // the controls opacity
    float applied;  // what the device's planes receive
  };
  const Case cases[] = {
      {"selected", true, false, false, 1.f, 1.f},
      {"pinned", false, true, false, 0.5f, 0.5f},
      {"neither", false, false, false, 0.f, 0.f},
      {"selected, main menu open", true, false, true, 1.f, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe->IsPinned = c.pinned;
    manager.Screen.MainMenuOpen = c.menuOpen;
    // The cast gives both branches the common base pointer type, since neither device class
    // converts to the other.
    manager.SelectDevice(c.selected ? static_cast<ThumpkinDevice*>(probe.get()) : other.get(), false);
    // Selecting may already send opacities, so the record is emptied here and what follows comes
    // from HideControls.
    probe->Probe().seen.clear();
    VELMOR::test::FrameOf(*probe).HideControls(!c.selected);
    EXPECT_FLOAT_EQ(VELMOR::test::FrameOf(*probe).controlsOpacity, c.opacity);
    ASSERT_FALSE(probe->Probe().seen.empty());
    EXPECT_FLOAT_EQ(probe->Probe().seen.back(), c.applied);
    // The lane table and the copy button follow the selection alone: in the pinned case the
    // controls show at 0.5 while these two stay hidden.
    EXPECT_EQ(VELMOR::test::FrameOf(*probe).laneTable.Plane.Hidden, !c.selected);
    EXPECT_EQ(VELMOR::test::FrameOf(*probe).copyButton.Hidden, !c.selected);
  }
}

// The first case is the plain rectangle, and each later one changes one aspect of it: limiting
// takes the tighter of two edges, extending the wider, and widening touches left and right but not
// top and bottom.
TEST_F(DeviceFrameTest, TheDrawingAreaFollowsTheViewPortAndTheSplit) {
  VELMOR::DeviceScreen& screen = manager.Screen;
  screen.SplitRect = IRECT(0.f, 100.f, 1200.f, 500.f);
  screen.SplitFraction = 0.25f;  // the split line at y = 200
  screen.View.Rect = IRECT(150.f, 90.f, 1190.f, 480.f);
  screen.View.SplitFraction = 0.5f;  // along y: 285, not used for x
  screen.View.SplitAlongX = true;    // along x: 670
  // Placed 5 beyond the view's right edge of 1190, so the widened case shows which of the two
  // values is used.
  screen.View.SecondLeft = 1195.f;
  // The time axis supplies left and right, the scale supplies top and bottom.
  const IRECT data = time.GetDataRect(true);
  const IRECT range = scale.GetDataRect(true);
  struct Case {
    const char* name;
    bool limitTop, limitBottom, keepHorizontal, noExtension;
    IRECT expected;
  };
  const Case cases[] = {
      {"kept as it is", false, false, true, true, IRECT(data.L, range.T, data.R, range.B)},
      {"limited", true, true, true, true,
       IRECT(data.L, std::max(range.T, 200.f), data.R, std::min(range.B, 480.f))},
      {"extended", false, false, true, false,
       IRECT(data.L, std::min(range.T, 200.f), data.R, std::max(range.B, 480.f))},
      {"widened", false, false, false, true,
       IRECT(std::min(data.L, 670.f), range.T, std::max(data.R, 1195.f), range.B)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VELMOR::test::FrameOf(*probe).GetDrawRect(c.limitTop, c.limitBottom, c.keepHorizontal, c.noExtension),
              c.expected);
  }
}

// Margins and button height scale with the panel's width, not its height. For a panel 200 wide and
// 600 high the table is 180 wide and 600 - 20 - 25 = 555 high, and the copy button is 35 high.
TEST_F(DeviceFrameTest, TheControlsPanelHoldsTheLaneTableAndTheButtonStrip) {
  const IRECT a = manager.Screen.DeviceControls;
  const float w = a.W();
  EXPECT_EQ(VELMOR::test::FrameOf(*probe).controlsBackground.Rect(), a);
  const IRECT table = VELMOR::test::FrameOf(*probe).laneTable.Plane.Rect();
  EXPECT_NEAR(table.W(), 0.9f * w, 1e-3f);
  EXPECT_NEAR(table.MW(), a.MW(), 1e-3f);
  EXPECT_NEAR(table.H(), a.H() - 0.1f * w - 0.125f * w, 1e-3f);
  EXPECT_NEAR(VELMOR::test::FrameOf(*probe).copyButton.Rect().H(), 0.175f * w, 1e-3f);
  EXPECT_FLOAT_EQ(VELMOR::test::FrameOf(*probe).copyButton.Rect().B, a.B);
  EXPECT_FLOAT_EQ(VELMOR::test::FrameOf(*probe).copyButton.Rect().R,
                  VELMOR::test::FrameOf(*probe).pasteButton.Rect().L);
  EXPECT_NEAR(VELMOR::test::FrameOf(*probe).laneTable.UnitLength, 0.9f * hub.Master->GetSizeUnit(1.f), 1e-4f);
  // Each lane's controls fill its table row, and the variable part starts after the label: a row
  // at 10, 100 wide, with a label fraction of 0.4 puts it at 50.
  for (DeviceAutomation* lane : VELMOR::test::FrameOf(*probe).laneRows) {
    const auto row = lane->GetVar();
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->HeightScale, 0.9);
    EXPECT_EQ(lane->controls.Rect(), row->Rect);
    EXPECT_NEAR(lane->variable.Rect().L, row->Rect.L + lane->LabelFraction * row->Rect.W(), 1e-3f);
  }
}

// The same click opens the menu or not depending on its height in the table: 5 above the bottom
// edge does nothing, 5 below the top edge opens it.
TEST_F(DeviceFrameTest, ARightClickHighOnTheTableOffersToDeleteEverything) {
  const IRECT table = manager.Table.Plane.Rect();
  Click(table.R - 5.f, table.B - 5.f, kRight);  // low: no menu
  EXPECT_FALSE(hub.Menu->IsOpen());
  Click(table.R - 5.f, table.T + 5.f, kRight);
  ASSERT_TRUE(hub.Menu->IsOpen());
  ASSERT_EQ(hub.Menu->Current.Points.size(), 1u);
  // The single entry is pressed directly through its handler, and what it leaves behind is a
  // request flag on the manager.
  hub.Menu->Current.Points[0].OnMouseDown(0.f, 0.f, kLeft);
  EXPECT_TRUE(manager.DeleteAllRequested);
}

}  // namespace
}  // namespace enginetest
