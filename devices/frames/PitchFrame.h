// The pitch device's frame: for now the common frame alone (header, lanes,
// oscillogram); the semitone grid and the static-value line come with its
// editor planes.
// Thread: ui. Owns nothing beyond the common frame.
#pragma once

#include "devices/models/PitchDevice.h"
#include "engine/DeviceFrame.h"

namespace VELMOR {

class PitchFrame : public DeviceFrameFor<PitchDevice> {
 public:
  using DeviceFrameFor::DeviceFrameFor;
};

}  // namespace VELMOR
