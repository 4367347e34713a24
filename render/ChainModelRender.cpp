// The chain model as its render processor's client: the device states
// copied into their processing parts, the item tree of the render, and what
// a finished, published and settled result tells the devices, the main
// object's hooks and the view.
// Thread: ui.
#include "render/ChainModel.h"

namespace VELMOR {

void ChainModel::TerminateProcessThread() {
  if (!IsDesignerChain && Designer != nullptr) Designer->TerminateProcessThread();
  processor.StopWorker();
}

void ChainModel::SetAllDevicesNeedsUpdate() {
  for (ThumpkinDevice* device : GetAllDevices()) device->needsUpdate = true;
}

double ChainModel::GetSampleRate() const { return SampleRate(); }

void ChainModel::SaveDeviceStates() {
  // Every device the render will process, the devices of bands that are
  // not current included.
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

bool ChainModel::DevicesStatesAreEqual() {
  for (ThumpkinDevice* device : GetAllDevices())
    if (device->dsp && !device->dsp->BaseStateEquals(device)) return false;
  return true;
}

void ChainModel::BuildProcessingChain(ChainProcessor::ProcItem& root) { BuildItems(root, mRoot); }

// The node's current band gives the item's children; a node with two or
// more bands also gives one branch per band (the current one included),
// which the walk renders instead of the children.
void ChainModel::BuildItems(ChainProcessor::ProcItem& parent, const ChainNode& node) const {
  const auto addNode = [this](ChainProcessor::ProcItem& into, const ChainNode& child) {
    ThumpkinDevice& device = *child.device;
    auto item = ChainProcessor::ProcItem::ForDevice(&device, device.dsp, device.Name());
    into.Children.push_back(item);
    BuildItems(*item, child);
  };
  for (const auto& child : node.Current().nodes) addNode(parent, *child);
  if (node.bands.size() < 2) return;
  parent.Branches.resize(node.bands.size());
  for (size_t i = 0; i < node.bands.size(); ++i) {
    parent.Branches[i] = ChainProcessor::ProcItem::BranchRoot();
    for (const auto& child : node.bands[i].nodes) addNode(*parent.Branches[i], *child);
  }
}

void ChainModel::RequestTaken() { OnRequestTaken(); }

void ChainModel::ResultFinished(const std::vector<double>& left, const std::vector<double>& right, double peak) {
  for (ThumpkinDevice* device : GetListedDevices()) device->onDesignerRendered();
  if (IsDesignerChain) OnRenderFinished();
  if (!IsDesignerChain) OnPeak(peak);
  DeviceDSP::SumNormalized(mOverview, left, right, SignalLength);
  OnOverview(mOverview);
  if (View != nullptr) View->RenderFinished();
}

void ChainModel::ResultPublished() {
  OnResultPublished();
  if (View != nullptr) View->RenderPublished();
}

void ChainModel::RenderSettled() { OnRenderSettled(); }

}  // namespace VELMOR
