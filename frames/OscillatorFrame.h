// The oscillator's frame: the common frame (header, lanes, oscillogram), the
// wave-table link's editor window over the oscillator's wave table, the
// wave preview row above the WaveTableMorph lane (the wave at the morph
// position while the side panel is open, the table's 3D view while it is
// closed; a press opens or closes the side panel), the harmonics editor
// (its mini view a row above the HarmoMix lane, its expanded view in the
// side panel's lower half, the wave-table editor in its upper half), and
// over the work area the pitch curve's editor with the keyboard strip and the
// phase-start handle, and the root-note panel.
// Thread: ui. Shares the link (which the manager builds with the device and
// which holds the table and the window), owns the preview row and the
// harmonics editor.
#pragma once

#include "devices/models/OscillatorDevice.h"
#include "engine/DeviceFrame.h"
#include "frames/HarmonicsEditor.h"
#include "frames/OscillatorPitchEditor.h"
#include "frames/OscillatorRootNotePanel.h"
#include "frames/OscillatorWaveTableLink.h"
#include "planes/VarTable.h"
#include "wavetables/WaveTableDevice.h"

namespace VELMOR {

class OscillatorFrame : public DeviceFrameFor<OscillatorDevice>, public WaveTableDevice {
 public:
  OscillatorFrame(OscillatorDevice& model, DeviceManager& manager);
  ~OscillatorFrame() override;

  // WaveTableDevice: the link's window and callbacks.
  WaveTableEditorGUI& WaveTableWindow() override { return link.Window(); }
  void InitWaveTableCallbacks() override { link.InitCallbacks(); }

  // The preview follows the WaveTableMorph lane's value.
  void OnIdleGui() override;
  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;
  void DetachPlanes(ikit::igfx::IGfx* graphics) override;
  void UpdateBounds() override;
  void SetHidden(bool hide) override;
  void SetOpacity(float opacity) override;

  // The side panel's upper (wave-table editor) or lower (expanded harmonics)
  // part; off screen while the oscillator is not selected.
  IRECT SidePanelPart(bool lower) const;
  // The preview row: a background from the window's colour to 1.3 times
  // brighter, a radial highlight under the pointer, and while the side
  // panel is closed the table's 3D view in place of the wave.
  void DrawPreviewRow(ikit::igfx::IGfx& g, const IRECT& r);

  // The link the manager built with the oscillator, else the frame's own.
  std::shared_ptr<OscillatorWaveTableLink> heldLink;
  OscillatorWaveTableLink& link;
  VarTable::RowPtr previewRow;  // "OSC:WTE_RemoteWave", three rows high
  OscillatorRootNotePanel rootNotePanel;
  OscillatorPitchEditor pitchEditor;
  HarmonicsEditor harmonics;
  VarTable::RowPtr harmonicsRow;  // "OSC:OSC-Harmonics", three rows high
  bool sidePanelAttached = false;
};

}  // namespace VELMOR
