// ColorManager::ColorSelectorPlane: the colour selector that a click on a
// stop of a base colour node opens over the editor.
// Thread: ui. Owns its sub-planes; the manager is observed, and the base
// colour it edits is held weakly (a theme load or Reset may drop it).
#pragma once

#include <memory>

#include "colors/ColorManager.h"

namespace VELMOR {

class ColorManager::ColorSelectorPlane : public Plane {
 public:
  ColorSelectorPlane(VELMOR::Hub* hub, ColorManager* manager);
  // Takes the selector and its sub-planes off the screen.
  void Detach(ikit::igfx::IGfx* g);
  bool Attached() const { return Control != nullptr; }

  ColorManager* Manager = nullptr;
  bool Visible = false;  // open: presses outside it ask for its close
  bool Placed = false;
};

}  // namespace VELMOR
