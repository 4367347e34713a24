// The chain model's tree text: its nodes as a DeviceTree (the text itself
// is DeviceTreeText's), reading a whole tree (all or nothing, the old tree
// kept aside until the new one is read) or one device, and unique ids for
// devices read.
// Thread: ui.
#include <exception>
#include <string_view>

#include "foundation/Logger.h"
#include "foundation/RandomNumbers.h"
#include "render/ChainModel.h"
#include "render/DeviceTextNumbers.h"

namespace VELMOR {
namespace {

std::string_view BareName(std::string_view name) {
  if (name.size() >= 2 && name.front() == '<' && name.back() == '>') return name.substr(1, name.size() - 2);
  return name;
}

}  // namespace

std::string ChainModel::DevicesToString() {
  Logger::Log("[Thumpkin:DeviceManager]DevicesToString()");
  return DeviceTreeText::TreeToString(*this);
}

std::string ChainModel::DeviceToString(ThumpkinDevice* device) {
  if (device == nullptr) return {};
  return DeviceTreeText::NodeToString(*this, *device);
}

std::vector<ThumpkinDevice*> ChainModel::TopLevelNodes() const { return BandDevices(nullptr); }

std::vector<ThumpkinDevice*> ChainModel::ChildNodes(const ThumpkinDevice& node) const {
  return Contains(&node) ? BandDevices(&node) : std::vector<ThumpkinDevice*>();
}

bool ChainModel::StringToDevices(const std::string& text, const StorageItem* item) {
  Logger::Log("[Thumpkin:DeviceManager]StringToDevices()");
  TerminateProcessThread();
  processor.OnRenderPublished = [] {};

  StorageItem parsed;
  const StorageItem* source = item;
  if (source == nullptr) {
    parsed = StorageProcessor::Process(text);
    source = &parsed;
  }
  // The old tree waits aside, shown as it is, while the new one is read. A
  // damaged text keeps every device whose own text reads; each one left out
  // is named in the log (and in LeftOut).
  ChainNode aside;
  aside.bands = std::move(mRoot.bands);
  mRoot.bands = std::vector<ChainNode::Band>(1);
  for (auto& band : aside.bands)
    for (auto& node : band.nodes) node->parent = &aside;
  const std::weak_ptr<ThumpkinDevice> oldSelection = mSelected;
  mSelected.reset();
  const auto release = [this](ChainNode& holder) {
    for (auto& band : holder.bands)
      while (!band.nodes.empty()) ForgetNodes(*Unlink(*band.nodes.front()));
  };

  BeginTreeRead();
  LeftOut.clear();
  try {
    DeviceTreeText::ReadNodes(*this, source->children, nullptr, text, 0, &LeftOut);
  } catch (const std::exception& e) {
    Logger::LogWith([&] {
      return "[Thumpkin:DeviceManager]StringToDevices() failed, the tree was kept: " + std::string(e.what());
    });
    AbandonTreeRead();
    release(mRoot);  // the devices read so far go
    mRoot.bands = std::move(aside.bands);
    for (auto& band : mRoot.bands)
      for (auto& node : band.nodes) node->parent = &mRoot;
    mSelected = oldSelection;
    TreeChanged();
    processor.RequestRender();  // a render stopped for the read may have been due
    return false;
  }

  release(aside);  // the old devices go, their frames first
  EndTreeRead(true);  // shows and selects
  processor.RequestRender();
  UpdateSoloActive();
  processor.StopWorker();
  SetAllDevicesNeedsUpdate();
  return true;
}

ThumpkinDevice* ChainModel::StringToDevice(const StorageItem& item, ThumpkinDevice* parent, const std::string& text,
                                           int position) {
  // A device read before a failure below it may have taken the selection.
  const std::weak_ptr<ThumpkinDevice> selected = mSelected;
  BeginTreeRead();
  try {
    if (!DeviceTreeText::IsWholeElement(item, text)) throw DeviceTextError("the element is damaged");
    // A pasted device comes whole or not at all: one left out below it
    // takes the device out again.
    std::vector<std::string> skipped;
    ThumpkinDevice* node = DeviceTreeText::ReadNode(*this, item, parent, text, position, 0, &skipped);
    if (node != nullptr && !skipped.empty()) {
      RemoveNode(*node);
      throw DeviceTextError(skipped.front() + " below it cannot be read");
    }
    EndTreeRead(false);
    return node;
  } catch (const std::exception& e) {
    AbandonTreeRead();
    Logger::LogWith([&] { return "[Thumpkin:DeviceManager]StringToDevice() failed: " + std::string(e.what()); });
    mSelected = selected;  // read only while it is still in the tree
    TreeChanged();
    processor.RequestRender();  // a render stopped for the read may have been due
    return nullptr;
  }
}

bool ChainModel::TakesElement(const std::string& name) {
  TerminateProcessThread();
  if (!IsValidDeviceByStorageItem(name)) return false;
  return !RefusesType(Kinds.TypeOf(BareName(name)));
}

ThumpkinDevice* ChainModel::AddNode(std::string_view tag, ThumpkinDevice* parent, int position) {
  return AddDevice(Kinds.TypeOf(tag), parent, position, false);
}

void ChainModel::NodeRead(ThumpkinDevice& node) { MakeDeviceIDsUnique(&node); }

void ChainModel::RemoveNode(ThumpkinDevice& node) { Remove(&node, false); }

bool ChainModel::IsValidDeviceByStorageItem(const std::string& name) const {
  return Kinds.FindTag(BareName(name)) != nullptr;
}

void ChainModel::MakeDeviceIDsUnique(ThumpkinDevice* justRead) {
  if (justRead == nullptr) return;
  if (mRead.depth > 0) {
    while (!mRead.ids.insert(justRead->DeviceID).second) justRead->DeviceID = RandomHexId();
    return;
  }
  std::unordered_set<std::string> taken;
  for (const ThumpkinDevice* other : GetAllDevices())
    if (other != justRead) taken.insert(other->DeviceID);
  while (taken.count(justRead->DeviceID) > 0) justRead->DeviceID = RandomHexId();
}

void ChainModel::BeginTreeRead() {
  if (mRead.depth++ > 0) return;
  for (const ThumpkinDevice* device : GetAllDevices()) mRead.ids.insert(device->DeviceID);
}

void ChainModel::AbandonTreeRead() {
  if (mRead.depth == 0 || --mRead.depth > 0) return;
  mRead = {};
}

void ChainModel::EndTreeRead(bool replaced) {
  if (mRead.depth == 0 || --mRead.depth > 0) return;
  TreeRead read = std::move(mRead);
  mRead = {};
  TreeChanged(replaced);
  if (!read.added) return;
  SelectDevice(read.select.lock().get(), true);
  UpdateSoloActive();
}

}  // namespace VELMOR
