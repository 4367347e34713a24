// The clipper's frame: its transfer curve with the ceiling line
// ("CLIP:CLIP-Curve", four rows of the lane table) drawn from the lanes'
// current values, and its header icon.
// Thread: ui. The curve plane belongs to its lane-table row; the model is
// observed (it owns the frame).
#pragma once

#include <memory>

#include "devices/models/ClipperDevice.h"
#include "engine/DeviceFrame.h"
#include "planes/Plane.h"

namespace VELMOR {

class ClipperFrame : public DeviceFrameFor<ClipperDevice> {
 public:
  ClipperFrame(ClipperDevice& model, DeviceManager& manager);

  std::shared_ptr<Plane> curvePlane;
};

}  // namespace VELMOR
