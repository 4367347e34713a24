// The pitch device: an effect that bends the pitch of whatever reaches it by
// up to 12 semitones either way, following its "Pitch" lane (stored 0..1,
// 0.5 = unchanged). PitchDSP runs the pitch core (twice the rate, the
// pitch-curve transposer, back) on the input.
// Thread: ui for the device; render for PitchDSP::render (reads only its lane
// copy and its copy of the lane's points).
// Shares the processing part with the render tree; the lane is its row's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/ThumpkinDevice.h"
#include "render/SplinePoint.h"

namespace VELMOR {


class PitchDSP : public DeviceDSP {
 public:
  PitchDSP();

  SplinePointList pitchPoints;  // the lane curve's points, for a table of another length

 private:
  void Render();
};

class PitchDevice : public ThumpkinDevice {
 public:
  void Construct(DeviceHost* host, DeviceChain* chain);

  std::string StateToString() override { return {}; }
  void StringToState(StorageProcessor::StorageItem* item, const std::string& text) override;
  void ScaleInTime(bool apply, double factor) override;
  bool TakeChanged() override;
  void SyncDeviceState() override;
  bool DeviceStateEquals() const override;

  LaneModel* pitchLane = nullptr;
  std::shared_ptr<PitchDSP> processing;
};

}  // namespace VELMOR
