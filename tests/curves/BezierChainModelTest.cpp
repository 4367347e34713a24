/*
 * Exercises the curve's point list without drawing or a window: each test builds a chain, usually
 * through the shared fill helper, calls one or two editing methods and reads the public fields
 * back. Until a view rectangle is set, pixels are unit-square coordinates with y running down, so
 * pixel-based methods can be driven with plain fractions. The point list owns its points, while
 * hover, handle, segment and selection are raw pointers into it, and the snapshot holds values
 * taken from the selection. Many tests therefore check that an edit keeps those pointers, the
 * snapshot, the mode and the changed flag in step with the list.
 */
#include "curves/BezierChain.h"
#include "tests/render/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

using curvetest::Fill;
using VELMOR::BezierChain;
using VELMOR::BezierSplinePoint;

namespace {

static_assert(!std::is_copy_constructible_v<BezierChain>, "a copy would share the points");
// The model moves (its points stay where they are); the editor, whose plane
// callbacks refer to it, stays put.
static_assert(std::is_move_constructible_v<VELMOR::BezierChainModel> &&
              std::is_move_assignable_v<VELMOR::BezierChainModel>);
static_assert(!std::is_move_constructible_v<BezierChain>);

// The model alone maps the unit square onto itself: pixel x = x, pixel y = 1 - y.
float Px(double x) { return static_cast<float>(x); }
// Pixels are single precision, so a fraction such as 0.4 comes back only to about 1e-7 and needs a
// tolerance, while 0.25 or 0.75 survives exactly and can be compared with EXPECT_EQ.
float Py(double y) { return static_cast<float>(1.0 - y); }

// Keeps list order, so one comparison against a literal vector checks the number of points and
// their sorting as well as the positions.
std::vector<double> Xs(const BezierChain& chain)
{
  std::vector<double> xs;
  for (const auto& p : chain.Points) xs.push_back(p->xperc);
  return xs;
}

TEST(ChainPoints, AddPointClampsAndSnaps)
{
  BezierChain chain;
  BezierSplinePoint* p = chain.AddPoint(1.3, -0.2, 2.0, -1.0, false, false, true, {"a"}, {7.0}, false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->xperc, 1.0);
  EXPECT_EQ(p->yperc, 0.0);
  EXPECT_EQ(p->bxp, 1.0);
  EXPECT_EQ(p->byp, 0.0);
  EXPECT_EQ(p->tags, std::vector<std::string>{"a"});
  EXPECT_EQ(chain.Hovered, p);

  // With key snap and a keyboard, y is the key centre (before clamping).
  chain.KeySnap = true;
  // The two results tell the order of steps apart: the raw -3.0 gives 0.25, whereas a y already
  // clamped to 0 would have given 0.75.
  chain.KeyBoardSnap = [](double y) { return y < 0 ? 0.25 : 0.75; };
  EXPECT_EQ(chain.AddPoint(0.5, -3.0, 0.5, 0.5, false, false, true, {}, {}, false)->yperc, 0.25);
}

TEST(ChainPoints, OrderingSpacesEqualPositions)
{
  BezierChain chain;
  // Sorted by x this becomes 0.2, 0.5, 0.5; the second 0.5 is then pushed right by 1e-8 so that no
  // two neighbours share a position.
  Fill(chain, {{0.5, 0.1}, {0.2, 0.2}, {0.5, 0.3}});
  EXPECT_EQ(chain.Points[0]->yperc, 0.2);
  EXPECT_EQ(chain.Points[1]->yperc, 0.1);  // equal x keep their list order
  EXPECT_EQ(chain.Points[2]->xperc, 0.5 + 1e-8);
  EXPECT_FALSE(chain.Changed);
  chain.OrderPoints(true);
  EXPECT_TRUE(chain.Changed);

  // Spacing must not push a point past the right edge, so points stacked at x = 1 stay equal
  // there.
  Fill(chain, {{1, 0}, {1, 0}, {1, 0}});
  EXPECT_EQ(Xs(chain), (std::vector<double>{1, 1, 1}));
}

TEST(ChainPoints, ResetPointsAddsFixedEnds)
{
  BezierChain chain;
  chain.ResetPoints(false, true, false);
  ASSERT_EQ(chain.Points.size(), 2u);
  EXPECT_EQ(Xs(chain), (std::vector<double>{0, 1}));
  for (const auto& p : chain.Points) {
    EXPECT_EQ(p->yperc, 0.5);
    EXPECT_TRUE(p->fixedx);
    EXPECT_FALSE(p->deleteable);
  }
  EXPECT_FALSE(chain.Points[0]->fixedy);
  EXPECT_TRUE(chain.Points[1]->fixedy);
  EXPECT_TRUE(chain.Changed);
}

TEST(ChainDelete, MergedSegmentIsRefitted)
{
  BezierChain chain;
  // The last point carries an off-centre handle (0.7, 0.3), so the result of 0.5 and 0.5 can't
  // have been copied from it. The refit happens because the middle y of 0.5 lies between 0 and 1
  // and nothing is selected.
  Fill(chain, {{0, 0}, {0.5, 0.5}, {1, 1, 0.7, 0.3}});
  chain.DeletePoint(chain.Points[1].get(), false);
  ASSERT_EQ(chain.Points.size(), 2u);
  // Both old halves were straight lines: the merged segment is straight too.
  EXPECT_NEAR(chain.Points[0]->bxp, 0.5, 1e-8);
  EXPECT_NEAR(chain.Points[0]->byp, 0.5, 1e-8);
  EXPECT_TRUE(chain.Changed);
}

TEST(ChainDelete, KeepsHandlesUnlessThePointLiesBetweenItsNeighbours)
{
  BezierChain chain;
  Fill(chain, {{0, 0, 0.3, 0.7}, {0.5, 1}, {1, 0.2}});
  chain.DeletePoint(chain.Points[1].get(), false);  // above both neighbours
  EXPECT_EQ(chain.Points[0]->bxp, 0.3);
  EXPECT_EQ(chain.Points[0]->byp, 0.7);

  Fill(chain, {{0, 0, 0.3, 0.7}, {0.5, 0.5}, {1, 1}});
  chain.Selection = {chain.Points[2].get()};  // a selection never refits
  chain.DeletePoint(chain.Points[1].get(), false);
  EXPECT_EQ(chain.Points[0]->bxp, 0.3);
}

TEST(ChainDelete, RefusesWhatMayNotBeDeleted)
{
  BezierChain chain;
  Fill(chain, {{0, 0}, {0.5, 0.5}, {1, 1}});
  chain.Points[1]->deleteable = false;
  chain.DeletePoint(chain.Points[1].get(), false);
  EXPECT_EQ(chain.Points.size(), 3u);
  chain.Points[1]->deleteable = true;
  // A temporary point is refused even though it is deleteable and the call is forced: the force
  // argument overrides only the deleteable flag.
  chain.Points[1]->temp = true;
  chain.DeletePoint(chain.Points[1].get(), true);
  EXPECT_EQ(chain.Points.size(), 3u);
  chain.Points[1]->temp = false;

  // Points are recognised by address, so one that isn't in the list is ignored, as is null. None
  // of the refused calls marks the curve as changed.
  BezierSplinePoint stranger;
  chain.DeletePoint(&stranger, true);
  chain.DeletePoint(nullptr, true);
  EXPECT_EQ(chain.Points.size(), 3u);
  EXPECT_FALSE(chain.Changed);

  // Forcing removes an undeletable point, and every pointer to it is dropped.
  BezierSplinePoint* middle = chain.Points[1].get();
  middle->deleteable = false;
  // All of these are raw pointers to an object the list owns; one left behind would dangle once
  // the list lets go of the point.
  chain.Hovered = chain.LastHovered = chain.HandlePoint = chain.SegmentPoint = middle;
  chain.Selection = {middle};
  chain.DeletePoint(middle, true);
  EXPECT_EQ(chain.Points.size(), 2u);
  EXPECT_EQ(chain.Hovered, nullptr);
  EXPECT_EQ(chain.LastHovered, nullptr);
  EXPECT_EQ(chain.HandlePoint, nullptr);
  EXPECT_EQ(chain.SegmentPoint, nullptr);
  EXPECT_TRUE(chain.Selection.empty());
}

TEST(ChainDelete, DeleteSelectedPoints)
{
  BezierChain chain;
  Fill(chain, {{0, 0}, {0.25, 0.5}, {0.5, 0.2}, {0.75, 0.9}, {1, 1}});
  chain.Mode = VELMOR::kCurveModeSelection;
  chain.DeleteSelectedPoints();  // nothing hovered or selected: nothing at all
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeSelection);

