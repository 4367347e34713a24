// Deleting devices: one device on the next idle step (held weakly until
// then), one at once, all of them, and the requests of the idle step.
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

// Removes the device (with everything below it) and selects the device
// that takes its place in the list (the last one when it was last). A
// device that is not in this tree is left alone.
void DeviceManager::CarryOutDelete(ThumpkinDevice* device) {
  if (!Chain.Remove(device, true)) return;
  Table.Plane.Redraw();
  Chain.processor.RequestRender();
}

void DeviceManager::DeleteAllDevices() {
  LogManagerCall("DeleteAllDevices");
  CancelPendingRequests();
  if (EditorOpen()) Links.DetachRangeSelector();
  Chain.DeleteAll();
  Chain.processor.RequestRender();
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

}  // namespace VELMOR
