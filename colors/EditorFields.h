// Small editable fields that a plane of the colour editor draws inside its
// own rectangle and hands its presses, drags and releases to: Variables that
// are never attached as controls. Shared by the output nodes and the global
// controls, whose two fields are alike apart from names and labels, and the
// colour selector's rows. Also the path fill that the swatches and the hue
// bar share.
// Thread: ui. Owns nothing; the Variable and its value belong to the plane.
#pragma once

#include <functional>
#include <string>

#include "graphics/IGraphicsTypes.h"
#include "planes/Variable.h"

namespace VELMOR {

// Contains the point: not the empty rectangle, left <= x < right, top <= y < bottom.
bool FieldContains(const ikit::igfx::IRECT& r, float x, float y);

// A number field from min to max (default def), no decimals, resolution
// 200, bound to value, the label before the value, the change callback run
// after every drag step too.
void SetupNumberField(Variable& field, Hub* hub, const std::string& name, const std::string& label, double min,
                      double max, double def, double* value, std::function<void()> changed);
// A percentage field: a number field from -100 to 100, default 0.
void SetupPercentField(Variable& field, Hub* hub, const std::string& name, const std::string& label, double* value,
                       std::function<void()> changed);

// Fills the rectangle with the pattern through a four-corner path.
void FillRectPath(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, const ikit::igfx::IPattern& pattern);

// The field's own callbacks with the given rectangle.
void DrawField(Variable& field, ikit::igfx::IGfx* g, ikit::igfx::IControl* control, const ikit::igfx::IRECT& r);
// The press sets the field's rectangle; a click opens its text entry over
// the entry owner's control (the drawing plane's own when it has one).
void PressField(Variable& field, ikit::igfx::IControl* control, const ikit::igfx::IRECT& r, float x, float y,
                const ikit::igfx::IMouseMod& mod, ikit::igfx::IControl* entryOwner);
void DragField(Variable& field, ikit::igfx::IControl* control, const ikit::igfx::IRECT& r, float x, float y, float dx,
               float dy, const ikit::igfx::IMouseMod& mod);
void ReleaseField(Variable& field, ikit::igfx::IControl* control, const ikit::igfx::IRECT& r, float x, float y,
                  const ikit::igfx::IMouseMod& mod);

}  // namespace VELMOR
