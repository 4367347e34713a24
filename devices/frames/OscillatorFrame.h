// The oscillator's frame: for now the common frame alone (header, lanes,
// oscillogram); its editor planes come with the oscillator editor.
// Thread: ui. Owns nothing beyond the common frame.
#pragma once

#include "devices/models/OscillatorDevice.h"
#include "engine/DeviceFrame.h"

namespace VELMOR {

class OscillatorFrame : public DeviceFrame {
 public:
  using DeviceFrame::DeviceFrame;
};

}  // namespace VELMOR
