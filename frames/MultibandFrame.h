// The multiband's frame: the band editor ("MULTIBAND:UI") over the device's
// drawing area, which shows the low, mid and high band responses on a
// 20 Hz .. 20 kHz axis with the two crossover lines and moves the nearer
// crossover to a dragged pointer; and the header icon of three boxes, the
// current sub-chain's lit.
// Thread: ui. Owns its plane; the model is observed (it owns the frame).
#pragma once

#include <functional>

#include "devices/models/MultibandDevice.h"
#include "engine/DeviceFrame.h"
#include "foundation/VelmorColor.h"
#include "planes/Plane.h"

namespace VELMOR {

class MultibandFrame : public DeviceFrameFor<MultibandDevice> {
 public:
  MultibandFrame(MultibandDevice& model, DeviceManager& manager);
  // The model outlives the frame (a core without an editor keeps it): it
  // gets its own update request back.
  ~MultibandFrame() override;

  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;
  void DetachPlanes(ikit::igfx::IGfx* graphics) override;
  void UpdateBounds() override;
  void SetHidden(bool inactive) override;
  void SetOpacity(float opacity) override;

  // x of a frequency on the editor's axis over [left, right], and back.
  static float FrequencyToX(double hz, float left, float right);
  static double XToFrequency(float x, float left, float right);
  // Moves the crossover nearer to x (Split High on a tie) to x's frequency.
  void DragTo(float x);

  Plane editor;
  // The bands' responses (low, mid, high) and the header icon's current band.
  VelmorColor bandColors[3] = {VelmorColor(ikit::igfx::IColor(255, 0x00, 0xff, 0xd4)),
                               VelmorColor(ikit::igfx::IColor(255, 0x80, 0x00, 0xff)),
                               VelmorColor(ikit::igfx::IColor(255, 0xff, 0x00, 0x99))};
  VelmorColor activeBand{ikit::igfx::IColor(255, 0x00, 0xff, 0x00)};
  float opacity = 1.f;

 private:
  std::function<void()> modelUpdate;  // the model's own update request
  void DrawBands(ikit::igfx::IGfx& g);
  void DrawIcon(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
};

}  // namespace VELMOR
