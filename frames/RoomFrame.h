// The room's frame: its picture ("REVERB:ReverbUI", four rows of the lane
// table) and its header icon, both drawn from the Size and ReverbTime lanes'
// positions; its three lanes give no hover help.
// Thread: ui. The picture plane belongs to its lane-table row; the model is
// observed (it owns the frame).
#pragma once

#include <memory>

#include "devices/models/RoomDevice.h"
#include "engine/DeviceFrame.h"
#include "foundation/VelmorColor.h"
#include "planes/Plane.h"

namespace VELMOR {

class RoomFrame : public DeviceFrameFor<RoomDevice> {
 public:
  RoomFrame(RoomDevice& model, DeviceManager& manager);
  // Links the picture's background to its skin colour.
  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;

  std::shared_ptr<Plane> picture;
  VelmorColor background{ikit::igfx::IColor(255, 0x11, 0x0d, 0x2d)};
};

}  // namespace VELMOR
