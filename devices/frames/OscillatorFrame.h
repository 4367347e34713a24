// The oscillator's frame: the common frame (header, lanes, oscillogram), the
// wave-table link, whose editor window owns the oscillator's wave table, and
// the wave preview row above the WaveTableMorph lane (the wave at the morph
// position); the other editor planes come with the oscillator editor.
// Thread: ui. Owns the link (and through it the window and the table) and
// the preview row.
#pragma once

#include "devices/frames/OscillatorWaveTableLink.h"
#include "devices/models/OscillatorDevice.h"
#include "engine/DeviceFrame.h"
#include "planes/VarTable.h"

namespace VELMOR {

class OscillatorFrame : public DeviceFrame {
 public:
  explicit OscillatorFrame(ThumpkinDevice& device);
  ~OscillatorFrame() override;

  // The preview follows the WaveTableMorph lane's value.
  void OnIdleGui() override;

  OscillatorWaveTableLink link;
  VarTable::RowPtr previewRow;  // "OSC:WTE_RemoteWave", three rows high
};

}  // namespace VELMOR