  chain.Selection = {chain.Points[1].get(), chain.Points[3].get()};
  // Fills the snapshot from the selection, so that the later check for an empty snapshot shows
  // that deleting clears it along with the selection.
  chain.UpdateSelectionSnapshot(false);
  chain.DeleteSelectedPoints();
  EXPECT_EQ(Xs(chain), (std::vector<double>{0, 0.5, 1}));
  EXPECT_TRUE(chain.Selection.empty());
  EXPECT_TRUE(chain.Snapshot.empty());
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeIdle);
}

TEST(ChainInsert, SplittingASegmentKeepsItsShape)
{
  BezierChain chain;
  Fill(chain, {{0, 0.1, 0.15, 0.85}, {1, 0.9}});
  std::vector<double> before;
  for (int i = 0; i <= 20; ++i) before.push_back(BezierChain::GetValueAt(i / 20.0, &chain.Points, true));

  // Being on a segment, with the segment's start point set, makes the insertion a split. The
  // pointer's y (0 here) is then ignored and the new point takes the curve's own value at x = 0.4,
  // which is before[8] because 8 / 20 = 0.4.
  chain.Mode = VELMOR::kCurveModeOnSegment;
  chain.SegmentPoint = chain.Points[0].get();
  BezierSplinePoint* added = chain.InsertPoint(Px(0.4), Py(0.0));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->smooth, 0.3);
  EXPECT_TRUE(added->deleteable);
  EXPECT_FALSE(added->fixedx);
  ASSERT_EQ(chain.Points.size(), 3u);
  EXPECT_NEAR(added->xperc, 0.4, 1e-6);
  // The new point sits on the old curve, and the halves follow it closely.
  EXPECT_NEAR(added->yperc, before[8], 1e-6);  // x came from a single-precision pixel
  for (int i = 0; i <= 20; ++i) {
    EXPECT_NEAR(BezierChain::GetValueAt(i / 20.0, &chain.Points, false), before[static_cast<size_t>(i)], 0.01)
      << "x " << i / 20.0;
  }
}

