// The oscillator's frame: the common frame (header, lanes, oscillogram), the
// wave-table link, whose editor window owns the oscillator's wave table, and
// the wave preview row above the WaveTableMorph lane (the wave at the morph
// position) and the root-note panel over the work area; the other editor
// planes come with the oscillator editor.
// Thread: ui. Owns the link (and through it the window and the table) and
// the preview row.
#pragma once

#include "devices/frames/OscillatorRootNotePanel.h"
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
  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;
  void DetachPlanes(ikit::igfx::IGfx* graphics) override;
  void UpdateBounds() override;
  void SetHidden(bool hide) override;

  OscillatorWaveTableLink link;
  VarTable::RowPtr previewRow;  // "OSC:WTE_RemoteWave", three rows high
  OscillatorRootNotePanel rootNotePanel;
};

}  // namespace VELMOR
