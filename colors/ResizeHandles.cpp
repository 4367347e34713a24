// The column resize handles of the colour editor.
// Thread: ui. Owns nothing beyond its flags.
#include "colors/ResizeHandles.h"

#include <algorithm>

#include "graphics/IGfx.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

// Draws a strip that lights up under the pointer and turns its drags into a new width share for
// one of the two lists. The press sets a flag, each drag step lets DragTo store the share in the
// manager and then has the editor laid out again, and the release clears the flag. BaseHandle
// decides which share is written and which one limits it.
ColorManager::ResizeHandle::ResizeHandle(VELMOR::Hub* hub, ColorManager* manager, bool baseHandle)
    : Manager(manager), BaseHandle(baseHandle) {
  ConstructIn(hub, baseHandle ? "ResizeBase" : "ResizeOut", nullptr);
  SetupRemotes();
}

void ColorManager::ResizeHandle::SetupRemotes() {
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT& r) {
    if (g == nullptr) return;
    // Stays lit during a drag even when the pointer is no longer over the strip.
    const bool lit = Hovered || DraggingHandle;
    g->FillRect(lit ? IColor(100, 255, 255, 255) : IColor(0, 0, 0, 0), r);
  });
  Append(RemoteMouseDownFuncs,
         [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { DraggingHandle = true; });
  Append(RemoteMouseDragFuncs, [this](IControl*, Plane*, const IRECT&, float x, float, float, float, const IMouseMod&) {
    if (!DraggingHandle || Manager == nullptr) return;
    DragTo(x);
    Manager->LayoutEditor();
  });
  Append(RemoteMouseUpFuncs,
         [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) { DraggingHandle = false; });
}

void ColorManager::ResizeHandle::DragTo(float x) {
  const IRECT e = Manager->EditorPlane.Rect();
  const float w = e.R - e.L;
  float& share = BaseHandle ? Manager->BaseListShare : Manager->OutputListShare;
  const float other = BaseHandle ? Manager->OutputListShare : Manager->BaseListShare;
  // Measured from the list's own outer edge. In an editor from x 100 to 1100, the pointer at 400
  // gives the base list 0.3 and the output list 0.7.
  const float f = BaseHandle ? (x - e.L) / w : (e.R - x) / w;
  const float a = 0.8f - other;
  // Ordering the two limits keeps std::clamp's rule that low must not exceed high. With the other
  // share at 0.25 the range is 0.1 to 0.55; at 0.75 it becomes 0.05 to 0.1.
  const double low = std::min(static_cast<double>(0.1f), static_cast<double>(a));
  const double high = std::max(static_cast<double>(0.1f), static_cast<double>(a));
  // A zero-width editor gives no share: the old one stays.
  if (f != f) return;
  share = static_cast<float>(std::clamp(static_cast<double>(f), low, high));
}

}  // namespace VELMOR
