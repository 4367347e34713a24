// The wave designer's frame: for now the common frame alone (header, lanes,
// oscillogram); its curve editor comes with the device editors.
// Thread: ui. Owns nothing beyond the common frame.
#pragma once

#include "devices/models/WaveDesignerDevice.h"
#include "engine/DeviceFrame.h"

namespace VELMOR {

class WaveDesignerFrame : public DeviceFrame {
 public:
  using DeviceFrame::DeviceFrame;
};

}  // namespace VELMOR
