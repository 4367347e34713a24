// ColorManager::ResizeHandle: the thin strips on the inner edges of the two
// node lists. Dragging one sets its list's share of the editor's width (each
// share between 0.1 and 0.8 minus the other) and lays the editor out again.
// Thread: ui. Owns nothing; the manager is observed.
#pragma once

#include "colors/ColorManager.h"

namespace VELMOR {

class ColorManager::ResizeHandle : public Plane {
 public:
  // "ResizeBase" for the base list's handle, else "ResizeOut".
  ResizeHandle(VELMOR::Hub* hub, ColorManager* manager, bool baseHandle);
  void SetupRemotes();
  // The share the pointer's x gives (before the layout runs).
  void DragTo(float x);

  ColorManager* Manager = nullptr;
  bool BaseHandle = true;
  bool DraggingHandle = false;
};

}  // namespace VELMOR
