// Thread: ui. The saturator's frame; see SaturatorFrame.h.
#include "frames/SaturatorFrame.h"

#include "engine/DeviceManager.h"
#include "frames/EffectFrameParts.h"

namespace VELMOR {

SaturatorFrame::SaturatorFrame(SaturatorDevice& modelIn, DeviceManager& managerIn)
    : DeviceFrameFor(modelIn, managerIn) {
  headerIcon = DrawSaturatorIcon;
  curvePlane = AddDrawingRow(*this, "SAT:SAT-Curve", 4.0, [this](ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r) {
    // The lanes' values (not their curves), in single precision as shown.
    const float drive = static_cast<float>(model.driveLane->Value) / 100.f;
    const float pressure = static_cast<float>(model.pressureLane->Value);
    const float shape = static_cast<float>(model.shapeLane->Value);
    DrawSaturatorView(g, r, 0.1f + 20.f * drive * drive * drive, 1.0, (100.f - pressure) / 100.f, 1.f - shape / 100.f,
                      background.GetColor(), graph.GetColor());
  });
}

void SaturatorFrame::AttachPlanes(ikit::igfx::IGfx*, int) {
  manager.Screen.LinkSkin("Devices.Saturator.", {{&background, "Background"}, {&graph, "Graph"}});
}

}  // namespace VELMOR
