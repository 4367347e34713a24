// Devices coming into the tree: creation through a class's creator, the type
// bans of the two chains, the row, the band sub-chains of a multiband,
// putting a device's planes into (and out of) an open editor, and the tree
// read during which the devices added wait for one layout and selection.
// Thread: ui.
#include "engine/DeviceManager.h"
#include "foundation/Logger.h"
#include "planes/Hub.h"

namespace VELMOR {

ThumpkinDevice* DeviceManager::AddDeviceOfType(ThumpkinDevice::Type type, int position, ThumpkinDevice* parent,
                                               bool select) {
  const DeviceKind* kind = Kinds.Find(type);
  if (kind == nullptr || !kind->create) {
    Logger::LogWith([type] {
      return "[Thumpkin:DeviceManager]AddDevice(): no device class for type " + std::to_string(type);
    });
    return nullptr;
  }
  Logger::Log("[Thumpkin:DeviceManager]AddDevice()");
  TerminateProcessThread();
  std::shared_ptr<ThumpkinDevice> device = kind->create(Host, this);
  // A refused device is released here, fully built as it is.
  if (!device || RefusesType(device->type)) return nullptr;
  const auto index = static_cast<size_t>(device->type);
  if (index < Frames.size() && Frames[index]) device->SetFrame(Frames[index](*device, *this));
  const std::shared_ptr<Plane> plane = RowPlane(device);
  plane->Style = DeviceStyle;

  const Row parentRow = parent != nullptr ? GetVariableByDevice(parent) : nullptr;
  device->Frame().treeEntry = Table.AddVariable(device->Name(), plane, position, parentRow, false);
  SetupBandSubChains(device.get());
  if (mRead.depth > 0) {
    // A tree read lays out, shows and selects once, at its end.
    mRead.added.push_back(device);
    if (select) mRead.select = device;
    if (parent != nullptr && parent->DeviceIsSolo) device->DeviceIsSolo = true;
    return device.get();  // the row owns it
  }
  UpdateDeviceList();

  if (EditorOpen() && Table.Plane.GetControlIndex() >= 0) {
    AttachToEditor(device.get());
    Links.UpdateWorkAreaBounds();
  }
  SelectDevice(select ? device.get() : nullptr, true);
  Links.ApplyKeySnap();
  UpdateSoloAndOnOffStateforMovedOrAddedDevice(device.get());
  return device.get();  // the row owns it
}

bool DeviceManager::RefusesType(ThumpkinDevice::Type type) const {
  const DeviceKind* kind = Kinds.Find(type);
  return kind == nullptr || !kind->TakenBy(IsDesignerChain);
}

void DeviceManager::SetupBandSubChains(ThumpkinDevice* device) {
  if (device == nullptr || device->kind == nullptr || device->kind->bands.empty()) return;
  const Row row = GetVariableByDevice(device);
  if (!row) return;
  row->SubChains.clear();
  for (std::string_view name : device->kind->bands) {
    auto chain = std::make_shared<VarTable::SubChain>();
    chain->Name = std::string(name);
    row->SubChains.push_back(chain);
  }
  row->ActiveChain = row->SubChains.front();
}

bool DeviceManager::EditorOpen() const { return Hub != nullptr && Hub->Graphics() != nullptr; }

void DeviceManager::AttachToEditor(ThumpkinDevice* device) {
  if (device == nullptr || !EditorOpen()) return;
  const int z = Links.WorkAreaZIndex();
  device->Frame().Attach(Hub->Graphics(), z >= 0 ? z : AttachIndex);
}

void DeviceManager::DetachFromEditor(ThumpkinDevice* device) {
  if (device == nullptr || !EditorOpen()) return;
  device->Frame().Detach(Hub->Graphics());
}

// Takes the device's row (and everything below it) out of the tree, without
// selecting anew.
void DeviceManager::RemoveDevice(ThumpkinDevice* device) {
  const Row row = GetVariableByDevice(device);
  if (!row) return;
  for (ThumpkinDevice* child : GetDeviceChildren(device)) {
    DetachFromEditor(child);
    child->Frame().treeEntry.reset();  // its row leaves the table with this one
  }
  DetachFromEditor(device);
  Table.RemoveVar(row, false);
  UpdateDeviceList();
}

void DeviceManager::BeginTreeRead() {
  if (mRead.depth++ > 0) return;
  ++Table.LayoutHolds;
  for (const ThumpkinDevice* device : GetAllDevices()) mRead.ids.insert(device->DeviceID);
}

void DeviceManager::AbandonTreeRead() {
  if (mRead.depth == 0 || --mRead.depth > 0) return;
  --Table.LayoutHolds;
  mRead = {};
}

void DeviceManager::EndTreeRead() {
  if (mRead.depth == 0 || --mRead.depth > 0) return;
  --Table.LayoutHolds;
  TreeRead read = std::move(mRead);
  mRead = {};
  UpdateDeviceList();
  if (read.added.empty()) return;
  bool attached = false;
  if (EditorOpen() && Table.Plane.GetControlIndex() >= 0) {
    for (const auto& added : read.added) {
      const std::shared_ptr<ThumpkinDevice> device = added.lock();
      if (!device || !GetVariableByDevice(device.get())) continue;
      AttachToEditor(device.get());
      attached = true;
    }
  }
  if (attached) Links.UpdateWorkAreaBounds();
  SelectDevice(read.select.lock().get(), true);
  Links.ApplyKeySnap();
  UpdateSoloActive();
}

}  // namespace VELMOR
