// The oscillator's frame: the common frame (header, lanes, oscillogram) and
// the wave-table link, whose editor window owns the oscillator's wave table;
// the other editor planes come with the oscillator editor.
// Thread: ui. Owns the link (and through it the window and the table).
#pragma once

#include "devices/frames/OscillatorWaveTableLink.h"
#include "devices/models/OscillatorDevice.h"
#include "engine/DeviceFrame.h"

namespace VELMOR {

class OscillatorFrame : public DeviceFrame {
 public:
  explicit OscillatorFrame(ThumpkinDevice& device) : DeviceFrame(device), link(Model<OscillatorDevice>()) {}

  OscillatorWaveTableLink link;
};

}  // namespace VELMOR
