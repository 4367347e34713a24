// A device manager on screen: a hub with layout, images, master plane,
// tooltips and context menu over a test plug-in API whose editor draws
// offscreen; a view port (time and scale bridges) and the main window's
// layout values in the manager's screen record; the layer planes the
// devices attach among; frames, pointer input and PNG pictures under
// THUMPKIN_TEST_OUTPUT_DIR "/devices/".
// Thread: ui (the test's main thread). Owns the hub, the API and the manager.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ManagerFixture.h"
#include "TestDevices.h"
#include "engine/DeviceManager.h"
#include "planes/DataPixelBridge.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/LayoutManager.h"
#include "planes/PlugMaster.h"
#include "planes/TextEntryHelper.h"
#include "platform/common/StandIn.h"
#include "tests/planes/PlanesTestSupport.h"
#include "tests/support/DeviceFrames.h"
#include "widgets/ContextMenu.h"
#include "widgets/ToolTips.h"

namespace enginetest {

using namespace planestest;
using VELMOR::DeviceAutomation;

const IMouseMod kLeft(true, false);
const IMouseMod kRight(false, true);
const IMouseMod kShiftLeft(true, false, true);
const IMouseMod kNoButton(false, false);

// A plane that only holds a place in the editor's control list.
inline void PlaceHolder(VELMOR::Plane& plane, VELMOR::Hub* hub, const std::string& name) {
  const IRECT none(0.f, 0.f, 1.f, 1.f);
  plane.Construct(hub, name, -1, &none);
  plane.DrawStyle = false;
  plane.SetIgnoreMouse(true);
}

class ScreenFixture : public ::testing::Test {
 protected:
  static constexpr float kWidth = 1200.f;
  static constexpr float kHeight = 500.f;

  explicit ScreenFixture(bool designer = false) : api(static_cast<int>(kWidth), static_cast<int>(kHeight)) {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
    api.SetEditorSizeLimits(100, 4000, 100, 4000);
    hub.API = &api;
    hub.Processor = &rate;
    hub.Layout = new VELMOR::LayoutManager(&hub);
    hub.Images = new VELMOR::ImageManager();
    hub.Master = new VELMOR::PlugMaster(&hub, "PlugMaster");
    hub.TextEntry = new VELMOR::TextEntryHelper(&hub);
    hub.ShareManagers();
    hub.TipsHandle = std::make_shared<VELMOR::ToolTips>(&hub, "ToolTips");
    hub.Tips = hub.TipsHandle.get();
    hub.MenuHandle = std::make_shared<VELMOR::ContextMenu>(&hub, "ContextMenu");
    hub.Menu = hub.MenuHandle.get();

    // The work area: the view port right of the device-controls panel,
    // the device table above both.
    const IRECT view(215.f, 118.f, 1188.f, 492.f);
    time.Construct(&hub, "ViewPort:Time", -1, &view, nullptr, nullptr, false);
    time.Resolution = &manager.Chain.SignalLength;
    time.MarginStart = time.MarginEnd = 0.f;
    time.Inverted = false;
    time.ResetView(false, false);
    scale.Construct(&hub, "ViewPort:Scale", -1, &view, nullptr, nullptr, false);
    scale.Horizontal = false;
    scale.MarginStart = scale.MarginEnd = 0.f;
    scale.ResetView(false, false);
    VELMOR::DeviceScreen& screen = manager.Screen;
    screen.View.Time = &time;
    screen.View.Scale = &scale;
    screen.View.DrawRect = view;
    screen.View.Rect = view;
    screen.View.SecondLeft = view.R;
    screen.SplitRect = IRECT(0.f, 0.f, 150.f, kHeight);
    screen.SplitFraction = 0.f;
    screen.TableBorder = IRECT(1188.f, 0.f, kWidth, kHeight);
    screen.HeightShare = 0.22f;
    screen.RowFactor = 1.45f;
    screen.DeviceControls = IRECT(12.f, 118.f, 205.f, 492.f);
    screen.SidePanelEdge = 205.f;
    screen.MasterOutZ = [this] { return masterOut.GetControlIndex(); };
    screen.ControlsPanelZ = [this] { return controlsPanel.GetControlIndex(); };
    screen.SidePanelZ = [this] { return sidePanel.GetControlIndex(); };
    manager.Links.WorkAreaZIndex = [this] { return workArea.GetControlIndex(); };
    manager.ViewBridge = &time;
    manager.Construct(&host, &host, &hub, VELMOR::PlaneStyle(), designer);
    manager.Chain.SignalLength = 480;
    manager.Chain.OnRenderSettled = [this] { ++settled; };
  }
  ~ScreenFixture() override {
    api.CloseEditor();
    standin::ResetAll();
  }

