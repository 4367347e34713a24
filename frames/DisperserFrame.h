// The disperser's frame: the common frame and its header icon.
// Thread: ui. The model is observed (it owns the frame).
#pragma once

#include "devices/models/DisperserDevice.h"
#include "engine/DeviceFrame.h"
#include "frames/EffectFrameParts.h"

namespace VELMOR {

class DisperserFrame : public DeviceFrameFor<DisperserDevice> {
 public:
  DisperserFrame(DisperserDevice& model, DeviceManager& manager) : DeviceFrameFor(model, manager) { headerIcon = DrawDisperserIcon; }
};

}  // namespace VELMOR
