// The copy of a device's state into its processing part before a render,
// and the comparison with the live device after it.
// Thread: ui.
#include "render/DeviceChain.h"
#include "render/DeviceDSP.h"
#include "render/ThumpkinDevice.h"

namespace VELMOR {
namespace {

// The lane that state i copies: the device's lane i when there is one, else
// the lane the state points back to.
const LaneModel* LaneOf(const ThumpkinDevice& device, const LaneState& state, size_t i) {
  if (i < device.lanes.size() && device.lanes[i] != nullptr) return device.lanes[i];
  return state.lane;
}

}  // namespace

void DeviceDSP::SyncBaseState(ThumpkinDevice* device) {
  if (device == nullptr) return;
  DeviceChain* chain = device->chain;
  if (chain != nullptr) abortCheck = RenderStop(chain->RenderAbortRaised(), [chain] { return chain->RenderAborted(); });
  signalLength = device->signalLength();
  if (chain != nullptr) {
    tailLength = chain->GetTailLength();
    isDesignerChain = chain->IsDesigner();
    soloActive = chain->SoloIsActive();
    const double rate = chain->GetSampleRate();
    if (rate > 0.0) sampleRate = rate;
  }
  deviceIsOn = device->DeviceIsOn;
  deviceIsSolo = device->DeviceIsSolo;
  for (size_t i = 0; i < laneStates.size(); ++i) {
    if (!laneStates[i]) continue;
    const LaneModel* lane = LaneOf(*device, *laneStates[i], i);
    if (lane != nullptr) lane->CopyInto(*laneStates[i]);
  }
  device->SyncDeviceState();
}

bool DeviceDSP::BaseStateEquals(ThumpkinDevice* device) const {
  if (device == nullptr) return true;
  if (device->signalLength() != signalLength) return false;
  if (const DeviceChain* chain = device->chain) {
    if (chain->GetTailLength() != tailLength || chain->IsDesigner() != isDesignerChain) return false;
    if (chain->SoloIsActive() != soloActive) return false;
    // Only a usable rate was copied, so only a usable rate is compared: an
    // unknown (0 or NaN) rate must not start one render after another.
    const double rate = chain->GetSampleRate();
    if (rate > 0.0 && rate != sampleRate) return false;
  }
  if (device->DeviceIsOn != deviceIsOn || device->DeviceIsSolo != deviceIsSolo) return false;
  for (size_t i = 0; i < laneStates.size(); ++i) {
    if (!laneStates[i]) continue;
    const LaneModel* lane = LaneOf(*device, *laneStates[i], i);
    if (lane != nullptr && !lane->EqualsCopy(*laneStates[i])) return false;
  }
  return device->DeviceStateEquals();
}

}  // namespace VELMOR
