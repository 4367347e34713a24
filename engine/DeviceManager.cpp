// The device manager: construction, idle step, user interaction, solo, and
// the table that follows the chain's tree (its rows, the frames they show,
// the lookups between devices and rows).
// Thread: ui.
#include "engine/DeviceManager.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "engine/DeviceAutomation.h"
#include "engine/ManagerLog.h"
#include "foundation/Logger.h"
#include "host/IKitProcessor.h"
#include "planes/Hub.h"

namespace VELMOR {

DeviceManager::DeviceManager() : mOwnChain(std::make_unique<ChainModel>()), Chain(*mOwnChain) { Chain.View = this; }

DeviceManager::DeviceManager(ChainModel& chain) : Chain(chain) { Chain.View = this; }

DeviceManager::~DeviceManager() {
  // The worker and the chain's hooks stop before the screen goes; the chain
  // goes last, after the frames have let its devices go.
  // Only this chain's worker: the designer chain's manager may be gone.
  if (Chain.processor.LentTo != nullptr) Chain.processor.LentTo->StopWorker();
  Chain.processor.StopWorker();
  // An observed chain lives on (the core's, with no editor): nothing of it
  // may call into this view or the parts that go with it.
  Chain.View = nullptr;
  if (mViewConnected) Chain.SampleRate = std::move(mChainSampleRate);
  if (Chain.Designer != nullptr) {
    // Installed by this chain's wave-table links, which go with the view.
    Chain.Designer->OnRenderFinished = [] {};
    Chain.Designer->OnUserInteraction = [] {};
  }
  if (Designer != nullptr) Designer->mHeldBack = nullptr;
  if (mHeldBack != nullptr) mHeldBack->Designer = nullptr;
  mFrames.clear();
  mRows.clear();
}

void DeviceManager::ConnectView(FrameHost* frameHost, VELMOR::Hub* hub, PlaneStyle style, DeviceFrames frames) {
  mFrameHost = frameHost != nullptr ? frameHost : &FrameHost::None();
  Chain.View = this;
  // The chain's own hook is handed back when the view goes.
  if (!mViewConnected) mChainSampleRate = Chain.SampleRate;
  mViewConnected = true;
  Chain.SampleRate = [this] {
    return Hub != nullptr && Hub->Processor != nullptr ? Hub->Processor->GetSampleRate() : 0.0;
  };
  Frames = std::move(frames);
  Hub = hub;
  Logger::Log("[Thumpkin:DeviceManager] Construct DeviceManager");
  Table.Construct(hub, "VT_Devices", -1, nullptr, nullptr, nullptr, false);
  Table.Config.PlusRows = true;  // a placeholder row behind every device row, where devices are added
  Table.UnitLength = 150.f;
  Table.UpdateVarRects();
  InstallTableCallbacks();
  DeviceStyle = std::move(style);
}

void DeviceManager::Construct(DeviceHost* host, FrameHost* frameHost, VELMOR::Hub* hub, PlaneStyle style, bool designer,
                              DeviceKinds kinds, DeviceFrames frames) {
  Chain.Construct(host, designer, std::move(kinds));
  ConnectView(frameHost, hub, std::move(style), std::move(frames));
  LoadDefaultDeviceChain();
}

void DeviceManager::Adopt(FrameHost* frameHost, VELMOR::Hub* hub, PlaneStyle style, DeviceFrames frames) {
  ConnectView(frameHost, hub, std::move(style), std::move(frames));
  // As a tree read shows its devices: each as it came, parents first, then
  // the table once, then the selection.
  for (ThumpkinDevice* device : Chain.GetAllDevices())
    if (device != nullptr) DeviceShown(*device);
  TreeChanged(true);
  if (ThumpkinDevice* selected = Chain.GetSelectedDevice()) ShowSelection(nullptr, *selected, true, false);
}

void DeviceManager::HoldBackBehind(DeviceManager& designer) {
  Designer = &designer;
  designer.mHeldBack = this;
  Chain.HoldBackBehind(designer.Chain);
}

void DeviceManager::OnIdle() {
  LogManagerCall("OnIdle");
  Table.Refresh();
  CarryOutRequests();
  Table.UpdateVarRects();
  Chain.DevicesIdle();
}

bool DeviceManager::GetUserInteracted() {
  if (InteractionPending) {
    InteractionPending = false;
    Chain.OnUserInteraction();
    return true;
  }
  // One device per call; the next is reported on the next tick. Its
  // frame's lanes say whether they were edited.
  bool result = Chain.TakeUserChange([this](ThumpkinDevice& device) {
    const DeviceFrame* frame = FrameOf(&device);
    for (DeviceAutomation* lane : frame != nullptr ? frame->laneRows : std::vector<DeviceAutomation*>()) {
      if (lane == nullptr) continue;
      if (lane->TakeCurveEdit() || lane->TakeValueEdited() || lane->Switched) {
        lane->Switched = false;
        return true;
      }
    }
    return false;
  });
  if (TableUserInteraction) {
    TableUserInteraction = false;
    result = true;
  }
  if (result) Chain.OnUserInteraction();
  return result;
}

void DeviceManager::UpdateDeviceList() { Table.UpdateVarRects(); }

void DeviceManager::CopyAudioToDataDrawers() {
  // While a worker renders, the processing parts' outputs are its own: the
  // drawers keep the display buffers made from the last published result.
  const bool published = !Chain.processor.OutputsInUse();
  for (ThumpkinDevice* device : GetListedDevices()) {
    DeviceDSP* dsp = device->dsp.get();
    DeviceFrame* frame = FrameOf(device);
    if (dsp == nullptr || frame == nullptr) continue;
    if (!published) {
      frame->oscillogram.SetData(dsp->displayBuffer);
      frame->ApplyOscillogramColor();
      continue;
    }
    const std::vector<double>* left = &dsp->outLeft;
    const std::vector<double>* right = &dsp->outRight;
    // A device with branches shows the branch of its current sub-chain.
    if (Chain.SubChainCount(device) >= 2 && dsp->branchOutputs) {
      std::tie(left, right) = dsp->branchOutputs(Chain.CurrentSubChain(device));
      if (left == nullptr || right == nullptr) continue;
    }
    DeviceDSP::SumNormalized(dsp->displayBuffer, *left, *right, device->signalLength());
    frame->oscillogram.SetData(dsp->displayBuffer);
    frame->ApplyOscillogramColor();
  }
}

void DeviceManager::SetDeviceSolo(ThumpkinDevice* device, bool value) {
  if (device == nullptr) return;
  Chain.SetDeviceSolo(device, value);
  Table.Plane.Redraw();
}

void DeviceManager::SetAllDevicesOnOff() {
  LogManagerCall("SetAllDevicesOnOff");
  Chain.SetAllDevicesOff();
  UpdateDeviceList();
}

// ---- The table over the tree --------------------------------------------------------

ThumpkinDevice* DeviceManager::GetDevice(const Row& row) const {
  if (!row || row->PlusRow) return nullptr;
  if (const auto found = mDeviceOfRow.find(row.get()); found != mDeviceOfRow.end()) return found->second;
  // A copy of a row (a drag's) shows the same frame.
  if (!row->Plane) return nullptr;
  const auto found = mDeviceOfPlane.find(row->Plane.get());
  return found != mDeviceOfPlane.end() ? found->second : nullptr;
}

DeviceFrame* DeviceManager::FrameOf(const ThumpkinDevice* device) const {
  const auto found = mFrames.find(device);
  return found != mFrames.end() ? found->second.get() : nullptr;
}

DeviceManager::Row DeviceManager::GetVariableByDevice(const ThumpkinDevice* device) const {
  const auto found = mRows.find(device);
  return found != mRows.end() && Chain.Contains(device) ? found->second : nullptr;
}

void DeviceManager::DeviceShown(ThumpkinDevice& device) {
  auto row = std::make_shared<VarTable::Var>();
  row->Name = device.Name();
  row->TakesMouse = true;
  mRows[&device] = row;
  mDeviceOfRow[row.get()] = &device;
  if (mNextFrame) mFrameMakers[&device] = std::exchange(mNextFrame, nullptr);
  const auto type = static_cast<size_t>(device.type);
  if (type < DeviceParts.size() && DeviceParts[type]) mParts[&device] = DeviceParts[type](device, *this);
  if (!LazyFrames || EditorOpen()) BuildFrame(device);
  mShownSince.push_back(device.weak_from_this());
}

DeviceFrame& DeviceManager::BuildFrame(ThumpkinDevice& device) {
  std::unique_ptr<DeviceFrame> built;
  if (const auto maker = mFrameMakers.find(&device); maker != mFrameMakers.end()) {
    built = maker->second(device, *this);
    mFrameMakers.erase(maker);
  } else {
    const auto index = static_cast<size_t>(device.type);
    if (index < Frames.size() && Frames[index]) built = Frames[index](device, *this);
  }
  if (!built) built = std::make_unique<DeviceFrame>(device, *this);
  // The frame keeps its device alive: the frame, whose planes observe the
  // device's lanes, always goes first. The device observes it until then.
  DeviceFrame* frame = built.release();
  const std::shared_ptr<DeviceFrame> shown(frame, [keep = device.shared_from_this()](DeviceFrame* f) {
    keep->StopShowingIn(*f);
    delete f;
  });
  device.ShowIn(*frame);
  frame->Style = DeviceStyle;
  mFrames[&device] = shown;
  mDeviceOfPlane[frame] = &device;
  if (const auto row = mRows.find(&device); row != mRows.end()) row->second->Plane = shown;
  // What the frame would have been told since its device came.
  if (const auto hidden = mHiddenControls.find(&device); hidden != mHiddenControls.end()) {
    frame->HideControls(hidden->second);
    mHiddenControls.erase(hidden);
  }
  return *frame;
}

std::shared_ptr<void> DeviceManager::PartOf(const ThumpkinDevice* device) const {
  const auto found = mParts.find(device);
  return found != mParts.end() ? found->second : nullptr;
}

DeviceFrame& DeviceManager::FrameFor(ThumpkinDevice& device) {
  if (DeviceFrame* frame = FrameOf(&device)) return *frame;
  return BuildFrame(device);
}

void DeviceManager::BuildFrames() {
  for (ThumpkinDevice* device : GetAllDevices())
    if (device != nullptr && FrameOf(device) == nullptr) BuildFrame(*device);
}

void DeviceManager::DeviceLeaving(ThumpkinDevice& device) {
  if (device.type == ThumpkinDevice::Sampler && EditorOpen()) Links.DetachRangeSelector();
  DetachFromEditor(&device);
  const auto row = mRows.find(&device);
  if (row != mRows.end()) {
    row->second->Plane.reset();
    mDeviceOfRow.erase(row->second.get());
    mRows.erase(row);
  }
  mFrameMakers.erase(&device);
  mHiddenControls.erase(&device);
  mParts.erase(&device);  // a frame still held by a drop keeps its share
  const auto frame = mFrames.find(&device);
  if (frame != mFrames.end()) {
    mDeviceOfPlane.erase(frame->second.get());
    mFrames.erase(frame);  // the frame goes now unless a row of a pending drop still holds it
  }
}

void DeviceManager::TreeChanged(bool replaced) {
  SyncRows();
  if (replaced) Table.Bridge.ResetView(true, false);
  UpdateDeviceList();
  std::vector<std::shared_ptr<ThumpkinDevice>> shown;
  for (const auto& weak : mShownSince)
    if (auto device = weak.lock(); device && Chain.Contains(device.get())) shown.push_back(std::move(device));
  mShownSince.clear();
  if (shown.empty()) {
    Table.Plane.Redraw();
    return;
  }
  if (EditorOpen() && Table.Plane.GetControlIndex() >= 0) {
    for (const auto& device : shown) AttachToEditor(device.get());
    Links.UpdateWorkAreaBounds();
  }
  Links.ApplyKeySnap();
  Table.Plane.Redraw();
}

std::vector<DeviceManager::Row> DeviceManager::RowsOf(const Row& owner, const std::vector<ThumpkinDevice*>& devices,
                                                      std::vector<Row>& placeholders) {
  std::vector<Row> rows;
  if (devices.empty()) return rows;
  const auto placeholder = [&] {
    Row plus;
    if (!placeholders.empty()) {
      plus = std::move(placeholders.back());
      placeholders.pop_back();
    } else {
      plus = Table.MakePlusRow();
    }
    plus->Parent = owner;
    return plus;
  };
  rows.reserve(2 * devices.size() + 1);
  rows.push_back(placeholder());
  for (ThumpkinDevice* device : devices) {
    const auto found = mRows.find(device);
    if (found == mRows.end()) continue;
    const Row& row = found->second;
    row->Parent = owner;
    const int bands = std::max(1, Chain.SubChainCount(device));
    row->SubChains.resize(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) {
      auto& sub = row->SubChains[static_cast<size_t>(b)];
      if (!sub) sub = std::make_shared<VarTable::SubChain>();
      const std::string& name = Chain.SubChainName(device, b);
      sub->Name = name.empty() ? "init" : name;
      sub->Rows = RowsOf(row, Chain.BandDevices(device, b), placeholders);
    }
    row->ActiveChain = row->SubChains[static_cast<size_t>(Chain.CurrentSubChain(device))];
    rows.push_back(row);
    rows.push_back(placeholder());
  }
  return rows;
}

void DeviceManager::SyncRows() {
  // The placeholder rows there are, in table order, are used again.
  std::vector<Row> placeholders;
  VarTable::Rows all;
  if (const VarTable::Rows* top = Table.GetVars()) VarTable::CollectVars(all, *top);
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (*it && (*it)->PlusRow) placeholders.push_back(*it);
  std::vector<Row> top = RowsOf(Table.Root, Chain.BandDevices(nullptr), placeholders);
  if (top.empty() && Table.Config.PlusRows) {
    Row plus = placeholders.empty() ? Table.MakePlusRow() : placeholders.back();
    plus->Parent = Table.Root;
    top.push_back(plus);
  }
  if (VarTable::Rows* rows = Table.GetVars()) *rows = std::move(top);
  Table.Selected = GetVariableByDevice(Chain.GetSelectedDevice());
  if (Table.PreviousSelection.lock() && !GetDevice(Table.PreviousSelection.lock())) Table.PreviousSelection.reset();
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

void DeviceManager::ViewsChanged() { Table.Plane.Redraw(); }

void DeviceManager::ViewsApplied() {
  Table.Plane.Redraw();
  CopyAudioToDataDrawers();
}

void DeviceManager::RenderPublished() {
  if (ThumpkinDevice* selected = GetSelectedDevice())
    if (DeviceFrame* frame = FrameOf(selected)) frame->laneTable.Plane.Redraw();
  Table.Plane.Redraw();
}

}  // namespace VELMOR
