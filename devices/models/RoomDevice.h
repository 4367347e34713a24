// The room device: an effect that adds a diffuse reverberation. Its render
// feeds the kick into the 16-channel reverb network (devices/effects/
// RoomRender) and hands back the wet signal only, moved by the pre-delay;
// the chain's mix stage blends it with the dry signal by the Mix lane, which
// a new room sets to 10 %. Three lanes: Size (ms), ReverbTime (stored 0..1,
// shown 0..10000 ms by decades), PreDelay (ms). No state text of its own.
// Thread: ui for the device; render for RoomDSP::render (reads only its lane
// copies and input copies).
// Shares the processing part with the render tree; the lanes are its rows'.
#pragma once

#include <memory>
#include <string>

#include "devices/effects/RoomReverbNetwork.h"
#include "render/ThumpkinDevice.h"

namespace VELMOR {


class RoomDSP : public DeviceDSP {
 public:
  RoomDSP();

  RoomReverbNetwork network;  // configured anew by every render; keeps its memory

 private:
  void Render();
};

class RoomDevice : public ThumpkinDevice {
 public:
  void Construct(DeviceHost* host, DeviceChain* chain);

  std::string StateToString() override { return {}; }
  void StringToState(StorageProcessor::StorageItem*, const std::string&) override {}

  LaneModel* sizeLane = nullptr;      // 0..100 ms
  LaneModel* timeLane = nullptr;      // stored 0..1, shown in ms
  LaneModel* preDelayLane = nullptr;  // -500..500 ms
  std::shared_ptr<RoomDSP> processing;
};

}  // namespace VELMOR
