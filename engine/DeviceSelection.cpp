// Selecting a device and the lookups between devices, rows and positions.
// Thread: ui.
#include <algorithm>

#include "engine/DeviceManager.h"
#include "foundation/Logger.h"

namespace VELMOR {
namespace {

void Log(const char* operation) {
  Logger::LogWith([operation] { return std::string("[Thumpkin:DeviceManager]") + operation + "()"; });
}

}  // namespace

void DeviceManager::SelectDevice(ThumpkinDevice* device, bool scroll) {
  // The table's scrolled view stays where it is through the steps below.
  const DataPixelBridge::View view = Table.Bridge.Current;
  Log("SelectDevice");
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
  device->onSelected();
  UpdateSoloActive();
  if (Links.AdvancedOscillograms()) device->views.Restore();
  Links.PlaceViewPortScales();

  Table.Bridge.Current = view;
  Table.UpdateVarRects();
  if (scroll) Table.ScrollToSelected();
  Table.Plane.Redraw();
}

ThumpkinDevice* DeviceManager::GetFirstDevice() {
  Log("GetFirstDevice");
  for (const auto& laidOut : Table.LaidOut)
    if (ThumpkinDevice* device = GetDevice(laidOut.Row)) return device;
  return nullptr;
}

ThumpkinDevice* DeviceManager::GetDevice(int pos) {
  Log("GetDevice(int Pos)");
  if (pos < 0 || static_cast<size_t>(pos) >= Table.LaidOut.size()) return nullptr;
  return GetDevice(Table.LaidOut[static_cast<size_t>(pos)].Row);
}

int DeviceManager::GetPosFromDeviceInParent(ThumpkinDevice* device) {
  Log("GetPosFromDeviceInParent");
  const Row row = GetVariableByDevice(device);
  if (!row) return -1;
  const Row parent = row->Parent.lock();
  const VarTable::Rows* rows = parent ? parent->ActiveRows() : nullptr;
  if (rows == nullptr) return -1;
  const auto found = std::find(rows->begin(), rows->end(), row);
  return found == rows->end() ? -1 : static_cast<int>(found - rows->begin());
}

std::vector<ThumpkinDevice*> DeviceManager::GetPinnedDevices() {
  Log("GetPinnedDevices");
  const ThumpkinDevice* selected = GetSelectedDevice();
  std::vector<ThumpkinDevice*> result;
  for (ThumpkinDevice* device : GetListedDevices())
    if (device->IsPinned || device == selected) result.push_back(device);
  return result;
}

}  // namespace VELMOR
