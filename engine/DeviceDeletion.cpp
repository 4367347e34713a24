// Deleting devices: one device on the next idle step (held weakly until
// then), one at once, all of them, and the requests of the idle step; also
// taking a whole tree out of the table and putting it back.
// Thread: ui.
#include <algorithm>

#include "engine/DeviceManager.h"
#include "engine/ManagerLog.h"
#include "foundation/Logger.h"
#include "planes/Hub.h"

namespace VELMOR {

void DeviceManager::CarryOutRequests() {
  PasteDeviceFromClipBoard();
  DeleteDeviceOnIdle();
  if (AttachOrderRequested) {
    AttachOrderRequested = false;
    UpdateAttachOrder();
  }
  if (DeleteAllRequested) {
    DeleteAllRequested = false;
    DeleteAllDevices();
    if (CommitAfterDeleteAll) {
      CommitAfterDeleteAll = false;
      Links.CommitState();
    }
  }
}

void DeviceManager::DeleteDevice(ThumpkinDevice* device) {
  LogManagerCall("DeleteDevice");
  if (device != nullptr && device->type == ThumpkinDevice::Sampler && EditorOpen()) Links.DetachRangeSelector();
  mDelete.requested = true;
  mDelete.hasDevice = device != nullptr;
  mDelete.device = device != nullptr ? device->weak_from_this() : std::weak_ptr<ThumpkinDevice>();
}

void DeviceManager::DeleteDeviceOnIdle() {
  if (!mDelete.requested || !mDelete.hasDevice) return;
  const std::shared_ptr<ThumpkinDevice> device = mDelete.device.lock();
  mDelete = {};
  LogManagerCall("DeleteDeviceOnIdle");
  if (!device) {
    Logger::Log("[Thumpkin:DeviceManager]DeleteDeviceOnIdle(): the device is already gone");
    return;
  }
  TerminateProcessThread();
  CarryOutDelete(device.get());
}

void DeviceManager::DeleteDeviceNow(ThumpkinDevice* device) {
  Logger::Log("DeleteDeviceNow()");
  TerminateProcessThread();
  DeleteDevice(device);
  DeleteDeviceOnIdle();
}

// Removes the device's row and selects the device row that takes its place
// (the last one when it was last). A device without a row in this tree is
// left alone.
void DeviceManager::CarryOutDelete(ThumpkinDevice* device) {
  const Row row = GetVariableByDevice(device);
  if (!row) return;
  Table.UpdateVarRects();
  int before = 0;
  for (const auto& laidOut : Table.LaidOut) {
    const Row at = laidOut.Row.lock();
    if (at == row) break;
    if (at && !at->PlusRow) ++before;
  }
  RemoveDevice(device);
  const int left = CountDeviceRows();
  ThumpkinDevice* next = nullptr;
  if (left > 0) {
    const int wanted = std::min(before, left - 1);
    int index = 0;
    for (const auto& laidOut : Table.LaidOut) {
      const Row at = laidOut.Row.lock();
      if (!at || at->PlusRow) continue;
      if (index++ == wanted) {
        next = GetDevice(at);
        break;
      }
    }
  }
  SelectDevice(next, true);
  Table.Plane.Redraw();
  processor.RequestRender();
}

void DeviceManager::DeleteAllDevices() {
  LogManagerCall("DeleteAllDevices");
  TerminateProcessThread();
  CancelPendingRequests();
  if (EditorOpen()) Links.DetachRangeSelector();
  DetachTree();  // releases every row with its sub-chains and devices
  Table.Bridge.ResetView(true, false);
  UpdateDeviceList();
  processor.RequestRender();
}

void DeviceManager::ResetAllDeviceDrawAdjusters() {
  for (ThumpkinDevice* device : GetListedDevices()) {
    device->views.list.clear();
    device->oscillogramAdjuster.IsOn = false;
    device->oscillogramAdjuster.ModeA = false;
    device->oscillogramAdjuster.OnWeight = 0.7f;
    device->views.UpdateLock();
  }
  Table.Plane.Redraw();
}

DeviceManager::DetachedTree DeviceManager::DetachTree() {
  DetachedTree tree;
  tree.selected = Table.Selected;
  tree.previous = Table.PreviousSelection;
  for (ThumpkinDevice* device : GetListedDevices()) DetachFromEditor(device);
  // The rows keep their planes aside: the frames forget them.
  for (ThumpkinDevice* device : GetAllDevices()) device->Frame().treeEntry.reset();
  if (VarTable::Rows* rows = Table.GetVars()) {
    tree.rows = std::move(*rows);
    rows->clear();
  }
  Table.ClearSelection();
  Table.UpdateVarRects();
  return tree;
}

void DeviceManager::RestoreTree(DetachedTree tree) {
  if (VarTable::Rows* rows = Table.GetVars()) *rows = std::move(tree.rows);
  Table.UpdateVarRects();
  Table.Selected = tree.selected;
  Table.PreviousSelection = tree.previous;
  for (ThumpkinDevice* device : GetListedDevices()) AttachToEditor(device);
}

}  // namespace VELMOR
