// The shared start of the overlays' planes (tooltips, context menu): a child
// of the master plane's rectangle that draws no style, keeps no cached layer
// and redraws every frame while shown.
// Thread: ui. Owns nothing.
#pragma once

#include <string>

#include "planes/Hub.h"
#include "planes/Plane.h"
#include "planes/PlugMaster.h"

namespace VELMOR {

inline void ConstructOverlayPlane(Plane& plane, Hub* hub, const std::string& name) {
  LayoutManager::LayoutRect* parent =
      hub != nullptr && hub->Master != nullptr ? hub->Master->Plane.Layout.get() : nullptr;
  plane.Construct(hub, name, -1, nullptr, nullptr, parent, false);
  plane.DrawStyle = false;
  plane.Cached = false;
  plane.AlwaysRedraw = true;
}

}  // namespace VELMOR
