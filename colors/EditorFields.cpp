// Fields drawn and driven by the planes of the colour editor.
// Thread: ui. Owns nothing.
#include "colors/EditorFields.h"

#include "graphics/IGfx.h"

namespace VELMOR {

using ikit::igfx::IRECT;

// Sets up number fields and runs their draw and mouse callback lists for a plane that hosts them.
// A field is set up once, then DrawField or PressField gives it its rectangle before DragField and
// ReleaseField continue the gesture. The hit test treats an all-zero rectangle as empty and leaves
// out the right and bottom edges, so adjoining fields do not both claim a point.
bool FieldContains(const IRECT& r, float x, float y) {
  const bool empty = r.L == 0.f && r.T == 0.f && r.R == 0.f && r.B == 0.f;
  return !empty && x >= r.L && x < r.R && y >= r.T && y < r.B;
}

void SetupPercentField(Variable& field, Hub* hub, const std::string& name, const std::string& label, double* value,
                       std::function<void()> changed) {
  SetupNumberField(field, hub, name, label, -100.0, 100.0, 0.0, value, std::move(changed));
}

// Binds the field to the caller's number by pointer, so `value` must outlive the field's use.
// `changed` is also called during a drag, so it should be cheap enough to run repeatedly.
void SetupNumberField(Variable& field, Hub* hub, const std::string& name, const std::string& label, double min,
                      double max, double def, double* value, std::function<void()> changed) {
  field.Changer.SetRange(min, max, def, 0, 200, nullptr, nullptr);
  field.Construct(hub, name, -1, nullptr, nullptr, nullptr, false);
  field.Changer.Kind = VarChanger::Double;
  field.Changer.BoundDouble = value;
  field.UnitText = label;
  field.UnitAfterValue = false;
  field.Changer.NotifyWhileDragging = true;
  field.Changer.OnChange = std::move(changed);
}

void FillRectPath(ikit::igfx::IGfx& g, const IRECT& r, const ikit::igfx::IPattern& pattern) {
  // Drops any path left over from earlier drawing, which would otherwise be filled as well.
  g.PathClear();
  g.AddRectToPath(r);
  g.PathFill(pattern);
}

void DrawField(Variable& field, ikit::igfx::IGfx* g, ikit::igfx::IControl* control, const IRECT& r) {
  field.Layout->SetRect(r, true);
  field.RunList(field.RemoteDrawFuncs, field.StopRemoteDrawFuncs, "CallRemoteDrawFuncs", g, control,
                static_cast<Plane*>(&field), r);
}

void PressField(Variable& field, ikit::igfx::IControl* control, const IRECT& r, float x, float y,
                const ikit::igfx::IMouseMod& mod, ikit::igfx::IControl* entryOwner) {
  field.Layout->SetRect(r, true);
  // A null owner keeps the one set before.
  if (entryOwner != nullptr) field.EntryOwner = entryOwner;
  field.RunList(field.RemoteMouseDownFuncs, field.StopRemoteMouseDownFuncs, "CallRemoteMouseDownFuncs", control,
                static_cast<Plane*>(&field), r, x, y, mod);
}

// Does not set the layout, so the field keeps the rectangle it was given when last drawn or
// pressed.
void DragField(Variable& field, ikit::igfx::IControl* control, const IRECT& r, float x, float y, float dx, float dy,
               const ikit::igfx::IMouseMod& mod) {
  field.RunList(field.RemoteMouseDragFuncs, field.StopRemoteMouseDragFuncs, "CallRemoteMouseDragFuncs", control,
                static_cast<Plane*>(&field), r, x, y, dx, dy, mod);
}

void ReleaseField(Variable& field, ikit::igfx::IControl* control, const IRECT& r, float x, float y,
                  const ikit::igfx::IMouseMod& mod) {
  field.RunList(field.RemoteMouseUpFuncs, field.StopRemoteMouseUpFuncs, "CallRemoteMouseUpFuncs", control,
                static_cast<Plane*>(&field), r, x, y, mod);
}

}  // namespace VELMOR
