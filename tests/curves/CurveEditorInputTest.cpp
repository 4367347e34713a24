// The curve editor driven by pointer and key sequences through the graphics
// context: the mode under the pointer, inserting and deleting, dragging
// nodes, grips and segments, rubber bands, selection frames, locked end
// points, keys, and when an edit is committed rather than only changed.
// The fixture's four nodes lie at (100, 340), (400, 160), (700, 310) and
// (1100, 250); the node radius is about 11.3 units.
#include "tests/curves/CurveEditorRig.h"

#include <functional>

namespace {

using namespace curveeditortest;

// Sends pointer moves, presses, drags and keys to the fixture's curve and checks the mode, nodes,
// selection and flags that result. What a drag takes hold of depends on what the pointer has found
// beforehand, so several tests move first, check the mode, and then drag and release from the same
// spot. An edit shows at once in Changed, which the idle step reports, while EditCommitted appears
// when the edit ends and stays until a test clears it. SelectNodes sets up a finished selection
// directly, for tests that are not about the rubber band.
class CurveInputTest : public CurveEditorTest
{
protected:
  void SelectNodes(std::initializer_list<size_t> indices)
  {
    // The hover and the old selection go first, because they are raw pointers and the nodes behind
    // them may have been replaced since.
    chain.Hovered = nullptr;
    chain.Selection.clear();
    chain.Snapshot.clear();
    for (size_t i : indices) {
      chain.Selection.push_back(P(i));
      // The snapshot gets a copy of the node at the same index as its pointer in Selection. A drag
      // then changes the node through the pointer, while the copy keeps the values from before.
      chain.Snapshot.push_back(*P(i));
    }
    chain.Mode = VELMOR::kCurveModeSelection;
    // Has to follow the loop, since the frame is taken from the nodes just selected. Without it
    // the zones and grips of the frame would have no up-to-date rectangle to be found on.
    chain.UpdateSelectionRect(false);
  }
};

// A table of pointer positions with the mode expected at each. Grips and the smoothing ring belong
// to a hovered node, so their rows hover the node in the setup and then move on to the grip; the
// frame rows call SelectNodes instead.
TEST_F(CurveInputTest, PointerPositionsGiveTheirModes)
{
  const std::function<void()> none = [] {};
  const struct
  {
    const char* name;
    // Runs after the four nodes are rebuilt, so P(1) inside a setup means the node of the current
    // row and a flag such as fixedy does not carry over into the next.
    std::function<void()> setup;
    float x, y;
    int mode;
  } rows[] = {
    {"empty space", none, 600.f, 130.f, 0},
    {"on a node", none, 400.f, 160.f, 1},
    {"top grip of the hovered node", [&] { Move(400.f, 160.f); }, 400.f, 125.f, 5},
    {"left grip of the hovered node", [&] { Move(400.f, 160.f); }, 360.f, 160.f, 4},
    {"top grip of a node fixed in y", [&] { P(1)->fixedy = true; Move(400.f, 160.f); }, 400.f, 125.f, 1},
    {"left grip of a node fixed in x", [&] { P(1)->fixedx = true; Move(400.f, 160.f); }, 360.f, 160.f, 1},
    {"on the curve between nodes", none, 550.f, 238.f, 9},
    {"middle of a flat segment",
     [&] { SetNodes({{0.0, 0.2, true}, {0.3, 0.8}, {0.6, 0.3}, {1.0, 0.3, true}}); }, 900.f, 311.f, 7},
    {"middle of a steep segment", [&] { SetNodes({{0.0, 0.2, true}, {0.5, 0.2}, {0.502, 0.8}, {1.0, 0.8, true}}); },
     601.f, 250.f, 8},
    {"zone of the selection frame", [&] { SelectNodes({1, 2}); }, 420.f, 170.f, 13},
    {"top grip of the selection frame", [&] { SelectNodes({1, 2}); }, 550.f, 120.f, 15},
    {"left grip of the selection frame", [&] { SelectNodes({1, 2}); }, 330.f, 235.f, 14},
    {"outside the selection frame", [&] { SelectNodes({1, 2}); }, 600.f, 380.f, 12},
    {"smoothing ring", [&] { chain.SmoothingRingOff = false; Move(400.f, 160.f); }, 409.f, 160.f, 16},
    {"no smoothing ring on an end point", [&] { chain.SmoothingRingOff = false; Move(100.f, 340.f); }, 109.f, 340.f, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FourNodes();
    // Two rows turn the ring on, so it is switched off again before each setup.
    chain.SmoothingRingOff = true;
    // Parks the pointer over empty space, so that a hover left by the row before cannot offer
    // grips to this one.
    Move(600.f, 130.f);
    row.setup();
    Move(row.x, row.y);
    EXPECT_EQ(chain.Mode, row.mode);
  }
}

TEST_F(CurveInputTest, FlatSegmentsShowATemporaryPointBetweenTheirEnds)
{
  // The last two nodes share the height 0.3, which is 400 - 0.3 * 300 = 310 on screen. The pointer
  // at 311 is therefore one unit off a flat segment.
  SetNodes({{0.0, 0.2, true}, {0.3, 0.8}, {0.6, 0.3}, {1.0, 0.3, true}});
  Move(900.f, 311.f);
  ASSERT_TRUE(chain.InsertPreviewShown);
  EXPECT_EQ(chain.Hovered, &chain.TempPoint);
  // The pointer at 900 lies at (900 - 100) / 1000 = 0.8, which is also the middle between the
  // segment's ends at 0.6 and 1.0.
  EXPECT_DOUBLE_EQ(chain.TempPoint.xperc, 0.8);
  EXPECT_EQ(chain.InsertNeighbours, (std::vector<SplinePoint*>{P(2), P(3)}));
  EXPECT_EQ(chain.GetPointsCopy().size(), 4u);  // never part of the curve

  // Dragging it lifts the whole segment; its ends move together.
  DragFromTo(900.f, 311.f, 900.f, 251.f);
  Release(900.f, 251.f);
  EXPECT_NEAR(P(2)->yperc, P(3)->yperc, 1e-6);
  // The drag goes up 60 units, or 0.2 of the height of 300. If its first of 8 steps only starts
  // the drag, 0.175 remains and the ends reach about 0.475, so the bound of 0.45 allows for that.
  EXPECT_GT(P(2)->yperc, 0.45);
  EXPECT_TRUE(chain.EditCommitted);

  Move(600.f, 130.f);  // far away: the preview goes
  EXPECT_FALSE(chain.InsertPreviewShown);
  EXPECT_EQ(chain.Hovered, nullptr);
}

TEST_F(CurveInputTest, DoubleClicksInsertAndDeleteAndSingleClicksDoNot)
{
  FourNodes();
  // This spot is empty, so a single click has nothing to act on while editing by double click is
  // on. It must leave both flags alone as well as the points.
  Press(600.f, 130.f);
  Release(600.f, 130.f);
  EXPECT_EQ(chain.Points.size(), 4u);
  EXPECT_FALSE(chain.EditCommitted);
  EXPECT_FALSE(chain.Changed);

  DoubleClick(600.f, 130.f);
  ASSERT_EQ(chain.Points.size(), 5u);
  // The new node sits where the click was: (600 - 100) / 1000 = 0.5 across and (400 - 130) / 300 =
  // 0.9 up.
  EXPECT_NEAR(P(2)->xperc, 0.5, 1e-6);
  EXPECT_NEAR(P(2)->yperc, 0.9, 1e-6);
  EXPECT_TRUE(chain.EditCommitted);
  EXPECT_TRUE(chain.Changed);

  // Cleared by hand, as the flags of the insertion would otherwise make the checks on the deletion
  // pass by themselves.
  chain.EditCommitted = chain.Changed = false;
  DoubleClick(600.f, 130.f);  // on the new node
  EXPECT_EQ(chain.Points.size(), 4u);
  EXPECT_TRUE(chain.EditCommitted);

  chain.EditCommitted = false;
  DoubleClick(100.f, 340.f);  // the first point may not be deleted
  EXPECT_EQ(chain.Points.size(), 4u);
  EXPECT_FALSE(chain.EditCommitted);

  chain.EditByDoubleClick = false;  // single clicks insert and delete
  Press(600.f, 130.f);
  Release(600.f, 130.f);
  EXPECT_EQ(chain.Points.size(), 5u);
  // The same spot now holds the node that the click before inserted, so this click deletes it.
  Press(600.f, 130.f);
  Release(600.f, 130.f);
  EXPECT_EQ(chain.Points.size(), 4u);
}

TEST_F(CurveInputTest, DraggingANodeChangesAtOnceAndCommitsOnRelease)
{
  FourNodes();
  int changes = 0;
  chain.SetOnChange([&] { ++changes; });
  // Press and release without a move between them. The node must not jump, even by a rounding
  // error that shows on screen.
  Press(400.f, 160.f);
  Release(400.f, 160.f);
  EXPECT_FALSE(chain.EditCommitted);  // a click commits nothing
  EXPECT_FALSE(chain.Changed);
  EXPECT_FLOAT_EQ(Px(P(1)), 400.f);

  DragFromTo(400.f, 160.f, 450.f, 200.f);  // 8 steps; the first only starts the drag
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeNodeDrag);
  EXPECT_TRUE(chain.Changed);
  EXPECT_FALSE(chain.EditCommitted);
  // The first idle step calls the handler and clears Changed; the second finds nothing new and
  // stays silent.
  chain.OnIdle();
  chain.OnIdle();
  EXPECT_EQ(changes, 1);  // reported once per change, on the idle step
  Release(450.f, 200.f);
  // The first step is spent on starting the drag, so 7/8 of the way counts: 400 + 50 * 7/8 =
  // 443.75, and 160 + 40 * 7/8 = 195 for the height.
  EXPECT_NEAR(Px(P(1)), 443.75f, 0.1f);
  EXPECT_NEAR(Py(P(1)), 195.f, 0.1f);
  EXPECT_TRUE(chain.EditCommitted);
  chain.OnIdle();
  // The release counts as a change of its own, so the handler hears of the committed state too.
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(chain.EditCommitted);  // only the owner clears it
}

TEST_F(CurveInputTest, GripsOfAFixedAxisAreRefused)
{
  FourNodes();
  P(1)->fixedx = true;
  // The node has to be hovered before its grips can be found, hence two moves. With x fixed the
  // left grip is not offered, and the pointer there still counts as being on the node.
  Move(400.f, 160.f);
  Move(360.f, 160.f);  // the left grip
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeNodeHovered);
  DragFromTo(360.f, 160.f, 300.f, 160.f);
  Release(300.f, 160.f);
  // Compared exactly, as the refused drag must not write the node at all.
  EXPECT_DOUBLE_EQ(P(1)->xperc, 0.3);
  EXPECT_DOUBLE_EQ(P(1)->yperc, 0.8);

