// The device header bar's mouse handling: power, solo, delete (armed by the
// first click), pin (click toggles, vertical drag sets the pinned opacity),
// oscillogram adjuster, collapse cycle, the multiband's band switch and the
// selection; hovering shows tooltips, opens the colour popup and disarms
// the delete button once the pointer leaves it.
// Thread: ui.
#include <algorithm>

#include "engine/DeviceManager.h"
#include "engine/ScreenHelpers.h"
#include "engine/ThumpkinDevice.h"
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

void ThumpkinDevice::OnHeaderMouseDown(float x, float y, const IMouseMod& mod) {
  if (mod.R) return;
  pressedPart = PressedNone;
  const auto inside = [&](int part) { return InsideInclusive(headerRects[static_cast<size_t>(part)], x, y); };
  if (inside(Pin)) {
    pressedPart = PressedPin;  // acts on release or drag
  } else if (inside(Oscillogram)) {
    pressedPart = PressedOscillogram;
    oscillogramAdjuster.OnMouseDown(x, y);
  } else if (inside(Power)) {
    pressedPart = PressedPower;
    DeviceIsOn = !DeviceIsOn;
    requestUpdate();
    interacted = true;
  } else if (inside(Solo)) {
    pressedPart = PressedSolo;
    if (mod.S && manager != nullptr) manager->ResetAllSoloStates();
    DeviceIsSolo = !DeviceIsSolo;
    if (manager != nullptr) manager->SetDeviceSolo(this, DeviceIsSolo);
    requestUpdate();
    interacted = true;
  } else if (inside(Delete)) {
    if (deleteArmed) {
      pressedPart = PressedDelete;
      if (manager != nullptr) manager->DeleteDevice(this);
    } else {
      deleteArmed = true;  // lights up and waits for the second click
    }
  } else if (inside(Children)) {
    pressedPart = PressedChildren;
    DeviceIsCollapsed = (DeviceIsCollapsed + 1) % kCollapseStates;
    if (manager != nullptr) manager->UpdateAttachOrder();
    interacted = true;
  } else if (inside(Icon) && type == Multiband && manager != nullptr) {
    // The band the table shows: "Low", "Mid", "High", "Low", ...
    if (const auto row = manager->GetVariableByDevice(this); row && row->SubChains.size() >= 2) {
      const auto current = row->ActiveChain.lock();
      const auto found = std::find(row->SubChains.begin(), row->SubChains.end(), current);
      const size_t index = found == row->SubChains.end() ? 0 : static_cast<size_t>(found - row->SubChains.begin());
      row->ActiveChain = row->SubChains[(index + 1) % row->SubChains.size()];
      manager->UpdateDeviceList();
      manager->Table.Plane.Redraw();
      interacted = true;
    }
  } else if (inside(Row)) {
    pressedPart = PressedBody;
    if (manager != nullptr) manager->SelectDevice(this, true);
    interacted = true;
  }
  Redraw();
}

void ThumpkinDevice::OnHeaderMouseDrag(float x, float y, float dx, float dy, const IMouseMod&) {
  if (manager == nullptr) return;
  // Only a press on the header's body drags the device's row.
  if (pressedPart != PressedBody) manager->Table.Dragging = false;
  const bool moved = manager->Table.Plane.MovedBeyondClick;
  if (pressedPart == PressedOscillogram && moved) {
    oscillogramAdjuster.OnMouseDrag(manager->Table.Plane, x, y, dx, dy);
    RefreshOscillogram();
  } else if (pressedPart == PressedPin && moved) {
    // The pin is a slider for the pinned opacity; dragging up raises it.
    DeviceInactiveWeight = std::clamp(DeviceInactiveWeight - dy / 100.f, kMinInactiveWeight, kMaxInactiveWeight);
    IsPinned = true;
    const bool selected = IsSelected();
    for (DeviceAutomation* lane : lanes) {
      if (lane == nullptr) continue;
      lane->variable.Hide(!selected);
      lane->controls.Hide(!selected);
      lane->SetActive(lane->adjuster.IsOn);
    }
    controlsOpacity = -1.f;  // applied anew, even to a selected device
    SetControlsOpacity(DeviceInactiveWeight);
  }
  Redraw();
}

void ThumpkinDevice::OnHeaderMouseUp(float x, float y, const IMouseMod& mod) {
  if (mod.R) return;
  if (pressedPart == PressedPin) {
    if (!MovedBeyondClick) {
      IsPinned = !IsPinned;
      HideControls(!IsPinned);
    }
    if (manager != nullptr) manager->SelectDevice(nullptr, false);
    interacted = true;
  }
  oscillogramAdjuster.OnMouseUp(x, y);
  if (oscillogramAdjuster.Changed) {
    oscillogramAdjuster.Changed = false;
    interacted = true;
    if (manager != nullptr) manager->UpdateAttachOrder();
    views.UpdateLock();
    if (manager != nullptr && manager->Links.AdvancedOscillograms())
      if (ThumpkinDevice* selected = manager->GetSelectedDevice()) selected->views.Capture();
  }
  Redraw();
}

void ThumpkinDevice::OnHeaderMouseDouble(float x, float y, const IMouseMod&) {
  const auto inside = [&](int part) { return InsideInclusive(headerRects[static_cast<size_t>(part)], x, y); };
  if (inside(Children)) {
    pressedPart = PressedChildren;
    DeviceIsCollapsed = (DeviceIsCollapsed + 1) % kCollapseStates;
    if (manager != nullptr) manager->UpdateAttachOrder();
    interacted = true;
  } else if (inside(Delete)) {
    if (manager != nullptr) manager->DeleteDevice(this);
    deleteArmed = false;
  } else if (inside(Oscillogram)) {
    // Off and stroked; the weight, lock and colour stay.
    oscillogramAdjuster.IsOn = false;
    oscillogramAdjuster.ModeA = false;
    RefreshOscillogram();
    views.list.clear();
    views.UpdateLock();
  }
  Redraw();
}

void ThumpkinDevice::OnHeaderMouseOver(float x, float y) {
  ShowHeaderToolTip(x, y);
  if (deleteArmed && !InsideInclusive(headerRects[Delete], x, y)) {
    deleteArmed = false;
    Redraw();
  }
  if (InsideInclusive(headerRects[Oscillogram], x, y)) {
    colorPopupTimer.Start();
    IGfx* graphics = hub != nullptr ? hub->Graphics() : nullptr;
    if (graphics != nullptr && colorPopup.GetControlIndex() < 0 && manager != nullptr)
      colorPopup.Attach(graphics, manager->Screen.MasterOutZ());
  }
  colorPopup.Redraw();
  if (InsideInclusive(headerRects[Pin], x, y)) {
    PlayCursor(hub, headerRects[Pin]);
  } else if (InsideInclusive(headerRects[Oscillogram], x, y)) {
    PlayCursor(hub, headerRects[Oscillogram]);
  }
}

void ThumpkinDevice::OnHeaderMouseOut(IGfx* graphics) {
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
