// ColorManager::GlobalControlsPlane: the "G.Sat" and "G.Bri" fields of the
// editor's title row. They set the manager's global saturation and
// brightness, which every output's evaluation adds to its link's own
// percentages; they belong to no theme.
// Thread: ui. Owns its two fields; the manager is observed.
#pragma once

#include <functional>

#include "colors/ColorManager.h"

namespace VELMOR {

class ColorManager::GlobalControlsPlane : public Plane {
 public:
  GlobalControlsPlane(VELMOR::Hub* hub, ColorManager* manager);
  void SetupRemotes();
  // The left 0.45 and the right 0.45 of the rectangle; the middle is neither.
  static ikit::igfx::IRECT SaturationField(const ikit::igfx::IRECT& r);
  static ikit::igfx::IRECT BrightnessField(const ikit::igfx::IRECT& r);

  ColorManager* Manager = nullptr;
  Variable SaturationVar;  // "V_GlobalSat"
  Variable BrightnessVar;  // "V_GlobalBri"
  double SaturationValue = 0.0;
  double BrightnessValue = 0.0;
  bool SaturationActive = false;
  bool BrightnessActive = false;
};

}  // namespace VELMOR
