// The wave selector's frame: for now the common frame alone.
// Thread: ui. Owns nothing beyond the common frame.
#pragma once

#include "devices/models/WaveSelectorDevice.h"
#include "engine/DeviceFrame.h"

namespace VELMOR {

class WaveSelectorFrame : public DeviceFrame {
 public:
  using DeviceFrame::DeviceFrame;
};

}  // namespace VELMOR
