// The global saturation and brightness fields of the colour editor.
// Thread: ui. Owns its fields.
#include "colors/GlobalControls.h"

#include "colors/EditorFields.h"

namespace VELMOR {

using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

// Shows two percentage fields side by side and feeds their edits into the manager's global values.
// Each draw copies the manager's values into the doubles bound to the fields; each edit runs a
// callback that writes the double back, evaluates the outputs again and redraws. A press picks a
// field by position and sets its flag, and the drags and the release then follow the flags, not
// the position.
ColorManager::GlobalControlsPlane::GlobalControlsPlane(VELMOR::Hub* hub, ColorManager* manager) : Manager(manager) {
  ConstructIn(hub, "GlobalControlsPlane", nullptr);
  SetupPercentField(SaturationVar, hub, "V_GlobalSat", "G.Sat", &SaturationValue, [this] {
    if (Manager == nullptr) return;
    Manager->GlobalSaturation = static_cast<float>(SaturationValue);
    Manager->EvaluateOutputs();
    Redraw();
  });
  SetupPercentField(BrightnessVar, hub, "V_GlobalBri", "G.Bri", &BrightnessValue, [this] {
    if (Manager == nullptr) return;
    Manager->GlobalBrightness = static_cast<float>(BrightnessValue);
    Manager->EvaluateOutputs();
    Redraw();
  });
  SetupRemotes();
}

IRECT ColorManager::GlobalControlsPlane::SaturationField(const IRECT& r) {
  // A rectangle from 0 to 200 gives this field 0 to 90 and the brightness field 110 to 200, so a
  // press at 100 starts neither.
  return IRECT(r.L, r.T, r.L + 0.45f * (r.R - r.L), r.B);
}

IRECT ColorManager::GlobalControlsPlane::BrightnessField(const IRECT& r) {
  return IRECT(r.R - 0.45f * (r.R - r.L), r.T, r.R, r.B);
}

void ColorManager::GlobalControlsPlane::SetupRemotes() {
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl* c, Plane*, const IRECT& r) {
    if (Manager == nullptr) return;
    // Overwrites the doubles at every draw, so a value set elsewhere shows up here. An edit lasts
    // only because its callback has already stored it in the manager.
    SaturationValue = Manager->GlobalSaturation;
    BrightnessValue = Manager->GlobalBrightness;
    DrawField(SaturationVar, g, c, SaturationField(r));
    DrawField(BrightnessVar, g, c, BrightnessField(r));
  });
  Append(RemoteMouseDownFuncs, [this](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& mod) {
    if (Manager == nullptr) return;
    if (FieldContains(SaturationField(r), x, y)) {
      SaturationActive = true;
      PressField(SaturationVar, c, SaturationField(r), x, y, mod, c);
      Redraw();
    } else if (FieldContains(BrightnessField(r), x, y)) {
      BrightnessActive = true;
      PressField(BrightnessVar, c, BrightnessField(r), x, y, mod, c);
      Redraw();
    }
  });
  Append(RemoteMouseDragFuncs,
         [this](IControl* c, Plane*, const IRECT& r, float x, float y, float dx, float dy, const IMouseMod& mod) {
           // The pointer may leave the field during a drag: the flag set by the press decides
           // which field gets the movement.
           if (Manager == nullptr || (!SaturationActive && !BrightnessActive)) return;
           if (SaturationActive) DragField(SaturationVar, c, SaturationField(r), x, y, dx, dy, mod);
           if (BrightnessActive) DragField(BrightnessVar, c, BrightnessField(r), x, y, dx, dy, mod);
           Redraw();
         });
  Append(RemoteMouseUpFuncs, [this](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& mod) {
    // The fields are released before the flags are cleared, since the flags tell which field the
    // press started in.
    if (SaturationActive) ReleaseField(SaturationVar, c, SaturationField(r), x, y, mod);
    if (BrightnessActive) ReleaseField(BrightnessVar, c, BrightnessField(r), x, y, mod);
    SaturationActive = false;
    BrightnessActive = false;
  });
  Append(RemoteMouseDoubleFuncs, [](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {});
}

}  // namespace VELMOR
