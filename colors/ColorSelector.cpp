// The colour selector of the colour editor.
// Thread: ui. Owns its sub-planes.
#include "colors/ColorSelector.h"

namespace VELMOR {

using ikit::igfx::IGfx;
using ikit::igfx::IRECT;

ColorManager::ColorSelectorPlane::ColorSelectorPlane(VELMOR::Hub* hub, ColorManager* manager) : Manager(manager) {
  ConstructIn(hub, "ColorSelector", nullptr);
}

void ColorManager::ColorSelectorPlane::Detach(IGfx* g) { Remove(g); }

void ColorManager::OpenSelector(IGfx*, BaseColor&, int, const IRECT&) {}

}  // namespace VELMOR
