// The tooltip overlay's construction.
// Thread: ui. Owns its plane.
#include "widgets/ToolTips.h"

#include "widgets/OverlayPlane.h"

namespace VELMOR {

ToolTips::ToolTips(VELMOR::Hub* hub, const std::string& name) : Hub(hub) {
  ConstructOverlayPlane(Plane, hub, name);
  Plane.IgnoreMouse = true;
  Style.BorderOn = true;
  // Resting: a tiny rectangle keeps the plane on screen, so that its frame
  // callback runs, without repainting the editor every frame.
  Plane.Layout->SetRect(IRECT(-1.f, -1.f, 1.f, 1.f), true);
}

}  // namespace VELMOR
