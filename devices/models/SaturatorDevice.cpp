// The saturator device's model and processing part.
// Thread: ui, except SaturatorDSP::Render (render worker).
#include "devices/models/SaturatorDevice.h"

#include "devices/effects/SaturatorCurve.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/EffectLanes.h"

namespace VELMOR {

SaturatorDSP::SaturatorDSP() {
  isEffect = true;
  render = [this] { Render(); };
}

void SaturatorDSP::Render() {
  if (Aborted()) return;
  SaturateChannels(wetLeft, wetRight, EffectLaneOf(OwnLane(0), 0.0, 100.0, 30.0),
                   EffectLaneOf(OwnLane(1), -100.0, 100.0, 0.0), EffectLaneOf(OwnLane(2), -100.0, 100.0, 0.0));
}

void SaturatorDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<SaturatorDSP>();
  ConstructDevice(KindOf(Saturator), processing, hostIn, chainIn);
  const auto lane = [](const char* key, const char* label, double low, double high, double def,
                           const char* tip) {
    LaneOptions options;
    options.key = key;
    options.label = label;
    options.low = low;
    options.high = high;
    options.def = def;
    options.unit = "%";
    options.toolTipTitle = tip;
    return options;
  };
  AddLaneSpacer();
  driveLane = AddEffectLane(*this, lane("SAT:DA_Drive", "Drive", 0.0, 100.0, 50.0, "Saturation Drive:"), 30.0);
  pressureLane = AddEffectLane(*this, lane("SAT:DA_Pressure", "Pressure", -100.0, 100.0, 0.0, "Pressure:"));
  shapeLane = AddEffectLane(*this, lane("SAT:DA_Shape", "Shape", -100.0, 100.0, 0.0, "Shape:"));
}

}  // namespace VELMOR
