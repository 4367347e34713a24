// The device table's collapse states (how the rows below a device show: at
// full size, smaller or hidden) and the refresh of the device waveforms.
// Thread: ui.
#include <numbers>

#include "engine/DeviceManager.h"
#include "planes/Hub.h"

namespace VELMOR {

using ikit::igfx::IGfx;

namespace {

// Turns the devices' collapse states into Hidden flags and lengths of table rows. A refresh resets
// the laid-out rows, applies the listed devices one after another and then recomputes the row
// rects; applying one device walks down through its nested rows with the same state. The colour
// popups follow their rows: here they are attached again or asked to close.
constexpr int kShown = 0;
constexpr int kSmaller = 1;
constexpr int kHidden = 2;

}  // namespace

void DeviceManager::UpdateHideFromTableStates() {
  Table.UpdateVarRects();
  for (const auto& laidOut : Table.LaidOut) {
    const Row row = laidOut.Row.lock();
    if (!row) continue;
    // The reset has to come first: for a plus row ApplyCollapseState sets Hidden but does not
    // clear it, so without this a reopened device would keep its plus rows hidden.
    row->Hidden = false;
    row->Length = row->PlusRow ? Table.Config.PlusRowLength : 1.0;
  }
  for (ThumpkinDevice* device : GetListedDevices()) ApplyCollapseState(device, device->viewState.DeviceIsCollapsed);
  Table.UpdateVarRects();
  Table.Plane.Redraw();
}

void DeviceManager::ApplyCollapseState(ThumpkinDevice* device, int state) {
  const Row row = GetVariableByDevice(device);
  if (!row) return;
  VarTable::Rows below;
  for (const auto& chain : row->SubChains)
    if (chain) VarTable::CollectVars(below, chain->Rows);
  // Under a hidden subtree everything stays hidden, at any depth.
  for (const ThumpkinDevice* above = GetParent(device); above != nullptr; above = GetParent(above)) {
    if (above->viewState.DeviceIsCollapsed > kSmaller) {
      state = kHidden;
      break;
    }
  }
  IGfx* graphics = Hub != nullptr ? Hub->Graphics() : nullptr;
  const double plusLength = Table.Config.PlusRowLength;
  for (const Row& child : below) {
    if (!child) continue;
    if (child->PlusRow || GetDevice(child) == nullptr) {
      // A plus row shrinks less than by half: phi * 0.5 is about 0.81, so a plus length of 1
      // becomes 0.81.
      if (state == kHidden) child->Hidden = true;
      else child->Length = state == kSmaller ? plusLength * std::numbers::phi * 0.5 : plusLength;
      continue;
    }
    ThumpkinDevice* shown = GetDevice(child);
    child->Hidden = state == kHidden;
    child->Length = state == kSmaller ? shown->viewState.collapsedRowWeight : 1.0;
    if (DeviceFrame* frame = FrameOf(shown)) {
      frame->colorPopup.Hide(false);
      if (state == kHidden) {
        if (frame->colorPopup.GetControlIndex() >= 0) frame->colorPopupCloseRequest = true;
      } else if (graphics != nullptr && frame->colorPopup.GetControlIndex() < 0) {
        frame->colorPopup.Attach(graphics, Screen.MasterOutZ());
      }
    }
    const VarTable::Rows* rows = child->ActiveRows();
    // The state goes on down unchanged, so rows nested deeper take the look of the device the walk
    // began at.
    if (rows != nullptr && !rows->empty()) ApplyCollapseState(shown, state);
  }
  Table.Plane.Redraw();
}

void DeviceManager::UpdateAllDataDrawers() {
  for (ThumpkinDevice* device : GetListedDevices())
    if (DeviceFrame* frame = FrameOf(device)) frame->RefreshOscillogram();
}

}  // namespace VELMOR
