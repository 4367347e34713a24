// The oscillator's wave-table link: the device's editor window, which owns
// its wave table, tied to the designer chain (WaveTableDesignerLink).
// Thread: ui. Owns the window (and with it the table).
#pragma once

#include "devices/frames/WaveTableDesignerLink.h"
#include "devices/models/OscillatorDevice.h"

namespace VELMOR {

class OscillatorWaveTableLink : public WaveTableDesignerLink {
 public:
  OscillatorWaveTableLink(OscillatorDevice& oscillator, DeviceManager& manager)
      : WaveTableDesignerLink(oscillator, manager, "OSC:WaveTableEditor", &oscillator.tableLink) {}
};

}  // namespace VELMOR
