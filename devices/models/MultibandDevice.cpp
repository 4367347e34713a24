// The multiband device's model and processing part.
// Thread: ui, except MultibandDSP::Render (render worker).
#include "devices/models/MultibandDevice.h"

#include <algorithm>

#include "devices/effects/ButterworthSplit.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/EffectLanes.h"

namespace VELMOR {

MultibandDSP::MultibandDSP() {
  isEffect = true;
  render = [this] { Render(); };
  branchOutputs = [this](int band) -> std::pair<const std::vector<double>*, const std::vector<double>*> {
    if (band < 0 || band > 2) return {nullptr, nullptr};
    return {&bandLeft[static_cast<size_t>(band)], &bandRight[static_cast<size_t>(band)]};
  };
}

void MultibandDSP::Render() {
  if (Aborted()) return;
  if (branchIndex < 0 || branchIndex > 2) return;  // outside a branch: the input passes
  const size_t band = static_cast<size_t>(branchIndex);
  // SplitBand orders the crossovers and holds them below 0.49 fs.
  SplitBand(dryLeft, branchIndex, lowCrossover, highCrossover, sampleRate, bandLeft[band]);
  SplitBand(dryRight, branchIndex, lowCrossover, highCrossover, sampleRate, bandRight[band]);
  wetLeft = bandLeft[band];
  wetRight = bandRight[band];
}

void MultibandDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<MultibandDSP>();
  ConstructDevice(KindOf(Multiband), processing, hostIn, chainIn);
  AddLaneSpacer();
  LaneOptions low;
  low.key = "MULTIBAND:DA_SplitLow";
  low.label = "Split Low";
  low.low = 20.0;
  low.high = 2000.0;
  low.def = 100.0;
  low.unit = "Hz";
  low.toolTipTitle = "Split Low Frequency:";
  splitLowLane = AddEffectLane(*this, low);
  LaneOptions high = low;
  high.key = "MULTIBAND:DA_SplitHigh";
  high.label = "Split High";
  high.low = 200.0;
  high.high = 20000.0;
  high.def = 5000.0;
  high.toolTipTitle = "Split High Frequency:";
  splitHighLane = AddEffectLane(*this, high);
}

int MultibandDevice::CurrentBand() const {
  return chain != nullptr ? chain->CurrentSubChain(this) : 0;
}

void MultibandDevice::SyncDeviceState() {
  if (auto* multiband = processing.get()) {
    multiband->lowCrossover = splitLowLane->Value;
    multiband->highCrossover = splitHighLane->Value;
  }
}

bool MultibandDevice::DeviceStateEquals() const {
  const auto* multiband = processing.get();
  return multiband == nullptr ||
         (multiband->lowCrossover == splitLowLane->Value && multiband->highCrossover == splitHighLane->Value);
}

}  // namespace VELMOR
