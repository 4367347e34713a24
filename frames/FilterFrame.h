// The filter's frame: the response display ("FILT:UI": the section's level
// times the order over the keyboard axis, -24..+24 dB, with the frequency
// marker and the 0 dB line) over the device's data area, an inactive
// 128-key keyboard ("FILT:KB") upright in the main window's keyboard strip
// (without a main window along the bottom of the device's drawing area),
// the "Order" row of the lane table and the response as the header icon.
// Thread: ui. Owns its planes; the model is observed (it owns the frame).
#pragma once

#include <functional>
#include <memory>

#include "devices/models/FilterDevice.h"
#include "engine/DeviceFrame.h"
#include "planes/Plane.h"
#include "planes/VarTable.h"
#include "widgets/KeyBoard.h"

namespace VELMOR {

class FilterFrame : public DeviceFrameFor<FilterDevice> {
 public:
  FilterFrame(FilterDevice& model, DeviceManager& manager);
  // The model outlives the frame (a core without an editor keeps it): it
  // gets its own update request and concert pitch back.
  ~FilterFrame() override;

  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;
  void DetachPlanes(ikit::igfx::IGfx* graphics) override;
  void UpdateBounds() override;
  void SetHidden(bool inactive) override;
  void SetOpacity(float opacity) override;

  // Draws the response into r: the curve in steps of `step` pixels, and with
  // `lines` the marker and the 0 dB line, at the opacity.
  void DrawResponse(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, float step, float thickness, bool lines,
                    float opacity);

  Plane display;
  KeyBoard keyboard;
  std::shared_ptr<VarTable::Var> orderRow;
  float opacity = 1.f;

 private:
  std::function<void()> modelUpdate;   // the model's own update request
  std::function<double()> modelPitch;  // the model's own concert pitch
};

}  // namespace VELMOR
