// Shared fixture of the widget tests: a hub with layout manager, image
// manager, master plane and text-entry helper over a test plug-in API whose
// editor draws offscreen; frames, idle ticks and PNG pictures under
// THUMPKIN_TEST_OUTPUT_DIR "/widgets/".
// Thread: ui (the test's main thread). Owns the hub and the API it makes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/LayoutManager.h"
#include "planes/PlugMaster.h"
#include "planes/TextEntryHelper.h"
#include "platform/common/StandIn.h"
#include "tests/planes/PlanesTestSupport.h"

namespace widgetstest {

using namespace planestest;

const IMouseMod kLeft(true, false);
const IMouseMod kRight(false, true);
const IMouseMod kNoButton(false, false);
const IMouseMod kCtrlLeft(true, false, false, true);
const IColor kBackground(255, 22, 24, 30);
constexpr uint32_t kBackgroundRgb = 0x16181Eu;

inline std::string WidgetPicturePath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "widgets";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

inline void KeepWidgetPng(IGfxSkia& g, const std::string& name) {
  if (auto img = g.GetDrawingSurface()->MakeImageSnapshot()) img->EncodePNG(WidgetPicturePath(name));
}

// A hub as the main object builds it, without the main object: the editor
// is not open until OpenEditor.
class WidgetTest : public ::testing::Test {
 protected:
  explicit WidgetTest(int w = 1200, int h = 500) : api(w, h) {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
    api.SetEditorSizeLimits(100, 4000, 100, 4000);  // an editor opened again keeps its size
    hub.API = &api;
    hub.Layout = new VELMOR::LayoutManager(&hub);
    hub.Images = new VELMOR::ImageManager();
    hub.Master = new VELMOR::PlugMaster(&hub, "PlugMaster");
    hub.TextEntry = new VELMOR::TextEntryHelper(&hub);
    hub.ShareManagers();
  }
  ~WidgetTest() override {
    api.CloseEditor();
    standin::ResetAll();
  }

  TestGfx* OpenEditor() {
    g = api.OpenEditor();
    return g;
  }
  // A control under every other one that fills the editor with kBackground,
  // so that each frame repaints what lies beneath the widgets.
  void AddBackground() {
    auto* c = new FunctionControl(IRECT(0.f, 0.f, float(g->Width()), float(g->Height())));
    c->draw = [](IGfx& gg) { gg.FillRect(kBackground, IRECT(0.f, 0.f, float(gg.Width()), float(gg.Height()))); };
    g->AddControl(c, "", 0);
  }
  // The colour of a design-unit point of the last frame, as 0xRRGGBB.
  uint32_t Rgb(float x, float y) { return Pixel(*g, int(x), int(y)) & 0xFFFFFFu; }
  // Pointer input as the window layer delivers it to the graphics context.
  void Down(float x, float y, const IMouseMod& mod = kLeft) { g->HandleMouseDown({IPointerEvent{x, y, 0.f, 0.f, mod}}); }
  void Up(float x, float y, const IMouseMod& mod = kLeft) { g->HandleMouseUp({IPointerEvent{x, y, 0.f, 0.f, mod}}); }
  void Drag(float x, float y, float dx, float dy, const IMouseMod& mod = kLeft) {
    g->HandleMouseDrag({IPointerEvent{x, y, dx, dy, mod}});
  }
  void Click(float x, float y, const IMouseMod& mod = kLeft) {
    Down(x, y, mod);
    Up(x, y, mod);
  }
  void Idle() {
    for (auto& callback : hub.IdleCallbacks) callback();
  }
  // Moves the steady clock the planes and timers read.
  static void AdvanceMs(uint64_t ms) { standin::Clock::AdvanceMs(ms); }

  TestApi api;
  VELMOR::Hub hub;
  TestGfx* g = nullptr;
};

}  // namespace widgetstest
