// The one loop that builds a table of plane rows.
// Thread: ui.
#include "planes/PlaneRows.h"

namespace VELMOR {

void BuildPlanes(Hub* hub, std::span<const PlaneRow> rows) {
  for (const PlaneRow& row : rows) {
    // The flag is inverted here: kOwnPlace set passes false for useLayoutManager.
    row.plane.Construct(hub, row.key, row.rect, row.style, row.parent, (row.flags & PlaneRow::kOwnPlace) == 0);
    Plane& p = row.plane.Get();
    // Flags and callbacks follow Construct, so they act on a plane already built. A flag that is
    // not set leaves what Construct chose.
    if ((row.flags & PlaneRow::kNoStyle) != 0) p.DrawStyle = false;
    if ((row.flags & PlaneRow::kIgnoreMouse) != 0) p.SetIgnoreMouse(true);
    if ((row.flags & PlaneRow::kDoubleAsClick) != 0) p.SetDblAsSingleClick(true);
    if (row.toolTip != nullptr) p.SetToolTip(row.toolTip);
    // Appending keeps the callbacks that the plane's own Construct may have added.
    if (row.draw) Plane::Append(p.RemoteDrawFuncs, row.draw);
    if (row.press) Plane::Append(p.RemoteMouseDownFuncs, row.press);
    if (row.click) Plane::Append(p.RemoteMouseUpFuncs, row.click);
    if ((row.flags & PlaneRow::kHidden) != 0) p.Hide(true);
  }
}

// The returned callback owns the step and drops the mouse arguments. The step must not be empty,
// since calling an empty std::function throws.
PlaneMouseFunc RunStep(std::function<void()> step) {
  return [step = std::move(step)](ikit::igfx::IControl*, Plane*, const IRECT&, float, float,
                                  const ikit::igfx::IMouseMod&) { step(); };
}

PlaneGfxFunc DrawWith(std::function<void(ikit::igfx::IGfx&, const IRECT&)> draw) {
  return [draw = std::move(draw)](ikit::igfx::IGfx* g, ikit::igfx::IControl*, Plane*, const IRECT& r) {
    if (g != nullptr) draw(*g, r);
  };
}

}  // namespace VELMOR
