// The distortion's frame: the common frame and its header icon, the
// wave-table link's editor window over the distortion's wave table (the link
// ties its waves to the designer chain) and the wave preview row, the first
// of the device's own rows, three rows high:
//   click in the preview square   expands or folds the editor
//   click elsewhere in the row    opens or closes the side panel, where the
//                                 editor sits in the upper half
// The editor shows the shaper shapes (ramp, hard clip, tanh, arc tangent,
// S-curve, staircase, expander) and a mirrored 3D view.
// Thread: ui. Shares the link (which the manager builds with the device and
// which holds the table and the window), owns the preview row's plane.
#pragma once

#include <memory>

#include "devices/models/DistortionDevice.h"
#include "engine/DeviceFrame.h"
#include "frames/DistortionWaveTableLink.h"
#include "frames/EffectFrameParts.h"
#include "planes/Plane.h"
#include "planes/VarTable.h"
#include "wavetables/WaveTableDevice.h"

namespace VELMOR {

class DistortionFrame : public DeviceFrameFor<DistortionDevice>, public WaveTableDevice {
 public:
  DistortionFrame(DistortionDevice& model, DeviceManager& manager);
  ~DistortionFrame() override;

  // WaveTableDevice: the link's window and callbacks.
  WaveTableEditorGUI& WaveTableWindow() override { return link.Window(); }
  void InitWaveTableCallbacks() override { link.InitCallbacks(); }

  void OnIdleGui() override;
  void UpdateBounds() override;
  // The editor's colours follow the skin from the first attach on (the
  // preview row shows them with the editor closed).
  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;
  void DetachPlanes(ikit::igfx::IGfx* graphics) override;

  // Where the editor lies: the upper half of the side panel while the
  // device is selected, else just outside the window.
  IRECT EditorRect() const;
  // The preview's square inside the row (the expand switch).
  IRECT PreviewRect() const;
  void PressPreview(float x, float y);

  // The link the manager built with the distortion, else the frame's own.
  std::shared_ptr<DistortionWaveTableLink> heldLink;
  DistortionWaveTableLink& link;
  std::shared_ptr<Plane> preview;  // "DISTORT:WTE_RemoteWave"
  VarTable::RowPtr previewRow;
  bool expanded = false;
  bool editorAttached = false;
  bool hovered = false;

 private:
  void DrawPreview(ikit::igfx::IGfx& g);
};

}  // namespace VELMOR
