// The main object's editor side: the hub's managers in their order, the
// attach of the master plane and the overlays to each new editor (the
// tooltips on top), the master plane's layout on editor resizes, and what
// the idle step does when the editor closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/VelmorThumpkin.h"
#include "colors/ColorManager.h"
#include "graphics/IGfx.h"
#include "planes/ImageManager.h"
#include "planes/LayoutManager.h"
#include "planes/PlugMaster.h"
#include "planes/TextEntryHelper.h"
#include "platform/common/StandIn.h"
#include "tests/app/TestPlugin.h"
#include "widgets/ContextMenu.h"
#include "widgets/CursorAnimation.h"
#include "widgets/ToolTips.h"

namespace {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IRECT;

using apptest::Plugin;

class EditorPlanesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
  }
  void TearDown() override { standin::ResetAll(); }
};

TEST_F(EditorPlanesTest, ConstructBuildsEveryManagerOfTheHub) {
  Plugin p;
  VELMOR::Hub& hub = p.main.mHub;
  ASSERT_NE(hub.Layout, nullptr);
  EXPECT_EQ(hub.LayoutHandle.get(), hub.Layout);
  EXPECT_EQ(hub.ImagesHandle.get(), hub.Images);
  EXPECT_EQ(hub.MasterHandle.get(), hub.Master);
  EXPECT_EQ(hub.ColorsHandle.get(), hub.Colors);
  EXPECT_EQ(hub.TextEntryHandle.get(), hub.TextEntry);
  ASSERT_NE(hub.Tips, nullptr);
  ASSERT_NE(hub.Menu, nullptr);
  ASSERT_NE(hub.Cursor, nullptr);
  EXPECT_EQ(hub.Master->Plane.Name(), "PlugMaster");
  EXPECT_EQ(hub.Tips->Plane.Name(), "ToolTips");
  EXPECT_EQ(hub.Menu->Plane.Name(), "ContextMenu");
  EXPECT_EQ(hub.Master->GetContentRect()->Name, "PlugMaster:PlugBounds");
  EXPECT_EQ(hub.Tips->Plane.Layout->GetParent(), hub.Master->Plane.Layout);
  EXPECT_FALSE(hub.IdleCallbacks.empty());  // the text entry's removal step

  hub.Tips->Plane.ToolTip = "unused";
  VELMOR::Plane knob;  // a plane with a tooltip hands it to the tooltips
  const IRECT r(5, 6, 7, 8);
  knob.Construct(&hub, "Knob", -1, &r);
  knob.SetToolTip("Gain");
  knob.MouseOver(nullptr, r, 6, 7, ikit::igfx::IMouseMod());
  EXPECT_EQ(hub.Tips->Region, r);
  EXPECT_EQ(hub.Tips->Text, "Gain");
  EXPECT_FALSE(hub.KeyCallback(&knob, 0, 0, ikit::igfx::IKeyPress("a", 65)));
}

// The plane at the given index from the end of the control list.
IControl* FromTop(IGfx& g, int i) { return g.GetControl(g.NControls() - 1 - i); }

TEST_F(EditorPlanesTest, TheOpenedEditorHoldsTheMasterPlaneAndTheOverlaysOnTop) {
  Plugin p;
  VELMOR::Hub& hub = p.main.mHub;
  IGfx* g = p.OpenEditor();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(p.main.mAttached);
  ASSERT_GE(g->NControls(), 12);
  EXPECT_EQ(FromTop(*g, 0), hub.Tips->Plane.Control);  // topmost
  EXPECT_EQ(FromTop(*g, 1), hub.Cursor->Plane.Control);
  EXPECT_EQ(FromTop(*g, 2), hub.Menu->Plane.Control);
  // The seven layer markers below them, "ZI_OPTIONS" highest, "ZI_UNDERWORKAREA"
  // lowest, with the main window's planes in between.
  EXPECT_EQ(FromTop(*g, 3), p.main.ZI.Layers[0].Marker.Control);
  for (int i = 0; i < VELMOR::ZIndexes::kCount; ++i) {
    SCOPED_TRACE(VELMOR::ZIndexes::Names()[static_cast<size_t>(i)]);
    EXPECT_EQ(p.main.ZI.Layers[static_cast<size_t>(i)].Marker.Name(), VELMOR::ZIndexes::Names()[static_cast<size_t>(i)]);
    if (i > 0) {
      EXPECT_LT(p.main.ZI.Layers[static_cast<size_t>(i)].Index(), p.main.ZI.Layers[static_cast<size_t>(i - 1)].Index());
    }
  }
  // The master plane lowest, its bounds listener right above it, the
  // background above both.
  const int master = hub.Master->Plane.GetControlIndex();
  EXPECT_NE(dynamic_cast<VELMOR::PlugMaster::PlugBoundsListener*>(g->GetControl(master + 1)), nullptr);
  EXPECT_GT(p.main.Window.BackGround.GetControlIndex(), master + 1);
  EXPECT_LT(p.main.Window.BackGround.GetControlIndex(), p.main.ZI.Layers[VELMOR::ZIndexes::kUnderWorkArea].Index());
  // Laid out at once: the editor less a bottom strip of 0.075 x 500.
  EXPECT_EQ(hub.Master->GetContentRect()->Rect, IRECT(0, 0, 1200, 462.5f));
  // A resting pointer finds the plane under it: hover reaches the planes.
  EXPECT_TRUE(g->HandleMouseOver(600.f, 250.f, ikit::igfx::IMouseMod()));
  EXPECT_GE(g->GetMouseOverIdx(), 1);

  g->ResizeEditor(1000, 400, 1.f, false);
  EXPECT_EQ(hub.Master->GetContentRect()->Rect, IRECT(0, 0, 1000, 370));
  EXPECT_EQ(hub.Master->Plane.Rect(), IRECT(0, 0, 1000, 370));
  hub.Master->Action();  // the scaled-content mode
  EXPECT_EQ(hub.Master->GetContentRect()->Rect, IRECT(125, 0, 875, 277.5f));
}

