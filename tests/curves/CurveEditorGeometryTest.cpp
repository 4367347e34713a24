// The curve editor's pixel geometry: node squares shrinking when crowded,
// segment boxes and handle squares, the side grips (order, inside
// placement), the drag factor along a grip and the segment under the
// pointer, on the fixture's 1000 x 300 plane (size unit about 20.2).
#include "tests/curves/CurveEditorRig.h"

#include <cmath>

#include "planes/RectHelpers.h"

namespace {

using namespace curveeditortest;

class CurveGeometryTest : public CurveEditorTest {};

TEST_F(CurveGeometryTest, NodesShrinkWhenAnotherNodeIsNear)
{
  const float r = chain.NodeRadius();
  EXPECT_NEAR(r, 0.7f * 0.8f * chain.SizeUnit(), 1e-4f);
  const double spanX = 10.0 * r / kPlaneWidth;
  SetNodes({{0.2, 0.5}, {0.2 + spanX, 0.5}});
  EXPECT_NEAR(chain.GetPointRect(P(0)).W(), 2.f * r, 1e-3f);  // 10 r apart: full size
  SetNodes({{0.2, 0.5}, {0.2 + 1.1 * r / kPlaneWidth, 0.5}});
  EXPECT_NEAR(chain.GetPointRect(P(1)).W(), r, 1e-3f);  // 1.1 r apart: half size
  chain.ShrinkCrowdedNodes = false;
  EXPECT_NEAR(chain.GetPointRect(P(1)).W(), 2.f * r, 1e-3f);
  const IRECT origin = chain.GetPointRect(nullptr);
  EXPECT_EQ(origin.L, 0.f);
  EXPECT_NEAR(origin.R, 2.f * r, 1e-4f);
}

TEST_F(CurveGeometryTest, SegmentBoxesAndHandlesFollowTheNextPoint)
{
  FourNodes();
  const IRECT box = chain.GetSegmentBox(P(1));
  EXPECT_EQ(box, IRECT(400.f, 160.f, 700.f, 310.f));
  P(1)->bxp = 0.25;
  P(1)->byp = 1.0;
  const IRECT handle = chain.GetHandleRect(P(1));
  EXPECT_NEAR(handle.MW(), 475.f, 1e-3f);
  EXPECT_NEAR(handle.MH(), 310.f, 1e-3f);
  EXPECT_NEAR(handle.W(), 0.8f * chain.NodeRadius(), 1e-3f);

  const IRECT last = chain.GetSegmentBox(P(3));  // the last point: empty, at the point
  EXPECT_EQ(last, IRECT(1100.f, 250.f, 1100.f, 250.f));
  const IRECT lastHandle = chain.GetHandleRect(P(3));
  EXPECT_NEAR(lastHandle.MW(), 1100.f, 1e-3f);
  EXPECT_NEAR(lastHandle.MH(), 250.f, 1e-3f);
}

TEST_F(CurveGeometryTest, GripsAreTestedTopRightBottomLeft)
{
  const IRECT node(500.f, 200.f, 510.f, 210.f);
  // A gap of -20 pulls every grip 20 units into the node: top and left overlap.
  EXPECT_EQ(chain.HitTestGrips(node, 505.f, 205.f, -20), 0);
  EXPECT_EQ(chain.HitTestGrips(node, 505.f, 170.f, -1), 0);
  EXPECT_EQ(chain.HitTestGrips(node, 530.f, 205.f, -1), 1);
  EXPECT_EQ(chain.HitTestGrips(node, 505.f, 240.f, -1), 2);
  EXPECT_EQ(chain.HitTestGrips(node, 480.f, 205.f, -1), 3);
  EXPECT_EQ(chain.HitTestGrips(node, 480.f, 170.f, -1), -1);
  EXPECT_TRUE(VELMOR::IsNoRect(chain.GetGripRect(node, 4, -1)));
}

TEST_F(CurveGeometryTest, GripsMoveInsideAFrameWithoutRoomOutside)
{
  const float room = static_cast<float>(static_cast<int>(chain.SizeUnit(chain.GripSpaceFactor)));
  // A frame that fills the plane's height leaves its top and bottom grips
  // no room: they lie inside it, twice the gap from the side.
  const IRECT tall(300.f, kPlaneTop, 700.f, kPlaneTop + kPlaneHeight);
  const IRECT top = chain.GetGripRect(tall, 0, 10);
  EXPECT_FLOAT_EQ(top.T, kPlaneTop + 20.f);
  EXPECT_FLOAT_EQ(top.B, kPlaneTop + 20.f + room / 2.f);
  const IRECT right = chain.GetGripRect(tall, 1, 10);  // room beside it: outside
  EXPECT_FLOAT_EQ(right.L, 710.f);
  EXPECT_FLOAT_EQ(right.R, 700.f + room);
}

TEST_F(CurveGeometryTest, DragFactorRunsAlongTheGrip)
{
  chain.GripSpaceFactor = 0.5f;  // grips a pixel thick, longer than they are thick
  FourNodes();
  chain.Hovered = P(1);
  const IRECT node = chain.GetPointRect(P(1));
  const IRECT top = chain.GetGripRect(node, 0, BezierChain::kDefaultGripGap);
  const IRECT bottom = chain.GetGripRect(node, 2, BezierChain::kDefaultGripGap);
  ASSERT_GT(top.W(), top.H());
  const struct
  {
    const char* name;
    float x, y, factor;
  } rows[] = {
    {"top grip, middle", top.MW(), top.MH(), 0.5f},   {"top grip, left end", top.L, top.MH(), 0.f},
    {"bottom grip, left end", bottom.L, bottom.MH(), 1.f}, {"bottom grip, middle", bottom.MW(), bottom.MH(), 0.5f},
    {"off every grip", node.MW(), node.MH(), 1.f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    chain.UpdateGripDragFactor(row.x, row.y);
    EXPECT_NEAR(chain.DragFactor, row.factor, 1e-4f);
  }
}

TEST_F(CurveGeometryTest, SegmentsAreFoundNearTheCurveOrInsideTheirBox)
{
  FourNodes();
  const float r = chain.NodeRadius();
  const float x = 550.f;
  const float cy = chain.YPercToPixel(chain.GetValueAtPixel(x));
  EXPECT_EQ(chain.FindSegmentNear(x, cy + 0.9f * r, r), P(1));
  EXPECT_EQ(chain.FindSegmentNear(x, cy + 1.5f * r, r), nullptr);
  EXPECT_EQ(chain.FindSegmentNear(x, 300.f, -1.f), P(1));  // inside the box (400..700, 160..310)
  EXPECT_EQ(chain.FindSegmentNear(x, 320.f, -1.f), nullptr);
  chain.HideEndPoints = true;  // the outer segments leave with the end points
  EXPECT_EQ(chain.FindSegmentNear(x, cy, r), P(1));
  EXPECT_EQ(chain.FindSegmentNear(200.f, chain.YPercToPixel(chain.GetValueAtPixel(200.f)), r), nullptr);
}

TEST_F(CurveGeometryTest, VerticalAndHorizontalSegmentsHaveBands)
{
  SetNodes({{0.0, 0.1}, {0.4, 0.2}, {0.4 + 1e-7, 0.9}, {0.8, 0.9}, {1.0, 0.1}});
  EXPECT_EQ(chain.HitTestSegment(0.4, 0.5, false), 1);   // on the vertical step
  EXPECT_EQ(chain.HitTestSegment(0.6, 0.9, false), 2);   // on the flat top
  EXPECT_EQ(chain.HitTestSegment(0.9, 0.5, false), 3);   // elsewhere by x
  EXPECT_EQ(chain.HitTestSegment(0.05, 0.1, true), -1);  // before the inner points
  SetNodes({{0.0, 0.1}, {1.0, 0.1}});
  EXPECT_EQ(chain.HitTestSegment(0.5, 0.1, true), -1);  // fewer than four points
  EXPECT_EQ(chain.HitTestSegment(0.5, 0.1, false), 0);
}

} // namespace
