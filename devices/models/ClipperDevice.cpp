// The clipper device's model and processing part.
// Thread: ui, except ClipperDSP::Render (render worker).
#include "devices/models/ClipperDevice.h"

#include <cmath>

#include "devices/effects/ClipCurve.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/EffectLanes.h"

namespace VELMOR {

ClipperDSP::ClipperDSP() {
  isEffect = true;
  render = [this] { Render(); };
}

void ClipperDSP::Render() {
  // The Ceiling curve's height is the amplitude itself (bottom: silence).
  ClipChannels(wetLeft, wetRight, EffectLaneOf(OwnLane(0), 0.0, 1.0, 1.0), EffectLaneOf(OwnLane(1), 0.0, 100.0, 100.0),
               EffectLaneOf(OwnLane(2), 0.0, 100.0, 0.0), [this] { return Aborted(); });
}

void ClipperDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<ClipperDSP>();
  ConstructDevice(KindOf(Clipper), processing, hostIn, chainIn);
  AddLaneSpacer();
  LaneOptions ceiling;
  ceiling.key = "CLIP:DA_Ceiling";
  ceiling.label = "Ceiling";
  ceiling.low = -30.0;
  ceiling.high = 0.0;
  ceiling.def = 0.0;
  ceiling.unit = "dB";
  ceiling.toolTipTitle = "Ceiling (dB):";
  ceiling.fromDisplay = [](double db) { return std::exp(db * DeviceDSP::kDecibelToExponent); };
  ceiling.toDisplay = [](double amplitude) { return std::log(std::fabs(amplitude)) * 8.685889638065037; };
  ceilingLane = AddEffectLane(*this, ceiling);
  LaneOptions ratio;
  ratio.key = "CLIP:DA_Ratio";
  ratio.label = "Ratio";
  ratio.low = 0.0;
  ratio.high = 100.0;
  ratio.def = 100.0;
  ratio.unit = "%";
  ratio.toolTipTitle = "Ratio (%):";
  ratioLane = AddEffectLane(*this, ratio);
  LaneOptions softness = ratio;
  softness.key = "CLIP:DA_Softness";
  softness.label = "Soft";
  softness.def = 0.0;
  softness.toolTipTitle = "Softness (%):";
  softnessLane = AddEffectLane(*this, softness);
}

}  // namespace VELMOR
