// The clipper device's model and processing part.
// Thread: ui, except ClipperDSP::Render (render worker).
#include "devices/models/ClipperDevice.h"

#include <array>
#include <cmath>
#include <utility>

#include "devices/effects/ClipCurve.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/LaneTable.h"

namespace VELMOR {

namespace {

// Describes the clipper's three lanes in one table and uses it on both sides:
// ClipperDevice::Construct makes the lanes from it, and ClipperDSP::Render looks them up in it to
// feed the clip curve. The enum's order, the table's rows and the pointer list in Construct must
// agree, since lanes are matched by position.
struct ClipperLane {
  enum : size_t { kCeiling, kRatio, kSoftness };
};

// Built on the first call and shared by the ui and render threads, which only read it. A ceiling
// of -30 dB is stored as about 0.0316, and toDisplay turns that back into -30.
const std::array<LaneEntry, 3>& ClipperLanes() {
  static const std::array<LaneEntry, 3> table = {
      // Stored as the amplitude, shown in dB; the curve's height is the
      // amplitude itself (bottom: silence).
      LaneEntry{
          .options = {.key = "CLIP:DA_Ceiling",
                      .label = "Ceiling",
                      .low = -30.0,
                      .high = 0.0,
                      .def = 0.0,
                      .unit = "dB",
                      .toolTipTitle = "Ceiling (dB):",
                      .fromDisplay = [](double db) { return std::exp(db * DeviceDSP::kDecibelToExponent); },
                      .toDisplay = [](double amplitude) { return std::log(std::fabs(amplitude)) * 8.685889638065037; }},
          .curveRange = std::pair(0.0, 1.0)},
      WithColorKey(RangeLane("CLIP:DA_Ratio", "Ratio", 0.0, 100.0, 100.0, "%", "Ratio (%):"), "Devices.Clipper.DA.Ratio"),
      WithColorKey(RangeLane("CLIP:DA_Softness", "Soft", 0.0, 100.0, 0.0, "%", "Softness (%):"),
                   "Devices.Clipper.DA.Softness"),
  };
  return table;
}

}  // namespace

ClipperDSP::ClipperDSP() {
  isEffect = true;
  // The callable holds this object's address, so it is valid only while the object lives.
  render = [this] { Render(); };
}

void ClipperDSP::Render() {
  const auto& lanes = ClipperLanes();
  ClipChannels(wetLeft, wetRight, EffectLaneAt(*this, lanes, ClipperLane::kCeiling),
               EffectLaneAt(*this, lanes, ClipperLane::kRatio), EffectLaneAt(*this, lanes, ClipperLane::kSoftness),
               [this] { return Aborted(); });
}

void ClipperDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  // Made first because ConstructDevice is handed the processing part.
  processing = std::make_shared<ClipperDSP>();
  ConstructDevice(KindOf(Clipper), processing, hostIn, chainIn);
  AddEffectTableLanes(*this, ClipperLanes(), {&ceilingLane, &ratioLane, &softnessLane});
}

}  // namespace VELMOR
