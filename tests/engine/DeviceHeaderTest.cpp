// The device header bar through the editor's pointer input, after a draw
// laid its elements out: delete arming, the pin as switch and slider, the
// collapse and band cycles, solo with Shift, power, the body's selection and
// row drag, the oscillogram reset, the layout of effects and child devices,
// the tooltips, and the oscillogram colour's index clamping.
#include "ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

// Simulated clicks, drags and hovers on header elements are checked against the state of the
// devices, their frames and the manager. The source and the splitter sit at the top level, and the
// effect is the source's child, so tests can tell what reaches a subtree from what stays with one
// device. Positions come from the last draw, which is why SetUp ends with one and ClickOn draws
// again after each click. Deletions take effect in OnIdle, so those tests call it before they look
// at the tree. The shared pointers held here keep a device's address valid for comparison after it
// has left the tree.
class DeviceHeaderTest : public ScreenFixture {
 protected:
  // Three top-level devices: a source with an effect below it, a splitter.
  void SetUp() override {
    source = AddSource(manager, "OSC", 1.0, 1.0);
    child = AddEffect(manager, "TOOL", 0.5, source.get());
    splitter = AddSplitter(manager, "MB", {0.3, 0.3, 0.4});
    OpenEditor();
    Draw();
  }
  // Presses and releases on a header element of a device.
  void ClickOn(const ThumpkinDevice& device, int part, const IMouseMod& mod = kLeft) {
    // The centre is looked up at the time of the click, so a layout changed by an earlier click is
    // taken into account.
    const auto [x, y] = CentreOf(device, part);
    Click(x, y, mod);
    Draw();
  }
  bool InTree(const ThumpkinDevice* device) {
    // The rows are brought up to date before the devices are listed, so the search runs on the
    // present tree and not on the one before the last change.
    manager.Table.UpdateVarRects();
    const auto devices = manager.GetListedDevices();
    return std::find(devices.begin(), devices.end(), device) != devices.end();
  }

  std::shared_ptr<SourceDevice> source;
  std::shared_ptr<EffectDevice> child;
  std::shared_ptr<SplitterDevice> splitter;
};

// The armed flag is the whole memory between the two clicks: the first sets it, the second finds
// it set and marks the press as a delete, and the next idle tick removes the device.
TEST_F(DeviceHeaderTest, DeleteTakesTwoClicksAndLeavingTheButtonDisarmsIt) {
  ClickOn(*splitter, DeviceFrame::Delete);
  EXPECT_TRUE(VELMOR::test::FrameOf(*splitter).deleteArmed);
  // An idle tick between the clicks shows that arming by itself does not lead to removal.
  manager.OnIdle();
  EXPECT_TRUE(InTree(splitter.get()));  // armed only

  // Out of the button (still on the header): disarmed; a click arms again.
  const auto [bx, by] = CentreOf(*splitter, DeviceFrame::TypeLabel);
  Over(bx, by);
  EXPECT_FALSE(VELMOR::test::FrameOf(*splitter).deleteArmed);
  ClickOn(*splitter, DeviceFrame::Delete);
  EXPECT_TRUE(VELMOR::test::FrameOf(*splitter).deleteArmed);
  // Onto another device's header: the mouse-out disarms as well.
  const auto [sx, sy] = CentreOf(*source, DeviceFrame::TypeLabel);
  Over(sx, sy);
  EXPECT_FALSE(VELMOR::test::FrameOf(*splitter).deleteArmed);

  // The button was disarmed just before, so both clicks are needed again.
  ClickOn(*splitter, DeviceFrame::Delete);
  ClickOn(*splitter, DeviceFrame::Delete);
  // Read before OnIdle, while the device is still there and the press is waiting to be carried
  // out.
  EXPECT_EQ(VELMOR::test::FrameOf(*splitter).pressedPart, DeviceFrame::PressedDelete);
  manager.OnIdle();
  EXPECT_FALSE(InTree(splitter.get()));
}

