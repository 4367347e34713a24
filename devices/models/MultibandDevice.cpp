// The multiband device's model and processing part.
// Thread: ui, except MultibandDSP::Render (render worker).
#include "devices/models/MultibandDevice.h"

#include <algorithm>
#include <array>

#include "devices/effects/ButterworthSplit.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/LaneTable.h"

namespace VELMOR {

namespace {

// The render reads the crossovers as the lanes' constants (SyncDeviceState).
const std::array<LaneEntry, 2>& MultibandLanes() {
  static const std::array<LaneEntry, 2> table = {
      WithColorKey(RangeLane("MULTIBAND:DA_SplitLow", "Split Low", 20.0, 2000.0, 100.0, "Hz", "Split Low Frequency:"),
                   "Devices.Multiband.DA.SplitLow"),
      WithColorKey(RangeLane("MULTIBAND:DA_SplitHigh", "Split High", 200.0, 20000.0, 5000.0, "Hz", "Split High Frequency:"),
                   "Devices.Multiband.DA.SplitHigh"),
  };
  return table;
}

}  // namespace

MultibandDSP::MultibandDSP() {
  isEffect = true;
  render = [this] { Render(); };
  // The pointers lead into this part's own buffers, not to copies, so the next render of that band
  // changes what they show. An index outside 0..2 gives two nulls.
  branchOutputs = [this](int band) -> std::pair<const std::vector<double>*, const std::vector<double>*> {
    if (band < 0 || band > 2) return {nullptr, nullptr};
    return {&bandLeft[static_cast<size_t>(band)], &bandRight[static_cast<size_t>(band)]};
  };
}

// Each run fills only the slot of its branchIndex, so runs with 0, 1 and 2 leave one split in each
// slot.
void MultibandDSP::Render() {
  if (Aborted()) return;
  if (branchIndex < 0 || branchIndex > 2) return;  // outside a branch: the input passes
  const size_t band = static_cast<size_t>(branchIndex);
  // SplitBand orders the crossovers and holds them below 0.49 fs.
  SplitBand(dryLeft, branchIndex, lowCrossover, highCrossover, sampleRate, bandLeft[band]);
  SplitBand(dryRight, branchIndex, lowCrossover, highCrossover, sampleRate, bandRight[band]);
  // Copied, not moved: branchOutputs still hands out the band's buffers after the render.
  wetLeft = bandLeft[band];
  wetRight = bandRight[band];
}

void MultibandDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<MultibandDSP>();
  ConstructDevice(KindOf(Multiband), processing, hostIn, chainIn);
  // The members stand in the table's order, entry 0 filling splitLowLane. The sync and the
  // comparison read both lanes unchecked, so this must run before them.
  AddEffectTableLanes(*this, MultibandLanes(), {&splitLowLane, &splitHighLane});
}

int MultibandDevice::CurrentBand() const {
  return chain != nullptr ? chain->CurrentSubChain(this) : 0;
}

void MultibandDevice::SyncDeviceState() {
  if (auto* multiband = processing.get()) {
    // Copied as set, even crossed: 2000 low with 200 high is within both ranges, and SplitBand
    // sorts them.
    multiband->lowCrossover = splitLowLane->Value;
    multiband->highCrossover = splitHighLane->Value;
  }
}

bool MultibandDevice::DeviceStateEquals() const {
  const auto* multiband = processing.get();
  // Exact comparison suffices, since the sync stores the lane values unaltered. Without a
  // processing part there is nothing to differ from.
  return multiband == nullptr ||
         (multiband->lowCrossover == splitLowLane->Value && multiband->highCrossover == splitHighLane->Value);
}

}  // namespace VELMOR
