// Small helpers the widgets share: the master plane's size unit and content
// rectangle with a fallback for a hub without one, and the rounded-corner
// clip through a mask layer. The inclusive hit test InsideInclusive comes
// with planes/RectHelpers.h.
// Thread: ui (reads the hub's master plane). Owns nothing.
#pragma once

#include "foundation/IRECT.h"
#include "foundation/VelmorColor.h"
#include "graphics/IGfxLayer.h"
#include "graphics/IGraphicsTypes.h"
#include "planes/RectHelpers.h"

namespace ikit::igfx {
class IGfx;
class IControl;
}  // namespace ikit::igfx

namespace VELMOR {

class Hub;

// The master plane's size unit times the factor; without a master plane the
// unit of a content rectangle as large as the editor.
float SizeUnitOf(const Hub* hub, float factor = 1.f);
// The master plane's content rectangle; without one the editor's rectangle.
ikit::igfx::IRECT ContentRectOf(const Hub* hub);

// The colour at the end of its link chain as a pattern: a gradient re-aimed
// at the colour's own angle over the square around r (over r itself with
// `overRect`), a solid colour unchanged.
ikit::igfx::IPattern OrientedColor(VelmorColor& color, const ikit::igfx::IRECT& r, bool overRect = false);

// Paints `content` (a finished layer over `bounds`) cut to a rounded
// rectangle of the radius: the mask is an opaque rounded rectangle painted
// over the content with a destination-in blend, and the result is painted
// unblended. Nothing without content.
void PaintRoundedClip(ikit::igfx::IGfx& g, ikit::igfx::ILayerPtr& content, const ikit::igfx::IRECT& bounds,
                      float radius);
// The same with a mask of its own rectangle `shape` inside the bounds.
void PaintRoundedClip(ikit::igfx::IGfx& g, ikit::igfx::ILayerPtr& content, const ikit::igfx::IRECT& bounds,
                      const ikit::igfx::IRECT& shape, float radius);

}  // namespace VELMOR
