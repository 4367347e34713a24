// The room device's model and processing part.
// Thread: ui, except RoomDSP::Render (render worker).
#include "devices/models/RoomDevice.h"

#include <algorithm>

#include "devices/effects/RoomRender.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/EffectLanes.h"

namespace VELMOR {

namespace {

// A lane's value at the kick's first sample (the rest of a curve is unused).
double RoomLaneStart(const LaneState* lane, double low, double high, double fallback) {
  return EffectLaneOf(lane, low, high, fallback).At(0);
}

}  // namespace

RoomDSP::RoomDSP() {
  isEffect = true;
  rendersWholeWet = true;  // the room writes its whole wet signal from the dry one
  render = [this] { Render(); };
}

void RoomDSP::Render() {
  if (Aborted()) return;
  RoomRenderSettings settings;
  settings.sizeMs = RoomLaneStart(OwnLane(0), 0.0, 100.0, 20.0);
  settings.reverbSeconds = RoomTimePositionToMs(RoomLaneStart(OwnLane(1), 0.0, 1.0, 0.25)) / 1000.0;
  settings.preDelayMs = RoomLaneStart(OwnLane(2), -500.0, 500.0, -20.0);
  settings.sampleRate = sampleRate;
  const size_t length = static_cast<size_t>(std::max(signalLength, 0) + std::max(tailLength, 0));
  RenderRoom(dryLeft, dryRight, length, settings, [this] { return Aborted(); }, network, wetLeft, wetRight);
}

void RoomDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<RoomDSP>();
  ConstructDevice(KindOf(Room), processing, hostIn, chainIn);
  if (mixLane != nullptr) mixLane->SetShownValue(10.0);  // a room mixes 10 % in
  AddLaneSpacer();
  const auto lane = [this](const char* key, const char* label, const char* tip, double low, double high, double def,
                           const char* unit) {
    LaneOptions options;
    options.key = key;
    options.label = label;
    options.toolTipTitle = tip;
    options.low = low;
    options.high = high;
    options.def = def;
    options.unit = unit;
    options.resolution = 200;
    return AddEffectLane(*this, options);
  };
  sizeLane = lane("Size", "Size", "Size:", 0.0, 100.0, 20.0, "%");
  // ReverbTime: the stored position (0..1) is shown in milliseconds by
  // decades; typed milliseconds are held within 0..10000.
  LaneOptions time;
  time.key = "ReverbTime";
  time.label = "Time";
  time.toolTipTitle = "ReverbTime (RT60):";
  time.low = 0.0;
  time.high = 10000.0;
  time.def = RoomTimePositionToMs(0.2);
  time.unit = "ms";
  time.fromDisplay = [](double ms) { return RoomTimeMsToPosition(ms); };
  time.toDisplay = [](double position) { return RoomTimePositionToMs(position); };
  time.resolution = 200;
  timeLane = AddEffectLane(*this, time, 100.0);  // starts at 100 ms (0.25)
  preDelayLane = lane("PreDelay", "PreDelay", "PreDelay:", -500.0, 500.0, -20.0, "ms");
}

}  // namespace VELMOR
