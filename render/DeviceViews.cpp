// Stored oscillogram views: text, capture and restore.
// Thread: ui.
#include "render/DeviceViews.h"

#include "foundation/Logger.h"
#include "foundation/ReadReport.h"
#include "foundation/StringUtils.h"
#include "render/ThumpkinDevice.h"

namespace VELMOR {

// Keeps a list of views, each a device id with that device's oscillogram adjuster as text. Capture
// fills the list from the chain's listed devices, and Restore hands each text back to the devices
// with the same id. ToString and FromString carry the list through the state text. UpdateLock
// tells the frame and the chain that the lock may have changed.
std::string DeviceViews::ToString() const {
  std::string text;
  for (const View& view : list) text += Tag("View", Tag("DeviceID", view.DeviceID) + Tag("DrawAdj", view.AdjusterText));
  return text;
}

namespace {

// A device id is 16 digits, an adjuster's text a few short elements: a view
// holding more is damaged and never matches a device.
constexpr int32_t kLongestId = 16;
constexpr int32_t kLongestAdjusterText = 4096;

// A missing element fits; only content that is too long marks a view as damaged.
bool Fits(const StorageItem* element, int32_t longest) {
  return element == nullptr || element->ContentLength(false) <= longest;
}

}  // namespace

// Replaces the whole list, also when the item holds no views. Nothing is applied or signalled
// here; Restore does both.
void DeviceViews::FromString(const StorageItem& item, std::string_view text) {
  list.clear();
  int damaged = 0;
  for (const StorageItem* view : item.FindAll("View")) {
    if (!Fits(view->Find("DeviceID"), kLongestId) || !Fits(view->Find("DrawAdj"), kLongestAdjusterText)) {
      ++damaged;
      continue;
    }
    list.push_back({view->GetChildContent(text, "DeviceID"), view->GetChildContent(text, "DrawAdj")});
  }
  if (damaged > 0)
    ReadReport::Note("[Thumpkin:DeviceManager] " + std::to_string(damaged) +
                     " stored oscillogram views too long to be views left out");
}

bool DeviceViews::ShowsLock() const {
  const DeviceChain* chain = device != nullptr ? device->chain : nullptr;
  return !list.empty() && chain != nullptr && chain->AdvancedOscillograms();
}

void DeviceViews::UpdateLock() {
  if (device != nullptr && device->FrameHooks() != nullptr) device->FrameHooks()->ViewsLockChanged();
  if (device != nullptr && device->chain != nullptr) device->chain->ViewsChanged();
}

void DeviceViews::Capture() {
  list.clear();
  if (device != nullptr && device->chain != nullptr) {
    for (ThumpkinDevice* other : device->chain->GetListedDevices()) {
      other->views.UpdateLock();
      list.push_back({other->DeviceID, other->oscillogramAdjuster.WriteState()});
    }
  }
  // Signalled again once the list is full, so that ShowsLock, if asked now, answers for the new
  // views.
  UpdateLock();
}

// A view whose device is gone is passed over. If two views share an id, both are applied in order
// and the later one has the last word.
void DeviceViews::Restore() {
  UpdateLock();
  DeviceChain* chain = device != nullptr ? device->chain : nullptr;
  if (chain == nullptr) return;
  const std::vector<ThumpkinDevice*> devices = chain->GetListedDevices();
  for (const View& view : list)
    for (ThumpkinDevice* other : devices)
      if (other->DeviceID == view.DeviceID) ApplyView(other, view);
  chain->ViewsApplied();
}

// The target's lock is signalled even when the ids differ; only the adjuster is left alone then.
void DeviceViews::ApplyView(ThumpkinDevice* target, const View& view) {
  if (target == nullptr) return;
  target->views.UpdateLock();
  if (view.DeviceID != target->DeviceID) return;
  // The stored text came with a state: values that cannot be read keep
  // their fields.
  if (!target->oscillogramAdjuster.ReadState(StorageProcessor::Process(view.AdjusterText), view.AdjusterText))
    Logger::Log("[Thumpkin:DeviceManager] a stored view holds values that cannot be read");
}

}  // namespace VELMOR
