// The sampler's frame: for now the common frame alone (header, lanes,
// oscillogram); its editor, readouts and range overlay come later.
// Thread: ui. Owns nothing beyond the common frame.
#pragma once

#include "devices/models/SamplerDevice.h"
#include "engine/DeviceFrame.h"

namespace VELMOR {

class SamplerFrame : public DeviceFrame {
 public:
  using DeviceFrame::DeviceFrame;
};

}  // namespace VELMOR
