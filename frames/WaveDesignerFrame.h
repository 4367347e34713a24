// The wave designer's frame: the common frame and the cycle's curve editor
// over the designer chain's view, its x over the middle half of the time
// axis (the cycle's window), its y over the pitch axis's span clipped to the
// view (the view's height without a pitch axis). Right-button gestures and
// the wheel pan and zoom the chain's view. The model reads and writes the
// editor's curve while the frame lives.
// Thread: ui. Owns the curve editor.
#pragma once

#include "curves/BezierChain.h"
#include "devices/models/WaveDesignerDevice.h"
#include "engine/DeviceFrame.h"

namespace VELMOR {

class WaveDesignerFrame : public DeviceFrameFor<WaveDesignerDevice> {
 public:
  WaveDesignerFrame(WaveDesignerDevice& model, DeviceManager& manager);
  ~WaveDesignerFrame() override;

  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;
  void DetachPlanes(ikit::igfx::IGfx* graphics) override;
  void UpdateBounds() override;
  void OnIdleGui() override;
  void SetHidden(bool hide) override;
  void SetOpacity(float opacity) override;
  bool QueryState() override { return chain.Plane.Hidden; }

  BezierChain chain;  // "DESIGN:BezierChain"
};

}  // namespace VELMOR
