// The clipper device: an effect that limits the signal's magnitude at a
// ceiling with a knee; below the knee the signal passes, above it the
// output rises with the slope the ratio leaves, and the softness widens the
// knee into a monotone cubic curve. Ceiling (stored as a linear amplitude,
// shown in dB), Ratio and Softness follow three lanes; no state text of its
// own. ClipperDSP runs the clip core (devices/effects/ClipCurve).
// Thread: ui for the device; render for ClipperDSP::render (reads only its
// lane copies).
// Shares the processing part with the render tree; the lanes are its rows'.
#pragma once

#include <memory>
#include <string>

#include "render/ThumpkinDevice.h"

namespace VELMOR {


class ClipperDSP : public DeviceDSP {
 public:
  ClipperDSP();

 private:
  void Render();
};

class ClipperDevice : public ThumpkinDevice {
 public:
  void Construct(DeviceHost* host, DeviceChain* chain);

  std::string StateToString() override { return {}; }
  void StringToState(StorageProcessor::StorageItem*, const std::string&) override {}

  LaneModel* ceilingLane = nullptr;   // stored 10^(dB / 20), shown -30..0 dB
  LaneModel* ratioLane = nullptr;     // 0..100 %
  LaneModel* softnessLane = nullptr;  // 0..100 %
  std::shared_ptr<ClipperDSP> processing;
};

}  // namespace VELMOR
