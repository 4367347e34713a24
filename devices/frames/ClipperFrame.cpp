// Thread: ui. The clipper's frame; see ClipperFrame.h.
#include "devices/frames/ClipperFrame.h"

#include <cmath>

#include "devices/frames/EffectFrameParts.h"

namespace VELMOR {

// Adds a transfer-curve row to the common frame; its drawing callback builds the curve anew from
// the model's lanes at each draw.
ClipperFrame::ClipperFrame(ThumpkinDevice& base) : DeviceFrame(base) {
  ClipperDevice& model = Model<ClipperDevice>();
  headerIcon = DrawClipperIcon;
  curvePlane = AddDrawingRow(*this, "CLIP:CLIP-Curve", 4.0, [&model](ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r) {
    ClipCurve curve;
    // The ceiling's magnitude becomes decibels: 0.5 and -0.5 both give about -6.02.
    curve.Set(static_cast<float>(20.0 * std::log10(std::fabs(model.ceilingLane->Value))),
              static_cast<float>(model.softnessLane->Value), static_cast<float>(model.ratioLane->Value));
    DrawClipperView(g, r, curve);
  });
}

}  // namespace VELMOR
