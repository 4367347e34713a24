// The saturator's frame: its transfer curve ("SAT:SAT-Curve", four rows of
// the lane table) drawn from the lanes' current values, and its header icon.
// Thread: ui. The curve plane belongs to its lane-table row; the model is
// observed (it owns the frame).
#pragma once

#include <memory>

#include "devices/models/SaturatorDevice.h"
#include "engine/DeviceFrame.h"
#include "foundation/VelmorColor.h"
#include "planes/Plane.h"

namespace VELMOR {

class SaturatorFrame : public DeviceFrameFor<SaturatorDevice> {
 public:
  SaturatorFrame(SaturatorDevice& model, DeviceManager& manager);
  // Links the view's background and curve to their skin colours.
  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;

  std::shared_ptr<Plane> curvePlane;
  VelmorColor background{ikit::igfx::IColor(255, 0x11, 0x0d, 0x2d)};
  VelmorColor graph{ikit::igfx::IColor(255, 255, 255, 255)};
};

}  // namespace VELMOR
