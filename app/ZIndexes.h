// VELMOR::ZIndexes: the main window's seven drawing layers. Each layer is an
// invisible marker plane that ignores the mouse; a plane attached at a
// marker's current control index lies directly below the marker, so a
// layer's planes always lie above every lower layer and below every higher
// one, whatever order planes come and go in. Every marker covers the plug-in
// master plane's content rectangle.
// Thread: ui (built on setup by the main object's Construct). Owns the marker
// planes; the hub is observed.
#pragma once

#include <array>
#include <string>

#include "planes/Plane.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

class Hub;

class ZIndexes {
 public:
  struct ZIndex {
    float PhaseOffset = 0.f;  // of the highlight, in seconds
    std::string Name;
    ikit::igfx::IColor FillColor{255, 0, 250, 184};
    bool Highlight = false;  // the layer flashes (no control sets it by default)
    VELMOR::Hub* Hub = nullptr;
    Plane Marker;
    // Names the marker, makes it draw nothing and ignore the mouse, and lets
    // its rectangle follow the master plane's content rectangle.
    void Construct(VELMOR::Hub* hub, const std::string& name);
    // The marker's control index: attaching there puts a plane just below it.
    int Index() const { return Marker.GetControlIndex(); }
    // The layer's colour at the highlight's alpha, and its name.
    void DrawHighlight(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  };

  // Top of the window first.
  enum Layer { kOptions = 0, kMenu, kMasterOut, kSidePanel, kAboveWorkArea, kWorkArea, kUnderWorkArea, kCount };
  static const std::array<const char*, kCount>& Names();
  // The highlight's alpha factor at a time (seconds since the first
  // highlight): rising for 1.5 s and falling for 1.5 s once every 12 s,
  // shifted by the layer's phase offset.
  static float HighlightAlpha(double seconds, float phaseOffset);

  void Construct(VELMOR::Hub* hub);
  // The markers on top of the control list, lowest layer first.
  void Attach(ikit::igfx::IGfx* g);
  ZIndex& operator[](Layer layer) { return Layers[layer]; }

  std::array<ZIndex, kCount> Layers;
};

}  // namespace VELMOR