  Move(400.f, 160.f);
  Move(400.f, 125.f);  // the top grip still moves it vertically
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeGripY);
  // The drag also drifts 20 units to the right, which must be dropped: x stays at exactly 0.3
  // while y rises.
  DragFromTo(400.f, 125.f, 420.f, 95.f);
  Release(420.f, 95.f);
  EXPECT_DOUBLE_EQ(P(1)->xperc, 0.3);
  EXPECT_GT(P(1)->yperc, 0.8);
}

TEST_F(CurveInputTest, SegmentBendFollowsTheDragInsideTheSegmentBox)
{
  FourNodes();
  // Near the middle of the segment from (400, 160) to (700, 310), which starts with its bend at
  // 0.5.
  Move(550.f, 238.f);
  ASSERT_EQ(chain.Mode, VELMOR::kCurveModeOnSegment);
  DragFromTo(550.f, 238.f, 650.f, 138.f);
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeBendDrag);
  Release(650.f, 138.f);
  // The bend is a fraction of the segment's box, here 300 units wide and 150 high, and the whole
  // 100 units count. Upwards, 0.5 - 100 / 150 would be about -0.17, outside the box.
  EXPECT_NEAR(P(1)->bxp, 0.5 + 100.0 / 300.0, 1e-9);
  EXPECT_DOUBLE_EQ(P(1)->byp, 0.0);  // clamped to the box's top
  EXPECT_TRUE(chain.EditCommitted);
}

