// Thread: ui. The clipper's frame; see ClipperFrame.h.
#include "frames/ClipperFrame.h"

#include <cmath>

#include "frames/EffectFrameParts.h"

namespace VELMOR {

// Draws the transfer curve from the lanes' values at every repaint, so no stored curve has to be
// kept in step with them.
ClipperFrame::ClipperFrame(ClipperDevice& modelIn, DeviceManager& managerIn) : DeviceFrameFor(modelIn, managerIn) {
  headerIcon = DrawClipperIcon;
  curvePlane = AddDrawingRow(*this, "CLIP:CLIP-Curve", 4.0, [&model = model](ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r) {
    ClipCurve curve;
    // The ceiling is turned from a linear factor into decibels: 1 gives 0, 0.5 about -6.02.
    curve.Set(static_cast<float>(20.0 * std::log10(std::fabs(model.ceilingLane->Value))),
              static_cast<float>(model.softnessLane->Value), static_cast<float>(model.ratioLane->Value));
    DrawClipperView(g, r, curve);
  });
}

}  // namespace VELMOR