// The second press of a double click arrives as its own event, so the sequence is down, up, double
// click, and that event must delete without a further click.
TEST_F(DeviceHeaderTest, ADoubleClickOnDeleteDeletesAtOnce) {
  const auto [x, y] = CentreOf(*source, DeviceFrame::Delete);
  Down(x, y);
  Up(x, y);
  DoubleClick(x, y);
  // The first press armed the button; the double click leaves it disarmed.
  EXPECT_FALSE(VELMOR::test::FrameOf(*source).deleteArmed);
  manager.OnIdle();
  EXPECT_FALSE(InTree(source.get()));
  EXPECT_FALSE(InTree(child.get()));  // with everything below it
}

// Press, drag and release share one button, so the release has to tell a click, which toggles the
// pin, from the end of a drag, which must leave it set.
TEST_F(DeviceHeaderTest, APinClickTogglesAndAPinDragSetsThePinnedWeight) {
  ClickOn(*source, DeviceFrame::Pin);
  EXPECT_TRUE(source->IsPinned);
  ClickOn(*source, DeviceFrame::Pin);
  EXPECT_FALSE(source->IsPinned);

  // Each pixel up raises the weight by 0.01 and pins; the release keeps the pin.
  const auto [x, y] = CentreOf(*source, DeviceFrame::Pin);
  Down(x, y);
  // The last two arguments are the movement since the previous event. Up is negative y, so -10
  // raises the weight from 0.5 to 0.6, and the next -5 brings it to 0.65.
  Drag(x, y - 10.f, 0.f, -10.f);
  EXPECT_NEAR(source->viewState.DeviceInactiveWeight, 0.6f, 1e-5f);
  EXPECT_TRUE(source->IsPinned);
  Drag(x, y - 15.f, 0.f, -5.f);
  EXPECT_NEAR(source->viewState.DeviceInactiveWeight, 0.65f, 1e-5f);
  // The new weight reaches the controls while the button is still held, not just at the release.
  EXPECT_NEAR(VELMOR::test::FrameOf(*source).controlsOpacity, 0.65f, 1e-5f);
  Up(x, y - 15.f);
  EXPECT_TRUE(source->IsPinned);
  EXPECT_FALSE(manager.Table.Dragging);  // the row did not move

  struct Case {
    const char* name;
    float dy;
    float expected;
  };
  // The weight is held between 0.1 and 0.9: 1000 pixels up would add 10 to 0.65 but stops at 0.9,
  // and the same way down stops at 0.1.
  for (const Case& c : {Case{"far up", -1000.f, 0.9f}, Case{"far down", 1000.f, 0.1f}}) {
    SCOPED_TRACE(c.name);
    Down(x, y);
    Drag(x, y + c.dy, 0.f, c.dy);
    Up(x, y + c.dy);
    EXPECT_FLOAT_EQ(source->viewState.DeviceInactiveWeight, c.expected);
  }
}

// The state runs 0, 1, 2 and back to 0. State 1 shrinks the child's row to its collapsed weight,
// state 2 hides it, and state 0 shows it at full length.
TEST_F(DeviceHeaderTest, ThreePressesOnChildrenCycleTheCollapseStateBack) {
  const auto childRow = manager.GetVariableByDevice(child.get());
  const int expected[] = {1, 2, 0};
  for (int state : expected) {
    ClickOn(*source, DeviceFrame::Children);
    EXPECT_EQ(source->viewState.DeviceIsCollapsed, state);
    EXPECT_EQ(childRow->Hidden, state == 2);
    // In state 2 the length is back at 1.0, so hiding rests on the Hidden flag and not on a zero
    // length.
    EXPECT_DOUBLE_EQ(childRow->Length, state == 1 ? child->viewState.collapsedRowWeight : 1.0);
  }
  EXPECT_TRUE(source->interacted);
  // A double click steps once more.
  const auto [x, y] = CentreOf(*source, DeviceFrame::Children);
  // The cycle has just returned to 0, so one more step gives 1; the double click counts as a
  // single press.
  DoubleClick(x, y);
  EXPECT_EQ(source->viewState.DeviceIsCollapsed, 1);
}