  // Opens the editor with a background and the layer planes, in the main
  // window's order from the bottom: work area, controls panel, side panel,
  // master out; then attaches the manager and lays it out.
  TestGfx* OpenEditor() {
    g = api.OpenEditor();
    g->EnableMouseOver(true);
    auto* background = new FunctionControl(IRECT(0.f, 0.f, kWidth, kHeight));
    background->draw = [](IGfx& gg) {
      gg.FillRect(IColor(255, 20, 19, 30), IRECT(0.f, 0.f, kWidth, kHeight));
      gg.FillRoundRect(IColor(255, 26, 25, 40), IRECT(215.f, 118.f, 1188.f, 492.f), 6.f);
    };
    g->AddControl(background, "", 0);
    PlaceHolder(workArea, &hub, "ZI_WORKAREA");
    workArea.Attach(g);
    PlaceHolder(controlsPanel, &hub, "DeviceControls");
    controlsPanel.Attach(g);
    PlaceHolder(sidePanel, &hub, "ZI_SIDEPANEL");
    sidePanel.Attach(g);
    PlaceHolder(masterOut, &hub, "ZI_MASTEROUT");
    masterOut.Attach(g);
    manager.Attach(g);
    manager.UpdateBounds();
    // The overlays on top, as the main object attaches them.
    hub.Menu->Plane.Attach(g);
    hub.Tips->Plane.Attach(g);
    return g;
  }

  // Renders the chain once; the published left (or right) channel.
  std::vector<double> RenderKick(bool left = true) {
    RenderOnce(manager, settled);
    return TakePublished(manager, left);
  }
  // One frame; true when anything was drawn.
  bool Draw() { return Frame(*g); }
  // Selects `device` as a click on its box would, lays the table out and
  // draws until the table's elements have faded in.
  void ShowSelected(ThumpkinDevice* device) {
    manager.SelectDevice(device, false);
    manager.UpdateHideFromTableStates();
    manager.UpdateAttachOrder();
    manager.UpdateBounds();
    Draw();
    standin::Clock::AdvanceMs(300);
    Draw();
  }
  void Over(float x, float y) {
    g->pointerX = x;
    g->pointerY = y;
    g->HandleMouseOver(x, y, kNoButton);
  }
  void Down(float x, float y, const IMouseMod& mod = kLeft) {
    g->pointerX = x;
    g->pointerY = y;
    g->HandleMouseDown({IPointerEvent{x, y, 0.f, 0.f, mod}});
  }
  void Up(float x, float y, const IMouseMod& mod = kLeft) { g->HandleMouseUp({IPointerEvent{x, y, 0.f, 0.f, mod}}); }
  void Drag(float x, float y, float dx, float dy, const IMouseMod& mod = kLeft) {
    g->pointerX = x;
    g->pointerY = y;
    g->HandleMouseDrag({IPointerEvent{x, y, dx, dy, mod}});
  }
  void Click(float x, float y, const IMouseMod& mod = kLeft) {
    Down(x, y, mod);
    Up(x, y, mod);
  }
  void DoubleClick(float x, float y) {
    const IMouseMod mod = kLeft;
    g->HandleMouseDoubleClick(x, y, &mod);
  }
  // The centre of a header element of a device, as the last draw laid it out.
  static std::pair<float, float> CentreOf(const ThumpkinDevice& device, int part) {
    const IRECT& r = VELMOR::test::FrameOf(device).headerRects[static_cast<size_t>(part)];
    return {r.MW(), r.MH()};
  }

  static std::string PicturePath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "devices";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
  }
  void KeepPicture(const std::string& name) {
    if (auto img = g->GetDrawingSurface()->MakeImageSnapshot()) img->EncodePNG(PicturePath(name));
  }

  RateSource rate;
  TestApi api;
  VELMOR::Hub hub;
  StubInstance host;  // what the devices and frames built by the manager ask of their instance
  VELMOR::DataPixelBridge time;
  VELMOR::DataPixelBridge scale;
  VELMOR::Plane workArea, controlsPanel, sidePanel, masterOut;
  DeviceManager manager;
  TestGfx* g = nullptr;
  int settled = 0;  // renders published
};

}  // namespace enginetest
