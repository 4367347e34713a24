// ColorManager::ColorNodePlane: one row of the base list. It shows a base
// colour by name: the gradient over a checkerboard with its stops as
// markers, the angle field, the debug-red toggle "TC", the connector that
// arms a link and the copy and paste buttons "C" and "P". Presses pick,
// drag, add (double click) and remove (double click) stops, open the colour
// selector on a clicked stop, and a drag on a free spot moves the editor.
// The node finds its base colour by name at every event, so a node whose
// record is gone only draws its background.
//
// Gestures on the node (the first area that holds the press acts):
//   angle field  press/drag/release go to the angle Variable
//   "TC"         the base colour's own debug red on or off
//   connector    a pending link from this base colour
//   "C" / "P"    copy / paste the gradient as a single colour
//   elsewhere    picks the nearest stop within 0.3 x swatch height
//                (horizontal distance only); none: moves the editor
//   double click removes the first stop within reach (never the last one),
//                or adds a white stop in the swatch (at most 16)
//   release      a click on a stop without a drag opens the colour selector
// Thread: ui. Owns its angle field; the manager is observed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "colors/ColorManager.h"

namespace VELMOR {

class ColorManager::ColorNodePlane : public Plane {
 public:
  struct SubRects {
    ikit::igfx::IRECT Inner, Title, AngleField, DebugToggle, NameArea, Swatch, Connector, CopyButton, PasteButton;
  };

  ColorNodePlane(VELMOR::Hub* hub, ColorManager* manager, const std::string& baseName);
  void SetupRemotes();
  static SubRects GetSubRects(const ikit::igfx::IRECT& r);
  BaseColor* FindBaseColor() const;

  // The steps behind the callbacks.
  void DrawNode(ikit::igfx::IGfx& g, ikit::igfx::IControl* control, const ikit::igfx::IRECT& r);
  void Press(ikit::igfx::IControl* control, const ikit::igfx::IRECT& r, float x, float y,
             const ikit::igfx::IMouseMod& mod);
  void DoubleClick(const ikit::igfx::IRECT& r, float x, float y);
  void Drag(ikit::igfx::IControl* control, const ikit::igfx::IRECT& r, float x, float y, float dx, float dy,
            const ikit::igfx::IMouseMod& mod);
  void Release(ikit::igfx::IControl* control, const ikit::igfx::IRECT& r, float x, float y,
               const ikit::igfx::IMouseMod& mod);
  // The base colour's own debug red on or off.
  void ToggleDebugRed(BaseColor& base);

  ColorManager* Manager = nullptr;
  bool Moving = false;
  std::string BaseName;
  Variable AngleVar;  // "V_Angle_" + base name
  double AngleValue = 90.0;
  bool AngleActive = false;
  int32_t DraggedStop = -1;
  bool StopDragActive = false;
};

// Draws the "C" and "P" buttons of a node.
void DrawNodeButton(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, const std::string& label,
                    const ikit::igfx::IColor& fill);

// Stops sorted by offset and pulled 0.001 apart where they meet (at most 1;
// while dragging never below 0).
void RepairStopOrder(std::vector<ikit::igfx::IColorStop>& stops, bool dragging);

}  // namespace VELMOR