TEST(ChainInsert, FreeInsertTakesTheSegmentsHandle)
{
  BezierChain chain;
  Fill(chain, {{0, 0, 0.2, 0.8}, {0.5, 1, 0.9, 0.1}, {1, 0}});
  // No segment mode is set, so the point takes its y from the pointer. x = 0.75 falls in the
  // segment that starts at 0.5, hence the handle 0.9, 0.1 and not the first point's 0.2, 0.8.
  BezierSplinePoint* added = chain.InsertPoint(Px(0.75), Py(0.25));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->smooth, 0.0);
  EXPECT_EQ(added->bxp, 0.9);
  EXPECT_EQ(added->byp, 0.1);
  EXPECT_NEAR(added->yperc, 0.25, 1e-6);
  EXPECT_TRUE(chain.Changed);

  chain.InsertEnabled = false;
  EXPECT_EQ(chain.InsertPoint(Px(0.6), Py(0.6)), nullptr);
}

TEST(ChainEdits, CropRecreatesTheEnds)
{
  BezierChain chain;
  // Straight lines cross x = 0 halfway between (-0.5, 0) and (0.5, 1), and x = 1 halfway down
  // again, so both new ends must get y = 0.5. The outer points are replaced by ends at those
  // values, not moved to the edge with their old y of 0.
  Fill(chain, {{-0.5, 0.0}, {0.5, 1.0}, {1.5, 0.0}});
  const double at0 = BezierChain::GetValueAt(0.0, &chain.Points, true);
  chain.CropToUnitRange(false);  // neither forced nor AutoCrop
  EXPECT_EQ(chain.Points.size(), 3u);
  EXPECT_EQ(chain.Points[0]->xperc, -0.5);

  chain.CropToUnitRange(true);
  ASSERT_EQ(Xs(chain), (std::vector<double>{0, 0.5, 1}));
  EXPECT_NEAR(chain.Points[0]->yperc, 0.5, 1e-12);
  EXPECT_NEAR(chain.Points[0]->yperc, at0, 1e-12);
  EXPECT_NEAR(chain.Points[2]->yperc, 0.5, 1e-12);
  for (size_t i : {0u, 2u}) {
    EXPECT_TRUE(chain.Points[i]->fixedx);
    EXPECT_FALSE(chain.Points[i]->deleteable);
    EXPECT_EQ(chain.Points[i]->bxp, 0.5);
  }
  EXPECT_TRUE(chain.Points[1]->deleteable);
  EXPECT_FALSE(chain.Changed);
}

