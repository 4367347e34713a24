// The device tree as tag text: writing the tree and its devices, reading a
// whole tree (all or nothing) or one device, and unique ids for devices read.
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

namespace {

// The element's text with its tags (the whole text for the root), without a
// copy.
std::string_view ElementSpan(const StorageItem& item, std::string_view text) {
  if (item.start < 0) return text;
  const size_t from = std::min<size_t>(static_cast<size_t>(item.start), text.size());
  const size_t to = std::min<size_t>(static_cast<size_t>(item.end) + 1, text.size());
  return text.substr(from, to > from ? to - from : 0);
}

}  // namespace

std::string DeviceManager::DevicesToString() {
  LogManagerCall("DevicesToString");
  std::string content;
  if (const VarTable::Rows* rows = Table.GetVars())
    for (const Row& row : *rows)
      if (ThumpkinDevice* device = GetDevice(row)) content += DeviceToString(device);
  return Tag("TH-Devices", content);
}

std::string DeviceManager::DeviceToString(ThumpkinDevice* device) {
  if (device == nullptr) return {};
  Logger::LogWith([device] { return "[Thumpkin:DeviceManager]DeviceToString():" + device->Name(); });
  const std::string tag = device->TypeToTag();
  if (tag.empty()) return {};  // no device type: nothing could read it back
  std::string children;
  if (const Row row = GetVariableByDevice(device))
    if (const VarTable::Rows* rows = row->ActiveRows())
      for (const Row& child : *rows)
        if (ThumpkinDevice* childDevice = GetDevice(child)) children += DeviceToString(childDevice);
  std::string content = children.empty() ? std::string() : Tag("Children", children);
  content += device->BaseStateToString();
  return Tag(tag, content);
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
  if (!IsWholeTagText(ElementSpan(*source, text))) {
    Logger::Log("[Thumpkin:DeviceManager]StringToDevices() refused a damaged text; the tree was kept");
    return false;
  }

  // The old tree waits aside until the new one is read completely.
  DetachedTree old = DetachTree();
  try {
    for (const auto& element : source->children)
      if (element) ReadDevice(*element, nullptr, text, -1, 0);
  } catch (const std::exception& e) {
    Logger::LogWith([&] {
      return "[Thumpkin:DeviceManager]StringToDevices() failed, the tree was kept: " + std::string(e.what());
    });
    DetachTree();  // the devices read so far go
    RestoreTree(std::move(old));
    UpdateDeviceList();
    processor.RequestRender();  // a render stopped for the read may have been due
    return false;
  }

  if (EditorOpen()) Links.DetachRangeSelector();
  old.rows.clear();
  Table.Bridge.ResetView(true, false);
  UpdateDeviceList();
  processor.RequestRender();

  SelectDevice(nullptr, true);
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
  try {
    if (!IsWholeTagText(ElementSpan(item, text))) throw DeviceTextError("the element is damaged");
    return ReadDevice(item, parent, text, position, 0);
  } catch (const std::exception& e) {
    Logger::LogWith([&] { return "[Thumpkin:DeviceManager]StringToDevice() failed: " + std::string(e.what()); });
    Table.Selected = selected;
    Table.PreviousSelection = previous;
    Table.UpdateVarRects();
    processor.RequestRender();  // a render stopped for the read may have been due
    return nullptr;
  }
}

// Throws when the element or one below it cannot be read; the device made
// for it is removed again (with anything read below it) before the error
// goes on.
ThumpkinDevice* DeviceManager::ReadDevice(const StorageItem& item, ThumpkinDevice* parent, const std::string& text,
                                          int position, int depth) {
  LogManagerCall("StringToDevice");
  TerminateProcessThread();
  if (!IsValidDeviceByStorageItem(item.name)) return nullptr;
  const ThumpkinDevice::Type type = ThumpkinDevice::TagToType(std::string(item.BareName()));
  if (RefusesType(type)) return nullptr;
  if (depth >= kMaxTreeDepth) throw DeviceTextError("devices nested too deeply");
  ThumpkinDevice* device = AddDeviceOfType(type, position, parent, false);
  if (device == nullptr) return nullptr;
  try {
    if (!device->StringToBaseState(&item, text))
      throw DeviceTextError(std::string(item.BareName()) + " cannot be read");
    MakeDeviceIDsUnique(device);
    for (const auto& children : item.children) {
      if (!children || children->name != "<Children>") continue;
      for (const auto& element : children->children)
        if (element) ReadDevice(*element, device, text, -1, depth + 1);
    }
  } catch (...) {
    RemoveDevice(device);
    throw;
  }
  return device;
}

bool DeviceManager::IsValidDeviceByStorageItem(const std::string& name) {
  LogManagerCall("IsValidDeviceByStorageItem");
  std::string_view bare = name;
  if (bare.size() >= 2 && bare.front() == '<' && bare.back() == '>') bare = bare.substr(1, bare.size() - 2);
  return ThumpkinDevice::TagToType(std::string(bare)) != ThumpkinDevice::None;
}

void DeviceManager::MakeDeviceIDsUnique(ThumpkinDevice* justRead) {
  if (justRead == nullptr) return;
  const std::vector<ThumpkinDevice*> devices = GetAllDevices();
  const auto taken = [&] {
    for (const ThumpkinDevice* other : devices)
      if (other != justRead && other->DeviceID == justRead->DeviceID) return true;
    return false;
  };
  while (taken()) justRead->DeviceID = RandomHexId();
}

void DeviceManager::CancelPendingRequests() {
  mPaste = {};
  mDelete = {};
}

}  // namespace VELMOR
