// The device manager: construction, idle step, user interaction, solo, the
// render client and the lookups between devices and rows.
// Thread: ui.
#include "engine/DeviceAutomation.h"
#include "engine/DeviceManager.h"

#include <algorithm>
#include <tuple>

#include "engine/ManagerLog.h"
#include "foundation/Logger.h"
#include "host/IKitProcessor.h"
#include "planes/Hub.h"

namespace VELMOR {

namespace {

using Rows = std::vector<std::shared_ptr<VarTable::Var>>;

// Depth first through every sub-chain of `row` (current or not).
template <class Visit>
void VisitAllChains(const VarTable::Var& row, Visit&& visit) {
  for (const auto& chain : row.SubChains) {
    if (!chain) continue;
    for (const auto& child : chain->Rows) {
      if (!child) continue;
      visit(child);
      VisitAllChains(*child, visit);
    }
  }
}

}  // namespace

DeviceManager::DeviceManager() { processor.Manager = this; }

DeviceManager::~DeviceManager() {
  // Designer chain: the main chain's worker may be rendering this tree.
  if (processor.LentTo != nullptr) processor.LentTo->StopWorker();
  processor.StopWorker();
}

void DeviceManager::Construct(DeviceHost* host, VELMOR::Hub* hub, PlaneStyle style, bool designer, DeviceKinds kinds,
                              DeviceFrames frames) {
  Host = host != nullptr ? host : &DeviceHost::None();
  Kinds = std::move(kinds);
  Frames = std::move(frames);
  Hub = hub;
  IsDesignerChain = designer;
  processor.Manager = this;
  Logger::Log("[Thumpkin:DeviceManager] Construct DeviceManager");
  Table.Construct(hub, "VT_Devices", -1, nullptr, nullptr, nullptr, false);
  Table.Config.PlusRows = true;  // a placeholder row behind every device row, where devices are added
  Table.UnitLength = 150.f;
  Table.UpdateVarRects();
  InstallTableCallbacks();
  DeviceStyle = std::move(style);
  LoadDefaultDeviceChain();
}

void DeviceManager::HoldBackBehind(DeviceManager& designer) {
  Designer = &designer;
  processor.HeldBackBy = &designer.processor;
  designer.processor.LentTo = &processor;
}

void DeviceManager::OnIdle() {
  LogManagerCall("OnIdle");
  Table.Refresh();
  CarryOutRequests();
  Table.UpdateVarRects();
  for (ThumpkinDevice* device : GetListedDevices()) {
    device->OnIdle();
    if (device->needsUpdate) {
      processor.RequestRender();
      device->needsUpdate = false;
    }
  }
}

bool DeviceManager::GetUserInteracted() {
  if (InteractionPending) {
    InteractionPending = false;
    OnUserInteraction();
    return true;
  }
  bool result = false;
  for (ThumpkinDevice* device : GetListedDevices()) {
    bool changed = device->TakeChanged() || device->interacted;
    const DeviceFrame* frame = device->GetFrame();
    for (DeviceAutomation* lane : frame != nullptr ? frame->laneRows : std::vector<DeviceAutomation*>()) {
      if (lane == nullptr) continue;
      const bool edited = lane->TakeCurveEdit() || lane->TakeValueEdited() || lane->Switched;
      if (edited) {
        changed = true;
        lane->Switched = false;
        break;
      }
    }
    if (changed) device->requestUpdate();
    device->interacted = false;
    if (changed) {
      device->OnUserChanged();
      result = true;
      break;  // one device per call; the next is reported on the next tick
    }
  }
  if (TableUserInteraction) {
    TableUserInteraction = false;
    result = true;
  }
  if (result) OnUserInteraction();
  return result;
}

void DeviceManager::TerminateProcessThread() {
  LogManagerCall("TerminateProcessThread");
  if (!IsDesignerChain && Designer != nullptr) Designer->TerminateProcessThread();
  processor.StopWorker();
}

void DeviceManager::SaveDeviceStates() {
  // Every device the render will process, the devices of sub-chains that
  // are not shown at the moment included.
  for (ThumpkinDevice* device : GetAllDevices())
    if (device->dsp) device->dsp->SyncBaseState(device);
  // Main chain: the designer chain's tree is copied here too, on ui, for the
  // waves that devices of this render ask of it on the worker. A render of
  // its own that the copy stops (a render started here at once, not behind
  // it) is asked for again.
  if (Designer != nullptr) {
    const bool stopped = Designer->processor.WorkerRunning;
    Designer->processor.PrepareSynchronous();
    if (stopped) Designer->processor.RequestRender();
  }
}

bool DeviceManager::DevicesStatesAreEqual() {
  for (ThumpkinDevice* device : GetAllDevices())
    if (device->dsp && !device->dsp->BaseStateEquals(device)) return false;
  return true;
}

void DeviceManager::SetAllDevicesNeedsUpdate() {
  for (ThumpkinDevice* device : GetAllDevices()) device->needsUpdate = true;
}

void DeviceManager::UpdateDeviceList() { Table.UpdateVarRects(); }

void DeviceManager::CopyAudioToDataDrawers() {
  // While a worker renders, the processing parts' outputs are its own: the
  // drawers keep the display buffers made from the last published result.
  const bool published = !processor.OutputsInUse();
  for (ThumpkinDevice* device : GetListedDevices()) {
    DeviceDSP* dsp = device->dsp.get();
    if (dsp == nullptr) continue;
    if (!published) {
      device->Frame().oscillogram.SetData(dsp->displayBuffer);
      device->Frame().ApplyOscillogramColor();
      continue;
    }
    const std::vector<double>* left = &dsp->outLeft;
    const std::vector<double>* right = &dsp->outRight;
    // A device with branches shows the branch of its row's current sub-chain.
    const Row row = GetVariableByDevice(device);
    if (row && row->SubChains.size() >= 2 && dsp->branchOutputs) {
      const auto current = row->ActiveChain.lock();
      const auto found = std::find(row->SubChains.begin(), row->SubChains.end(), current);
      const int branch = found == row->SubChains.end() ? 0 : static_cast<int>(found - row->SubChains.begin());
      std::tie(left, right) = dsp->branchOutputs(branch);
      if (left == nullptr || right == nullptr) continue;
    }
    DeviceDSP::SumNormalized(dsp->displayBuffer, *left, *right, device->signalLength());
    device->Frame().oscillogram.SetData(dsp->displayBuffer);
    device->Frame().ApplyOscillogramColor();
  }
}

void DeviceManager::ResetAllSoloStates() {
  for (ThumpkinDevice* device : GetAllDevices()) device->DeviceIsSolo = false;
  SoloActive = false;
}

void DeviceManager::UpdateSoloActive() {
  const auto devices = GetAllDevices();
  SoloActive = std::any_of(devices.begin(), devices.end(), [](ThumpkinDevice* d) { return d->DeviceIsSolo; });
}

void DeviceManager::SetDeviceSolo(ThumpkinDevice* device, bool value) {
  if (device == nullptr) return;
  TerminateProcessThread();
  for (ThumpkinDevice* child : GetDeviceChildren(device)) child->DeviceIsSolo = value;
  device->DeviceIsSolo = value;
  UpdateSoloActive();
  Table.Plane.Redraw();
}

void DeviceManager::UpdateSoloAndOnOffStateforMovedOrAddedDevice(ThumpkinDevice* device) {
  if (device == nullptr) return;
  TerminateProcessThread();
  const ThumpkinDevice* parent = GetParent(device);
  if (parent != nullptr && parent->DeviceIsSolo) SetDeviceSolo(device, true);
}

void DeviceManager::SetAllDevicesOnOff() {
  LogManagerCall("SetAllDevicesOnOff");
  TerminateProcessThread();
  for (ThumpkinDevice* device : GetAllDevices()) device->DeviceIsOn = false;
  UpdateDeviceList();
  processor.RequestRender();
}

ThumpkinDevice* DeviceManager::GetDevice(const Row& row) {
  if (!row || row->PlusRow || !row->Plane) return nullptr;
  // Device rows carry their device in their plane's user data (set by the frame).
  const Plane* plane = row->Plane.get();
  auto* device = static_cast<ThumpkinDevice*>(plane->UserData);
  return device != nullptr && static_cast<const Plane*>(device->GetFrame()) == plane ? device : nullptr;
}

std::shared_ptr<Plane> DeviceManager::RowPlane(const std::shared_ptr<ThumpkinDevice>& device) {
  if (!device) return nullptr;
  if (device->GetFrame() == nullptr) device->SetFrame(std::make_unique<DeviceFrame>(*device, *this));
  return std::shared_ptr<Plane>(device, device->GetFrame());
}

DeviceManager::Row DeviceManager::GetVariableByDevice(const ThumpkinDevice* device) const {
  Logger::LogWith([device] {
    return std::string("[Thumpkin:DeviceManager]GetVariableByDevice() -> THName: ") +
           (device != nullptr ? device->Name() : std::string("nullptr"));
  });
  DeviceFrame* frame = device != nullptr ? device->GetFrame() : nullptr;
  if (frame == nullptr || !Table.Root) return nullptr;
  // A row taken out of the table loses its plane (or, taken out with its
  // whole tree, the frame forgets it), so the remembered row is the one
  // that shows the frame while it still does and its ancestors lead to
  // this table's root.
  Row found = frame->treeEntry.lock();
  if (found && found->Plane.get() == static_cast<const Plane*>(frame)) {
    for (Row at = found->Parent.lock(); at; at = at->Parent.lock())
      if (at == Table.Root) return found;
  }
  found.reset();
  VisitAllChains(*Table.Root, [&](const Row& row) {
    if (!found && row->Plane.get() == static_cast<const Plane*>(frame)) found = row;
  });
  if (!found) Logger::Log("[Thumpkin:DeviceManager]GetVariableByDevice() -> !Var*");
  frame->treeEntry = found;
  return found;
}

ThumpkinDevice* DeviceManager::GetParent(const ThumpkinDevice* device) const {
  const Row row = GetVariableByDevice(device);
  return row ? GetDevice(row->Parent.lock()) : nullptr;
}

bool DeviceManager::IsTopLevel(const ThumpkinDevice* device) {
  const Row entry = GetVariableByDevice(device);
  if (!entry) return false;
  const Row parent = entry->Parent.lock();
  return !parent || parent == Table.Root;
}

bool DeviceManager::IsChild(const ThumpkinDevice* device) const {
  const Row row = GetVariableByDevice(device);
  const Row parent = row ? row->Parent.lock() : nullptr;
  return parent && parent != Table.Root;
}

bool DeviceManager::IsSelected(const ThumpkinDevice* device) const {
  return device != nullptr && GetDevice(Table.Selected.lock()) == device;
}

std::vector<ThumpkinDevice*> DeviceManager::GetDeviceChildren(const ThumpkinDevice* device) const {
  std::vector<ThumpkinDevice*> result;
  const Row row = GetVariableByDevice(device);
  if (!row) return result;
  // Rows without a device are skipped together with anything under them.
  std::function<void(const VarTable::Var&)> walk = [&](const VarTable::Var& parent) {
    const Rows* rows = parent.ActiveRows();
    if (rows == nullptr) return;
    for (const auto& child : *rows) {
      if (ThumpkinDevice* d = GetDevice(child)) {
        result.push_back(d);
        walk(*child);
      }
    }
  };
  walk(*row);
  return result;
}

ThumpkinDevice* DeviceManager::GetSelectedDevice() const { return GetDevice(Table.Selected.lock()); }

std::vector<ThumpkinDevice*> DeviceManager::GetListedDevices() const {
  std::vector<ThumpkinDevice*> result;
  for (const auto& laidOut : Table.LaidOut)
    if (ThumpkinDevice* device = GetDevice(laidOut.Row)) result.push_back(device);
  return result;
}

std::vector<ThumpkinDevice*> DeviceManager::GetAllDevices() const {
  std::vector<ThumpkinDevice*> result;
  if (Table.Root)
    VisitAllChains(*Table.Root, [&](const Row& row) {
      if (ThumpkinDevice* device = GetDevice(row)) result.push_back(device);
    });
  return result;
}

std::vector<ThumpkinDevice*> DeviceManager::ListDevicesOfType(int type) const {
  std::vector<ThumpkinDevice*> result;
  for (ThumpkinDevice* device : GetListedDevices())
    if (device->type == type) result.push_back(device);
  return result;
}

int DeviceManager::CurrentSubChain(const ThumpkinDevice* device) const {
  const Row row = GetVariableByDevice(device);
  if (!row) return 0;
  const auto current = row->ActiveChain.lock();
  const auto found = std::find(row->SubChains.begin(), row->SubChains.end(), current);
  return found == row->SubChains.end() ? 0 : static_cast<int>(found - row->SubChains.begin());
}

bool DeviceManager::IsSamplerInChain(const ThumpkinDevice* sampler) const {
  if (sampler == nullptr) return false;
  for (ThumpkinDevice* device : GetListedDevices())
    if (device->type == ThumpkinDevice::Sampler && device == sampler) return true;
  return false;
}

int DeviceManager::CountDeviceRows() const {
  int count = 0;
  for (const auto& laidOut : Table.LaidOut) {
    const auto row = laidOut.Row.lock();
    if (row && !row->PlusRow) ++count;
  }
  return count;
}

ThumpkinDevice* DeviceManager::GetFlatPosFromDevice() {
  Table.UpdateVarRects();
  const auto owner = Owner.lock();
  if (!owner) Owner.reset();
  return owner.get();
}

void DeviceManager::ViewsChanged() { Table.Plane.Redraw(); }

void DeviceManager::ViewsApplied() {
  Table.Plane.Redraw();
  CopyAudioToDataDrawers();
}

double DeviceManager::GetSampleRate() const {
  return Hub != nullptr && Hub->Processor != nullptr ? Hub->Processor->GetSampleRate() : 0.0;
}

void DeviceManager::BuildProcessingChain(ChainProcessor::ProcItem& root) {
  if (Table.Root) BuildItems(root, *Table.Root);
}

// The row's current sub-chain gives the item's children; a row with two or
// more sub-chains also gives one branch per sub-chain (the current one
// included), which the walk renders instead of the children. Placeholder
// rows and rows without a device are skipped; collapsed rows are not.
void DeviceManager::BuildItems(ChainProcessor::ProcItem& parent, const VarTable::Var& row) const {
  const auto addRow = [this](ChainProcessor::ProcItem& into, const Row& child) {
    ThumpkinDevice* device = GetDevice(child);
    if (device == nullptr) return;
    auto item = ChainProcessor::ProcItem::ForDevice(device, device->dsp, device->Name());
    into.Children.push_back(item);
    BuildItems(*item, *child);
  };
  if (const Rows* rows = row.ActiveRows())
    for (const auto& child : *rows) addRow(parent, child);
  if (row.SubChains.size() < 2) return;
  parent.Branches.resize(row.SubChains.size());
  for (size_t i = 0; i < row.SubChains.size(); ++i) {
    parent.Branches[i] = ChainProcessor::ProcItem::BranchRoot();
    if (!row.SubChains[i]) continue;
    for (const auto& child : row.SubChains[i]->Rows) addRow(*parent.Branches[i], child);
  }
}

void DeviceManager::RequestTaken() { OnRequestTaken(); }

void DeviceManager::ResultFinished(const std::vector<double>& left, const std::vector<double>& right, double peak) {
  for (ThumpkinDevice* device : GetListedDevices()) device->onDesignerRendered();
  if (IsDesignerChain) OnRenderFinished();
  if (!IsDesignerChain) OnPeak(peak);
  DeviceDSP::SumNormalized(mOverview, left, right, SignalLength);
  OnOverview(mOverview);
  CopyAudioToDataDrawers();
}

void DeviceManager::ResultPublished() {
  OnResultPublished();
  if (ThumpkinDevice* selected = GetSelectedDevice())
    if (DeviceFrame* frame = selected->GetFrame()) frame->laneTable.Plane.Redraw();
  Table.Plane.Redraw();
}

void DeviceManager::RenderSettled() { OnRenderSettled(); }

}  // namespace VELMOR