TEST_F(CurveInputTest, RubberBandCatchingOneNodeHoversIt)
{
  FourNodes();
  DragFromTo(350.f, 120.f, 450.f, 200.f);
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeRubberBand);
  // The selection is already filled while the button is held; the release then decides whether it
  // stays or turns into a hover.
  EXPECT_EQ(chain.Selection, (std::vector<SplinePoint*>{P(1)}));
  Release(450.f, 200.f);
  EXPECT_EQ(chain.Hovered, P(1));
  EXPECT_TRUE(chain.Selection.empty());
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeNodeHovered);
  EXPECT_FALSE(chain.EditCommitted);
}

TEST_F(CurveInputTest, RubberBandCatchingSeveralNodesSelectsThem)
{
  FourNodes();
  // The band spans x 350 to 750 and y 120 to 330, so it holds the two inner nodes and misses the
  // ends at x 100 and 1100.
  DragFromTo(350.f, 120.f, 750.f, 330.f);
  Release(750.f, 330.f);
  EXPECT_EQ(chain.Selection, (std::vector<SplinePoint*>{P(1), P(2)}));
  EXPECT_EQ(chain.Snapshot.size(), 2u);
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeSelection);
  // The frame goes half a unit beyond the node centres on all sides, so it runs from 400 - 0.5 to
  // 700 + 0.5 across.
  EXPECT_EQ(chain.SelectionRect, IRECT(399.5f, 159.5f, 700.5f, 310.5f));

  DragFromTo(600.f, 130.f, 620.f, 135.f);  // a rubber band over nothing
  Release(620.f, 135.f);
  EXPECT_TRUE(chain.Selection.empty());
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeIdle);
}