// The first click gives Mid, so the cycle starts from Low, and the fourth click shows it wrapping
// past High.
TEST_F(DeviceHeaderTest, TheSplittersIconCyclesItsBandsAndOtherIconsSelect) {
  const auto row = manager.GetVariableByDevice(splitter.get());
  const char* expected[] = {"Mid", "High", "Low", "Mid"};
  for (const char* band : expected) {
    ClickOn(*splitter, DeviceFrame::Icon);
    EXPECT_EQ(row->ActiveChain.lock()->Name, band);
  }
  // The band click leaves no pressed part behind, so it is not taken for a press on the body.
  EXPECT_EQ(VELMOR::test::FrameOf(*splitter).pressedPart, DeviceFrame::PressedNone);

  // With the splitter selected beforehand, the change to the source can only come from the click
  // on its icon.
  manager.SelectDevice(splitter.get(), false);
  Draw();
  ClickOn(*source, DeviceFrame::Icon);
  EXPECT_EQ(manager.GetSelectedDevice(), source.get());
  // An icon without bands acts as part of the body.
  EXPECT_EQ(VELMOR::test::FrameOf(*source).pressedPart, DeviceFrame::PressedBody);
}

TEST_F(DeviceHeaderTest, SoloAppliesToTheSubtreeAndShiftSolosAlone) {
  ClickOn(*source, DeviceFrame::Solo);
  EXPECT_TRUE(source->DeviceIsSolo);
  EXPECT_TRUE(child->DeviceIsSolo);
  EXPECT_TRUE(manager.Chain.SoloActive);
  // A plain click adds to the solos that are already set: the source stays soloed beside the
  // splitter.
  ClickOn(*splitter, DeviceFrame::Solo);
  EXPECT_TRUE(splitter->DeviceIsSolo);
  EXPECT_TRUE(source->DeviceIsSolo);

  // Shift clears every solo first: the device ends soloed alone.
  ClickOn(*splitter, DeviceFrame::Solo, kShiftLeft);
  EXPECT_TRUE(splitter->DeviceIsSolo);
  EXPECT_FALSE(source->DeviceIsSolo);
  EXPECT_FALSE(child->DeviceIsSolo);
  EXPECT_TRUE(manager.Chain.SoloActive);
  EXPECT_TRUE(splitter->interacted);
  // This was the last solo, so the chain's flag goes off with it.
  ClickOn(*splitter, DeviceFrame::Solo);
  EXPECT_FALSE(splitter->DeviceIsSolo);
  EXPECT_FALSE(manager.Chain.SoloActive);
}

TEST_F(DeviceHeaderTest, PowerSwitchesTheDeviceAndAsksForARender) {
  // Cleared by hand so that the flag seen after the click was set by the click.
  source->needsUpdate = false;
  ClickOn(*source, DeviceFrame::Power);
  EXPECT_FALSE(source->DeviceIsOn);
  EXPECT_TRUE(source->needsUpdate);
  EXPECT_TRUE(source->interacted);
  // The child is not switched itself; it learns of the change through its parent's state.
  EXPECT_FALSE(child->ParentsAreOn());
  ClickOn(*source, DeviceFrame::Power);
  EXPECT_TRUE(source->DeviceIsOn);
  EXPECT_TRUE(child->ParentsAreOn());
}

// The part under the initial press decides whether the following movement drags the row, so the
// same 30 pixels to the left move it from the type label but not from power or the oscillogram.
TEST_F(DeviceHeaderTest, OnlyADragFromTheBodyMovesTheRow) {
  struct Case {
    const char* name;
    int part;
    bool moves;
  };
  for (const Case& c : {Case{"body", DeviceFrame::TypeLabel, true}, Case{"power", DeviceFrame::Power, false},
                        Case{"oscillogram", DeviceFrame::Oscillogram, false}}) {
    SCOPED_TRACE(c.name);
    Draw();
    const auto [x, y] = CentreOf(*splitter, c.part);
    Down(x, y);
    Drag(x - 30.f, y, -30.f, 0.f);
    EXPECT_EQ(manager.Table.Dragging, c.moves);
    Up(x - 30.f, y);
    // The drag state is cleared by hand, so the next case starts with neither a drag running nor a
    // drop waiting.
    manager.Table.Dragging = false;
    manager.Table.DropPending = false;
    // The power case switches the splitter off with its press; this turns it on again.
    if (!splitter->DeviceIsOn) ClickOn(*splitter, DeviceFrame::Power);
  }
}

