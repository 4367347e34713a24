// Plane rows: a table builds its planes in order, each by its own kind's
// Construct, placed by the layout table or under its parent, with its flags,
// tooltip and callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planes/Hub.h"
#include "planes/LayoutManager.h"
#include "planes/Plane.h"
#include "planes/PlaneRows.h"
#include "tests/planes/HubFixture.h"
#include "tests/planes/PlanesTestSupport.h"

namespace {

using namespace planestest;
using VELMOR::Plane;
using VELMOR::PlaneRow;
using VELMOR::PlaneStyle;

// A kind with a Construct of its own, as buttons and value fields have.
struct CountingPlane : Plane {
  int built = 0;
  // Counts first and then runs the base build, so the plane ends up as complete as others. A count
  // of 1 shows that the row reached this Construct and did not go straight to the base one.
  void Construct(VELMOR::Hub* hub, const std::string& name, int paramIdx, const IRECT* rect, const PlaneStyle* style,
                 VELMOR::LayoutManager::LayoutRect* parent, bool useLayoutManager) {
    ++built;
    Plane::Construct(hub, name, paramIdx, rect, style, parent, useLayoutManager);
  }
};

class PlaneRowsTest : public HubFixture {};

TEST_F(PlaneRowsTest, RowsBuildTheirPlanesInOrderWithFlagsTooltipsAndCallbacks) {
  hub.Layout->Table.emplace_back(IRECT(1, 2, 31, 22), "Placed");
  // Differs on purpose from the parent's rectangle, so that the result shows which of the two
  // placed the plane.
  hub.Layout->Table.emplace_back(IRECT(5, 5, 6, 6), "Own");
  std::vector<std::string> calls;
  PlaneStyle style(0.3f);
  style.BorderWidth = 4.f;
  Plane placed, own, plain;
  CountingPlane counted;
  Plane parent;
  // Built ahead of the rows because they take a raw pointer to its layout rectangle. This also
  // makes it the first child of the root.
  parent.Construct(&hub, "Parent", -1, nullptr, nullptr, nullptr, true);
  // Set before the build, since a row without a place of its own takes over the parent's rectangle
  // at that moment.
  parent.Layout->SetRect(IRECT(100, 100, 200, 150), false);
  // Fields a row leaves out keep their defaults. The rows refer to the planes declared above,
  // which must therefore outlive the build.
  const PlaneRow rows[] = {
      {.plane = placed,
       .key = "Placed",
       .parent = nullptr,
       .style = &style,
       .flags = PlaneRow::kNoStyle | PlaneRow::kIgnoreMouse,
       .toolTip = "tip",
       .draw = [&](auto*, auto*, Plane*, const IRECT&) { calls.push_back("draw"); },
       .press = [&](auto*, Plane*, const IRECT&, float, float, const auto&) { calls.push_back("press"); },
       .click = [&](auto*, Plane*, const IRECT&, float, float, const auto&) { calls.push_back("click"); }},
      {.plane = own,
       .key = "Own",
       .parent = parent.Layout.get(),
       .flags = PlaneRow::kOwnPlace | PlaneRow::kHidden | PlaneRow::kDoubleAsClick},
      {.plane = counted, .key = "Counted", .parent = parent.Layout.get()},
      {.plane = plain, .key = "Plain", .parent = nullptr},
  };
  VELMOR::BuildPlanes(&hub, rows);

  // Names, places and parents.
  EXPECT_EQ(placed.Name(), "Placed");
  EXPECT_EQ(placed.Rect(), IRECT(1, 2, 31, 22));  // the layout table's rectangle
  EXPECT_EQ(placed.Layout->GetParent(), hub.Layout->Root);
  EXPECT_EQ(own.Rect(), IRECT(100, 100, 200, 150));  // the parent's, though the table names it
  EXPECT_EQ(own.Layout->GetParent(), parent.Layout);
  EXPECT_EQ(counted.built, 1);
  EXPECT_EQ(counted.Layout->GetParent(), parent.Layout);
  // Only planes without a parent of their own land here; own and counted went under the parent
  // plane.
  ASSERT_EQ(hub.Layout->Root->Children.size(), 3u);  // parent, placed, plain in that order
  // The children are weak pointers, so the root does not keep a rectangle alive and each must be
  // locked before use.
  EXPECT_EQ(hub.Layout->Root->Children[1].lock(), placed.Layout);
  EXPECT_EQ(hub.Layout->Root->Children[2].lock(), plain.Layout);

  // Styles and flags.
  EXPECT_FLOAT_EQ(placed.Style.BorderWidth, 4.f);
  // The flag stops the style from being drawn but not from being stored, as the border width of 4
  // above shows.
  EXPECT_FALSE(placed.DrawStyle);
  EXPECT_TRUE(placed.IgnoreMouse);
  EXPECT_FALSE(placed.Hidden);
  EXPECT_EQ(placed.ToolTip, "tip");
  EXPECT_TRUE(own.DrawStyle);
  EXPECT_TRUE(own.Hidden);
  EXPECT_TRUE(own.DblAsSingleClick);
  EXPECT_FALSE(own.IgnoreMouse);
  EXPECT_TRUE(plain.ToolTip.empty());

  // Each callback went to its own list, and only there.
  EXPECT_EQ(placed.RemoteDrawFuncs.size(), 1u);
  EXPECT_EQ(placed.RemoteMouseDownFuncs.size(), 1u);
  EXPECT_EQ(placed.RemoteMouseUpFuncs.size(), 1u);
  EXPECT_TRUE(plain.RemoteDrawFuncs.empty() && plain.RemoteMouseDownFuncs.empty() && plain.RemoteMouseUpFuncs.empty());
  // The entries are called directly, past the plane's handlers, so no stop flag or filter can
  // affect the outcome.
  const IMouseMod mod;
  (*placed.RemoteMouseDownFuncs[0])(nullptr, &placed, placed.Rect(), 0.f, 0.f, mod);
  (*placed.RemoteMouseUpFuncs[0])(nullptr, &placed, placed.Rect(), 0.f, 0.f, mod);
  (*placed.RemoteDrawFuncs[0])(nullptr, nullptr, &placed, placed.Rect());
  // The calls were made in the order press, click, draw, while the row names draw first, so a
  // callback in the wrong list would change this sequence.
  EXPECT_EQ(calls, (std::vector<std::string>{"press", "click", "draw"}));
}

TEST_F(PlaneRowsTest, AStepRunsOnAnyPressAndADrawingOnlyWithAGraphicsContext) {
  int steps = 0, drawn = 0;
  // The wrapped step takes no arguments, so the press position and the null context passed below
  // cannot matter to it.
  const VELMOR::PlaneMouseFunc press = VELMOR::RunStep([&] { ++steps; });
  const IMouseMod mod;
  Plane plane;
  press(nullptr, &plane, IRECT(0, 0, 1, 1), 50.f, -3.f, mod);  // far outside its rectangle
  EXPECT_EQ(steps, 1);
  // The wrapped function receives the context by reference, so a null pointer has to be caught
  // before the call. The rectangle is passed on unchanged.
  const VELMOR::PlaneGfxFunc draw = VELMOR::DrawWith([&](IGfx&, const IRECT& r) {
    ++drawn;
    EXPECT_EQ(r, IRECT(1, 2, 3, 4));
  });
  draw(nullptr, nullptr, &plane, IRECT(1, 2, 3, 4));
  EXPECT_EQ(drawn, 0) << "no context, no drawing";
  TestDelegate delegate;
  TestGfx g(delegate, 10, 10);
  // The same wrapper draws once a context is given, so the earlier call was skipped without
  // disabling it.
  draw(&g, nullptr, &plane, IRECT(1, 2, 3, 4));
  EXPECT_EQ(drawn, 1);
}

}  // namespace