TEST_F(CurveInputTest, ZoneDragsStopAtABoxOfAThousandthPixel)
{
  FourNodes();
  SelectNodes({1, 2});
  Move(420.f, 170.f);
  ASSERT_EQ(chain.Mode, VELMOR::kCurveModeZone);
  ASSERT_EQ(chain.Zone, 1);
  DragFromTo(420.f, 170.f, 900.f, 380.f);  // the top-left corner far past the bottom-right one
  Release(900.f, 380.f);
  EXPECT_EQ(P(1), chain.Selection[0]);  // the order of the points is kept
  EXPECT_LT(P(1)->xperc, P(2)->xperc);
  // A thousandth of a pixel on a width of 1000 is 1e-6 of the axis. The box must not shrink to
  // zero or turn over, as the nodes would then meet or swap their order.
  EXPECT_NEAR(P(2)->xperc - P(1)->xperc, 1e-6, 5e-7);
  EXPECT_NEAR(Py(P(1)), 310.f, 0.01f);
  EXPECT_TRUE(chain.EditCommitted);
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeSelection);
}

TEST_F(CurveInputTest, FrameGripsMoveTheSelectionAlongOneAxis)
{
  FourNodes();
  SelectNodes({1, 2});
  Move(330.f, 235.f);
  ASSERT_EQ(chain.Mode, VELMOR::kCurveModeSelectionGripX);
  // Read while the grip is hovered, before the drag. It scales the pointer's way down, so the
  // nodes move less than the 100 units dragged.
  const float factor = chain.DragFactor;
  EXPECT_GT(factor, 0.f);
  EXPECT_LT(factor, 1.f);
  DragFromTo(330.f, 235.f, 230.f, 300.f);
  Release(230.f, 300.f);
  EXPECT_NEAR(Px(P(1)), 400.f - 100.f * factor, 0.05f);
  EXPECT_NEAR(Px(P(2)), 700.f - 100.f * factor, 0.05f);
  // The pointer also went down 65 units, which the horizontal grip ignores.
  EXPECT_FLOAT_EQ(Py(P(1)), 160.f);
  EXPECT_FLOAT_EQ(Py(P(2)), 310.f);
}

