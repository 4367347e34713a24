// The master plane: size unit, bounds with and without scaled content, the
// bounds listener, and a master plane that draws nothing.
#include <gtest/gtest.h>

#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/LayoutManager.h"
#include "planes/PlugMaster.h"
#include "tests/planes/PlanesTestSupport.h"

namespace {

using namespace planestest;
using VELMOR::PlugMaster;

// Builds a hub with a layout and a master plane, then checks how bounds travel from SetBounds to
// the content rectangle, its children and the size unit. The layout has to exist before the
// master, which places its plane under the layout's root while it is constructed. Most tests need
// no editor; the listener test opens one through the API, since resize and rescale events reach
// controls only there.
class PlugMasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub.API = &api;
    hub.Layout = new VELMOR::LayoutManager(&hub);
    hub.Master = new PlugMaster(&hub, "PlugMaster");
    hub.ShareManagers();
  }
  TestApi api;
  VELMOR::Hub hub;
};

TEST_F(PlugMasterTest, BuildsUnderTheRootWithItsContentRectangle) {
  PlugMaster& m = *hub.Master;
  EXPECT_EQ(m.Plane.Name(), "PlugMaster");
  EXPECT_EQ(m.Plane.Layout->GetParent(), hub.Layout->Root);
  EXPECT_EQ(m.Plane.Rect(), IRECT(0, 0, 1200, 500));
  EXPECT_EQ(m.GetContentRect()->Name, "PlugMaster:PlugBounds");
  EXPECT_EQ(m.GetContentRect()->Rect, IRECT(0, 0, 1200, 500));
  EXPECT_EQ(m.GetContentRect()->GetParent(), m.Plane.Layout);
  EXPECT_FALSE(m.Plane.Cached);
  EXPECT_FALSE(m.Plane.DrawEnabled);
  EXPECT_EQ(m.Plane.RemoteMouseDownFuncs.size(), 1u);
  EXPECT_EQ(m.Plane.RemoteOnKeyDownFuncs.size(), 0u);
}

TEST_F(PlugMasterTest, SizeUnitFollowsTheContentRectangle) {
  struct Case {
    IRECT content;
    // The height doubles from 500 to 1000 and so does the unit, although the width falls from 1200
    // to 200.
    float unit;
  } cases[] = {{IRECT(0, 0, 1200, 500), 20.2254f}, {IRECT(0, 0, 200, 1000), 40.4509f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    hub.Master->SetBounds(&c.content);
    EXPECT_NEAR(hub.Master->GetSizeUnit(), c.unit, 1e-3f);
    // The factor also scales the rounding error of the expected value, hence twice the tolerance.
    EXPECT_NEAR(hub.Master->GetSizeUnit(2.f), 2.f * c.unit, 2e-3f);
  }
}

TEST_F(PlugMasterTest, BoundsMoveTheContentAndItsChildren) {
  PlugMaster& m = *hub.Master;
  auto panel = std::make_shared<VELMOR::LayoutManager::LayoutRect>("panel");
  // Half the content's 1200 by 500, so when the content doubles below, the panel must double to
  // 1200 by 500 as well.
  panel->Rect = IRECT(0, 0, 600, 250);
  m.GetContentRect()->AddChild(panel.get());
  // A null argument is accepted, and the result is the address of the content rectangle itself,
  // not of a copy.
  EXPECT_EQ(m.SetBounds(nullptr), &m.GetContentRect()->Rect);
  const IRECT big(0, 0, 2400, 1000);
  m.SetBounds(&big);
  EXPECT_EQ(panel->Rect, IRECT(0, 0, 1200, 500));

  m.ScaledContent = true;
  const IRECT r(0, 0, 1000, 400);
  // Scaled content takes three quarters of each side, 750 by 300, centred across with (1000 - 750)
  // / 2 = 125 on the left and flush with the top. The plane itself still fills the whole bounds.
  EXPECT_EQ(*m.SetBounds(&r), IRECT(125, 0, 875, 300));
  EXPECT_EQ(m.Plane.Rect(), r);
}

TEST_F(PlugMasterTest, TheBoundsListenerReportsEveryResizeAndRescale) {
  TestGfx* g = api.OpenEditor();
  ASSERT_NE(g, nullptr);
  int calls = 0;
  // Set before the listener is added, or the two calls made while attaching would be missed.
  hub.Master->BoundsCallback = [&] { ++calls; };
  hub.Master->Plane.Attach(g);
  g->AddControl(new PlugMaster::PlugBoundsListener(&hub));  // attaching runs both hooks once
  EXPECT_EQ(calls, 2);
  // The event goes to each control, but only the listener counts: one call here and one for the
  // rescale bring 2 to 4.
  g->ForEachControlFunc([](IControl* c) { c->OnResize(); });
  g->ForEachControlFunc([](IControl* c) { c->OnRescale(); });
  EXPECT_EQ(calls, 4);

  int draws = 0;  // whatever its lists hold, the master plane paints nothing
  hub.Master->Plane.RemoteDrawFuncs.push_back(
      std::make_shared<VELMOR::PlaneGfxFunc>([&](auto*, auto*, auto*, const IRECT&) { ++draws; }));
  Frame(*g);
  EXPECT_EQ(draws, 0);
  api.CloseEditor();
  // Closing destroys the context with its controls, so the plane must have dropped its pointer by
  // now.
  EXPECT_EQ(hub.Master->Plane.Control, nullptr);
}

}  // namespace
