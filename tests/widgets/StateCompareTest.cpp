// The compare slots: names and rectangles of the three slots, the look of
// the active and inactive slots, selecting and copying with the owner's
// callbacks, and a picture of the panel.
#include "widgets/StateCompare.h"

#include <vector>

#include "tests/widgets/WidgetTestRig.h"

namespace {

using namespace widgetstest;
using VELMOR::StateCompare;

// Drives a three-slot panel through real clicks. Both callbacks write to one log, so the tests see
// which of them ran, for which slot and in what order.
class StateCompareTest : public WidgetTest {
 protected:
  StateCompareTest() {
    OpenEditor();
    AddBackground();
    const IRECT r(0.f, 0.f, 300.f, 40.f);
    compare.Construct(&hub, "StateCompare", -1, &r);
    compare.OnSelect = [this] { log.push_back("select " + std::to_string(compare.ActiveIndex)); };
    compare.OnCopy = [this](StateCompare::State* s) { log.push_back("copy " + std::to_string(compare.IndexOf(s))); };
    for (auto& slot : compare.Slots) {
      slot->SelectButton.Attach(g);
      slot->CopyButton.Attach(g);
    }
    // The slots take on their active or inactive look while drawing, so one frame has to pass
    // before a test reads rectangles or clicks.
    Frame(*g);
  }
  StateCompare::State& Slot(int i) { return *compare.Slots[size_t(i)]; }
  // Reads the rectangle at the time of the click, because a button's place and size change when
  // its slot becomes active or inactive.
  void ClickButton(VELMOR::Button& b) {
    const IRECT r = b.Rect();
    Click(r.MW(), r.MH());
  }

  StateCompare compare;
  std::vector<std::string> log;
};

TEST_F(StateCompareTest, BuildsThreeNamedSlotsWithAActive) {
  ASSERT_EQ(compare.Slots.size(), 3u);
  EXPECT_EQ(compare.SlotCount, 3);
  EXPECT_EQ(compare.Active, &Slot(0));
  EXPECT_EQ(compare.ActiveIndex, 0);
  EXPECT_EQ(Slot(1).SlotPlane.Name(), "StateCompare:State_B:P_State");
  EXPECT_EQ(Slot(1).SelectButton.Name(), "StateCompare:State_B:B_State");
  EXPECT_EQ(Slot(1).CopyButton.Name(), "StateCompare:State_B:B_Paste");
  EXPECT_EQ(Slot(2).SelectButton.States[0].Text, "C");
  EXPECT_EQ(Slot(2).CopyButton.States[0].Text, "COPY");
  EXPECT_TRUE(Slot(0).SlotPlane.Hidden);
  EXPECT_EQ(Slot(0).SelectButton.ToolTip, "Compare Slots:<br> - Selects this Slot as the<br>   active Slot");
  EXPECT_EQ(Slot(0).CopyButton.ToolTip, "Compare Slots:<br> - Copies the active Slot<br>   into this Slot");
}

TEST_F(StateCompareTest, SlotRectanglesAndTheLookOfActiveAndInactiveSlots) {
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const IRECT slot = Slot(i).SlotPlane.Rect();
    EXPECT_NEAR(slot.W(), 90.f, 1e-3f);
    // Each slot sits in the middle of a column 100 px wide and takes 90 px of it, so slot 0 runs
    // from 5 to 95.
    EXPECT_NEAR(slot.MW(), 50.f + 100.f * i, 1e-3f);
    EXPECT_EQ(slot.H(), 40.f);
  }
  // A, active: the letter covers the slot, with a border, at full weight.
  EXPECT_NEAR(Slot(0).SelectButton.Rect().H(), 40.f, 1e-3f);
  EXPECT_TRUE(Slot(0).SelectButton.States[0].BorderOn);
  EXPECT_EQ(Slot(0).SelectButton.States[0].Blend.mWeight, 1.f);
  EXPECT_TRUE(Slot(0).CopyButton.Hidden);
  // B, inactive: COPY over the top 12, the faint letter over the 28 below.
  EXPECT_NEAR(Slot(1).CopyButton.Rect().H(), 12.f, 1e-3f);
  EXPECT_NEAR(Slot(1).SelectButton.Rect().T, 12.f, 1e-3f);
  EXPECT_NEAR(Slot(1).SelectButton.Rect().H(), 28.f, 1e-3f);
  EXPECT_FALSE(Slot(1).SelectButton.States[0].BorderOn);
  EXPECT_EQ(Slot(1).SelectButton.States[0].Blend.mWeight, 0.2f);
  EXPECT_FALSE(Slot(1).CopyButton.Hidden);
}

TEST_F(StateCompareTest, SelectingASlotMakesItActiveAndRedrawsAllThree) {
  int redraws = 0;
  // The three hooks share one counter, which shows the number of requests but not their source.
  // The check is for at least three because a click may ask for further redraws of its own.
  for (auto& slot : compare.Slots) slot->SelectButton.RedrawHook = [&] { ++redraws; };
  ClickButton(Slot(1).SelectButton);
  EXPECT_EQ(compare.Active, &Slot(1));
  EXPECT_EQ(compare.ActiveIndex, 1);
  EXPECT_GE(redraws, 3);
  EXPECT_EQ(log, std::vector<std::string>{"select 1"});
  // Active changes at once with the click, but the rectangles and Hidden flags follow only when
  // the frame is drawn.
  Frame(*g);  // the new look
  EXPECT_NEAR(Slot(1).SelectButton.Rect().H(), 40.f, 1e-3f);
  EXPECT_NEAR(Slot(0).SelectButton.Rect().H(), 28.f, 1e-3f);
  EXPECT_TRUE(Slot(1).CopyButton.Hidden);
  EXPECT_FALSE(Slot(0).CopyButton.Hidden);

  // Selecting the slot that is already active must run the callback again, so the owner can load
  // its state anew.
  ClickButton(Slot(1).SelectButton);  // the active slot again: reloads
  EXPECT_EQ(log, (std::vector<std::string>{"select 1", "select 1"}));
}

TEST_F(StateCompareTest, CopyGivesASlotTheActiveText) {
  Slot(0).StateText = "<State>A</State>";
  ClickButton(Slot(2).CopyButton);
  EXPECT_EQ(Slot(2).StateText, "<State>A</State>");
  // Copying fills the target slot and leaves the active one as it was. The callback receives the
  // target, hence index 2 in the log.
  EXPECT_EQ(compare.Active, &Slot(0));
  EXPECT_EQ(log, std::vector<std::string>{"copy 2"});
  // A pointer that belongs to no slot gives -1, not a valid index.
  EXPECT_EQ(compare.IndexOf(nullptr), -1);
}

TEST_F(StateCompareTest, Picture) {
  StateCompare big;
  // This panel begins at y = 40, where the fixture's own panel ends, so the click below cannot
  // land on the other one.
  const IRECT r(40.f, 40.f, 400.f, 100.f);
  VELMOR::PlaneStyle style(0.15f, IColor(255, 60, 66, 84));
  style.TextStyle.mFGColor = IColor(255, 255, 255, 255);
  big.Construct(&hub, "Panel", -1, &r, &style);
  for (auto& slot : big.Slots) {
    slot->SelectButton.Attach(g);
    slot->CopyButton.Attach(g);
  }
  // No callbacks are set on this panel, and selecting a slot must work without them.
  ClickButton(big.Slots[1]->SelectButton);
  Frame(*g);
  Frame(*g);  // the look set while drawing shows in the next frame
  KeepWidgetPng(*g, "compare_slots.png");
  EXPECT_EQ(big.ActiveIndex, 1);
}

}  // namespace
