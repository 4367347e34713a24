// The device manager on screen: the stacking order of the device panels,
// collapse weights and hidden rows, the table's hover fade, its bounds on
// both chains, the add-device menu from a plus row, attaching and detaching,
// the side panel, and the paste button following the clipboard.
// A device's collapse state decides how the rows below it show; under a
// device whose rows are hidden, every row stays hidden at any depth.
#include <numbers>

#include "ScreenFixture.h"
#include "TextDevices.h"
#include "foundation/Files.h"
#include "platform/win/WinClipboard.h"
#include "tests/support/DeviceFrames.h"
#include "tests/support/WindowClipboard.h"

namespace enginetest {
namespace {

// The manager knows the plug-in's kinds: its add-menu rows and the tags
// its clipboard files are named by.
class ManagerScreenTest : public ScreenFixture {
 protected:
  ManagerScreenTest() { RegisterKnobDevices(manager); }
  int ZOf(const ThumpkinDevice& device) const { return VELMOR::test::FrameOf(device).deviceDraw.GetControlIndex(); }
};

TEST_F(ManagerScreenTest, TheSelectedDeviceIsOnTopThenThePinnedOnesThenTheRest) {
  auto a = AddSource(manager, "A", 1.0, 1.0);
  auto p1 = AddEffect(manager, "P1", 1.0);
  auto b = AddEffect(manager, "B", 1.0);
  auto p2 = AddEffect(manager, "P2", 1.0);
  auto s = AddEffect(manager, "S", 1.0);
  p1->IsPinned = true;
  p2->IsPinned = true;
  OpenEditor();
  manager.SelectDevice(s.get(), false);
  // From the top: S, P1, P2, A, B; all in the work area's place, under the table.
  EXPECT_GT(ZOf(*s), ZOf(*p1));
  EXPECT_GT(ZOf(*p1), ZOf(*p2));
  EXPECT_GT(ZOf(*p2), ZOf(*a));
  EXPECT_GT(ZOf(*a), ZOf(*b));
  // All in the work area's place: above the background, under the table.
  EXPECT_LT(ZOf(*s), manager.Table.Plane.GetControlIndex());
  EXPECT_LT(ZOf(*s), workArea.GetControlIndex());
  EXPECT_GT(ZOf(*b), 0);

  // Selecting another device re-orders at once.
  manager.SelectDevice(b.get(), false);
  EXPECT_GT(ZOf(*b), ZOf(*p1));
  EXPECT_GT(ZOf(*p2), ZOf(*a));
  EXPECT_GT(ZOf(*a), ZOf(*s));
}

TEST_F(ManagerScreenTest, AnOpenCurveEditorLiesAboveEveryDevicePanel) {
  auto a = AddSource(manager, "A", 1.0, 1.0);
  auto s = AddEffect(manager, "S", 1.0);
  OpenEditor();
  manager.SelectDevice(s.get(), false);
  DeviceAutomation& open = RowOfLane(*s, s->gainLane);
  DeviceAutomation& closed = RowOfLane(*a, a->panLane);
  open.lane.UseValue = false;
  closed.lane.UseValue = false;
  open.SetActive(true);
  manager.UpdateAttachOrder();
  const int openZ = open.curve.Plane.GetControlIndex();
  const int closedZ = closed.curve.Plane.GetControlIndex();
  // The open editor: over every device's drawing, under the work area's layer.
  EXPECT_GT(openZ, ZOf(*s));
  EXPECT_GT(openZ, closedZ);
  EXPECT_LT(openZ, workArea.GetControlIndex());
  // A closed curve stays with its device: above its drawing, under the
  // selected device's.
  EXPECT_GT(closedZ, ZOf(*a));
  EXPECT_LT(closedZ, ZOf(*s));

  // Closing the editor brings its curve back among its device's planes.
  open.SetActive(false);
  manager.UpdateAttachOrder();
  EXPECT_GT(open.curve.Plane.GetControlIndex(), ZOf(*s));
  EXPECT_LT(open.curve.Plane.GetControlIndex(), ZOf(*s) + static_cast<int>(s->lanes.size()) + 1);
}

TEST_F(ManagerScreenTest, CollapseStatesSetRowWeightsAndHideWholeSubtrees) {
  auto top = AddSource(manager, "TOP", 1.0, 1.0);
  auto mid = AddEffect(manager, "MID", 1.0, top.get());
  auto low = AddEffect(manager, "LOW", 1.0, mid.get());
  auto leaf = AddEffect(manager, "LEAF", 1.0, low.get());
  mid->viewState.collapsedRowWeight = 0.4f;
  OpenEditor();
  const auto rowOf = [&](const ThumpkinDevice* d) { return manager.GetVariableByDevice(d); };
  // The plus rows of a chain: the placeholders around the device rows.
  const auto plusIn = [&](const ThumpkinDevice* d) { return rowOf(d)->ActiveRows()->front(); };

  top->viewState.DeviceIsCollapsed = 1;
  manager.UpdateHideFromTableStates();
  EXPECT_NEAR(rowOf(mid.get())->Length, 0.4, 1e-6);
  EXPECT_DOUBLE_EQ(rowOf(low.get())->Length, 1.0);  // below MID, which shows its rows in full
  EXPECT_NEAR(plusIn(top.get())->Length, 0.1 * std::numbers::phi * 0.5, 1e-6);
  mid->viewState.DeviceIsCollapsed = 1;
  manager.UpdateHideFromTableStates();
  EXPECT_DOUBLE_EQ(rowOf(low.get())->Length, 0.5);  // its own weight, below a smaller MID
  mid->viewState.DeviceIsCollapsed = 0;
  manager.UpdateHideFromTableStates();
  EXPECT_DOUBLE_EQ(rowOf(top.get())->Length, 1.0);
  for (const ThumpkinDevice* d : std::vector<ThumpkinDevice*>{top.get(), mid.get(), low.get(), leaf.get()})
    EXPECT_FALSE(rowOf(d)->Hidden);

  // Hidden below: everything, at any depth, whatever the devices below say.
  top->viewState.DeviceIsCollapsed = 2;
  manager.UpdateHideFromTableStates();
  for (auto* d : {mid.get(), low.get(), leaf.get()}) {
    SCOPED_TRACE(d->Name());
    EXPECT_TRUE(rowOf(d)->Hidden);
    EXPECT_TRUE(VELMOR::test::FrameOf(*d).colorPopupCloseRequest ||
                VELMOR::test::FrameOf(*d).colorPopup.GetControlIndex() < 0);
  }
  EXPECT_TRUE(plusIn(low.get())->Hidden);
  EXPECT_FALSE(rowOf(top.get())->Hidden);
  manager.Table.UpdateVarRects();
  EXPECT_FLOAT_EQ(rowOf(leaf.get())->Rect.W(), 0.f);

  top->viewState.DeviceIsCollapsed = 0;
  manager.UpdateHideFromTableStates();
  for (auto* d : {mid.get(), low.get(), leaf.get()}) {
    EXPECT_FALSE(rowOf(d)->Hidden);
    EXPECT_DOUBLE_EQ(rowOf(d)->Length, 1.0);
    EXPECT_GE(VELMOR::test::FrameOf(*d).colorPopup.GetControlIndex(), 0);  // open editor: the popups are attached
  }
  EXPECT_NEAR(plusIn(top.get())->Length, 0.1, 1e-6);
}

TEST_F(ManagerScreenTest, TheHoverFadeRisesOverTheTableAndFallsAfterIt) {
  OpenEditor();
  manager.TablePointerOver = true;
  manager.TableHoverFade.Start();
  EXPECT_FLOAT_EQ(manager.GetTableHoverFade(), 0.f);
  standin::Clock::AdvanceMs(100);
  EXPECT_FLOAT_EQ(manager.GetTableHoverFade(), 0.5f);
  standin::Clock::AdvanceMs(150);
  EXPECT_FLOAT_EQ(manager.GetTableHoverFade(), 1.f);

  manager.TablePointerOver = false;
  manager.TableHoverFade.Start();
  EXPECT_FLOAT_EQ(manager.GetTableHoverFade(), 1.f);
  standin::Clock::AdvanceMs(50);
  EXPECT_FLOAT_EQ(manager.GetTableHoverFade(), 0.75f);
  standin::Clock::AdvanceMs(200);
  EXPECT_FLOAT_EQ(manager.GetTableHoverFade(), 0.f);

  // The table's own mouse-over and mouse-out drive it.
  const IRECT table = manager.Table.Plane.Rect();
  Over(table.MW(), table.MH());
  EXPECT_TRUE(manager.TablePointerOver);
  Over(table.MW(), table.B + 40.f);
  EXPECT_FALSE(manager.TablePointerOver);
}

TEST_F(ManagerScreenTest, TheTableLiesRightOfTheSplitAndAboveTheWorkArea) {
  OpenEditor();
  const IRECT r = manager.Table.Plane.Rect();
  const float u = hub.Master->GetSizeUnit(1.f);
  const IRECT c = hub.Master->GetContentRect()->Rect;
  EXPECT_NEAR(r.L, 150.f + 150.f * 0.5f / std::numbers::phi_v<float>, 1e-3f);
  EXPECT_FLOAT_EQ(r.R, 1188.f);
  EXPECT_NEAR(r.T, c.T + 0.2f * u, 1e-3f);
  EXPECT_NEAR(r.B, c.T + 0.22f * c.H() - 0.2f * u, 1e-3f);
  EXPECT_FLOAT_EQ(manager.Table.UnitLength, r.H() * 1.45f);

  // The designer chain keeps the right and bottom edges at 95 % and 90 %.
  manager.Chain.IsDesignerChain = true;
  manager.UpdateBounds();
  const IRECT d = manager.Table.Plane.Rect();
  EXPECT_FLOAT_EQ(d.R, r.R);
  EXPECT_FLOAT_EQ(d.B, r.B);
  EXPECT_NEAR(d.W(), 0.95f * r.W(), 1e-3f);
  EXPECT_NEAR(d.H(), 0.9f * r.H(), 1e-3f);
}

TEST_F(ManagerScreenTest, APlusRowOpensTheAddMenuAndItsRowsDraw) {
  auto a = AddSource(manager, "A", 1.0, 1.0);
  OpenEditor();
  Draw();
  // The plus row behind the device.
  manager.Table.UpdateVarRects();
  const auto plus = manager.GetVariableByDevice(a.get());
  const auto& top = *manager.Table.GetVars();
  const auto behind = std::find(top.begin(), top.end(), plus) + 1;
  ASSERT_NE(behind, top.end());
  ASSERT_TRUE((*behind)->PlusRow);
  const IRECT r = (*behind)->Rect;
  Click(r.MW(), r.MH());
  ASSERT_TRUE(hub.Menu->IsOpen());
  EXPECT_EQ(hub.Menu->Current.Points.size(), 14u);
  EXPECT_FLOAT_EQ(hub.Menu->Current.Anchor.L, r.MW());
  EXPECT_FLOAT_EQ(hub.Menu->Current.Anchor.T, r.MH());
  for (const auto& point : hub.Menu->Current.Points) {
    EXPECT_TRUE(point.CustomDraw);
    EXPECT_TRUE(point.Caption.empty());
  }
  Draw();
  KeepPicture("add-device-menu.png");
}

TEST_F(ManagerScreenTest, DetachTakesEveryPlaneOutAndAttachPutsThemBack) {
  auto a = AddSource(manager, "A", 1.0, 1.0);
  auto b = AddEffect(manager, "B", 1.0);
  OpenEditor();
  EXPECT_EQ(manager.GetSelectedDevice(), a.get());  // the first device
  manager.Detach(g);
  EXPECT_LT(manager.Table.Plane.GetControlIndex(), 0);
  for (auto* d : {static_cast<ThumpkinDevice*>(a.get()), static_cast<ThumpkinDevice*>(b.get())}) {
    EXPECT_LT(VELMOR::test::FrameOf(*d).deviceDraw.GetControlIndex(), 0);
    EXPECT_LT(VELMOR::test::FrameOf(*d).laneTable.Plane.GetControlIndex(), 0);
    EXPECT_LT(VELMOR::test::FrameOf(*d).copyButton.GetControlIndex(), 0);
    for (DeviceAutomation* lane : VELMOR::test::FrameOf(*d).laneRows) EXPECT_LT(lane->controls.GetControlIndex(), 0);
  }
  manager.Attach(g);
  EXPECT_GE(manager.Table.Plane.GetControlIndex(), 0);
  EXPECT_GE(VELMOR::test::FrameOf(*b).laneTable.Plane.GetControlIndex(), 0);
  EXPECT_EQ(manager.GetSelectedDevice(), a.get());
  // The selected device's controls show, the other's are hidden.
  EXPECT_FALSE(VELMOR::test::FrameOf(*a).laneTable.Plane.Hidden);
  EXPECT_TRUE(VELMOR::test::FrameOf(*b).laneTable.Plane.Hidden);
  EXPECT_FLOAT_EQ(VELMOR::test::FrameOf(*a).controlsOpacity, 1.f);
  EXPECT_FLOAT_EQ(VELMOR::test::FrameOf(*b).controlsOpacity, 0.f);
}

TEST_F(ManagerScreenTest, TheSidePanelOpensOverItsLayer) {
  auto a = AddSource(manager, "A", 1.0, 1.0);
  OpenEditor();
  int opened = 0;
  int closed = 0;
  bool synced = false;
  VELMOR::test::FrameOf(*a).onSidePanelOpened = [&] { ++opened; };
  VELMOR::test::FrameOf(*a).onSidePanelClosed = [&] { ++closed; };
  manager.Screen.SyncViewPortRanges = [&](bool open) { synced = open; };
  VELMOR::test::FrameOf(*a).SetSidePanel(true, 3.f);
  EXPECT_TRUE(a->viewState.SidePanelIsOpen);
  EXPECT_FLOAT_EQ(manager.Screen.SidePanelWidth, 3.f);
  EXPECT_TRUE(synced);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(VELMOR::test::FrameOf(*a).sidePanelBackground.GetControlIndex(), sidePanel.GetControlIndex() - 1);
  EXPECT_FLOAT_EQ(VELMOR::test::FrameOf(*a).sidePanelBackground.Rect().R, manager.Screen.SidePanelEdge);
  EXPECT_FLOAT_EQ(VELMOR::test::FrameOf(*a).sidePanelBackground.Rect().T, manager.Table.Plane.Rect().B);
  VELMOR::test::FrameOf(*a).SetSidePanel(false, -1.f);
  EXPECT_FLOAT_EQ(a->viewState.SidePanelWidthPerc, 3.f);
  EXPECT_LT(VELMOR::test::FrameOf(*a).sidePanelBackground.GetControlIndex(), 0);
  EXPECT_EQ(closed, 1);
  manager.Screen.SidePanelBlocked = true;
  VELMOR::test::FrameOf(*a).SetSidePanel(true, -1.f);
  EXPECT_FALSE(a->viewState.SidePanelIsOpen);
}

TEST_F(ManagerScreenTest, ThePasteButtonTakesTheMouseOnlyForTheSameType) {
  testsupport::WindowClipboard windowClipboard;
  standin::win::ResetClipboard();
  VELMOR::ClipboardFile(VELMOR::Path());
  auto tool = AddEffect(manager, "T", 1.0);
  auto osc = AddSource(manager, "O", 1.0, 1.0);
  OpenEditor();
  ASSERT_FALSE(manager.CopyDeviceToClipBoard(tool.get()).empty());
  const auto idleTicks = [&] {
    for (int i = 0; i < 11; ++i) manager.OnIdle();
  };
  manager.SelectDevice(tool.get(), false);
  idleTicks();
  EXPECT_TRUE(VELMOR::test::FrameOf(*tool).pasteButton.Enabled);
  manager.SelectDevice(osc.get(), false);
  idleTicks();
  EXPECT_FALSE(VELMOR::test::FrameOf(*osc).pasteButton.Enabled);
  EXPECT_TRUE(VELMOR::test::FrameOf(*osc).pasteButton.IgnoreMouse);
  standin::win::ResetClipboard();
  VELMOR::ClipboardFile(VELMOR::Path());
}

// Once the fades have run their course, nothing of the tree asks for frames.
TEST_F(ManagerScreenTest, TheTreeSettlesOnceItsFadesEnd) {
  auto a = AddSource(manager, "A", 1.0, 1.0);
  auto b = AddEffect(manager, "B", 1.0, a.get());
  OpenEditor();
  const auto [x, y] = [&] {
    Draw();
    return CentreOf(*a, DeviceFrame::Oscillogram);
  }();
  Over(x, y);  // fades in, opens the colour popup
  Draw();
  Over(x, manager.Table.Plane.Rect().B + 200.f);  // and leaves
  for (int i = 0; i < 4; ++i) {
    standin::Clock::AdvanceMs(400);
    Draw();
  }
  for (int i = 0; i < g->NControls(); ++i) {
    auto* control = dynamic_cast<VELMOR::PlaneGraphics*>(g->GetControl(i));
    if (control == nullptr || control->Owner == &hub.Tips->Plane) continue;  // the tooltip watches every frame
    EXPECT_FALSE(control->IsDirty()) << control->Owner->Name();
  }
}

}  // namespace
}  // namespace enginetest
