// DeviceFrameHooks: what a device model tells the frame that shows it: a lane
// or an empty row was added after the frame was built, the idle tick, and a
// change of whether the stored views show the lock. The
// device frame implements it; the model owns its frame through it.
// Thread: ui. Owns nothing.
#pragma once

namespace VELMOR {

class LaneModel;

class DeviceFrameHooks {
 public:
  virtual ~DeviceFrameHooks() = default;

  // A lane was added to the model: the frame appends its row.
  virtual void LaneAdded(LaneModel& lane) = 0;
  // An empty row was added to the model's lane layout.
  virtual void LaneSpacerAdded() = 0;
  // The model's idle step, run before the model's own.
  virtual void ModelIdle() = 0;
  // The model's stored views or the chain's oscillogram handling changed.
  virtual void ViewsLockChanged() = 0;
};

}  // namespace VELMOR
