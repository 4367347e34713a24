// The editor a host opens holds the main object's planes: after the first
// idle ticks the master plane, its bounds listener and the three overlays
// (context menu, cursor animation, tooltips, the last on top) are attached,
// and again after a reopening. It draws through the Vulkan swapchain, whose
// presents name the rectangles that changed. Thread: ui (the test's main thread, which
// lets the window layer run through its display table).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/VelmorThumpkin.h"
#include "graphics/IGfx.h"
#include "graphics/win/IGfxWin.h"
#include "platform/common/StandIn.h"
#include "planes/PlugMaster.h"
#include "platform/win/WinDisplay.h"
#include "platform/win/WinMessageThread.h"
#include "plugin/ThumpkinDemo.h"
#include "widgets/ContextMenu.h"
#include "widgets/CursorAnimation.h"
#include "widgets/ToolTips.h"

namespace {

// A plug-in object as a host holds it: initialised (opening the editor
// starts the idle timer), terminated before its release.
struct Plugin {
  ThumpkinDemo* p = Initialised(new ThumpkinDemo(ikit::InstanceInfo{}));
  ~Plugin() {
    p->terminate();
    p->release();
  }
  static ThumpkinDemo* Initialised(ThumpkinDemo* plugin) {
    plugin->initialize(nullptr);
    return plugin;
  }
  ThumpkinDemo* operator->() const { return p; }
};

// Lets the layer run (timers, idle ticks, paints) until the main object has
// attached its planes to the open editor, or a generous deadline passes.
bool WaitForAttach(ThumpkinDemo& plugin) {
  const ThumpkinStandInDisplay* display = ThumpkinGetStandInDisplay();
  for (int i = 0; i < 200; ++i) {
    display->Pump(50);
    standin::win::UserInterfaceLockGuard lock;
    if (plugin.Main()->mAttached) return true;
  }
  return false;
}

void ExpectPlanesOnTop(ThumpkinDemo& plugin) {
  standin::win::UserInterfaceLockGuard lock;
  ikit::igfx::IGfx* g = plugin.GetUI();
  ASSERT_NE(g, nullptr);
  VELMOR::Hub& hub = plugin.Main()->mHub;
  const int n = g->NControls();
  ASSERT_GE(n, 12);
  EXPECT_EQ(g->GetControl(n - 1), hub.Tips->Plane.Control);
  EXPECT_EQ(g->GetControl(n - 2), hub.Cursor->Plane.Control);
  EXPECT_EQ(g->GetControl(n - 3), hub.Menu->Plane.Control);
  // The seven drawing layers' markers below the overlays, top layer first,
  // with the main window's planes between them; the master plane and its
  // bounds listener at the bottom.
  const auto& layers = plugin.Main()->ZI.Layers;
  EXPECT_EQ(g->GetControl(n - 4), layers[0].Marker.Control);
  for (size_t i = 1; i < layers.size(); ++i) EXPECT_LT(layers[i].Index(), layers[i - 1].Index()) << i;
  const int master = hub.Master->Plane.GetControlIndex();
  ASSERT_GE(master, 0);
  EXPECT_LT(master, layers.back().Index());
  EXPECT_NE(dynamic_cast<VELMOR::PlugMaster::PlugBoundsListener*>(g->GetControl(master + 1)), nullptr);
  EXPECT_EQ(hub.Master->GetContentRect()->Rect, ikit::igfx::IRECT(0, 0, 1200, 462.5f));
}

TEST(EditorPlanes, TheOpenedEditorHoldsTheMasterPlaneAndTheOverlays) {
  Plugin plugin;
  void* parent = reinterpret_cast<void*>(uintptr_t(0x5A0000F3));
  {
    standin::win::UserInterfaceLockGuard lock;
    ASSERT_NE(plugin->OpenWindow(parent), nullptr);
  }
  ASSERT_TRUE(WaitForAttach(*plugin.p));
  ExpectPlanesOnTop(*plugin.p);

  {
    standin::win::UserInterfaceLockGuard lock;
    plugin->CloseWindow();
    EXPECT_FALSE(plugin->Main()->mAttached);
    ASSERT_NE(plugin->OpenWindow(parent), nullptr);
  }
  ASSERT_TRUE(WaitForAttach(*plugin.p));
  ExpectPlanesOnTop(*plugin.p);
  standin::win::UserInterfaceLockGuard lock;
  plugin->CloseWindow();
}

TEST(EditorPlanes, TheOpenedEditorPresentsThroughVulkanWithTheChangedRectangles) {
  Plugin plugin;
  void* parent = reinterpret_cast<void*>(uintptr_t(0x5A0000F4));
  {
    standin::win::UserInterfaceLockGuard lock;
    ASSERT_NE(plugin->OpenWindow(parent), nullptr);
  }
  ASSERT_TRUE(WaitForAttach(*plugin.p));
  {
    standin::win::UserInterfaceLockGuard lock;
    auto* g = dynamic_cast<ikit::igfx::IGfxWin*>(plugin->GetUI());
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->UsesVulkan());
    // One small control changes.
    for (int i = 0; i < g->NControls(); ++i)
      if (ikit::igfx::IControl* c = g->GetControl(i); c->GetRECT().W() < 100.f && !c->IsHidden()) {
        c->SetDirty(false);
        break;
      }
    standin::CallLog::Clear();
  }
  ThumpkinGetStandInDisplay()->Pump(100);
  standin::win::UserInterfaceLockGuard lock;
  const std::vector<std::string> presents = standin::CallLog::Matching("vkQueuePresentKHR");
  EXPECT_FALSE(presents.empty());
  for (const std::string& p : presents) EXPECT_NE(p.find(" regions="), std::string::npos) << p;
  EXPECT_EQ(standin::CallLog::Count("SwapBuffers"), 0u);
  plugin->CloseWindow();
}

}  // namespace
