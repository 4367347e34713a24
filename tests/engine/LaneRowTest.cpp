// The automation lanes' rows in the controls panel: the mode switch and its
// transitions, the curve editor's opacities (selected, pinned, closed), a
// lane that stays static, the tooltips of switch, value and adjuster, an
// edit of the open curve and the right-button view gestures over it, and the
// hover label.
#include "ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

class LaneRowTest : public ScreenFixture {
 protected:
  void SetUp() override {
    effect = AddEffect(manager, "TOOL", 0.5);
    other = AddSource(manager, "OSC", 1.0, 1.0);
    OpenEditor();
    manager.SelectDevice(effect.get(), false);
    Draw();
  }
  // The middle of a lane row's switch (its left part) and of its right part.
  static std::pair<float, float> SwitchPoint(const DeviceAutomation& lane) {
    const IRECT r = lane.controls.Rect();
    return {static_cast<float>(r.L + 0.5 * lane.LabelFraction * r.W()), r.MH()};
  }
  static std::pair<float, float> RightPoint(const DeviceAutomation& lane) {
    const IRECT r = lane.controls.Rect();
    return {static_cast<float>(r.R - 0.25 * (1.0 - lane.LabelFraction) * r.W()), r.MH()};
  }
  // The curve editor is open: shown, editable, with its nodes.
  static bool Editing(const DeviceAutomation& lane) {
    return !lane.curve.Plane.Hidden && !lane.curve.Plane.IgnoreMouse && lane.curve.NodesVisible;
  }
  void ClickSwitch(DeviceAutomation& lane) {
    const auto [x, y] = SwitchPoint(lane);
    Click(x, y);
    Draw();
  }

  std::shared_ptr<EffectDevice> effect;
  std::shared_ptr<SourceDevice> other;
};

TEST_F(LaneRowTest, TheSwitchOpensTheCurveEditorAndClosesTheOthers) {
  DeviceAutomation& gain = RowOfLane(*effect, effect->gainLane);
  DeviceAutomation& pan = RowOfLane(*effect, effect->panLane);
  pan.lane.UseValue = false;  // an open editor on another lane
  pan.SetActive(true);
  ASSERT_TRUE(Editing(pan));
  manager.AttachOrderRequested = false;

  ClickSwitch(gain);
  EXPECT_FALSE(gain.lane.UseValue);
  EXPECT_TRUE(gain.adjuster.IsOn);
  EXPECT_TRUE(gain.Switched);
  EXPECT_TRUE(Editing(gain));
  EXPECT_FLOAT_EQ(gain.curve.Plane.Opacity, 1.f);
  EXPECT_FLOAT_EQ(VELMOR::test::FrameOf(*effect).controlsOpacity, effect->viewState.DeviceInactiveWeight);
  EXPECT_TRUE(gain.variable.Hidden);
  EXPECT_TRUE(manager.AttachOrderRequested);
  // The other lane closed: shown faintly at its off weight, not editable.
  EXPECT_FALSE(pan.adjuster.IsOn);
  EXPECT_FALSE(pan.curve.NodesVisible);
  EXPECT_TRUE(pan.curve.Plane.IgnoreMouse);
  EXPECT_FALSE(pan.curve.Plane.Hidden);
  EXPECT_NEAR(pan.curve.Plane.Opacity, (0.3f - 0.1f) / 0.9f, 1e-6f);

  ClickSwitch(gain);
  EXPECT_TRUE(gain.lane.UseValue);
  EXPECT_FALSE(gain.adjuster.IsOn);
  EXPECT_TRUE(gain.curve.Plane.Hidden);
  EXPECT_TRUE(gain.curve.Plane.IgnoreMouse);
  EXPECT_FLOAT_EQ(VELMOR::test::FrameOf(*effect).controlsOpacity, 1.f);
  EXPECT_FALSE(gain.variable.Hidden);  // the device is selected
}

