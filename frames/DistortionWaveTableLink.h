// The distortion's wave-table link: the device's wave table, which starts
// with the six waves of a new distortion (from the identity ramp to a hard
// clip), and its editor window, whose 3D view looks at it from its own
// angle, tied to the designer chain (WaveTableDesignerLink).
// Thread: ui. Owns the table and the window.
#pragma once

#include "devices/models/DistortionDevice.h"
#include "frames/WaveTableDesignerLink.h"

namespace VELMOR {

class DistortionWaveTableLink : public WaveTableDesignerLink {
 public:
  using Model = DistortionDevice;

  DistortionWaveTableLink(DistortionDevice& distortion, DeviceManager& manager)
      : WaveTableDesignerLink(distortion, manager, "DISTORT:WaveTableEditor", &distortion.tableLink) {
    scene.rotX = 20.0;
    scene.rotY = 145.0;
    scene.cameraZoom = 1.35;
    scene.MirrorX = true;
    LoadDefaultTable();
  }

  // The table of a new distortion.
  void LoadDefaultTable() {
    table.Clear();
    for (const WaveTableRenderWave& wave : DistortionDevice::DefaultTable().Entries)
      table.CreateWave(wave.Pos, wave.WFT, kDefaultNoiseSeed);
    table.SnapToFullWave = false;
    TableChanged();
  }
};

}  // namespace VELMOR