// All settings are moved away from their reset values first, so each one shows whether it was
// reset or kept. The single click comes before the double click, as it would from a real pointer,
// and its own effect must not survive the reset.
TEST_F(DeviceHeaderTest, ADoubleClickOnTheOscillogramResetsItButKeepsWeightAndColour) {
  source->oscillogramAdjuster.IsOn = true;
  source->oscillogramAdjuster.ModeA = true;
  source->oscillogramAdjuster.OnWeight = 0.4f;
  source->OSCColorIndex = 3;
  source->views.list.push_back({source->DeviceID, "x"});
  const auto [x, y] = CentreOf(*source, DeviceFrame::Oscillogram);
  Click(x, y);
  DoubleClick(x, y);
  EXPECT_FALSE(source->oscillogramAdjuster.IsOn);
  EXPECT_FALSE(source->oscillogramAdjuster.ModeA);
  // The drawing style is the inverse of ModeA: with ModeA off, the outline is drawn.
  EXPECT_TRUE(VELMOR::test::FrameOf(*source).oscillogram.OutlineMode);  // stroked
  EXPECT_TRUE(VELMOR::test::FrameOf(*source).deviceDraw.Hidden);
  EXPECT_FLOAT_EQ(source->oscillogramAdjuster.OnWeight, 0.4f);
  EXPECT_EQ(source->OSCColorIndex, 3);
  EXPECT_TRUE(source->views.list.empty());
}

// An effect's header starts 5 percent of its row height below the row's top, 3 pixels in a row of
// 60, while a source's starts at the top.
TEST_F(DeviceHeaderTest, EffectsSitLowerAndChildrenUseTheUpperBand) {
  const auto sourceRow = manager.GetVariableByDevice(source.get());
  const auto childRow = manager.GetVariableByDevice(child.get());
  EXPECT_FLOAT_EQ(VELMOR::test::FrameOf(*source).headerRects[DeviceFrame::Row].T, sourceRow->Rect.T);
  EXPECT_NEAR(VELMOR::test::FrameOf(*child).headerRects[DeviceFrame::Row].T - childRow->Rect.T,
              0.05f * childRow->Rect.H(), 1e-3f);

  const IRECT upper = VELMOR::test::FrameOf(*child).headerRects[DeviceFrame::UpperBand];
  const IRECT lower = VELMOR::test::FrameOf(*child).headerRects[DeviceFrame::LowerBand];
  const IRECT inner = VELMOR::test::FrameOf(*child).headerRects[DeviceFrame::Inner];
  // The lower band takes 30 percent of the inner height.
  EXPECT_NEAR(lower.H(), 0.3f * inner.H(), 1e-3f);
  for (int part : {DeviceFrame::Children, DeviceFrame::Solo, DeviceFrame::Delete}) {
    SCOPED_TRACE(part);
    const IRECT r = VELMOR::test::FrameOf(*child).headerRects[static_cast<size_t>(part)];
    EXPECT_GE(r.T, upper.T - 1e-3f);
    EXPECT_LE(r.B, upper.B + 1e-3f);
  }
  const IRECT pin = VELMOR::test::FrameOf(*child).headerRects[DeviceFrame::Pin];
  const IRECT oscillogram = VELMOR::test::FrameOf(*child).headerRects[DeviceFrame::Oscillogram];
  EXPECT_FLOAT_EQ(pin.T, lower.T);
  EXPECT_FLOAT_EQ(pin.B, lower.B);
  // Pin and oscillogram share the lower band side by side, and their widths add up to all of it.
  EXPECT_NEAR(pin.W() + oscillogram.W(), lower.W(), 1e-3f);
  // A top-level device keeps pin and oscillogram in the lower band's bottom half.
  const IRECT topLower = VELMOR::test::FrameOf(*source).headerRects[DeviceFrame::LowerBand];
  EXPECT_NEAR(VELMOR::test::FrameOf(*source).headerRects[DeviceFrame::Pin].T, topLower.MH(), 1e-3f);
}