TEST_F(CurveInputTest, LockedEndsFollowASelectionAndAreRecreated)
{
  chain.LockEndPointsX = true;
  FourNodes();
  SplinePoint* first = P(0);
  // The band begins 5 units to the right of the first node's centre, within its radius of about
  // 11.3, and still catches it.
  DragFromTo(105.f, 120.f, 450.f, 380.f);
  Release(450.f, 380.f);
  ASSERT_EQ(chain.Selection, (std::vector<SplinePoint*>{P(0), P(1)}));
  Move(250.f, 250.f);
  // The middle of the frame, which spans x 100 to 400 and y 160 to 340. Dragging here shifts the
  // selection as a whole.
  ASSERT_EQ(chain.Zone, 5);
  DragFromTo(250.f, 250.f, 300.f, 250.f);
  // Moving the locked first point 50 units inward takes it to 0.05 and would leave the curve
  // without a start at 0. A point is added there at the same height, already during the drag.
  ASSERT_EQ(chain.Points.size(), 5u);
  EXPECT_DOUBLE_EQ(P(0)->xperc, 0.0);  // a new start
  EXPECT_EQ(P(1), first);
  EXPECT_NEAR(first->xperc, 0.05, 1e-6);
  EXPECT_DOUBLE_EQ(P(0)->yperc, first->yperc);
  // The button stays down, so this is still the same drag. The added point depends on where the
  // selection is now, not on how often the start was crossed.
  DragOn(300.f, 250.f, 250.f, 250.f);  // back to the start: the added point goes again
  EXPECT_EQ(chain.Points.size(), 4u);
  EXPECT_EQ(P(0), first);
  DragOn(250.f, 250.f, 300.f, 250.f);
  Release(300.f, 250.f);
  ASSERT_EQ(chain.Points.size(), 5u);
  // The roles change hands on release: the added point becomes the locked end, and the old one
  // loses that status.
  EXPECT_TRUE(P(0)->fixedx);
  EXPECT_FALSE(P(0)->deleteable);
  EXPECT_FALSE(first->fixedx);  // carried inward: an ordinary point now
  EXPECT_TRUE(first->deleteable);
  EXPECT_TRUE(chain.EditCommitted);
}

TEST_F(CurveInputTest, KeysDeleteToggleClearAndSelect)
{
  FourNodes();
  // The return value tells whether the key was handled, so a key with nothing to act on must give
  // false.
  EXPECT_FALSE(Key(46));  // Delete with nothing hovered or selected
  Move(400.f, 160.f);
  EXPECT_TRUE(Key(46));
  EXPECT_EQ(chain.Points.size(), 3u);
  EXPECT_TRUE(chain.EditCommitted);

  EXPECT_TRUE(Key(67));
  EXPECT_TRUE(chain.Guides);
  EXPECT_TRUE(Key(67));
  EXPECT_FALSE(chain.Guides);

  EXPECT_TRUE(Key(65, true));  // Ctrl+A selects every point
  EXPECT_EQ(chain.Selection.size(), 3u);
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeSelection);
  EXPECT_TRUE(Key(65, true));  // and again clears
  EXPECT_TRUE(chain.Selection.empty());
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeIdle);
  EXPECT_FALSE(Key(65));  // A alone is not handled

  EXPECT_TRUE(Key(65, true));
  EXPECT_TRUE(Key(27));  // Escape
  EXPECT_TRUE(chain.Selection.empty());
  EXPECT_TRUE(chain.Snapshot.empty());
  EXPECT_EQ(chain.Hovered, nullptr);

  EXPECT_FALSE(Key(76));  // L only where the scale may switch
  chain.LogScaleSwitchable = true;
  EXPECT_TRUE(Key(76));
  EXPECT_TRUE(chain.LogScale);
}

TEST_F(CurveInputTest, DoubleClickOnASelectionDeletesIt)
{
  FourNodes();
  SelectNodes({1, 2});
  // Inside the frame but off the grips. Both inner nodes go and the two ends remain.
  DoubleClick(420.f, 170.f);
  EXPECT_EQ(chain.Points.size(), 2u);
  EXPECT_TRUE(chain.Selection.empty());
  EXPECT_TRUE(chain.EditCommitted);
}

TEST_F(CurveInputTest, SmoothingRingDragsTheCornerRadius)
{
  FourNodes();
  chain.SmoothingRingOff = false;
  Move(400.f, 160.f);
  // The ring lies within the node's radius, so the pointer at 9 units from the centre is on the
  // ring and not on the plain node.
  Move(409.f, 160.f);
  ASSERT_EQ(chain.Mode, VELMOR::kCurveModeSmoothRing);
  DragFromTo(409.f, 160.f, 409.f, 240.f);
  EXPECT_EQ(chain.Mode, VELMOR::kCurveModeSmoothRingDrag);
  // The drag goes down 80 units and smoothness counts thousandths of a unit: 80 / 1000 = 0.08.
  EXPECT_NEAR(P(1)->smooth, 0.08, 1e-6);
  Release(409.f, 240.f);
  EXPECT_TRUE(chain.EditCommitted);
}

} // namespace
