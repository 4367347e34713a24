// The saturator device: an effect that shapes the signal with a normalised
// hyperbolic-tangent curve whose steepness (Drive), level-dependent gain
// (Pressure) and exponent (Shape) follow three lanes, then gives the result
// the input's peak. Its settings are its lanes: no state text of its own.
// SaturatorDSP runs the saturator core (devices/effects/SaturatorCurve).
// Thread: ui for the device; render for SaturatorDSP::render (reads only its
// lane copies).
// Shares the processing part with the render tree; the lanes are its rows'.
#pragma once

#include <memory>
#include <string>

#include "render/ThumpkinDevice.h"

namespace VELMOR {


class SaturatorDSP : public DeviceDSP {
 public:
  SaturatorDSP();

 private:
  void Render();
};

class SaturatorDevice : public ThumpkinDevice {
 public:
  void Construct(DeviceHost* host, DeviceChain* chain);

  std::string StateToString() override { return {}; }
  void StringToState(StorageProcessor::StorageItem*, const std::string&) override {}

  LaneModel* driveLane = nullptr;     // 0..100 %, starts at 30
  LaneModel* pressureLane = nullptr;  // -100..100 %
  LaneModel* shapeLane = nullptr;     // -100..100 %
  std::shared_ptr<SaturatorDSP> processing;
};

}  // namespace VELMOR
