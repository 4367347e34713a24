// A lane's row on screen: its callbacks, the activation rule that opens and
// closes the curve editor, the layout of the row's planes, the mode switch
// and the tooltips.
// Thread: ui.
#include <algorithm>

#include "engine/DeviceAutomation.h"
#include "engine/DeviceFrame.h"
#include "engine/DeviceManager.h"
#include "engine/ScreenHelpers.h"
#include "render/ThumpkinDevice.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "planes/RectHelpers.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

// A weight of 0.55 becomes 0.45 / 0.9 = 0.5, and the minimum itself becomes 0. A weight below the
// minimum turns negative, which CloseEditor raises to 0 or passes on as hidden.
constexpr float kMinWeight = 0.1f;
// The adjuster's weights run from 0.1 to 1; this maps them to 0 to 1.
float WeightToOpacity(float weight) { return (weight - kMinWeight) / (1.f - kMinWeight); }

}  // namespace

void DeviceAutomation::ConstructRow() {
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) DrawLabel(*g, r);
  });
  Append(RemoteOnResizeFuncs, [this](IGfx*, IControl*, Plane*, const IRECT& r) { UpdateBounds(r); });
  Append(RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    Redraw();
    controls.Redraw();
  });
  Append(RemoteMouseOverFuncs, [](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {});

  DrawIcon = DrawAutomationIcon;
  DeviceScreen& screen = frame->manager.Screen;
  PlaneStyle& value = variable.Style;
  value.FillColor.SetLink(&screen.Skin.LaneValue);
  value.TextColor.SetLink(&screen.Skin.LaneLabel);
  value.BorderColor.SetLink(&screen.Skin.LaneValueBorder);
  value.BorderOn = true;
  value.Shade150.SetLink(&screen.Skin.LaneSlider);  // the value bar
  value.EntryFill.emplace().SetLink(&screen.Skin.LaneEntryFill);
  value.EntryText.emplace().SetLink(&screen.Skin.LaneEntryText);
  value.EntryBorder.emplace().SetLink(&screen.Skin.LaneEntryBorder);
  Append(variable.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT& r, float x, float y, const IMouseMod&) {
    OnVariableMouseOver(r, x, y);
  });

  adjuster.Hub = hub;
  adjuster.WeightFraction = 0.5f;
  adjuster.OnWeightFixed = true;
  adjuster.DragSwitchesOn = false;
  adjuster.ClickTogglesOnOff = false;
  // The adjuster gets the address of this member, not a function of its own, so DrawIcon must stay
  // in place as long as the adjuster draws.
  adjuster.DrawMain = &DrawIcon;
  adjuster.OnColor.SetLink(&LaneColor);
  adjuster.WeightBackground.SetLink(&screen.Skin.OscillogramBack);
  adjuster.ToggleBackground.SetLink(&screen.Skin.OscillogramToggle);
  adjuster.OffColor.SetLink(&screen.Skin.AdjusterOff);
  // A press on the lamp opens or closes the curve editor.
  adjuster.OnChange = [this] { SetActive(adjuster.IsOn); };
  ConstructCurve();

  controls.Style = frame->manager.DeviceStyle;
  controls.DrawStyle = false;
  Append(controls.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) DrawControls(*g, r);
  });
  // Presses and drags go straight to the adjuster, while the release passes through
  // OnControlsMouseUp, where the mode switch may claim it first.
  Append(controls.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    adjuster.OnMouseDown(x, y);
  });
  Append(controls.RemoteMouseDragFuncs,
         [this](IControl*, Plane*, const IRECT&, float x, float y, float dx, float dy, const IMouseMod&) {
           adjuster.OnMouseDrag(controls, x, y, dx, dy);
         });
  Append(controls.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    OnControlsMouseUp(x, y);
  });
  Append(controls.RemoteMouseOverOnceFuncs, [](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {});
  Append(controls.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT& r, float x, float y, const IMouseMod&) {
    OnControlsMouseOver(r, x, y);
  });
}

bool DeviceAutomation::DeviceSelected() const { return device != nullptr && device->IsSelected(); }

bool DeviceAutomation::DevicePinned() const { return device != nullptr && device->IsPinned; }

void DeviceAutomation::SetDeviceControlsOpacity(float opacity) {
  if (frame != nullptr) frame->SetControlsOpacity(opacity);
}

// ---- Activation rule ---------------------------------------------------------

