// Selecting a device and the lookups between devices, rows and positions.
// Thread: ui.
#include <algorithm>

#include "engine/DeviceManager.h"
#include "engine/ManagerLog.h"
#include "foundation/Logger.h"

namespace VELMOR {

void DeviceManager::SelectDevice(ThumpkinDevice* device, bool scroll) {
  if (mRead.depth > 0) {
    if (device != nullptr) mRead.select = device->weak_from_this();
    return;
  }
  // The table's scrolled view stays where it is through the steps below.
  const DataPixelBridge::View view = Table.Bridge.Current;
  LogManagerCall("SelectDevice");
  Table.UpdateVarRects();
  if (Table.LaidOut.empty()) {
    Table.ClearSelection();
    return;
  }
  ThumpkinDevice* previous = GetSelectedDevice();
  if (device == nullptr) device = previous;
  if (device == nullptr) device = GetFirstDevice();
  if (device == nullptr) return;
  const Row row = GetVariableByDevice(device);
  if (!row) return;  // not a device of this tree

  Table.Select(row, true);
  if (previous != nullptr && previous != device) previous->onDeselected();
  for (ThumpkinDevice* other : GetListedDevices())
    if (other != device) other->Frame().HideControls(true);
  device->Frame().HideControls(false);
  device->onSelected();
  UpdateSoloActive();
  UpdateAttachOrder();
  if (Links.AdvancedOscillograms()) device->views.Restore();
  Links.PlaceViewPortScales();

  Table.Bridge.Current = view;
  Table.UpdateVarRects();
  if (scroll) Table.ScrollToSelected();
  Table.Plane.Redraw();
}

ThumpkinDevice* DeviceManager::GetFirstDevice() {
  LogManagerCall("GetFirstDevice");
  for (const auto& laidOut : Table.LaidOut)
    if (ThumpkinDevice* device = GetDevice(laidOut.Row)) return device;
  return nullptr;
}

ThumpkinDevice* DeviceManager::GetDevice(int pos) {
  LogManagerCall("GetDevice(int Pos)");
  if (pos < 0 || static_cast<size_t>(pos) >= Table.LaidOut.size()) return nullptr;
  return GetDevice(Table.LaidOut[static_cast<size_t>(pos)].Row);
}

int DeviceManager::GetPosFromDeviceInParent(ThumpkinDevice* device) {
  LogManagerCall("GetPosFromDeviceInParent");
  const Row row = GetVariableByDevice(device);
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
  for (ThumpkinDevice* device : GetListedDevices())
    if (device->IsPinned || device == selected) result.push_back(device);
  return result;
}

}  // namespace VELMOR