TEST(ChainEdits, ScaleTimeAddsANewEnd)
{
  BezierChain chain;
  Fill(chain, {{0, 0.2}, {1, 0.8}});
  // The old end moves from 1 to 0.5, which leaves the right half uncovered; the new end at x = 1
  // repeats the last value, 0.8, so the curve stays flat there. The call also leaves AutoCrop
  // switched on.
  chain.ScaleTime(0.5);
  EXPECT_TRUE(chain.AutoCrop);
  ASSERT_EQ(Xs(chain), (std::vector<double>{0, 0.5, 1}));
  EXPECT_EQ(chain.Points[0]->yperc, 0.2);
  EXPECT_EQ(chain.Points[1]->yperc, 0.8);
  EXPECT_EQ(chain.Points[2]->yperc, 0.8);
}

TEST(ChainEdits, AdjustSmoothingClamps)
{
  BezierChain chain;
  Fill(chain, {{0, 0}, {0.5, 1}, {1, 0}});
  // With nothing hovered or selected the change applies to every point, and with a hovered point
  // to that one alone. Smoothing is held between 0 and 0.5 however large the step.
  chain.AdjustSmoothing(5000.f);
  for (const auto& p : chain.Points) EXPECT_EQ(p->smooth, 0.5);
  EXPECT_TRUE(chain.SmoothingFeedback);
  chain.Hovered = chain.Points[1].get();
  chain.AdjustSmoothing(-5000.f);
  EXPECT_EQ(chain.Points[1]->smooth, 0.0);
  EXPECT_EQ(chain.Points[0]->smooth, 0.5);
}

TEST(ChainEdits, ShiftSelectionKeepsValuesInRange)
{
  BezierChain chain;
  Fill(chain, {{0, 0.2}, {0.5, 0.5}, {1, 0.9}});
  chain.Selection = {chain.Points[0].get(), chain.Points[1].get()};
  // The argument is the target for the lowest selected value, not an offset. That value is already
  // 0.2, so nothing moves and the curve doesn't count as changed.
  chain.ShiftSelectionY(0.2);  // the lowest is there already
  EXPECT_EQ(chain.Points[0]->yperc, 0.2);
  EXPECT_FALSE(chain.Changed);

  // The highest selected point, at 0.5, has only 0.5 of room below 1, and the whole selection
  // moves by that same limited amount, which keeps the distances between its points.
  chain.ShiftSelectionY(0.9);  // d = 0.7 limited to 0.5
  EXPECT_NEAR(chain.Points[0]->yperc, 0.7, 1e-12);
  EXPECT_NEAR(chain.Points[1]->yperc, 1.0, 1e-12);
  EXPECT_EQ(chain.Points[2]->yperc, 0.9);
  EXPECT_EQ(chain.Snapshot.size(), 2u);
  EXPECT_TRUE(chain.Changed);
}

