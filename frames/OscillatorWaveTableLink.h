// The oscillator's wave-table link: the device's wave table and its editor
// window, tied to the designer chain (WaveTableDesignerLink).
// Thread: ui. Owns the window (and the table when the device keeps none).
#pragma once

#include "devices/models/OscillatorDevice.h"
#include "frames/WaveTableDesignerLink.h"

namespace VELMOR {

class OscillatorWaveTableLink : public WaveTableDesignerLink {
 public:
  using Model = OscillatorDevice;

  OscillatorWaveTableLink(OscillatorDevice& oscillator, DeviceManager& manager)
      : WaveTableDesignerLink(oscillator, manager, "OSC:WaveTableEditor", &oscillator.tableLink,
                              oscillator.tableModel.get(), WaveTableModel::Start::Oscillator) {}
};

}  // namespace VELMOR
