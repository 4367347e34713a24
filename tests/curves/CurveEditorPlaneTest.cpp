// The curve editor as a plane: what Construct and ResetPoints build, how the
// idle step reports changes and watches the tag predicates, activation and
// opacity, tags, the settings copy, and a curve without any plane.
#include "tests/curves/CurveEditorRig.h"

#include "planes/DataPixelBridge.h"
#include "widgets/KeyBoard.h"

namespace {

using namespace curveeditortest;

// Covers the curve as an object with a life of its own: being built, switched on and off, copied,
// attached to other objects and destroyed. Much of it runs through the idle step, which passes
// changes to the handler, compares the tag predicate with its last answer and notices a keyboard
// that was removed. The tests therefore set some state, call OnIdle, and often call it again to
// show that nothing is reported twice. The last test does the same for a curve with no plane or
// hub.
class CurvePlaneTest : public CurveEditorTest {};

TEST_F(CurvePlaneTest, ConstructBuildsThePlaneAndResetPointsTheEnds)
{
  EXPECT_EQ(chain.Plane.Name(), "Curve");
  EXPECT_EQ(chain.Name, "Curve");
  EXPECT_EQ(chain.Plane.ParamIdx, -1);
  EXPECT_FALSE(chain.Plane.DblAsSingleClick);
  EXPECT_FLOAT_EQ(chain.NodeBlend.mWeight, 0.35f);
  // The slider's name is built from the curve's name, so two curves with different names do not
  // share one.
  EXPECT_EQ(chain.Slider.Name(), "Curve:V_SimplifyTolerance");
  EXPECT_EQ(chain.Slider.Changer.GetValueText(), "50.00%");
  EXPECT_EQ(chain.ViewRect(), IRECT(100.f, 100.f, 1100.f, 400.f));
  EXPECT_NEAR(chain.LineThickness, 0.08f * chain.SizeUnit(), 1e-5f);  // set by the resize at attach

  int changes = 0;
  chain.SetOnChange([&] { ++changes; });
  // Replaces the points with two ends at half height, free to move in y but not in x.
  chain.ResetPoints(false, false, false);
  ASSERT_EQ(chain.Points.size(), 2u);
  for (const auto& p : chain.Points) {
    EXPECT_TRUE(p->fixedx);
    EXPECT_FALSE(p->fixedy);
    EXPECT_FALSE(p->deleteable);
    EXPECT_DOUBLE_EQ(p->yperc, 0.5);
  }
  EXPECT_TRUE(chain.Changed);
  // The first step reports the reset and clears Changed, and the second has nothing left to
  // report.
  chain.OnIdle();
  chain.OnIdle();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(chain.Changed);
}

TEST_F(CurvePlaneTest, TagsAreReplacedByNameAndRemoved)
{
  FourNodes();
  chain.SetTag("A", P(1), IColor(255, 255, 0, 0));
  chain.SetTag("B", P(2), IColor(255, 0, 255, 0));
  // The name is the key. The old entry takes the new point and colour and keeps its place in the
  // list, so the count stays at two.
  chain.SetTag("A", P(2), IColor(255, 0, 0, 255));
  ASSERT_EQ(chain.Tags.size(), 2u);
  EXPECT_EQ(chain.Tags[0].Name, "A");
  EXPECT_EQ(chain.Tags[0].Point, P(2));
  EXPECT_EQ(chain.Tags[0].Color, IColor(255, 0, 0, 255));
  chain.RemoveTag("A");
  ASSERT_EQ(chain.Tags.size(), 1u);
  EXPECT_EQ(chain.Tags[0].Name, "B");
  // Removing a name that is already gone does nothing, and neither does an empty name.
  chain.RemoveTag("A");
  EXPECT_EQ(chain.Tags.size(), 1u);
  chain.RemoveTag("");
  EXPECT_EQ(chain.Tags.size(), 1u);
}

TEST_F(CurvePlaneTest, ActivationSetsOpacityMouseAndNodes)
{
  FourNodes();
  Move(400.f, 160.f);
  // An opacity of zero hides the plane altogether, whereas 0.3 below leaves it visible but deaf to
  // the mouse.
  chain.SetActive(false, 0.f);
  EXPECT_TRUE(chain.Plane.Hidden);
  EXPECT_FALSE(chain.NodesVisible);

  chain.SetActive(false, 0.3f);
  EXPECT_FALSE(chain.Plane.Hidden);
  EXPECT_FLOAT_EQ(chain.Plane.Opacity, 0.3f);
  EXPECT_TRUE(chain.Plane.IgnoreMouse);
  EXPECT_TRUE(chain.Plane.Control->GetIgnoreMouse());

  // An active editor is drawn at full opacity, so the 0.3 passed here has no effect.
  chain.SetActive(true, 0.3f);
  EXPECT_FLOAT_EQ(chain.Plane.Opacity, 1.f);
  EXPECT_FALSE(chain.Plane.IgnoreMouse);
  EXPECT_TRUE(chain.NodesVisible);
}

TEST_F(CurvePlaneTest, InactiveEditorsShowNoNodesAndHoverNone)
{
  FourNodes();
  chain.SetActive(false, 1.f);  // shown fully but inactive: the hover goes at once
  EXPECT_EQ(chain.Hovered, nullptr);
  // Calls the handler directly, so the refusal is shown to come from the curve itself and not from
  // how the mouse is routed to it.
  chain.HandleMouseOver(400.f, 160.f, kNoButton);
  EXPECT_EQ(chain.Hovered, nullptr);  // nodes cannot be hovered while hidden
}

TEST_F(CurvePlaneTest, TagPredicatesRedrawOnlyWhenTheyFlip)
{
  int redraws = 0;
  chain.Plane.RedrawHook = [&] { ++redraws; };
  bool visible = true;
  chain.Labels.PointTagsVisible = [&] { return visible; };
  // The predicate holds from the start, so these first two steps see no flip and ask for no
  // redraw.
  chain.OnIdle();
  chain.OnIdle();
  EXPECT_EQ(redraws, 0);
  visible = false;
  chain.OnIdle();
  EXPECT_EQ(redraws, 1);
  // The answer is still false, so this step adds nothing. The count reaches two when the answer
  // turns back to true.
  chain.OnIdle();
  visible = true;
  chain.OnIdle();
  EXPECT_EQ(redraws, 2);
}

TEST_F(CurvePlaneTest, CopyTakesPointsAndEditorSettings)
{
  FourNodes();
  BezierChain other;
  other.ResetPoints(true, false, true);
  other.NodeSize = 0.5f;
  other.MenuEnabled = false;
  other.CurveColor = VELMOR::VelmorColor(IColor(255, 1, 2, 3));
  VELMOR::PointOwner owner;
  // Gives a source point an owner, so the test can tell that the copy does not take the link over.
  other.Points.front()->ownerptr = &owner;
  // Hovers a node that the copy is about to replace; the pointer to it has to be dropped.
  Move(400.f, 160.f);
  chain.CopyStateFrom(other);
  ASSERT_EQ(chain.Points.size(), 2u);
  // The points are new objects with the same values, so editing one curve leaves the other alone.
  EXPECT_NE(chain.Points[0], other.Points[0]);
  EXPECT_EQ(chain.Points[0]->ownerptr, nullptr);
  EXPECT_TRUE(chain.Points[0]->fixedy);
  EXPECT_TRUE(chain.HideEndPoints);
  EXPECT_FLOAT_EQ(chain.NodeSize, 0.5f);
  EXPECT_FALSE(chain.MenuEnabled);
  EXPECT_EQ(chain.CurveColor.GetColor(), IColor(255, 1, 2, 3));
  EXPECT_EQ(chain.Hovered, nullptr);
  EXPECT_EQ(chain.Name, "Curve");
}

TEST_F(CurvePlaneTest, ABridgeMapsTheTimeAxis)
{
  FourNodes();
  VELMOR::DataPixelBridge bridge;  // its reset view puts data 0 to 1 at 200 to 1000
  const IRECT rect(100.f, 100.f, 1100.f, 400.f);
  bridge.Construct(&hub, "Bridge", -1, &rect, nullptr, nullptr, false);
  chain.SetDataPixelBridge(&bridge, 0.f, 1.f);
  // With the bridge the curve's own 0 and 1 follow the data at 200 and 1000, not the edges of the
  // view at 100 and 1100.
  EXPECT_NEAR(chain.XPercToPixel(0.0), bridge.DataToPixel(0.0), 1e-3);
  EXPECT_NEAR(chain.XPercToPixel(1.0), bridge.DataToPixel(1.0), 1e-3);
  EXPECT_NEAR(chain.PixelToXPerc(static_cast<float>(bridge.DataToPixel(0.3))), 0.3, 1e-6);
  int lines = 0;
  DrawInFrame(*g, [&](IGfx& gg) {
    // Reset inside the frame, right before the curve is drawn, so that lines drawn earlier do not
    // count.
    Counting().lines = 0;
    chain.DrawBezierLines(gg, false);
    lines = Counting().lines;
  });
  // One line for each pixel column with both ends included: 1000 - 200 + 1 = 801.
  EXPECT_EQ(lines, static_cast<int>(bridge.DataToPixel(1.0) - bridge.DataToPixel(0.0)) + 1);  // x 0 to 1 only

  chain.SetDataPixelBridge(&bridge, 0.5f, 1.f);  // the curve spans the second half of the data
  // Data 0.5 lies halfway between 200 and 1000, so the curve now starts at 600.
  EXPECT_NEAR(chain.XPercToPixel(0.0), bridge.DataToPixel(0.5), 1e-3);
  // Brings back the mapping to the view rectangle, and leaves the curve no pointer to the local
  // bridge when the test ends.
  chain.SetDataPixelBridge(nullptr, 0.f, 1.f);
  EXPECT_FLOAT_EQ(chain.XPercToPixel(0.0), 100.f);
}

TEST_F(CurvePlaneTest, AKeyboardAssignedDirectlySnapsFinishedDrags)
{
  FourNodes();
  VELMOR::KeyBoard keyboard;
  keyboard.SetKeys(12, 60.0);
  chain.KeyBoard = &keyboard;
  chain.KeySnap = true;
  Move(400.f, 160.f);
  DragFromTo(400.f, 160.f, 400.f, 187.f);
  Release(400.f, 187.f);
  // A position that already lies on a key snaps to itself, so equality shows that the release has
  // snapped the node.
  EXPECT_DOUBLE_EQ(P(1)->yperc, keyboard.SnapPosition(P(1)->yperc));
  EXPECT_TRUE(chain.EditCommitted);
  // The keyboard is local to this test and the curve outlives it, so the pointer is cleared here.
  // The idle step then sees the change and drops KeyBoardSnap.
  chain.KeyBoard = nullptr;
  chain.OnIdle();
  EXPECT_FALSE(static_cast<bool>(chain.KeyBoardSnap));
}

TEST_F(CurvePlaneTest, ACurveGoingAwayClosesItsMenu)
{
  // Held by pointer so that the test can destroy the curve while its menu is open. A menu left
  // open would keep rows that act on a curve that is gone.
  auto curve = std::make_unique<BezierChain>();
  const IRECT rect(100.f, 100.f, 1100.f, 400.f);
  curve->Construct(&hub, "Other", -1, &rect, nullptr, hub.Master->Plane.Layout.get(), false);
  curve->ResetPoints(false, false, false);
  curve->OpenContextMenu(500.f, 200.f);
  ASSERT_TRUE(hub.Menu->IsOpen());
  curve.reset();
  EXPECT_FALSE(hub.Menu->IsOpen());
}

// Devices may keep a curve that never gets a plane (no Construct, no hub):
// the model, the idle step and the geometry still work on its own rectangle.
TEST(CurveWithoutPlane, WorksOnItsOwnRectangle)
{
  BezierChain chain;
  int changes = 0;
  chain.SetOnChange([&] { ++changes; });
  chain.SetViewRect(IRECT(0.f, 0.f, 200.f, 100.f));
  chain.ResetPoints(false, false, false);
  chain.OnIdle();
  EXPECT_EQ(changes, 1);
  // Half of the width of 200, taken from the rectangle set above.
  EXPECT_FLOAT_EQ(chain.XPercToPixel(0.5), 100.f);
  EXPECT_GT(chain.GetPointRect(chain.Points[0].get()).W(), 0.f);
  // These calls check no result; they have to return normally without a plane, as does the redraw
  // at the end.
  chain.HandleMouseDown(100.f, 50.f, kLeft);
  chain.HandleMouseUp(100.f, 50.f, kLeft);
  chain.OpenContextMenu(100.f, 50.f);  // no menu without a hub
  EXPECT_FALSE(chain.MenuOpen);
  chain.Redraw();
}

} // namespace