TEST(ChainEdits, SnapAndMoveSelection)
{
  BezierChain chain;
  Fill(chain, {{0, 0.1}, {0.5, 0.4}, {1, 0.9}});
  // Snaps to quarters: 0.1 x 4 rounds to 0 and 0.4 x 4 = 1.6 rounds to 2, giving 0 and 0.5. The
  // return value tells whether any point moved, so a second call reports false.
  chain.SnapValue = [](double y) { return std::round(y * 4) / 4; };
  chain.Selection = {chain.Points[0].get(), chain.Points[1].get()};
  EXPECT_FALSE(chain.SnapToKeys(false));  // key snap is off
  EXPECT_TRUE(chain.SnapToKeys(true));
  EXPECT_EQ(chain.Points[0]->yperc, 0.0);
  EXPECT_EQ(chain.Points[1]->yperc, 0.5);
  EXPECT_FALSE(chain.SnapToKeys(true));  // nothing left to change

  // Offsets are in curve units: a positive one raises y, whereas pixel y runs down. The move also
  // refreshes the snapshot and the selection frame.
  chain.MoveSelectedPoints(0.25, 0.25);
  EXPECT_NEAR(chain.Points[0]->yperc, 0.25, 1e-6);
  EXPECT_EQ(chain.Points[0]->xperc, 0.0 + 0.25);
  EXPECT_EQ(chain.Snapshot.size(), 2u);
  EXPECT_LT(chain.SelectionRect.L, chain.SelectionRect.R);
}

TEST(ChainPoints, IndexOfFindsOnlyPointsOfTheList)
{
  BezierChain chain;
  Fill(chain, {{0, 0}, {0.5, 0.5}, {0.5, 0.7}, {1, 1}});
  EXPECT_EQ(chain.IndexOf(chain.Points[2].get()), 2);
  // The second argument is an offset from the point found, here the one before it.
  EXPECT_EQ(chain.IndexOf(chain.Points[2].get(), -1), 1);
  // Equal in every field but at another address, so it is not found.
  BezierSplinePoint twin = *chain.Points[1];
  EXPECT_EQ(chain.IndexOf(&twin), -1);
  EXPECT_EQ(chain.IndexOf(nullptr), -1);
}

TEST(ChainPoints, SetPointFromPixelHonoursFixedAxesAndLocks)
{
  BezierChain chain;
  Fill(chain, {{0, 0}, {0.5, 0.5}, {1, 1}});
  BezierSplinePoint* p = chain.Points[1].get();
  int moved = 0;
  // Runs once per call, including those where a lock or a fixed axis holds one coordinate, so
  // three calls count as three moves.
  chain.OnPointMoved = [&](BezierSplinePoint* q) {
    ++moved;
    return q;
  };
  chain.SetPointFromPixel(p, Px(0.25), Py(1.7), false, false);
  EXPECT_EQ(p->xperc, 0.25);
  EXPECT_EQ(p->yperc, 1.0);  // clamped
  // The last two arguments lock x and y for this call only; a fixed axis on the point has the same
  // effect on every call.
  chain.SetPointFromPixel(p, Px(0.75), Py(0.25), true, false);
  EXPECT_EQ(p->xperc, 0.25);
  EXPECT_EQ(p->yperc, 0.25);
  p->fixedy = true;
  chain.SetPointFromPixel(p, Px(0.75), Py(0.75), false, false);
  EXPECT_EQ(p->xperc, 0.75);
  EXPECT_EQ(p->yperc, 0.25);
  EXPECT_EQ(moved, 3);
  EXPECT_TRUE(chain.Changed);
  // Single-precision values from pixels.
  chain.SetPointFromPixel(chain.Points[2].get(), Px(1), Py(1.0 / 3.0), false, false);
  const double y = chain.Points[2]->yperc;
  // A value that began as single precision survives the round trip through float unchanged; one
  // third computed in double precision would lose bits here.
  EXPECT_EQ(y, static_cast<double>(static_cast<float>(y)));
}

TEST(ChainPoints, ValueAtPixelRoundsOnlyWhenAllowed)
{
  BezierChain chain;
  // The fifth number is the point's smoothing: 0.1 rounds off the peak, so the curve passes below
  // 1 at x = 0.5 until smoothing is disallowed.
  Fill(chain, {{0, 0}, {0.5, 1, 0.5, 0.5, 0.1}, {1, 0}});
  EXPECT_LT(chain.GetValueAtPixel(Px(0.5)), 1.0);
  chain.SmoothingAllowed = false;
  EXPECT_EQ(chain.GetValueAtPixel(Px(0.5)), 1.0);
}