TEST_F(EditorPlanesTest, PlanesAttachedAtALayerLieBetweenItsMarkerAndTheOneBelow) {
  Plugin p;
  IGfx* g = p.OpenEditor();
  ASSERT_NE(g, nullptr);
  VELMOR::ZIndexes& zi = p.main.ZI;
  const IRECT r(10, 10, 20, 20);
  VELMOR::Plane first, second, side;
  first.Construct(&p.main.mHub, "first", -1, &r);
  second.Construct(&p.main.mHub, "second", -1, &r);
  side.Construct(&p.main.mHub, "side", -1, &r);
  side.Attach(g, zi[VELMOR::ZIndexes::kSidePanel].Index());
  first.Attach(g, zi[VELMOR::ZIndexes::kWorkArea].Index());
  second.Attach(g, zi[VELMOR::ZIndexes::kWorkArea].Index());
  const int under = zi[VELMOR::ZIndexes::kUnderWorkArea].Index();
  const int work = zi[VELMOR::ZIndexes::kWorkArea].Index();
  EXPECT_LT(under, first.GetControlIndex());
  EXPECT_LT(first.GetControlIndex(), second.GetControlIndex()) << "a later plane lies above an earlier one";
  EXPECT_EQ(second.GetControlIndex(), work - 1);
  EXPECT_LT(work, side.GetControlIndex()) << "the work area stays below the side panel opened first";
  EXPECT_LT(side.GetControlIndex(), zi[VELMOR::ZIndexes::kSidePanel].Index());
  // Clicks pass through the markers; each covers the master plane's content.
  for (const auto& layer : zi.Layers) {
    EXPECT_TRUE(layer.Marker.IgnoreMouse);
    EXPECT_FALSE(layer.Marker.Style.Visible);
  }
  g->ResizeEditor(1000, 400, 1.f, false);
  for (const auto& layer : zi.Layers) EXPECT_EQ(layer.Marker.Rect(), p.main.mHub.Master->GetContentRect()->Rect);
}

TEST_F(EditorPlanesTest, TheDefaultLayoutPlacesPlanesByNameAtAnyDepth) {
  Plugin p;
  VELMOR::Hub& hub = p.main.mHub;
  const IRECT own(1, 2, 3, 4);
  struct Case {
    const char* name;
    IRECT expected;
  } cases[] = {
      {"V_LabelAdjuster", IRECT(11.9979f, 386.1291f, 64.2469f, 405.871f)},
      {"PresetManager:FileBrowserB:PrevButton", IRECT(164.4033f, 270.8452f, 177.6451f, 309.3796f)},
      {"EQ:EQPlane:FitView", IRECT(1162.5604f, 262.4f, 1175.7604f, 297.6f)},
      {"NoteEnvelope:K_Decay", IRECT(0, 0, 1200, 500)},
      {"SAT:DA_Drive:BezierChain:V_SimplifyTolerance", IRECT(0, 0, 1800, 750)},
      {"S:EQ:BezierChain:V_SimplifyTolerance", IRECT(0, 0, 2925, 1585)},
      {"NotInTheTable", own},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VELMOR::Plane plane;
    plane.Construct(&hub, c.name, -1, &own, nullptr, nullptr, true);
    EXPECT_EQ(plane.Rect(), c.expected);
  }
}

TEST_F(EditorPlanesTest, ClosingAndReopeningAttachesAgainOnce) {
  Plugin p;
  VELMOR::Hub& hub = p.main.mHub;
  IGfx* g = p.OpenEditor();
  const int controls = g->NControls();
  auto* requester = g->AddControl(new VELMOR::PlugMaster::PlugBoundsListener(&hub));
  hub.TextEntry->OpenTextEntry(requester, IRECT(0, 0, 50, 20), "1", ikit::igfx::IText(), [](const char*) {}, 0.2f,
                               0.05f, ikit::igfx::IPattern());
  ASSERT_TRUE(hub.TextEntry->IsOpen());

  p.CloseWindow();
  EXPECT_EQ(hub.Master->Plane.Control, nullptr);
  EXPECT_EQ(hub.Tips->Plane.Control, nullptr);
  p.main.OnIdle();
  EXPECT_FALSE(p.main.mAttached);
  EXPECT_FALSE(hub.TextEntry->IsOpen());

  g = p.OpenEditor();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->NControls(), controls);
  EXPECT_EQ(FromTop(*g, 0), hub.Tips->Plane.Control);
  p.main.OnIdle();  // no second attach within the same opening
  EXPECT_EQ(g->NControls(), controls);
}

TEST_F(EditorPlanesTest, AFinishedCursorAnimationLeavesTheEditor) {
  Plugin p;
  VELMOR::Hub& hub = p.main.mHub;
  IGfx* g = p.OpenEditor();
  ASSERT_NE(hub.Cursor->Plane.Control, nullptr);
  hub.Cursor->Finished = true;
  p.main.OnIdle();
  EXPECT_FALSE(hub.Cursor->Finished);
  EXPECT_EQ(hub.Cursor->Plane.Control, nullptr);
  EXPECT_EQ(FromTop(*g, 0), hub.Tips->Plane.Control);
}

}  // namespace
