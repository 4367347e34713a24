// VELMOR::Plane::Graphics (PlaneGraphics): the one framework control behind
// an attached plane. It turns every control event into the plane's handler,
// drops the events of a disabled plane and two kinds of stray input (a drag
// right after a wheel step, a wheel turn with a button held or during text
// entry), hands dropped files and unclaimed keys to the hub, and owns the
// storage of the plane's cached drawing.
// Thread: ui. Created by Plane::Attach, deleted by the graphics context when
// the plane is removed or the editor closes. Owns its layer stack; the plane
// is observed (its Control is cleared by the destructor).
#pragma once

#include <memory>

#include "graphics/IControl.h"
#include "planes/PlaneLayers.h"

namespace VELMOR {

class Plane;

class PlaneGraphics : public ikit::igfx::IControl {
 public:
  // Takes the plane's hidden, ignore-mouse, double-click and hit-test flags;
  // with parameter -1 the control takes the plane's Value, otherwise the
  // plane takes the control's.
  PlaneGraphics(Plane* plane, const IRECT& r, int paramIdx);
  ~PlaneGraphics() override;

  void OnMouseDown(float x, float y, const ikit::igfx::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const ikit::igfx::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dx, float dy, const ikit::igfx::IMouseMod& mod) override;
  void OnMouseDoubleClick(float x, float y, const ikit::igfx::IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const ikit::igfx::IMouseMod& mod, float d) override;
  bool OnKeyDown(float x, float y, const ikit::igfx::IKeyPress& key) override;
  void OnMouseOver(float x, float y, const ikit::igfx::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnDrop(const char* text) override;
  void OnDropList(const std::vector<const char*>& paths) override;
  void OnRescale() override;
  void OnResize() override;
  void Draw(ikit::igfx::IGfx& g) override;
  bool IsDirty() override;

  // Marks the control for redraw when it belongs to a graphics context.
  void MarkDirtyIfAttached();

  Plane* Owner;
  std::shared_ptr<LayerStack> Stack;
  CachedLayer Cache;
  bool WheelMark = false;  // a wheel event arrived since the last drag event
};

}  // namespace VELMOR
