// Showing the chain's selection, stepping it, and the lookups between
// devices, rows and positions.
// Thread: ui.
#include <algorithm>

#include "engine/DeviceManager.h"
#include "engine/ManagerLog.h"
#include "foundation/Logger.h"

namespace VELMOR {

// Forwards with tellDevices set, so the old device hears onDeselected and the new one onSelected,
// besides the table and frames being updated.
void DeviceManager::SelectionChanged(ThumpkinDevice* previous, ThumpkinDevice& device, bool scroll) {
  ShowSelection(previous, device, scroll, true);
}

// With tellDevices false the table, the frames and the attach order still follow the selection,
// but no device callback runs, solo is not updated and no views are restored.
void DeviceManager::ShowSelection(ThumpkinDevice* previous, ThumpkinDevice& device, bool scroll, bool tellDevices) {
  // The table's scrolled view stays where it is through the steps below.
  const DataPixelBridge::View view = Table.Bridge.Current;
  LogManagerCall("SelectDevice");
  Table.UpdateVarRects();
  Table.Select(GetVariableByDevice(&device), true);
  // Selecting the same device again skips onDeselected, yet onSelected below still runs for it.
  if (tellDevices && previous != nullptr && previous != &device) previous->onDeselected();
  for (ThumpkinDevice* other : GetListedDevices()) {
    if (other == &device) continue;
    // A device that has no frame gets its state noted in mHiddenControls instead, so the choice is
    // not lost.
    if (DeviceFrame* frame = FrameOf(other))
      frame->HideControls(true);
    else
      mHiddenControls[other] = true;
  }
  if (DeviceFrame* frame = FrameOf(&device)) frame->HideControls(false);
  else
    mHiddenControls[&device] = false;
  if (tellDevices) {
    device.onSelected();
    Chain.UpdateSoloActive();
  }
  UpdateAttachOrder();
  if (tellDevices && Links.AdvancedOscillograms()) device.views.Restore();
  Links.PlaceViewPortScales();

  // The rectangles are computed again after the view is put back, and scrolling comes last so that
  // it starts from the restored view.
  Table.Bridge.Current = view;
  Table.UpdateVarRects();
  if (scroll) Table.ScrollToSelected();
  Table.Plane.Redraw();
}

void DeviceManager::SelectRelative(int step) {
  const std::vector<ThumpkinDevice*> listed = GetListedDevices();
  if (listed.empty() || step == 0) return;
  const auto count = static_cast<long long>(listed.size());
  const auto at = std::find(listed.begin(), listed.end(), GetSelectedDevice());
  // Without a selection a step forward reaches the first device, back the last.
  const long long from = at != listed.end() ? static_cast<long long>(at - listed.begin()) : (step > 0 ? -1 : count);
  // The remainder keeps the sign of the dividend, so count is added before the second one. With 3
  // devices, stepping -1 from index 0 gives -1, then 2, the last device.
  const long long next = (((from + step) % count) + count) % count;
  Chain.TakeSelection(listed[static_cast<size_t>(next)]);
  // The selection is read back from the manager, not taken from the list, so the table shows what
  // is selected after the chain's call.
  Table.Selected = GetVariableByDevice(GetSelectedDevice());
}

void DeviceManager::ClearSelection() {
  Chain.TakeSelection(nullptr);
  Table.ClearSelection();
}

ThumpkinDevice* DeviceManager::GetFirstDevice() {
  LogManagerCall("GetFirstDevice");
  for (const auto& laidOut : Table.LaidOut)
    if (ThumpkinDevice* device = GetDevice(laidOut.Row)) return device;
  return nullptr;
}

ThumpkinDevice* DeviceManager::GetDevice(int pos) {
  LogManagerCall("GetDevice(int Pos)");
  // The position counts laid-out rows, not devices.
  if (pos < 0 || static_cast<size_t>(pos) >= Table.LaidOut.size()) return nullptr;
  return GetDevice(Table.LaidOut[static_cast<size_t>(pos)].Row);
}

int DeviceManager::GetPosFromDeviceInParent(ThumpkinDevice* device) {
  LogManagerCall("GetPosFromDeviceInParent");
  const Row row = GetVariableByDevice(device);
  // The result is -1 for a device without a row, a row without a parent, a parent without active
  // rows, or a row missing from them.
  if (!row) return -1;
  const Row parent = row->Parent.lock();
  const VarTable::Rows* rows = parent ? parent->ActiveRows() : nullptr;
  if (rows == nullptr) return -1;
  const auto found = std::find(rows->begin(), rows->end(), row);
  return found == rows->end() ? -1 : static_cast<int>(found - rows->begin());
}

std::vector<ThumpkinDevice*> DeviceManager::GetPinnedDevices() {
  LogManagerCall("GetPinnedDevices");
  const ThumpkinDevice* selected = GetSelectedDevice();
  std::vector<ThumpkinDevice*> result;
  // The result keeps the listing order, and a selected device that is also pinned is added once.
  for (ThumpkinDevice* device : GetListedDevices())
    if (device->IsPinned || device == selected) result.push_back(device);
  return result;
}

}  // namespace VELMOR
