// ColorManager::GraphLayer: the wiring of the colour graph between the two
// node lists, one curve per link from its base node to its output node (the
// selected base colour's links in white), the rubber band of a pending link,
// which a press and release on the layer cancels, and moves of the whole
// editor by a drag on the free area.
// Thread: ui. Owns nothing; the manager is observed.
#pragma once

#include "colors/ColorManager.h"

namespace VELMOR {

class ColorManager::GraphLayer : public Plane {
 public:
  explicit GraphLayer(VELMOR::Hub* hub);
  void SetupRemotes();
  void DrawLinks(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  // One curve leaving (x1, y1) to the right and entering (x2, y2) from the left.
  static void DrawLink(ikit::igfx::IGfx& g, float x1, float y1, float x2, float y2, const ikit::igfx::IColor& color,
                       float thickness);

  ColorManager* Manager = nullptr;  // bound by the manager's Construct
  bool Moving = false;
};

}  // namespace VELMOR
