// The context menu's construction.
// Thread: ui. Owns its plane.
#include "widgets/ContextMenu.h"

#include "widgets/OverlayPlane.h"

namespace VELMOR {

ContextMenu::ContextMenu(VELMOR::Hub* hub, const std::string& name) : Hub(hub) {
  ConstructOverlayPlane(Plane, hub, name);
  Plane.Hide(true);
}

}  // namespace VELMOR
