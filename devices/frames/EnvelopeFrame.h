// The envelope's frame: for now the common frame alone (header, lanes,
// oscillogram); its curve editor comes with the envelope's editor planes.
// Thread: ui. Owns nothing beyond the common frame.
#pragma once

#include "devices/models/EnvelopeDevice.h"
#include "engine/DeviceFrame.h"

namespace VELMOR {

class EnvelopeFrame : public DeviceFrameFor<EnvelopeDevice> {
 public:
  using DeviceFrameFor::DeviceFrameFor;
};

}  // namespace VELMOR
