// The multiband device: an effect that splits the kick into a low, a mid
// and a high band at two crossovers (second-order Butterworth sections run
// forwards and backwards: no phase shift, the bands add up to the input) and
// runs each band through a sub-chain of its own ("Low", "Mid", "High"). The
// render chain runs the device once per band, with the branch index set,
// and sums the bands (render/ChainProcessor). Split Low and Split High (Hz)
// are read as their constants: a curve on them has no effect on the sound.
// No state text of its own; reading one asks for a render.
// Thread: ui for the device; render for MultibandDSP::render (reads only the
// crossovers and rate the sync copied).
// Shares the processing part with the render tree; the lanes are its rows'.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "render/ThumpkinDevice.h"

namespace VELMOR {


class MultibandDSP : public DeviceDSP {
 public:
  MultibandDSP();

  double lowCrossover = 100.0;    // Hz, as the lanes say (not ordered)
  double highCrossover = 5000.0;  // Hz
  // The last split of each band, per channel (shown by the oscillogram of
  // the band's sub-chain).
  std::array<std::vector<double>, 3> bandLeft, bandRight;

 private:
  void Render();
};

class MultibandDevice : public ThumpkinDevice {
 public:
  void Construct(DeviceHost* host, DeviceChain* chain);

  std::string StateToString() override { return {}; }
  void StringToState(StorageProcessor::StorageItem*, const std::string&) override { needsUpdate = true; }
  void SyncDeviceState() override;
  bool DeviceStateEquals() const override;

  // The index of the row's current sub-chain (0 when none is current).
  int CurrentBand() const;

  LaneModel* splitLowLane = nullptr;   // 20..2000 Hz
  LaneModel* splitHighLane = nullptr;  // 200..20000 Hz
  std::shared_ptr<MultibandDSP> processing;
};

}  // namespace VELMOR
