// The wave selector's frame: the common frame and the grab plane over the
// designer chain's waveform, on which four bars select the range to cut
// (upper band) and the blend of the grabbed wave (lower band, down to the
// work area's split line); with CutAtZeroCrossing, thin green markers below
// the split line show where the last render cut.
//   press on a bar (blend bars first)  starts dragging it
//   drag                               moves it (WaveGrab::Drag); past the click
//                                      radius a render per change
//   release                            the end of the drag; a changed grab marks a user edit
//   right button, wheel                pan and zoom the designer chain's view
// Below the lanes in the controls panel: a "Cut at ZC" switch and the grabbed
// wave's option panel ("WS_WaveGUI": normalise, invert, zero-crossing match,
// symmetry, blend).
// Thread: ui. Owns the grab plane and the option panel; the grab is the model's.
#pragma once

#include <functional>
#include <memory>

#include "devices/models/WaveSelectorDevice.h"
#include "engine/DeviceFrame.h"
#include "planes/Plane.h"
#include "planes/VarTable.h"
#include "wavetables/WaveSettingsPanel.h"

namespace VELMOR {

class DataPixelBridge;

// Where the bars lie on screen: the time axis's rectangle, the split line and
// the size unit, with the mapping of a position 0..1 to a pixel x.
struct WaveGrabLayout {
  float left = 0.f, top = 0.f, right = 100.f, bottom = 100.f;
  float split = 50.f;  // bottom of the blend band
  float unit = 1.f;    // the hub's size unit
  std::function<double(double)> toPixel = [](double p) { return p * 100.0; };

  float RangeBottom() const { return top + 0.75f * (split - top); }
  float Tolerance() const;
  float BarWidth() const;
  // The bar under the pointer, in the order blend start, blend end, start,
  // end; None when none is.
  WaveGrab::Handle Hit(const WaveGrab& grab, float x, float y) const;
};

class WaveSelectorFrame : public DeviceFrameFor<WaveSelectorDevice> {
 public:
  WaveSelectorFrame(WaveSelectorDevice& model, DeviceManager& manager);
  ~WaveSelectorFrame() override;

  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;
  void DetachPlanes(ikit::igfx::IGfx* graphics) override;
  void UpdateBounds() override;
  void SetHidden(bool hide) override;
  void SetOpacity(float opacity) override;
  bool QueryState() override { return grabPlane.Hidden; }
  // The option panel shows the grab's wave as it is now.
  void OnIdleGui() override;

  // The bars' geometry now (time axis, split line, size unit).
  WaveGrabLayout CurrentLayout() const;
  void DrawGrab(ikit::igfx::IGfx& g);

  Plane grabPlane;  // "SELECT:P_WaveGrab"
  VarTable::RowPtr cutRow;    // "Cut at ZC"
  std::shared_ptr<WaveSettingsPanel> wavePanel;
  VarTable::RowPtr panelRow;  // "WS_WaveGUI"

 private:
  WaveSelectorDevice& Selector() const { return model; }
  DataPixelBridge* TimeAxis() const;
  void InstallHandlers();
  void AddPanelRows();

  std::function<void()> modelRendered;  // the model's own render-finished step
};

}  // namespace VELMOR
