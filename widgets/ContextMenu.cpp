// The context menu's construction.
// Thread: ui. Owns its plane.
#include "widgets/ContextMenu.h"

#include "planes/Hub.h"
#include "planes/PlugMaster.h"

namespace VELMOR {

ContextMenu::ContextMenu(VELMOR::Hub* hub, const std::string& name) : Hub(hub) {
  LayoutManager::LayoutRect* parent =
      hub != nullptr && hub->Master != nullptr ? hub->Master->Plane.Layout.get() : nullptr;
  Plane.Construct(hub, name, -1, nullptr, nullptr, parent, false);
  Plane.DrawStyle = false;
  Plane.Cached = false;
  Plane.AlwaysRedraw = true;
  Plane.Hide(true);
}

}  // namespace VELMOR
