// Shared fixture of the colour editor tests: a hub over a test plug-in API
// whose editor draws offscreen (1200 x 500 unless asked otherwise), a colour
// manager on it, pointer input through the graphics context, idle ticks and
// PNG pictures under THUMPKIN_TEST_OUTPUT_DIR "/colors/".
// Thread: ui (the test's main thread).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "colors/ColorManager.h"
#include "colors/ColorNodes.h"
#include "colors/ColorSelector.h"
#include "colors/GlobalControls.h"
#include "colors/GraphLayer.h"
#include "colors/OutputNodes.h"
#include "colors/ResizeHandles.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/LayoutManager.h"
#include "planes/PlugMaster.h"
#include "planes/TextEntryHelper.h"
#include "platform/common/StandIn.h"
#include "tests/planes/PlanesTestSupport.h"

namespace colorstest {

using namespace planestest;
using VELMOR::ColorManager;

const IMouseMod kEditorLeft(true, false);

inline std::string ColorPicturePath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "colors";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Two rectangles equal to a hundredth.
inline ::testing::AssertionResult SameRect(const IRECT& a, const IRECT& b) {
  auto near = [](float x, float y) { return std::abs(x - y) < 0.01f; };
  if (near(a.L, b.L) && near(a.T, b.T) && near(a.R, b.R) && near(a.B, b.B)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.L << ", " << a.T << ", " << a.R << ", " << a.B << ") vs (" << b.L
                                       << ", " << b.T << ", " << b.R << ", " << b.B << ")";
}

class EditorRig {
 public:
  explicit EditorRig(int w = 1200, int h = 500) : api(w, h) {
    standin::ResetAll();
    api.SetEditorSizeLimits(100, 4000, 100, 4000);
    hub.API = &api;
    hub.Layout = new VELMOR::LayoutManager(&hub);
    hub.Images = new VELMOR::ImageManager();
    hub.Master = new VELMOR::PlugMaster(&hub, "PlugMaster");
    hub.TextEntry = new VELMOR::TextEntryHelper(&hub);
    hub.ShareManagers();
    manager = std::make_unique<ColorManager>(&hub);
  }
  ~EditorRig() {
    manager.reset();
    api.CloseEditor();
    standin::ResetAll();
  }

  // Opens the plug-in's editor and the colour editor in it.
  TestGfx* Open() {
    g = api.OpenEditor();
    g->EnableMouseOver(true);
    manager->ToggleEditor();
    return g;
  }
  void Idle() {
    for (auto& callback : hub.IdleCallbacks)
      if (callback) callback();
  }
  void Down(float x, float y) {
    g->pointerX = x;
    g->pointerY = y;
    g->HandleMouseDown({IPointerEvent{x, y, 0.f, 0.f, kEditorLeft}});
  }
  void Up(float x, float y) { g->HandleMouseUp({IPointerEvent{x, y, 0.f, 0.f, kEditorLeft}}); }
  void Drag(float x, float y, float dx, float dy) {
    g->pointerX = x;
    g->pointerY = y;
    g->HandleMouseDrag({IPointerEvent{x, y, dx, dy, kEditorLeft}});
  }
  void Click(float x, float y) {
    Down(x, y);
    Up(x, y);
  }
  void Move(float x, float y) {
    g->pointerX = x;
    g->pointerY = y;
    g->HandleMouseOver(x, y, IMouseMod(false, false));
  }
  void Draw() {
    g->SetAllControlsDirty();
    Frame(*g);
  }
  void KeepPicture(const std::string& name) {
    Draw();
    if (auto img = g->GetDrawingSurface()->MakeImageSnapshot()) img->EncodePNG(ColorPicturePath(name));
  }
  // The rows of a list, in order.
  static std::vector<VELMOR::VarTable::RowPtr> Rows(const VELMOR::VarTable& list) {
    const VELMOR::VarTable::Rows* rows = list.GetVars();
    return rows != nullptr ? *rows : std::vector<VELMOR::VarTable::RowPtr>();
  }

  TestApi api;
  VELMOR::Hub hub;
  std::unique_ptr<ColorManager> manager;
  TestGfx* g = nullptr;
};

}  // namespace colorstest
