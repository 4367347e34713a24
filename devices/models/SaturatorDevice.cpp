// The saturator device's model and processing part.
// Thread: ui, except SaturatorDSP::Render (render worker).
#include "devices/models/SaturatorDevice.h"

#include <array>
#include <optional>

#include "devices/effects/SaturatorCurve.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/LaneTable.h"

namespace VELMOR {

namespace {

struct SaturatorLane {
  // These values index both the table from SaturatorLanes() and the pointer list handed over in
  // Construct, so the three orders have to change together.
  enum : size_t { kDrive, kPressure, kShape };
};

// Low and default vary per lane while the top is fixed at 100 %. Without a start argument the
// entry's start option stays empty; Drive passes 30 beside its default of 50.
LaneEntry SaturatorPercentLane(const char* key, const char* label, double low, double def, const char* tip,
                               std::optional<double> start = std::nullopt) {
  LaneEntry entry = RangeLane(key, label, low, 100.0, def, "%", tip);
  entry.options.start = start;
  return entry;
}

const std::array<LaneEntry, 3>& SaturatorLanes() {
  // Built on the first call and then shared: Construct asks for it on the ui thread and Render on
  // the worker, and the language makes the initialisation of a local static safe between threads.
  static const std::array<LaneEntry, 3> table = {
      SaturatorPercentLane("SAT:DA_Drive", "Drive", 0.0, 50.0, "Saturation Drive:", 30.0),  // a new one starts at 30 %
      WithColorKey(SaturatorPercentLane("SAT:DA_Pressure", "Pressure", -100.0, 0.0, "Pressure:"),
                   "Devices.Saturator.DA.Pressure"),
      WithColorKey(SaturatorPercentLane("SAT:DA_Shape", "Shape", -100.0, 0.0, "Shape:"), "Devices.Saturator.DA.Shape"),
  };
  return table;
}

}  // namespace

SaturatorDSP::SaturatorDSP() {
  isEffect = true;
  // The callback holds this object's address, so a copied or moved part would still run Render on
  // the original.
  render = [this] { Render(); };
}

void SaturatorDSP::Render() {
  if (Aborted()) return;
  const auto& lanes = SaturatorLanes();
  SaturateChannels(wetLeft, wetRight, EffectLaneAt(*this, lanes, SaturatorLane::kDrive),
                   EffectLaneAt(*this, lanes, SaturatorLane::kPressure),
                   EffectLaneAt(*this, lanes, SaturatorLane::kShape));
}

void SaturatorDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<SaturatorDSP>();
  ConstructDevice(KindOf(Saturator), processing, hostIn, chainIn);
  AddEffectTableLanes(*this, SaturatorLanes(), {&driveLane, &pressureLane, &shapeLane});
}

}  // namespace VELMOR
