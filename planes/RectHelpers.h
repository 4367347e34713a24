// Rectangle geometry of the toolkit: fitting, squares, slices, fractions,
// keeping inside, proportional mapping between rectangles, label and popup
// placement, inclusive hit tests and the 3 x 3 zone hit test. A placement at
// fractions (ax, ay) puts a w' x h' rectangle inside a w x h one at
// left = L + (w - w') * ax, top = T + (h - h') * ay. Arithmetic is done in
// double precision and each edge stored as a float.
// Thread: any (pure functions). Owns nothing.
#pragma once

#include <algorithm>
#include <limits>
#include <vector>

#include "foundation/IRECT.h"

namespace VELMOR {

using ikit::igfx::IRECT;

// The absence of a rectangle where an operation takes or gives an optional
// one: all four edges the lowest finite float.
constexpr IRECT NoRect() {
  constexpr float low = std::numeric_limits<float>::lowest();
  return IRECT(low, low, low, low);
}
constexpr bool IsNoRect(const IRECT& r) { return r == NoRect(); }

// r scaled by f about its centre (left := L + w/2 - f*w/2, and so on).
IRECT ScaleRectAboutCentre(const IRECT& r, double f);
// The same with a factor of its own for the width and for the height.
IRECT ScaleRectAboutCentre(const IRECT& r, double fx, double fy);
// Left and top rounded down, right and bottom rounded up to whole units.
IRECT RoundRectOutward(const IRECT& r);

// The shape's size scaled by the largest factor that fits the bounds (the
// width ratio, replaced by the height ratio when the scaled height would not
// fit), placed in the bounds at the fractions.
IRECT FitRectInRect(const IRECT& bounds, const IRECT& shape, double ax = 0.5, double ay = 0.5);
// The square of side min(w, h) placed at the fractions.
IRECT SquareInRect(const IRECT& r, double ax = 0.5, double ay = 0.5);
// Slice i of n equal slices, stacked top to bottom (vertical) or left to
// right. A count below 1 gives the whole rectangle.
IRECT SubRectByIndex(const IRECT& r, bool vertical, int n, int i);
// A (w * wf) x (h * hf) rectangle placed at the fractions.
IRECT SubRectByFraction(const IRECT& r, double wf, double hf, double ax, double ay);
// A (w + dw) x (h + dh) rectangle placed at the fractions.
IRECT SubRectBySize(const IRECT& r, double dw, double dh, double ax, double ay);
// r moved, never resized, to lie inside the bounds. All four tests compare
// the rectangle passed in, so one larger than the bounds gets both moves of
// an axis (they cancel).
IRECT KeepRectInside(const IRECT& bounds, const IRECT& r);
// r mapped proportionally from `from` onto `to`: each edge keeps its
// relative place. A from-width or -height of exactly 0 counts as 0.000001.
IRECT MapRectBetween(const IRECT& from, const IRECT& to, const IRECT& r);
// Equal rectangles, or a strict overlap (rectangles that only touch do not).
bool RectsOverlap(const IRECT& a, const IRECT& b);
// All four edges count as inside (IRECT::Contains leaves right and bottom out).
constexpr bool InsideInclusive(const IRECT& r, float x, float y) {
  return x >= r.L && x <= r.R && y >= r.T && y <= r.B;
}
// min(w, h).
inline float ShorterSide(const IRECT& r) { return std::min(r.W(), r.H()); }

// Search settings of FindFreeRectAround.
struct LabelSearch {
  double AngleStepDeg = 15.0;
  double RadiusStep = 1.0;
  double MaxRadius = 100.0;
  double LabelAnchorX = 0.5;  // which point of the label sits on the search circle
  double LabelAnchorY = 0.5;
};

// The first place for a label of `label`'s size on circles of growing radius
// around the anchor's centre, starting towards (dirX, dirY) and alternating
// around that direction, that lies inside the bounds and clear of every
// rectangle of `avoid` grown by the margin. The empty rectangle (all zero)
// when there is none.
IRECT FindFreeRectAround(const IRECT& anchor, const IRECT& label, const std::vector<IRECT>& avoid, float dirX,
                         float dirY, double startRadius, double margin, const LabelSearch& settings,
                         const IRECT& bounds);
// One label rectangle per anchor that found a place, in anchor order: anchors
// without a place get no entry, so the result may be shorter than the anchor
// list or empty; callers draw nothing for a missing label. The direction
// point and label anchor are fractions of the area and the label.
std::vector<IRECT> PlaceLabelRects(const IRECT& area, const IRECT& label, const std::vector<IRECT>& anchors,
                                   double startRadius, double margin, double dirFx, double dirFy,
                                   double labelFx, double labelFy, const std::vector<IRECT>& avoid);
// The popup (keeping its top and size) right of the anchor, else left of it,
// else inside its right half, else inside its left half; NoRect() when none
// fits.
IRECT PlacePopupRect(const IRECT& bounds, const IRECT& anchor, const IRECT& popup, double margin);
// The 3 x 3 zone of the point with edge fraction e: 1 to 9 in reading order
// with the zone's cell, 10 with the inner rectangle for a point in the centre
// cell's ring around its core, 0 with NoRect() outside. The number is
// written only when `zone` is given.
IRECT GetRectZone(const IRECT& r, float x, float y, double e, int* zone = nullptr);

}  // namespace VELMOR
