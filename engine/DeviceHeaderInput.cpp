// The device header bar's mouse handling: power, solo, delete (armed by the
// first click), pin (click toggles, vertical drag sets the pinned opacity),
// oscillogram adjuster, collapse cycle, the multiband's band switch and the
// selection; hovering shows tooltips, opens the colour popup and disarms
// the delete button once the pointer leaves it.
// Thread: ui.
#include <algorithm>

#include "engine/DeviceAutomation.h"
#include "engine/DeviceManager.h"
#include "engine/ScreenHelpers.h"
#include "render/ThumpkinDevice.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

constexpr int kCollapseStates = 3;
constexpr float kMinInactiveWeight = 0.1f;
constexpr float kMaxInactiveWeight = 0.9f;

}  // namespace

void DeviceFrame::OnHeaderMouseDown(float x, float y, const IMouseMod& mod) {
  if (mod.R) return;
  pressedPart = PressedNone;
  const auto inside = [&](int part) { return InsideInclusive(headerRects[static_cast<size_t>(part)], x, y); };
  if (inside(Pin)) {
    pressedPart = PressedPin;  // acts on release or drag
  } else if (inside(Oscillogram)) {
    pressedPart = PressedOscillogram;
    oscillogramControl.OnMouseDown(x, y);
  } else if (inside(Power)) {
    pressedPart = PressedPower;
    device.DeviceIsOn = !device.DeviceIsOn;
    device.requestUpdate();
    device.interacted = true;
  } else if (inside(Solo)) {
    pressedPart = PressedSolo;
    if (mod.S) manager.ResetAllSoloStates();
    device.DeviceIsSolo = !device.DeviceIsSolo;
    manager.SetDeviceSolo(&device, device.DeviceIsSolo);
    device.requestUpdate();
    device.interacted = true;
  } else if (inside(Delete)) {
    if (deleteArmed) {
      pressedPart = PressedDelete;
      manager.DeleteDevice(&device);
    } else {
      deleteArmed = true;  // lights up and waits for the second click
    }
  } else if (inside(Children)) {
    pressedPart = PressedChildren;
    device.viewState.DeviceIsCollapsed = (device.viewState.DeviceIsCollapsed + 1) % kCollapseStates;
    manager.UpdateAttachOrder();
    device.interacted = true;
  } else if (inside(Icon) && device.kind != nullptr && !device.kind->bands.empty()) {
    // The band the table shows, in turn: "Low", "Mid", "High", "Low", ...
    if (const int bands = manager.Chain.SubChainCount(&device); bands >= 2) {
      manager.Chain.SetCurrentSubChain(&device, (manager.Chain.CurrentSubChain(&device) + 1) % bands);
      device.interacted = true;
    }
  } else if (inside(Row)) {
    pressedPart = PressedBody;
    manager.SelectDevice(&device, true);
    device.interacted = true;
  }
  Redraw();
}

void DeviceFrame::OnHeaderMouseDrag(float x, float y, float dx, float dy, const IMouseMod&) {
    // Only a press on the header's body drags the device's row.
  if (pressedPart != PressedBody) manager.Table.Dragging = false;
  const bool moved = manager.Table.Plane.MovedBeyondClick;
  if (pressedPart == PressedOscillogram && moved) {
    oscillogramControl.OnMouseDrag(manager.Table.Plane, x, y, dx, dy);
    RefreshOscillogram();
  } else if (pressedPart == PressedPin && moved) {
    // The pin is a slider for the pinned opacity; dragging up raises it.
    device.viewState.DeviceInactiveWeight =
        std::clamp(device.viewState.DeviceInactiveWeight - dy / 100.f, kMinInactiveWeight, kMaxInactiveWeight);
    device.IsPinned = true;
    const bool selected = device.IsSelected();
    for (DeviceAutomation* lane : laneRows) {
      if (lane == nullptr) continue;
      lane->variable.Hide(!selected);
      lane->controls.Hide(!selected);
      lane->SetActive(lane->adjuster.IsOn);
    }
    controlsOpacity = -1.f;  // applied anew, even to a selected device
    SetControlsOpacity(device.viewState.DeviceInactiveWeight);
  }
  Redraw();
}

void DeviceFrame::OnHeaderMouseUp(float x, float y, const IMouseMod& mod) {
  if (mod.R) return;
  if (pressedPart == PressedPin) {
    if (!MovedBeyondClick) {
      device.IsPinned = !device.IsPinned;
      HideControls(!device.IsPinned);
    }
    manager.SelectDevice(nullptr, false);
    device.interacted = true;
  }
  oscillogramControl.OnMouseUp(x, y);
  if (oscillogramControl.Changed) {
    oscillogramControl.Changed = false;
    device.interacted = true;
    manager.UpdateAttachOrder();
    device.views.UpdateLock();
    if (manager.Links.AdvancedOscillograms())
      if (ThumpkinDevice* selected = manager.GetSelectedDevice()) selected->views.Capture();
  }
  Redraw();
}

void DeviceFrame::OnHeaderMouseDouble(float x, float y, const IMouseMod&) {
  const auto inside = [&](int part) { return InsideInclusive(headerRects[static_cast<size_t>(part)], x, y); };
  if (inside(Children)) {
    pressedPart = PressedChildren;
    device.viewState.DeviceIsCollapsed = (device.viewState.DeviceIsCollapsed + 1) % kCollapseStates;
    manager.UpdateAttachOrder();
    device.interacted = true;
  } else if (inside(Delete)) {
    manager.DeleteDevice(&device);
    deleteArmed = false;
  } else if (inside(Oscillogram)) {
    // Off and stroked; the weight, lock and colour stay.
    device.oscillogramAdjuster.IsOn = false;
    device.oscillogramAdjuster.ModeA = false;
    RefreshOscillogram();
    device.views.list.clear();
    device.views.UpdateLock();
  }
  Redraw();
}

void DeviceFrame::OnHeaderMouseOver(float x, float y) {
  ShowHeaderToolTip(x, y);
  if (deleteArmed && !InsideInclusive(headerRects[Delete], x, y)) {
    deleteArmed = false;
    Redraw();
  }
  if (InsideInclusive(headerRects[Oscillogram], x, y)) {
    colorPopupTimer.Start();
    IGfx* graphics = manager.Hub != nullptr ? manager.Hub->Graphics() : nullptr;
    if (graphics != nullptr && colorPopup.GetControlIndex() < 0)
      colorPopup.Attach(graphics, manager.Screen.MasterOutZ());
  }
  colorPopup.Redraw();
  if (InsideInclusive(headerRects[Pin], x, y)) {
    PlayCursor(manager.Hub, headerRects[Pin]);
  } else if (InsideInclusive(headerRects[Oscillogram], x, y)) {
    PlayCursor(manager.Hub, headerRects[Oscillogram]);
  }
}

void DeviceFrame::OnHeaderMouseOut(IGfx* graphics) {
  if (deleteArmed) {
    float x = 0.f;
    float y = 0.f;
    if (graphics != nullptr) graphics->GetMouseLocation(x, y);
    if (graphics == nullptr || !InsideInclusive(headerRects[Delete], x, y)) {
      deleteArmed = false;
      Redraw();
    }
  }
  colorPopup.Redraw();
}

}  // namespace VELMOR
