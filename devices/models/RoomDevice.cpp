// The room device's model and processing part.
// Thread: ui, except RoomDSP::Render (render worker).
#include "devices/models/RoomDevice.h"

#include <algorithm>
#include <array>
#include <utility>

#include "devices/effects/RoomRender.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/LaneTable.h"

namespace VELMOR {

namespace {

struct RoomLane {
  enum : size_t { kSize, kTime, kPreDelay };
};

LaneEntry RoomLaneEntry(const char* key, const char* label, const char* tip, double low, double high, double def,
                        const char* unit) {
  LaneEntry entry = RangeLane(key, label, low, high, def, unit, tip);
  entry.options.resolution = 200;
  return entry;
}

// ReverbTime: the stored position (0..1) is shown in milliseconds by
// decades; typed milliseconds are held within 0..10000, and a new room
// starts at 100 ms (0.25).
LaneEntry ReverbTimeEntry() {
  LaneEntry time =
      RoomLaneEntry("ReverbTime", "Time", "ReverbTime (RT60):", 0.0, 10000.0, RoomTimePositionToMs(0.2), "ms");
  time.options.fromDisplay = [](double ms) { return RoomTimeMsToPosition(ms); };
  time.options.toDisplay = [](double position) { return RoomTimePositionToMs(position); };
  time.options.start = 100.0;
  time.curveRange = std::pair(0.0, 1.0);
  return time;
}

const std::array<LaneEntry, 3>& RoomLanes() {
  static const std::array<LaneEntry, 3> table = {
      WithColorKey(RoomLaneEntry("Size", "Size", "Size:", 0.0, 100.0, 20.0, "%"), "Devices.Room.DA.Size"),
      WithColorKey(ReverbTimeEntry(), "Devices.Room.DA.ReverbTime"),
      WithColorKey(RoomLaneEntry("PreDelay", "PreDelay", "PreDelay:", -500.0, 500.0, -20.0, "ms"),
                   "Devices.Room.DA.PreDelay"),
  };
  return table;
}

// A lane's value at the kick's first sample (the rest of a curve is unused).
double RoomLaneStart(const DeviceDSP& dsp, size_t k) { return EffectLaneAt(dsp, RoomLanes(), k).At(0); }

}  // namespace

RoomDSP::RoomDSP() {
  isEffect = true;
  rendersWholeWet = true;  // the room writes its whole wet signal from the dry one
  render = [this] { Render(); };
}

void RoomDSP::Render() {
  if (Aborted()) return;
  RoomRenderSettings settings;
  settings.sizeMs = RoomLaneStart(*this, RoomLane::kSize);
  settings.reverbSeconds = RoomTimePositionToMs(RoomLaneStart(*this, RoomLane::kTime)) / 1000.0;
  settings.preDelayMs = RoomLaneStart(*this, RoomLane::kPreDelay);
  settings.sampleRate = sampleRate;
  const size_t length = static_cast<size_t>(std::max(signalLength, 0) + std::max(tailLength, 0));
  RenderRoom(dryLeft, dryRight, length, settings, [this] { return Aborted(); }, network, wetLeft, wetRight);
}

void RoomDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<RoomDSP>();
  ConstructDevice(KindOf(Room), processing, hostIn, chainIn);
  if (mixLane != nullptr) mixLane->SetShownValue(10.0);  // a room mixes 10 % in
  AddEffectTableLanes(*this, RoomLanes(), {&sizeLane, &timeLane, &preDelayLane});
}

}  // namespace VELMOR