void DeviceAutomation::SetActive(bool on) {
  // The request is stored first, but the branch below may withdraw it: a lane in value mode cannot
  // keep its lamp on.
  adjuster.IsOn = on;
  adjuster.OnColor.SetLink(&LaneColor);
  const bool selected = DeviceSelected();
  const bool pinned = DevicePinned();
  // Hides the curve altogether for a lane that uses its fixed value, whatever the device's state,
  // and for a lane switched off on a device neither selected nor pinned.
  if (lane.UseValue || (!selected && !pinned && !on)) {
    adjuster.IsOn = false;
    curve.Plane.SetIgnoreMouse(true);
    if (selected) SetDeviceControlsOpacity(1.f);
    curve.Plane.Hide(true);
  } else if (selected && on) {
    // At most one lane of a selected device has its editor open.
    for (DeviceAutomation* other : frame->laneRows) {
      if (other == nullptr || other == this) continue;
      other->adjuster.IsOn = false;
      // Other lanes in value mode are hidden outright; those in automation mode go through
      // CloseEditor and may stay visible as faint, inactive curves.
      if (other->lane.UseValue) {
        other->curve.Plane.SetIgnoreMouse(true);
        other->curve.Plane.Hide(true);
      } else {
        other->CloseEditor();
      }
    }
    adjuster.IsOn = true;
    // This has to follow the loop: closing another lane sets the device's controls back to full
    // opacity, and only this call dims them again behind the open editor.
    SetDeviceControlsOpacity(device->viewState.DeviceInactiveWeight);
    curve.SetActive(true, adjuster.OnWeight);
    curve.Plane.SetIgnoreMouse(false);
  } else {
    // Selected and off, or not selected and pinned or on.
    CloseEditor();
  }
}

// Leaves the lamp's state alone and reads it only for a device that is not selected, so callers
// set adjuster.IsOn beforehand.
void DeviceAutomation::CloseEditor() {
  curve.ResetSelection();
  curve.Plane.SetIgnoreMouse(true);
  // Shown inactive (no nodes, mouse ignored) at an opacity, hidden at 0 or below.
  if (DeviceSelected()) {
    SetDeviceControlsOpacity(1.f);
    curve.SetActive(false, WeightToOpacity(adjuster.OffWeight));
  } else if (!DevicePinned()) {
    // SetActive arrives here only with the lamp on, since it hides the curve itself when the lamp
    // is off.
    if (adjuster.IsOn) curve.Plane.Hide(true);
  } else {
    // A pinned device's curve is never stronger than the device's inactive weight. With d = 0.3,
    // an on weight of 1 gives 0.3. An on weight of 0.1 maps to 0 but is lifted to 0.1, so a lit
    // lane stays visible, while the same off weight stays 0 and hides the curve.
    const float c = WeightToOpacity(adjuster.IsOn ? adjuster.OnWeight : adjuster.OffWeight);
    const float d = device->viewState.DeviceInactiveWeight;
    curve.SetActive(false, c > d ? d : (adjuster.IsOn ? std::max(c, 0.1f) : std::max(c, 0.f)));
  }
}

// On a selected or pinned device in automation mode this does not necessarily hide the curve: it
// stays inactive at the opacity of the off weight.
void DeviceAutomation::Deactivate() {
  adjuster.IsOn = false;
  SetActive(false);
  controls.Redraw();
  variable.Redraw();
  if (frame != nullptr) frame->laneTable.Plane.Redraw();
}

// ---- Layout and attachment -----------------------------------------------------

void DeviceAutomation::UpdateBounds(const IRECT& rect) {
  const float w = rect.W();
  // The value editor covers the row to the right of the label part, while the controls span the
  // whole row and lie under it. If LabelFraction were 0.6, a row 200 wide would start its editor
  // 120 from the left.
  variable.Layout->SetRect(IRECT(static_cast<float>(rect.L + LabelFraction * w), rect.T, rect.R, rect.B), true);
  controls.Layout->SetRect(rect, true);
  Layout->SetRect(rect, true);
  ApplyValueEditorVisibility();
}

void DeviceAutomation::ApplyValueEditorVisibility() {
  if (lane.UseValue) {
    // The value editor shows only in value mode on a selected device; UpdateBounds calls this, so
    // each new layout brings the visibility up to date.
    variable.Hide(!DeviceSelected());
  } else {
    variable.Hide(true);
    variable.Redraw();
  }
}

