// The automation lanes' rows in the controls panel: the mode switch and its
// transitions, the curve editor's opacities (selected, pinned, closed), a
// lane that stays static, and the tooltips of switch, value and adjuster.
#include "ScreenFixture.h"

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
  void ClickSwitch(DeviceAutomation& lane) {
    const auto [x, y] = SwitchPoint(lane);
    Click(x, y);
    Draw();
  }

  std::shared_ptr<EffectDevice> effect;
  std::shared_ptr<SourceDevice> other;
};

TEST_F(LaneRowTest, TheSwitchOpensTheCurveEditorAndClosesTheOthers) {
  DeviceAutomation& gain = *effect->gainLane;
  DeviceAutomation& pan = *effect->panLane;
  pan.UseValue = false;  // an open editor on another lane
  pan.SetActive(true);
  ASSERT_TRUE(pan.curveView.Editing);
  manager.AttachOrderRequested = false;

  ClickSwitch(gain);
  EXPECT_FALSE(gain.UseValue);
  EXPECT_TRUE(gain.adjuster.IsOn);
  EXPECT_TRUE(gain.Switched);
  EXPECT_TRUE(gain.curveView.Editing);
  EXPECT_TRUE(gain.curveView.Shown);
  EXPECT_TRUE(gain.curveView.TakesMouse);
  EXPECT_FLOAT_EQ(gain.curveView.Opacity, 1.f);
  EXPECT_FLOAT_EQ(effect->controlsOpacity, effect->DeviceInactiveWeight);
  EXPECT_TRUE(gain.variable.Hidden);
  EXPECT_TRUE(manager.AttachOrderRequested);
  // The other lane closed: shown faintly at its off weight, not editable.
  EXPECT_FALSE(pan.adjuster.IsOn);
  EXPECT_FALSE(pan.curveView.Editing);
  EXPECT_FALSE(pan.curveView.TakesMouse);
  EXPECT_NEAR(pan.curveView.Opacity, (0.3f - 0.1f) / 0.9f, 1e-6f);

  ClickSwitch(gain);
  EXPECT_TRUE(gain.UseValue);
  EXPECT_FALSE(gain.adjuster.IsOn);
  EXPECT_FALSE(gain.curveView.Shown);
  EXPECT_FALSE(gain.curveView.TakesMouse);
  EXPECT_FLOAT_EQ(effect->controlsOpacity, 1.f);
  EXPECT_FALSE(gain.variable.Hidden);  // the device is selected
}

TEST_F(LaneRowTest, ClosedCurvesShowByTheirWeights) {
  DeviceAutomation& lane = *effect->widthLane;
  lane.UseValue = false;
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
    effect->DeviceInactiveWeight = 0.5f;
    lane.adjuster.OnWeight = c.onWeight;
    lane.adjuster.OffWeight = c.offWeight;
    lane.curveView.Shown = true;
    lane.SetActive(c.on);
    if (c.selected) lane.SetActive(false);  // closed on a selected device
    EXPECT_EQ(lane.curveView.Shown, c.shown);
    if (c.shown) {
      EXPECT_NEAR(lane.curveView.Opacity, c.opacity, 1e-6f);
    }
    EXPECT_FALSE(lane.curveView.TakesMouse);
  }
}

TEST_F(LaneRowTest, AStaticOnlyLaneNeverSwitches) {
  DeviceAutomation& lane = *effect->mixLane;
  lane.StaticOnly = true;
  hub.Tips->Text = "unchanged";
  ClickSwitch(lane);
  EXPECT_TRUE(lane.UseValue);
  EXPECT_FALSE(lane.Switched);
  EXPECT_EQ(hub.Tips->Text, "unchanged");
  const auto [x, y] = SwitchPoint(lane);
  EXPECT_FALSE(lane.HitTestSwitch(x, y));
}

TEST_F(LaneRowTest, TooltipsOfSwitchValueAndAdjuster) {
  DeviceAutomation& gain = *effect->gainLane;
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
  DeviceAutomation& pan = *effect->panLane;
  ClickSwitch(pan);
  ASSERT_TRUE(pan.curveView.Editing);
  // The lamp is the adjuster's right half, in the row's right part.
  const IRECT r = pan.controls.Rect();
  const float x = r.R - 0.25f * (1.f - static_cast<float>(pan.LabelFraction)) * r.W() / 2.f;
  Click(x, r.MH());
  EXPECT_FALSE(pan.adjuster.IsOn);
  EXPECT_FALSE(pan.curveView.Editing);
  Click(x, r.MH());
  EXPECT_TRUE(pan.adjuster.IsOn);
  EXPECT_TRUE(pan.curveView.Editing);
}

}  // namespace
}  // namespace enginetest
