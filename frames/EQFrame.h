// The EQ device's frame: the EQ editor (bands over a keyboard frequency axis,
// gain strip, readout panel) over the device's drawing area, with the
// spectrum of the last rendered kick behind the bands, the "PS" option row
// (PreserveSymmetry) in the lane table, and the summed response as the
// header icon. The editor's curve is the device's curve while the frame
// lives (EQDevice::UseCurve).
// Thread: ui. Owns the editor and its planes; the model is observed (it owns
// the frame and outlives it).
#pragma once

#include <memory>

#include "devices/models/EQDevice.h"
#include "engine/DeviceFrame.h"
#include "eq/EQGUI.h"
#include "planes/VarTable.h"

namespace VELMOR {

class EQFrame : public DeviceFrameFor<EQDevice> {
 public:
  EQFrame(EQDevice& model, DeviceManager& manager);
  ~EQFrame() override;

  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;
  void DetachPlanes(ikit::igfx::IGfx* graphics) override;
  void UpdateBounds() override;
  void OnIdleGui() override;
  void SetHidden(bool hide) override;
  void SetOpacity(float opacity) override;
  bool QueryState() override { return !editor.Visible; }

  EQGUI editor;
  std::shared_ptr<VarTable::Var> symmetryRow;  // "PS"
  static constexpr const char* kSymmetryTip = "Preserve Symmetry:<br> Keeps the Signals Symmetry intact";

  void ApplyZoomOptions() override;

 private:
  void DrawIcon(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  // The editor's colours and its keyboard's follow the "Devices.EQ" keys.
  void LinkSkinColors();
};

}  // namespace VELMOR
