// VELMOR::ContextMenu: the editor's own pop-up menu, one per plug-in
// instance, drawn on its plane above the other planes (below the cursor
// animation and the tooltips). This is its least form: the plane, hidden
// while no menu is open; the menu records, opening and closing come with the
// widget itself.
// Thread: ui. Owns its plane.
#pragma once

#include <string>

#include "planes/Plane.h"

namespace VELMOR {

class Hub;

class ContextMenu {
 public:
  // The plane starts as a child of the master plane's rectangle with its
  // size, draws no style, is never cached, redraws every frame while shown,
  // and is hidden.
  ContextMenu(VELMOR::Hub* hub, const std::string& name);
  ContextMenu(const ContextMenu&) = delete;
  ContextMenu& operator=(const ContextMenu&) = delete;

  VELMOR::Hub* Hub = nullptr;
  VELMOR::Plane Plane;
  int PressedEntry = -1;
  bool KeepOpen = false;
};

}  // namespace VELMOR
