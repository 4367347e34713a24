// The distortion's frame: the common frame and its header icon (the
// wave-table editor in the side panel comes with the distortion's editor).
// Thread: ui. The model is observed (it owns the frame).
#pragma once

#include "devices/frames/EffectFrameParts.h"
#include "devices/models/DistortionDevice.h"
#include "engine/DeviceFrame.h"

namespace VELMOR {

class DistortionFrame : public DeviceFrame {
 public:
  explicit DistortionFrame(ThumpkinDevice& device) : DeviceFrame(device) { device.headerIcon = DrawDistortionIcon; }
};

}  // namespace VELMOR