TEST_F(LaneRowTest, ClosedCurvesShowByTheirWeights) {
  DeviceAutomation& lane = RowOfLane(*effect, effect->widthLane);
  lane.lane.UseValue = false;
  struct Case {
    const char* name;
    bool selected;
    bool pinned;
    bool on;
    float onWeight;
    float offWeight;
    bool shown;
    float opacity;
  };
  const Case cases[] = {
      {"selected, off weight 0.1", true, false, false, 1.f, 0.1f, false, 0.f},
      {"selected, off weight 1", true, false, false, 1.f, 1.f, true, 1.f},
      {"pinned, open at 1", false, true, true, 1.f, 0.3f, true, 0.5f},
      {"pinned, open at 0.1", false, true, true, 0.1f, 0.3f, true, 0.1f},
      {"pinned, closed at 0.1", false, true, false, 1.f, 0.1f, false, 0.f},
      {"neither, open", false, false, true, 1.f, 0.3f, false, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.SelectDevice(c.selected ? static_cast<ThumpkinDevice*>(effect.get()) : other.get(), false);
    effect->IsPinned = c.pinned;
    effect->viewState.DeviceInactiveWeight = 0.5f;
    lane.adjuster.OnWeight = c.onWeight;
    lane.adjuster.OffWeight = c.offWeight;
    lane.curve.Plane.Hide(false);
    lane.SetActive(c.on);
    if (c.selected) lane.SetActive(false);  // closed on a selected device
    EXPECT_EQ(!lane.curve.Plane.Hidden, c.shown);
    if (c.shown) {
      EXPECT_NEAR(lane.curve.Plane.Opacity, c.opacity, 1e-6f);
    }
    EXPECT_TRUE(lane.curve.Plane.IgnoreMouse);
  }
}

TEST_F(LaneRowTest, AStaticOnlyLaneNeverSwitches) {
  DeviceAutomation& lane = RowOfLane(*effect, effect->mixLane);
  lane.lane.StaticOnly = true;
  hub.Tips->Text = "unchanged";
  ClickSwitch(lane);
  EXPECT_TRUE(lane.lane.UseValue);
  EXPECT_FALSE(lane.Switched);
  EXPECT_EQ(hub.Tips->Text, "unchanged");
  const auto [x, y] = SwitchPoint(lane);
  EXPECT_FALSE(lane.HitTestSwitch(x, y));
}

TEST_F(LaneRowTest, TooltipsOfSwitchValueAndAdjuster) {
  DeviceAutomation& gain = RowOfLane(*effect, effect->gainLane);
  const std::string title = "Device Gain:";
  EXPECT_EQ(gain.StaticToolTip.size(), 176u);
  EXPECT_EQ(gain.AutomationToolTip.size(), 192u);

  const auto [sx, sy] = SwitchPoint(gain);
  Over(sx, sy);
  EXPECT_EQ(hub.Tips->Text, title + "<br>  - Switches to Automation Mode");
  const auto [vx, vy] = RightPoint(gain);
  Over(vx, vy);
  EXPECT_EQ(hub.Tips->Text,
            title + "<br>Static Value:<br>  - Click: Enter a value.<br>  - Left-drag: Adjusts the value.<br>  - "
                    "Right-drag: Fine-adjusts the value.<br>  - CTRL/CMD + Click: Resets to the default value.");
  EXPECT_EQ(hub.Tips->Region, gain.variable.Rect());

  ClickSwitch(gain);  // automation mode: the adjuster lies on the right
  Over(sx, sy);
  EXPECT_EQ(hub.Tips->Text, title + "<br>  - Switches to Static Value Mode");
  Over(vx, vy);
  EXPECT_EQ(hub.Tips->Text,
            title + "<br>Automation Mode:<br>  Lamp:<br>    - Click: Turns automation editing on or off.<br>  "
                    "Automation Icon:<br>    - Drag: Adjusts the automation curve transparency (only works when "
                    "editing is off).");
  EXPECT_EQ(hub.Tips->Region, gain.controls.Rect());
}

TEST_F(LaneRowTest, TheLampOpensAndClosesTheEditor) {
  DeviceAutomation& pan = RowOfLane(*effect, effect->panLane);
  ClickSwitch(pan);
  ASSERT_TRUE(Editing(pan));
  // The lamp is the adjuster's right half, in the row's right part.
  const IRECT r = pan.controls.Rect();
  const float x = r.R - 0.25f * (1.f - static_cast<float>(pan.LabelFraction)) * r.W() / 2.f;
  Click(x, r.MH());
  EXPECT_FALSE(pan.adjuster.IsOn);
  EXPECT_FALSE(Editing(pan));
  Click(x, r.MH());
  EXPECT_TRUE(pan.adjuster.IsOn);
  EXPECT_TRUE(Editing(pan));
}

TEST_F(LaneRowTest, AnEditOfTheOpenCurveReachesTheManagerAndRightDragsMoveTheView) {
  DeviceAutomation& gain = RowOfLane(*effect, effect->gainLane);
  ClickSwitch(gain);
  ASSERT_TRUE(Editing(gain));
  while (manager.GetUserInteracted()) {
  }  // the switch itself was a change

  // A double click on empty space inserts a node: one change, reported once.
  const IRECT r = gain.curve.Plane.Rect();
  const size_t before = gain.curve.Points.size();
  DoubleClick(r.L + 0.4f * r.W(), r.T + 0.2f * r.H());
  EXPECT_EQ(gain.curve.Points.size(), before + 1);
  effect->needsUpdate = false;
  effect->OnIdle();
  EXPECT_TRUE(effect->needsUpdate);  // the curve's change asks for a render
  EXPECT_TRUE(manager.GetUserInteracted());
  EXPECT_FALSE(manager.GetUserInteracted());

  // With the right button the work area scrolls and zooms; the curve keeps its nodes.
  const std::string view = time.GetViewState();
  const float x = r.L + 0.7f * r.W();
  const float y = r.T + 0.8f * r.H();
  Down(x, y, kRight);
  Drag(x - 60.f, y, -60.f, 0.f, kRight);
  Up(x - 60.f, y, kRight);
  EXPECT_NE(time.GetViewState(), view);
  EXPECT_EQ(gain.curve.Points.size(), before + 1);
}

TEST_F(LaneRowTest, TheHoverLabelShowsTheValueAndTheTimeAtThePointer) {
  DeviceAutomation& gain = RowOfLane(*effect, effect->gainLane);  // -30 to 30 dB
  const IRECT r = gain.curve.Plane.Rect();
  ASSERT_GT(r.H(), 0.f);
  struct Case {
    const char* name;
    float y;
    const char* value;
  };
  for (const Case& c : {Case{"top", r.T, " 30.00dB"}, Case{"bottom", r.B, " -30.00dB"},
                        Case{"middle", r.MH(), " 0.00dB"}}) {
    SCOPED_TRACE(c.name);
    const auto tag = gain.MakeHoverTag(VELMOR::Point{time.DataToPixel(0.5), c.y});
    ASSERT_EQ(tag.Rows.size(), 2u);
    EXPECT_EQ(tag.Rows[0].Texts.at(0), c.value);
    // Half of 480 samples at 48 kHz.
    EXPECT_EQ(tag.Rows[1].Texts.at(0), " / 5.00 ms ");
    EXPECT_EQ(tag.Rows[0].SizingTexts.at(0), " -30.00 dB");
  }
}

}  // namespace
}  // namespace enginetest
