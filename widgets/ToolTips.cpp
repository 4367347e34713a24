// The tooltip overlay's construction.
// Thread: ui. Owns its plane.
#include "widgets/ToolTips.h"

#include "planes/Hub.h"
#include "planes/PlugMaster.h"

namespace VELMOR {

ToolTips::ToolTips(VELMOR::Hub* hub, const std::string& name) : Hub(hub) {
  LayoutManager::LayoutRect* parent =
      hub != nullptr && hub->Master != nullptr ? hub->Master->Plane.Layout.get() : nullptr;
  Plane.Construct(hub, name, -1, nullptr, nullptr, parent, false);
  Plane.DrawStyle = false;
  Plane.Cached = false;
  Plane.AlwaysRedraw = true;
  Plane.IgnoreMouse = true;
  Style.BorderOn = true;
  // Resting: a tiny rectangle keeps the plane on screen, so that its frame
  // callback runs, without repainting the editor every frame.
  Plane.Layout->SetRect(IRECT(-1.f, -1.f, 1.f, 1.f), true);
}

}  // namespace VELMOR
