// ColorManager::OutputNodePlane: one row of the output list. It shows a skin
// colour key: its name, its evaluated colour over a checkerboard, the socket
// where links arrive, and the "S" and "B" fields that edit the saturation and
// brightness percentages of the first link into the key. A release on the
// node while a link is pending connects the pending base colour to the key.
// The node keeps nothing of the graph: it looks the output and its link up
// by key at every draw and gesture.
// Thread: ui. Owns its two fields; the manager is observed.
#pragma once

#include <string>

#include "colors/ColorManager.h"

namespace VELMOR {

class ColorManager::OutputNodePlane : public Plane {
 public:
  struct Geometry {
    ikit::igfx::IRECT NameBand, SaturationField, BrightnessField, Swatch;
    float SocketX = 0.f, SocketY = 0.f, SocketRadius = 0.f;
  };

  OutputNodePlane(VELMOR::Hub* hub, ColorManager* manager, const std::string& key);
  void SetupRemotes();
  // The parts of a node rectangle for the editor unit u.
  static Geometry GetGeometry(const ikit::igfx::IRECT& r, float u);
  // The first link into the key, or null.
  Link* FindLink() const;

  void DrawNode(ikit::igfx::IGfx& g, ikit::igfx::IControl* control, const ikit::igfx::IRECT& r);

  ColorManager* Manager = nullptr;
  std::string OutputKey;
  Variable SaturationVar;  // "V_Sat_" + key
  Variable BrightnessVar;  // "V_Bri_" + key
  double SaturationValue = 0.0;
  double BrightnessValue = 0.0;
  bool SaturationActive = false;
  bool BrightnessActive = false;
};

}  // namespace VELMOR
