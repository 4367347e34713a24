// The distortion's wave-table link: the device's wave table, which starts
// with the six waves of a new distortion (from the identity ramp to a hard
// clip), and its editor window, whose 3D view looks at it from its own
// angle (WaveTableModel), tied to the designer chain (WaveTableDesignerLink).
// Thread: ui. Owns the window (and the table when the device keeps none).
#pragma once

#include "devices/models/DistortionDevice.h"
#include "frames/WaveTableDesignerLink.h"

namespace VELMOR {

class DistortionWaveTableLink : public WaveTableDesignerLink {
 public:
  using Model = DistortionDevice;

  DistortionWaveTableLink(DistortionDevice& distortion, DeviceManager& manager)
      : WaveTableDesignerLink(distortion, manager, "DISTORT:WaveTableEditor", &distortion.tableLink,
                              distortion.tableModel.get(), WaveTableModel::Start::Distortion) {}
};

}  // namespace VELMOR