TEST(ChainSelection, FrameAndSnapshotBoxes)
{
  BezierChain chain;
  chain.SetViewRect({0.f, 0.f, 100.f, 100.f});
  Fill(chain, {{0, 0}, {0.2, 0.5}, {0.2 + 1e-8, 0.5}, {1, 1}});
  chain.Selection = {chain.Points[1].get()};
  chain.UpdateSelectionRect(true);  // one point has no frame
  EXPECT_TRUE(chain.SelectionRect.Empty());

  chain.Selection = {chain.Points[1].get(), chain.Points[3].get()};
  chain.Mode = VELMOR::kCurveModeRubberBand;
  chain.UpdateSelectionRect(false);  // not while the rubber band is drawn
  EXPECT_TRUE(chain.SelectionRect.Empty());
  chain.UpdateSelectionRect(true);
  // On the 100 x 100 view the two points lie at (20, 50) and (100, 0); the frame is their bounding
  // box widened by half a pixel on each side.
  EXPECT_EQ(chain.SelectionRect, (ikit::igfx::IRECT{19.5f, -0.5f, 100.5f, 50.5f}));

  // Two snapshot points on one pixel still span a box 0.001 wide.
  chain.Selection = {chain.Points[1].get(), chain.Points[2].get()};
  chain.UpdateSelectionSnapshot(false);
  ASSERT_EQ(chain.Snapshot.size(), 2u);
  chain.UpdateSnapshotBox();
  EXPECT_NEAR(chain.SnapshotBox.W(), 0.001f, 1e-5f);
  EXPECT_NEAR(chain.SnapshotBox.H(), 0.001f, 1e-5f);
  EXPECT_NEAR(chain.SnapshotBox.MW(), 20.f, 1e-4f);

  // Passing true empties both the selection and its snapshot instead of taking a new one.
  chain.UpdateSelectionSnapshot(true);
  EXPECT_TRUE(chain.Selection.empty());
  EXPECT_TRUE(chain.Snapshot.empty());
}

TEST(ChainCopies, CopiesAndComparisons)
{
  BezierChain chain;
  Fill(chain, {{0, 0}, {0.3, 0.6}, {1, 1}});
  VELMOR::PointOwner owner;
  chain.Points[1]->ownerptr = &owner;
  chain.Points[1]->tags = {"stage"};
  chain.Points[1]->temp = true;

  const VELMOR::SplinePointList copy = chain.GetPointsCopy();
  ASSERT_EQ(copy.size(), 2u);  // the temporary point stays out
  EXPECT_NE(copy[0].get(), chain.Points[0].get());
  EXPECT_FALSE(chain.PointsAreEqual(&copy));
  EXPECT_FALSE(chain.PointsAreEqual(nullptr));

  BezierChain other;
  other.LogScale = false;
  chain.LogScale = true;
  chain.KeySnap = true;
  // Copies settings and points, but not the link to an owner, which stays with the source's point.
  other.CopyStateFrom(chain);
  ASSERT_EQ(other.Points.size(), 3u);  // the temporary point comes along
  EXPECT_EQ(other.Points[1]->ownerptr, nullptr);
  EXPECT_TRUE(other.LogScale);
  EXPECT_TRUE(other.KeySnap);
  // Copying from itself must leave the list intact; clearing the target before reading the source
  // would lose every point.
  other.CopyStateFrom(other);
  EXPECT_EQ(other.Points.size(), 3u);

  chain.Points[1]->temp = false;
  VELMOR::SplinePointList same = chain.GetPointsCopy();
  EXPECT_TRUE(chain.PointsAreEqual(&same));
  same[1]->smooth = 0.4;  // not compared
  EXPECT_TRUE(chain.PointsAreEqual(&same));
  same[1]->tags = {"other"};
  EXPECT_FALSE(chain.PointsAreEqual(&same));

  // A moved chain keeps its points where they are: pointers stay valid.
  chain.Hovered = chain.Points[1].get();
  // Moves only the model part of the editor. The list hands over its pointers, not the points, so
  // the raw Hovered pointer that travels with it still refers to an entry of the new list.
  VELMOR::BezierChainModel moved(std::move(chain));
  EXPECT_EQ(moved.IndexOf(moved.Hovered), 1);
}

} // namespace
