// The view's side of reading tree texts: pending requests dropped before a
// whole tree is read, a device read at a row position.
// Thread: ui.
#include "engine/DeviceManager.h"
#include "engine/ManagerLog.h"

namespace VELMOR {

bool DeviceManager::StringToDevices(const std::string& text, const StorageItem* item) {
  LogManagerCall("StringToDevices");
  CancelPendingRequests();
  return Chain.StringToDevices(text, item);
}

ThumpkinDevice* DeviceManager::StringToDevice(const StorageItem& item, ThumpkinDevice* parent, const std::string& text,
                                              int position) {
  return Chain.StringToDevice(item, parent, text, DeviceIndexOfRowPosition(parent, position));
}

void DeviceManager::CancelPendingRequests() {
  mPaste = {};
  mDelete = {};
}

}  // namespace VELMOR