void DeviceAutomation::UpdateLayout() {
  const DeviceManager& manager = frame->manager;
  const DeviceScreen& screen = manager.Screen;
  const DataPixelBridge* time = manager.TimeBridge();
  const IRECT d = time != nullptr ? time->GetDataRect(true) : screen.View.DrawRect;
  const IRECT v = screen.View.Scale != nullptr ? screen.View.Scale->GetDataRect(true) : screen.View.DrawRect;
  // The time axis gives the left and right edges, the value scale the top and bottom, cut to the
  // split line and the view. With a scale from 50 to 600, a split line at 80 and a view ending at
  // 550, the curve spans 80 to 550.
  curve.Plane.Layout->SetRect(IRECT(d.L, std::max(v.T, screen.SplitLine()), d.R, std::min(v.B, screen.View.Rect.B)),
                              true);
  // When the lane's row no longer exists, only the curve is placed and the row's planes keep their
  // bounds.
  if (const auto row = GetVar()) UpdateBounds(row->Rect);
}

void DeviceAutomation::Attach(IGfx* graphics, int z) {
  if (graphics == nullptr || device == nullptr) return;
  curve.Plane.Attach(graphics, z);
  // The table's index is read after the curve is attached, so it already counts any shift that
  // caused. The controls then go above the table and the value editor above the controls.
  const int b = frame->laneTable.Plane.GetControlIndex();
  controls.Attach(graphics, b + 2);
  variable.Attach(graphics, b + 3);
  SetActive(adjuster.IsOn);
  SetActive(adjuster.IsOn);
}

void DeviceAutomation::Detach(IGfx* graphics) {
  if (graphics == nullptr) return;
  curve.Plane.Remove(graphics);
  controls.Remove(graphics);
  variable.Remove(graphics);
}

// ---- Mode switch and tooltips ------------------------------------------------------

bool DeviceAutomation::HitTestSwitch(float x, float y) {
  // A lane limited to its static value has no switch, so its releases go to the adjuster. For
  // other lanes this test also sets the tooltip as a side effect, even when called while painting.
  if (lane.StaticOnly) return false;
  const IRECT r = Rect();
  const IRECT area = SubRectByFraction(r, LabelFraction, 1.0, 0.0, 0.0);
  if (!InsideInclusive(area, x, y)) return false;
  if (!ToolTipsOff)
    PointToolTip(hub, area, ToolTipTitle + "<br>" + (lane.UseValue ? ToAutomationHint : ToStaticHint));
  return true;
}

void DeviceAutomation::OnControlsMouseUp(float x, float y) {
  if (HitTestSwitch(x, y)) {
    // The old mode is kept because the lamp is lit only on leaving value mode; in the other
    // direction SetActive clears the lamp and hides the curve, which works because UseValue has
    // already changed.
    const bool wasStatic = lane.UseValue;
    lane.UseValue = !lane.UseValue;
    // Into automation mode the curve editor opens at once.
    if (wasStatic) adjuster.IsOn = true;
    SetActive(adjuster.IsOn);
    // Run after the mode change so that the value editor is shown or hidden to match it.
    UpdateBounds(controls.Rect());
    Switched = true;
  } else {
    adjuster.OnMouseUp(x, y);
  }
  // The lane's planes move between the curve-editor layer and the device's.
  frame->manager.AttachOrderRequested = true;
}

void DeviceAutomation::OnVariableMouseOver(const IRECT& rect, float x, float y) {
  Redraw();
  controls.Redraw();
  if (frame != nullptr) frame->laneTable.Plane.Redraw();
  if (!ToolTipsOff && InsideInclusive(rect, x, y)) PointToolTip(hub, rect, ToolTipTitle + "<br>" + StaticToolTip);
}

void DeviceAutomation::OnControlsMouseOver(const IRECT& rect, float x, float y) {
  Redraw();
  controls.Redraw();
  if (frame != nullptr) frame->laneTable.Plane.Redraw();
  UpdateBounds(rect);
  // The switch is tested first because a hit there sets its own tooltip, which the row's tooltip
  // must not replace.
  if (!HitTestSwitch(x, y) && !lane.StaticOnly && !ToolTipsOff && InsideInclusive(rect, x, y))
    PointToolTip(hub, rect, ToolTipTitle + "<br>" + AutomationToolTip);
}

}  // namespace VELMOR