// The tooltip is set by the pointer movement itself, so no draw is needed between hovering and
// reading it. The region must match the element's own rectangle, not the whole header.
TEST_F(DeviceHeaderTest, EveryElementPointsTheTooltipAtItselfWithItsText) {
  struct Case {
    int part;
    const char* text;
  };
  const Case cases[] = {
      {DeviceFrame::TypeLabel, "Device Type"},
      {DeviceFrame::Power, "Turns the device on or off"},
      {DeviceFrame::Solo, "Turns device solo on or off"},
      {DeviceFrame::Delete, "Deletes the device on double-click"},
      {DeviceFrame::Pin, "Pins the controls of this device (controls will be visible when another device is "
                            "selected)"},
      {DeviceFrame::Oscillogram,
       "Device Oscillogram Settings:<br>- Click the circle/lamp: Turns the device oscillogram on or off<br>- Click "
       "the wave/line: Switches between stroked and filled drawing<br>- Drag the wave/line: Adjusts the "
       "oscillogram transparency<br>- Double-click: Resets the oscillogram settings for this device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto [x, y] = CentreOf(*splitter, c.part);
    Over(x, y);
    EXPECT_EQ(hub.Tips->Text, c.text);
    EXPECT_EQ(hub.Tips->Region, VELMOR::test::FrameOf(*splitter).headerRects[static_cast<size_t>(c.part)]);
  }
  EXPECT_EQ(VELMOR::test::FrameOf(*source).copyButton.ToolTip,
            "Copy Device<br>(Copies this Device including it's Sub-Devices to the Clipboard)");
  EXPECT_EQ(VELMOR::test::FrameOf(*source).pasteButton.ToolTip,
            "Paste Device<br>(Replaces this Device with the Device in Clipboard)");
}

// There are five options, 0 to 4, so 7 falls back to 4 and -1 to 0. Clamping happens when the
// colour is looked up, and the stored index keeps its value.
TEST_F(DeviceHeaderTest, TheOscillogramColourClampsItsIndexIntoTheOptions) {
  struct Case {
    int index;
    size_t option;
  };
  for (const Case& c : {Case{7, 4}, Case{-1, 0}, Case{2, 2}}) {
    SCOPED_TRACE(c.index);
    source->OSCColorIndex = c.index;
    VELMOR::test::FrameOf(*source).ApplyOscillogramColor();
    EXPECT_EQ(source->OSCColorIndex, c.index);  // left as it is
    const ikit::igfx::IPattern wave = VELMOR::test::FrameOf(*source).oscillogram.WaveColor.GetPattern();
    const ikit::igfx::IPattern option = VELMOR::test::FrameOf(*source).colorOptions[c.option].GetPattern();
    // Checked with an assertion that ends the test, since the lines below read stops 0 to 2.
    ASSERT_EQ(wave.NStops(), 3);
    EXPECT_EQ(wave.GetStop(0).mColor, option.GetStop(0).mColor);
    EXPECT_EQ(wave.GetStop(1).mColor, option.GetStop(1).mColor);
    // The wave's gradient is symmetric: the option's first colour stands at both ends and its
    // second in the middle, at offset 0.5.
    EXPECT_EQ(wave.GetStop(2).mColor, option.GetStop(0).mColor);
    EXPECT_FLOAT_EQ(wave.GetStop(1).mOffset, 0.5f);
  }
}

}  // namespace
}  // namespace enginetest
