// Drawing helpers of the toolkit: drawing rotated about a pivot, bitmaps and
// SVG icons fitted into a rectangle, triangles and rounded paths.
// Thread: ui (inside a paint). Owns nothing; layers it begins are released
// before it returns.
#pragma once

#include <functional>

#include "graphics/IGraphicsTypes.h"

namespace ikit::igfx {
class IGfx;
struct ISVG;
}  // namespace ikit::igfx

namespace VELMOR {

using ikit::igfx::IBitmap;
using ikit::igfx::IBlend;
using ikit::igfx::IGfx;
using ikit::igfx::IPattern;
using ikit::igfx::IRECT;

using RectDrawFunction = std::function<void(IGfx&, const IRECT&)>;

// Runs the function with the transform rotated by the angle in degrees (a
// negative angle gets 360 added) about the pivot at fractions of r.
void DrawRotated(IGfx& g, const IRECT& r, const RectDrawFunction& draw, float angle, float pivotX = 0.5f,
                 float pivotY = 0.5f);
// Stretch: the bitmap fills r. Otherwise r becomes the bitmap's size fitted
// into it at the fractions, scaled by `scale` about its centre, and the
// bitmap is drawn there. An invalid bitmap draws nothing.
void DrawBitmapFitted(IGfx& g, IRECT& r, const IBitmap& bitmap, const IBlend* blend, float scale, float ax,
                      float ay, bool stretch);
// The SVG drawn four times larger into a layer, fitted at the fractions and
// scaled about the centre, then painted back into r with the blend; r
// becomes the rectangle the SVG covers. Nothing without a valid SVG.
void DrawSVGFitted(IGfx& g, IRECT& r, const ikit::igfx::ISVG* svg, const IBlend* blend, float scale, float ax,
                   float ay);
// The closed triangle through three points given as fractions of r, stroked
// in opaque white.
void DrawTriangleOutlineInRect(IGfx& g, const IRECT& r, const IBlend* blend, float thickness, float x1, float y1,
                               float x2, float y2, float x3, float y3);
// A triangle with its apex at the top centre of r and its base on the bottom
// edge, rotated by the angle about r's centre; stroked when the width is
// above 0, filled otherwise. The last argument is not used.
void DrawTriangleInRectV2(IGfx& g, const IRECT& r, const IPattern& pattern, const IBlend* blend, float angle,
                          float strokeWidth, float unused = 0.f);
// Builds (does not draw) the closed path of r with four corner radii.
void PathRoundedRect(IGfx& g, const IRECT& r, float rTL, float rTR, float rBL, float rBR);

}  // namespace VELMOR
