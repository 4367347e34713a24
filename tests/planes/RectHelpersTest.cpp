// Rectangle geometry: fitting, slices, keeping inside, mapping, overlap,
// label and popup placement, zones.
#include <gtest/gtest.h>

#include <vector>

#include "planes/RectHelpers.h"

namespace {

using namespace VELMOR;

// Compares the results of the rectangle functions with values worked out by hand. This helper
// checks the four edges one by one, so a failure names the edge that is off. The functions under
// test share no state, so the cases can stand in any order, and the tables trace a name or input
// to tell them apart.
void ExpectNear(const IRECT& got, const IRECT& want, float tol = 1e-4f) {
  EXPECT_NEAR(got.L, want.L, tol);
  EXPECT_NEAR(got.T, want.T, tol);
  EXPECT_NEAR(got.R, want.R, tol);
  EXPECT_NEAR(got.B, want.B, tol);
}

TEST(RectHelpersTest, PlacementsInsideARectangle) {
  // In the first case the height limits the scale to 500 / 618.034 = 0.809, so the width of 100
  // becomes 80.9 and, centred on 600, spans 559.54 to 640.46.
  struct Case {
    const char* name;
    // A negative size is taken off the whole: -20 and -50 leave 80 by 50. The fractions then share
    // out the space left over, 0.5 * 20 = 10 on the left and 1 * 50 = 50 at the top. Slice indices
    // count from 0, so slice 1 of 4 begins at 25.
    IRECT got, want;
  } cases[] = {
      {"fit, height limits", FitRectInRect(IRECT(0, 0, 1200, 500), IRECT(0, 0, 100, 618.034f)),
       IRECT(559.54f, 0, 640.46f, 500)},
      {"fit, width limits, top left", FitRectInRect(IRECT(0, 0, 100, 1000), IRECT(0, 0, 10, 5), 0, 0),
       IRECT(0, 0, 100, 50)},
      {"square at the right", SquareInRect(IRECT(0, 0, 100, 40), 1, 0.5), IRECT(60, 0, 100, 40)},
      {"slice 1 of 4, horizontal", SubRectByIndex(IRECT(0, 0, 100, 40), false, 4, 1), IRECT(25, 0, 50, 40)},
      {"slice 2 of 4, vertical", SubRectByIndex(IRECT(0, 0, 100, 40), true, 4, 2), IRECT(0, 20, 100, 30)},
      {"no slices", SubRectByIndex(IRECT(0, 0, 100, 40), true, 0, 2), IRECT(0, 0, 100, 40)},
      {"fraction", SubRectByFraction(IRECT(0, 0, 100, 100), 0.5, 0.25, 1, 0), IRECT(50, 0, 100, 25)},
      {"size", SubRectBySize(IRECT(0, 0, 100, 100), -20, -50, 0.5, 1), IRECT(10, 50, 90, 100)},
      {"scaled about centre", ScaleRectAboutCentre(IRECT(0, 0, 100, 100), 0.5), IRECT(25, 25, 75, 75)},
      {"rounded outward", RoundRectOutward(IRECT(0.5f, 1.2f, 9.1f, 9.9f)), IRECT(0, 1, 10, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wider than the default tolerance because some expected values are rounded to two decimals.
    ExpectNear(c.got, c.want, 0.01f);
  }
}

TEST(RectHelpersTest, KeepInsideMovesNeverResizes) {
  const IRECT bounds(0, 0, 100, 100);
  ExpectNear(KeepRectInside(bounds, IRECT(-10, 0, 110, 50)), IRECT(-10, 0, 110, 50));  // both moves cancel
  // The right edge sticks out by 10, so the whole rectangle moves left by 10 and stays 20 wide.
  ExpectNear(KeepRectInside(bounds, IRECT(90, 0, 110, 50)), IRECT(80, 0, 100, 50));
  ExpectNear(KeepRectInside(bounds, IRECT(-5, -5, 5, 5)), IRECT(0, 0, 10, 10));
}

TEST(RectHelpersTest, MapBetweenKeepsRelativeEdges) {
  // Across, the scale is 200 / 100 = 2, so 10 and 20 become 20 and 40; down, both heights are 100
  // and nothing changes.
  ExpectNear(MapRectBetween(IRECT(0, 0, 100, 100), IRECT(0, 0, 200, 100), IRECT(10, 10, 20, 20)),
             IRECT(20, 10, 40, 20));
  // A source of no width would mean a division by zero. The edges must still come out as 0, since
  // a result that is not a number fails the comparison.
  ExpectNear(MapRectBetween(IRECT(0, 0, 0, 100), IRECT(0, 0, 0.000002f, 100), IRECT(0, 0, 0, 10)),
             IRECT(0, 0, 0, 10));
}

TEST(RectHelpersTest, OverlapIsStrictUnlessEqual) {
  EXPECT_TRUE(RectsOverlap(IRECT(0, 0, 10, 10), IRECT(5, 5, 15, 15)));
  EXPECT_FALSE(RectsOverlap(IRECT(0, 0, 10, 10), IRECT(10, 0, 20, 10)));  // touching
  // Strict comparison alone would say no, as 3 < 3 is false, so equality has to be accepted
  // separately.
  EXPECT_TRUE(RectsOverlap(IRECT(3, 3, 3, 3), IRECT(3, 3, 3, 3)));        // equal, even empty
}

TEST(RectHelpersTest, ZonesOfAHundredSquare) {
  struct Case {
    float x, y;
    // A border of 0.2 * 100 = 20 cuts the square into cells numbered row by row. Zone 5 is only
    // the middle of the inner cell, and 10 is the rest of it: 25 lies past 20 but short of 30.2. A
    // point exactly on 20 belongs to the inner cell.
    int zone;
    IRECT cell;
  } cases[] = {{10, 10, 1, IRECT(0, 0, 20, 20)},      {50, 10, 2, IRECT(20, 0, 80, 20)},
               {90, 90, 9, IRECT(80, 80, 100, 100)},  {50, 50, 5, IRECT(30.2f, 30.2f, 69.8f, 69.8f)},
               {25, 50, 10, IRECT(20, 20, 80, 80)},   {20, 20, 10, IRECT(20, 20, 80, 80)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // Seeded with a value that is no zone, so a call that fails to write the result is noticed.
    int zone = -1;
    ExpectNear(GetRectZone(IRECT(0, 0, 100, 100), c.x, c.y, 0.2, &zone), c.cell);
    EXPECT_EQ(zone, c.zone);
  }
  int zone = -1;
  EXPECT_TRUE(IsNoRect(GetRectZone(IRECT(0, 0, 100, 100), 150, 50, 0.2, &zone)));
  EXPECT_EQ(zone, 0);
  EXPECT_TRUE(IsNoRect(GetRectZone(IRECT(0, 0, 100, 100), 150, 50, 0.2)));  // no result pointer
}

TEST(RectHelpersTest, PopupGoesRightThenLeftThenInsideElseNowhere) {
  const IRECT bounds(0, 0, 200, 100);
  struct Case {
    const char* name;
    // With a gap of 2, right gives 50 + 2 = 52. From an anchor ending at 190, 192 + 40 passes 200,
    // so the popup goes left to 150 - 2 - 40 = 108. The last popup, 120 wide, fits on neither
    // side, nor in half of the 180 wide anchor.
    IRECT anchor, popup, want;
  } cases[] = {
      {"right", IRECT(10, 10, 50, 30), IRECT(0, 5, 40, 25), IRECT(52, 5, 92, 25)},
      {"left", IRECT(150, 10, 190, 30), IRECT(0, 5, 40, 25), IRECT(108, 5, 148, 25)},
      {"inside right half", IRECT(10, 10, 190, 30), IRECT(0, 5, 40, 25), IRECT(123, 5, 163, 25)},
      {"nowhere", IRECT(10, 10, 190, 30), IRECT(0, 5, 120, 25), NoRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IRECT got = PlacePopupRect(bounds, c.anchor, c.popup, 2);
    // The marker for no place is recognised by its own test, not by comparing edges.
    if (IsNoRect(c.want)) EXPECT_TRUE(IsNoRect(got));
    else ExpectNear(got, c.want);
  }
}

TEST(RectHelpersTest, LabelsAvoidAnchorsAndEachOtherOrAreLeftOut) {
  const IRECT area(0, 0, 200, 100);
  const IRECT label(0, 0, 20, 10);
  // The gap between the anchors is 20, just the label's width, so a label could touch both there
  // without overlapping either.
  const std::vector<IRECT> anchors = {IRECT(90, 45, 100, 55), IRECT(120, 45, 130, 55)};
  const std::vector<IRECT> placed = PlaceLabelRects(area, label, anchors, 10, 1, 0.5, 0, 0.5, 0.5, {});
  // Stops the test here if a label is missing, since the checks below index both entries.
  ASSERT_EQ(placed.size(), 2u);
  for (size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(placed[i].W(), 20.f);
    EXPECT_TRUE(placed[i].L >= area.L && placed[i].R <= area.R && placed[i].T >= area.T && placed[i].B <= area.B);
    for (const IRECT& a : anchors) EXPECT_FALSE(RectsOverlap(placed[i], a));
  }
  EXPECT_FALSE(RectsOverlap(placed[0], placed[1]));
  // The first candidate points at the direction point (the top centre).
  EXPECT_LT(placed[0].B, 45.f);

  // A label larger than the area finds no place: no entry, not an empty rectangle.
  EXPECT_TRUE(PlaceLabelRects(area, IRECT(0, 0, 300, 10), anchors, 10, 1, 0.5, 0, 0.5, 0.5, {}).empty());
  // Labels are placed per anchor, so without anchors there is nothing to return.
  EXPECT_TRUE(PlaceLabelRects(area, label, {}, 10, 1, 0.5, 0, 0.5, 0.5, {}).empty());
  EXPECT_TRUE(PlaceLabelRects(area, label, anchors, 0.01, 1, 0.5, 0, 0.5, 0.5, {}).empty());
  // The search for a single place reports failure as an empty rectangle, which PlaceLabelRects
  // must leave out of its list.
  EXPECT_EQ(FindFreeRectAround(anchors[0], IRECT(0, 0, 300, 10), {}, 100, 0, 10, 1, LabelSearch(), area), IRECT());
}

}  // namespace
