// The device manager's tree text: its table as a DeviceTree (the text
// itself is render/DeviceTreeText's), reading a whole tree (all or nothing)
// or one device, and unique ids for devices read.
// Thread: ui.
#include <exception>
#include <string_view>

#include "engine/DeviceManager.h"
#include "render/DeviceTextNumbers.h"
#include "engine/ManagerLog.h"
#include "foundation/Logger.h"
#include "foundation/RandomNumbers.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

std::string DeviceManager::DevicesToString() {
  LogManagerCall("DevicesToString");
  return DeviceTreeText::TreeToString(*this);
}

std::string DeviceManager::DeviceToString(ThumpkinDevice* device) {
  if (device == nullptr) return {};
  return DeviceTreeText::NodeToString(*this, *device);
}

std::vector<DeviceTreeNode*> DeviceManager::TopLevelNodes() const {
  std::vector<DeviceTreeNode*> nodes;
  if (const VarTable::Rows* rows = Table.GetVars())
    for (const Row& row : *rows)
      if (ThumpkinDevice* device = GetDevice(row)) nodes.push_back(device);
  return nodes;
}

std::vector<DeviceTreeNode*> DeviceManager::ChildNodes(const DeviceTreeNode& node) const {
  std::vector<DeviceTreeNode*> nodes;
  if (const Row row = GetVariableByDevice(static_cast<const ThumpkinDevice*>(&node)))
    if (const VarTable::Rows* rows = row->ActiveRows())
      for (const Row& child : *rows)
        if (ThumpkinDevice* device = GetDevice(child)) nodes.push_back(device);
  return nodes;
}

bool DeviceManager::StringToDevices(const std::string& text, const StorageItem* item) {
  LogManagerCall("StringToDevices");
  TerminateProcessThread();
  processor.OnRenderPublished = [] {};
  CancelPendingRequests();

  StorageItem parsed;
  const StorageItem* source = item;
  if (source == nullptr) {
    parsed = StorageProcessor::Process(text);
    source = &parsed;
  }
  // The old tree waits aside while the new one is read. A damaged text
  // keeps every device whose own text reads; each one left out is named in
  // the log (and in LeftOut).
  DetachedTree old = DetachTree();
  BeginTreeRead();
  LeftOut.clear();
  try {
    DeviceTreeText::ReadNodes(*this, source->children, nullptr, text, 0, &LeftOut);
  } catch (const std::exception& e) {
    Logger::LogWith([&] {
      return "[Thumpkin:DeviceManager]StringToDevices() failed, the tree was kept: " + std::string(e.what());
    });
    AbandonTreeRead();
    DetachTree();  // the devices read so far go
    RestoreTree(std::move(old));
    UpdateDeviceList();
    processor.RequestRender();  // a render stopped for the read may have been due
    return false;
  }

  if (EditorOpen()) Links.DetachRangeSelector();
  old.rows.clear();
  Table.Bridge.ResetView(true, false);
  EndTreeRead();  // lays out and selects
  processor.RequestRender();
  UpdateSoloActive();
  processor.StopWorker();
  SetAllDevicesNeedsUpdate();
  return true;
}

ThumpkinDevice* DeviceManager::StringToDevice(const StorageItem& item, ThumpkinDevice* parent,
                                              const std::string& text, int position) {
  // A device read before a failure below it may have taken the selection.
  const std::weak_ptr<VarTable::Var> selected = Table.Selected;
  const std::weak_ptr<VarTable::Var> previous = Table.PreviousSelection;
  BeginTreeRead();
  try {
    if (!DeviceTreeText::IsWholeElement(item, text)) throw DeviceTextError("the element is damaged");
    // A pasted device comes whole or not at all: one left out below it
    // takes the device out again.
    std::vector<std::string> skipped;
    DeviceTreeNode* node = DeviceTreeText::ReadNode(*this, item, parent, text, position, 0, &skipped);
    if (node != nullptr && !skipped.empty()) {
      RemoveNode(*node);
      throw DeviceTextError(skipped.front() + " below it cannot be read");
    }
    EndTreeRead();
    return static_cast<ThumpkinDevice*>(node);
  } catch (const std::exception& e) {
    AbandonTreeRead();
    Logger::LogWith([&] { return "[Thumpkin:DeviceManager]StringToDevice() failed: " + std::string(e.what()); });
    Table.Selected = selected;
    Table.PreviousSelection = previous;
    Table.UpdateVarRects();
    processor.RequestRender();  // a render stopped for the read may have been due
    return nullptr;
  }
}

bool DeviceManager::TakesElement(const std::string& name) {
  LogManagerCall("StringToDevice");
  TerminateProcessThread();
  if (!IsValidDeviceByStorageItem(name)) return false;
  std::string_view bare = name;
  if (bare.size() >= 2 && bare.front() == '<' && bare.back() == '>') bare = bare.substr(1, bare.size() - 2);
  return !RefusesType(Kinds.TypeOf(bare));
}

DeviceTreeNode* DeviceManager::AddNode(std::string_view tag, DeviceTreeNode* parent, int position) {
  return AddDeviceOfType(Kinds.TypeOf(tag), position, static_cast<ThumpkinDevice*>(parent),
                         false);
}

void DeviceManager::NodeRead(DeviceTreeNode& node) { MakeDeviceIDsUnique(static_cast<ThumpkinDevice*>(&node)); }

void DeviceManager::RemoveNode(DeviceTreeNode& node) { RemoveDevice(static_cast<ThumpkinDevice*>(&node)); }

bool DeviceManager::IsValidDeviceByStorageItem(const std::string& name) const {
  LogManagerCall("IsValidDeviceByStorageItem");
  std::string_view bare = name;
  if (bare.size() >= 2 && bare.front() == '<' && bare.back() == '>') bare = bare.substr(1, bare.size() - 2);
  return Kinds.FindTag(bare) != nullptr;
}

void DeviceManager::MakeDeviceIDsUnique(ThumpkinDevice* justRead) {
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

void DeviceManager::CancelPendingRequests() {
  mPaste = {};
  mDelete = {};
}

}  // namespace VELMOR
