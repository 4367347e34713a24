// The curve's context menu (which rows for which hover, selection and
// settings; placement; the rows' effects through real clicks and drags) and
// the simplification with its tolerance slider.
#include "tests/curves/CurveEditorRig.h"

#include <cmath>
#include <string>
#include <vector>

#include "widgets/KeyBoard.h"

namespace {

using namespace curveeditortest;

// Checks which rows the curve's context menu offers, where it opens, and what its rows do when
// clicked or dragged, then follows a simplification from start to end. Rows carry no name to look
// up, so the tests know them by the tooltip they set when drawn under the pointer; these strings
// must match the editor's texts exactly. A simplification starts by taking samples, previews
// through the idle step as its slider moves, and is committed by a press outside the slider.
// Taking the slider off the screen is also left to the idle step.
const std::string kSmoothTip = "Mouse up/down drag smoothes<br>the currently selected node,<br>or multiple selected nodes";
const std::string kKeySnapTip = "Snaps the currently selected Nodes<br> to the nearest Key";
const std::string kSimplifyTip = "Simplify curve with a tolerance slider<br>(applies to all points if none selected)";
const std::string kScaleTip = "Switches between log and<br>linear scale";
const std::string kSelectAllTip = "Selects all Nodes (CTRL/CMD + A)";
const std::string kDeselectTip = "Deselect currently<br>selected Nodes";

class CurveMenuTest : public CurveEditorTest
{
protected:
  // Each row's tooltip, as its draw callback sets it with the pointer on it.
  std::vector<std::string> RowTips(const ContextMenu::Menu& menu)
  {
    std::vector<std::string> tips;
    const IRECT& a = menu.Anchor;
    // The menu passed in has not been opened, so its rows are not laid out yet. Dividing the
    // anchor evenly stands in for their rectangles.
    const float rowHeight = a.H() / static_cast<float>(menu.Points.size());
    DrawInFrame(*g, [&](IGfx& gg) {
      for (size_t i = 0; i < menu.Points.size(); ++i) {
        const IRECT row(a.L, a.T + rowHeight * static_cast<float>(i), a.R, a.T + rowHeight * static_cast<float>(i + 1));
        g->pointerX = row.MW();
        g->pointerY = row.MH();
        // Cleared before each row, so that a row that sets no tooltip gives an empty string and
        // not the text of the row before.
        hub.Tips->Text.clear();
        menu.Points[i].DrawFunc(gg, row, menu.Points[i].Blend);
        tips.push_back(hub.Tips->Text);
      }
    });
    return tips;
  }
  // A right click at (x, y), then a move that lets the menu take the mouse
  // and a frame that lays its rows out.
  void OpenMenuAt(float x, float y)
  {
    Press(x, y, kRight);
    Release(x, y);
    // Far enough for the menu to take the mouse: about 8.5 units, where a move of 2 is too little
    // and one of 5 is enough.
    Move(x + 6.f, y + 6.f);
    FullFrame();
  }
  // Needs a menu that a frame has laid out, since it points at the rows' own rectangles. The
  // result points into the open menu's list, so callers copy the rectangle before a click that may
  // close the menu. Null means no such row.
  const ContextMenu::MenuPoint* Row(const std::string& tip)
  {
    for (const ContextMenu::MenuPoint& row : hub.Menu->Current.Points) {
      hub.Tips->Text.clear();
      DrawInFrame(*g, [&](IGfx& gg) {
        g->pointerX = row.Rect.MW();
        g->pointerY = row.Rect.MH();
        row.DrawFunc(gg, row.Rect, row.Blend);
      });
      if (hub.Tips->Text == tip) return &row;
    }
    return nullptr;
  }
  // Twelve points on one period of a sine, the ends fixed in x.
  void SineNodes()
  {
    chain.Points.clear();
    // Goes with the clear above: the chain also refers to nodes by raw pointer, for example in its
    // selection, and those must not outlive the nodes.
    chain.ForgetAllPoints();
    for (int i = 0; i < 12; ++i) {
      // Divided by 11 and not 12, so that the last point lands exactly on 1.0.
      const double x = i / 11.0;
      // Both ends are fixed in x and may not be deleted, like the ends that ResetPoints builds.
      const bool end = i == 0 || i == 11;
      chain.Points.push_back(
        std::make_shared<SplinePoint>(x, 0.5 + 0.4 * std::sin(6.283185307 * x), 0.5, 0.5, end, false, !end));
    }
    chain.OrderPoints(false);
    // Building the curve must not look like an edit, as later checks read these flags.
    chain.EditCommitted = chain.Changed = false;
  }
};

TEST_F(CurveMenuTest, RowsFollowHoverSelectionAndSettings)
{
  VELMOR::KeyBoard keyboard;
  keyboard.SetKeys(12, 60.0);
  const struct
  {
    const char* name;
    bool hover, keyboard, switchable, undeletableInner;
    std::vector<std::string> tips;
  } rows[] = {
    {"nothing to act on", false, false, false, true, {kSelectAllTip, kDeselectTip}},
    {"plain curve", false, false, false, false, {kSimplifyTip, kSelectAllTip, kDeselectTip}},
    {"hovered node", true, false, false, false, {kSmoothTip, kSimplifyTip, kSelectAllTip, kDeselectTip}},
    {"hovered node and keyboard", true, true, false, false,
     {kSmoothTip, kKeySnapTip, kSimplifyTip, kSelectAllTip, kDeselectTip}},
    {"switchable scale", false, false, true, false, {kSimplifyTip, kScaleTip, kSelectAllTip, kDeselectTip}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FourNodes();
    // One inner point that may not be deleted is enough to remove the simplify row, although P(1)
    // could still go.
    P(2)->deleteable = !row.undeletableInner;
    chain.KeyBoard = row.keyboard ? &keyboard : nullptr;
    chain.LogScaleSwitchable = row.switchable;
    // Set after FourNodes has replaced the nodes. The hover alone brings the smoothing row,
    // without a selection.
    chain.Hovered = row.hover ? P(1) : nullptr;
    EXPECT_EQ(RowTips(chain.GetContextMenu(500.f, 200.f)), row.tips);
  }
  // With smoothing forbidden, even a hovered node brings no smoothing row.
  chain.SmoothingAllowed = false;
  chain.Hovered = P(1);
  chain.KeyBoard = nullptr;
  chain.LogScaleSwitchable = false;
  EXPECT_EQ(RowTips(chain.GetContextMenu(500.f, 200.f)), (std::vector<std::string>{kSimplifyTip, kSelectAllTip, kDeselectTip}));
}

TEST_F(CurveMenuTest, MenuOpensBesideThePointerInsideThePlane)
{
  FourNodes();
  const float u = chain.SizeUnit();
  const ContextMenu::Menu middle = chain.GetContextMenu(500.f, 200.f);
  EXPECT_NEAR(middle.Anchor.L, 500.f + 0.6f * u, 1e-3f);
  // Half of a row's height of 1.5 units above the pointer, so the first row is centred on it
  // vertically.
  EXPECT_NEAR(middle.Anchor.T, 200.f - 0.75f * u, 1e-3f);
  EXPECT_NEAR(middle.Anchor.W(), 3.f * u, 1e-3f);
  // Three rows of 1.5 units: simplify, select all and deselect.
  EXPECT_NEAR(middle.Anchor.H(), 3.f * 1.5f * u, 1e-3f);
  // Five units from the right edge and two from the bottom, so the menu cannot open to the right
  // of the pointer. It has to be moved inside the view, not made narrower.
  const ContextMenu::Menu corner = chain.GetContextMenu(1095.f, 398.f);
  EXPECT_TRUE(chain.ViewRect().Contains(corner.Anchor));
  EXPECT_NEAR(corner.Anchor.W(), 3.f * u, 1e-3f);
}

TEST_F(CurveMenuTest, RightClickOpensTheMenuAndARightDragDoesNot)
{
  FourNodes();
  // Dragging with the right button is a gesture of its own, so its release must not count as a
  // click.
  DragFromTo(500.f, 200.f, 560.f, 260.f, 4, kRight);
  Release(560.f, 260.f);
  EXPECT_FALSE(hub.Menu->IsOpen());

  Press(500.f, 200.f, kRight);
  Release(500.f, 200.f);
  EXPECT_TRUE(hub.Menu->IsOpen());
  EXPECT_TRUE(chain.MenuOpen);
  EXPECT_TRUE(hub.Menu->Plane.IgnoreMouse);  // not until the pointer moves
  Move(502.f, 201.f);
  // The pointer is about 2.2 units from the click here and 5 in the next move; the menu takes the
  // mouse somewhere between the two.
  EXPECT_TRUE(hub.Menu->Plane.IgnoreMouse);
  Move(505.f, 201.f);
  EXPECT_FALSE(hub.Menu->Plane.IgnoreMouse);

  chain.MenuEnabled = false;
  // Closed from outside the curve, which must still hear of it and reset its own MenuOpen.
  hub.Menu->Close(-100.f, -100.f);
  EXPECT_FALSE(chain.MenuOpen);
  Press(500.f, 200.f, kRight);
  Release(500.f, 200.f);
  EXPECT_FALSE(hub.Menu->IsOpen());
}

TEST_F(CurveMenuTest, ScaleRowSwitchesAndTheClosingMenuReportsIt)
{
  FourNodes();
  chain.LogScaleSwitchable = true;
  OpenMenuAt(500.f, 200.f);
  const ContextMenu::MenuPoint* scale = Row(kScaleTip);
  ASSERT_NE(scale, nullptr);
  // A copy, because the click closes the menu and the pointer to the row may not survive that.
  const IRECT rect = scale->Rect;
  Press(rect.MW(), rect.MH());
  Release(rect.MW(), rect.MH());
  EXPECT_TRUE(chain.LogScale);
  EXPECT_TRUE(chain.EditCommitted);
  EXPECT_TRUE(chain.Changed);  // from the close
  EXPECT_FALSE(hub.Menu->IsOpen());
  EXPECT_FALSE(chain.MenuOpen);
}

TEST_F(CurveMenuTest, PressBeforeTheMenuTakesTheMouseStillReachesIt)
{
  FourNodes();
  Press(500.f, 200.f, kRight);
  Release(500.f, 200.f);
  // Lays the rows out without moving the pointer, so the menu still ignores the mouse when the
  // press comes.
  FullFrame();
  ASSERT_TRUE(hub.Menu->Plane.IgnoreMouse);
  const IRECT selectAll = hub.Menu->Current.Points[1].Rect;  // simplify, select all, deselect
  Press(selectAll.MW(), selectAll.MH());
  Release(selectAll.MW(), selectAll.MH());
  EXPECT_EQ(chain.Selection.size(), 4u);
  EXPECT_FALSE(hub.Menu->IsOpen());
}

TEST_F(CurveMenuTest, SmoothingRowDragsSmoothnessAndCommitsOnRelease)
{
  FourNodes();
  // The node must be hovered before the menu opens, or there would be no smoothing row to drag.
  Move(400.f, 160.f);
  OpenMenuAt(400.f, 160.f);
  const ContextMenu::MenuPoint* smooth = Row(kSmoothTip);
  ASSERT_NE(smooth, nullptr);
  EXPECT_TRUE(smooth->HideWhileHeld);
  const IRECT rect = smooth->Rect;
  DragFromTo(rect.MW(), rect.MH(), rect.MW(), rect.MH() + 50.f, 5);
  // A held row keeps the menu open. The node changes during the drag, while the commit and the
  // closing wait for the release.
  EXPECT_TRUE(hub.Menu->IsOpen());
  EXPECT_TRUE(chain.SmoothingDrag);
  EXPECT_NEAR(P(1)->smooth, 0.05, 1e-6);  // the drag's delta / 1000
  EXPECT_FALSE(chain.EditCommitted);
  Release(rect.MW(), rect.MH() + 50.f);
  EXPECT_TRUE(chain.EditCommitted);
  EXPECT_FALSE(chain.SmoothingDrag);
  EXPECT_FALSE(hub.Menu->IsOpen());
}

TEST_F(CurveMenuTest, SimplifyingTheWholeCurveAtTheDefaultTolerance)
{
  SineNodes();
  std::vector<double> before;
  // Sampled before the points are replaced, in the same order as the loop that compares them
  // below.
  for (double x : {0.1, 0.3, 0.5, 0.7, 0.9}) before.push_back(chain.GetValueAt(x, &chain.Points, true));
  g->pointerX = 600.f;
  g->pointerY = 200.f;
  chain.StartSimplify();
  ASSERT_TRUE(chain.Simplify.Active);
  EXPECT_EQ(chain.Selection.size(), 12u);  // nothing was selected: all of it
  EXPECT_EQ(chain.Simplify.Samples.size(), 23u);
  EXPECT_TRUE(chain.ViewRect().Contains(chain.Simplify.SliderRect));
  EXPECT_NE(chain.Slider.Control, nullptr);
  EXPECT_DOUBLE_EQ(chain.Simplify.SliderValue, 0.5);

  Press(150.f, 120.f);  // outside the slider: applies at 50 % and ends
  Release(150.f, 120.f);
  EXPECT_FALSE(chain.Simplify.Active);
  EXPECT_TRUE(chain.EditCommitted);
  // Fewer than the 12 points, yet at least 5, as a full sine period cannot keep its shape on much
  // less.
  EXPECT_LT(chain.Points.size(), 12u);
  EXPECT_GE(chain.Points.size(), 5u);
  EXPECT_TRUE(chain.Selection.empty());
  size_t i = 0;
  for (double x : {0.1, 0.3, 0.5, 0.7, 0.9}) {
    EXPECT_NEAR(chain.GetValueAt(x, &chain.Points, true), before[i++], 0.03) << x;  // the shape stays
  }
  // The press has ended the simplification, but the slider control is still attached until the
  // next idle step.
  EXPECT_NE(chain.Slider.Control, nullptr);
  chain.OnIdle();  // takes the slider off
  EXPECT_EQ(chain.Slider.Control, nullptr);
}

TEST_F(CurveMenuTest, SliderAtFullToleranceLeavesOneSegment)
{
  SineNodes();
  chain.StartSimplify();
  const IRECT slider = chain.Simplify.SliderRect;
  // Ends far beyond the slider's range, so the value must stop at 1.0.
  DragFromTo(slider.MW(), slider.MH(), slider.MW() + 600.f, slider.MH(), 12);
  Release(slider.MW() + 600.f, slider.MH());
  EXPECT_DOUBLE_EQ(chain.Simplify.SliderValue, 1.0);
  // The slider only marks that its value changed. The idle step does the work and clears the mark,
  // so several moves between two steps cost one simplification.
  EXPECT_TRUE(chain.Simplify.ValueChanged);
  chain.OnIdle();
  EXPECT_FALSE(chain.Simplify.ValueChanged);
  ASSERT_EQ(chain.Selection.size(), 2u);  // the stretch's new points: its two ends
  EXPECT_DOUBLE_EQ(chain.Selection[0]->xperc, 0.0);
  EXPECT_DOUBLE_EQ(chain.Selection[1]->xperc, 1.0);
  EXPECT_EQ(chain.Points.size(), 3u);  // and the curve's own first point, kept
  EXPECT_FALSE(chain.EditCommitted);  // a preview until the slider is left
}

TEST_F(CurveMenuTest, AStretchFromTheFirstPointLeavesThePointAfterIt)
{
  SineNodes();
  SplinePoint* after = P(7);
  const double x = after->xperc, y = after->yperc;
  // The selected points mark a stretch and need not be neighbours: those between them, such as
  // P(1) and P(2), are replaced too. P(7) is the first one outside.
  chain.Selection = {P(0), P(3), P(6)};
  chain.StartSimplify();
  // Setting the value and calling ApplySimplify by hand skips the slider and the idle step.
  chain.Simplify.SliderValue = 1.0;
  chain.ApplySimplify();
  EXPECT_EQ(chain.IndexOf(after), 3);  // kept first point, two new ends, then this one
  EXPECT_DOUBLE_EQ(after->xperc, x);
  EXPECT_DOUBLE_EQ(after->yperc, y);
  // The three points before P(7) and the five from P(7) to P(11) make 8.
  const size_t collapsed = chain.Points.size();
  chain.Simplify.SliderValue = 0.3;  // elsewhere and back: the same samples, nothing compounds
  chain.ApplySimplify();
  EXPECT_GT(chain.Points.size(), collapsed);
  chain.Simplify.SliderValue = 1.0;
  chain.ApplySimplify();
  EXPECT_EQ(chain.Points.size(), collapsed);
  EXPECT_EQ(chain.IndexOf(after), 3);
}

TEST_F(CurveMenuTest, DeactivatingEndsASimplificationWithoutCommitting)
{
  SineNodes();
  chain.StartSimplify();
  chain.Simplify.SliderValue = 0.8;
  // Stands for a move of the slider, so that the idle step applies the value.
  chain.Simplify.ValueChanged = true;
  chain.OnIdle();
  const size_t previewed = chain.Points.size();
  EXPECT_LT(previewed, 12u);
  chain.SetActive(false, 0.3f);
  EXPECT_FALSE(chain.Simplify.Active);
  // Deactivating keeps the previewed points as they are. It neither brings the 12 old ones back
  // nor reports the edit as finished.
  EXPECT_EQ(chain.Points.size(), previewed);
  EXPECT_FALSE(chain.EditCommitted);
  chain.OnIdle();
  EXPECT_EQ(chain.Slider.Control, nullptr);
}

TEST_F(CurveMenuTest, SimplifyNeedsTwoPoints)
{
  // A single point has no segment to simplify, so the start is refused.
  SetNodes({{0.5, 0.5}});
  chain.StartSimplify();
  EXPECT_FALSE(chain.Simplify.Active);
  // 2 to the power of 5.644 is about 50, so one half to that power is 1/50.
  EXPECT_NEAR(std::pow(0.5, 5.644), 0.02, 1e-4);  // the middle of the slider: 2 % of the range
}

} // namespace
