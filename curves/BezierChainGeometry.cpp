// The curve editor's pixel geometry, shared by drawing and hit testing:
// node, handle and segment rectangles, side grips and the drag factor, the
// segment under the pointer and the smallest node distance.
// Thread: ui.
#include "curves/BezierChain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/CurveClosestPair.h"
#include "planes/RectHelpers.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IRECT;

namespace {

// Maps points from curve units to pixels and builds each rectangle on the one before it: the node
// rectangle feeds the grips, and the segment box feeds the bend handle. Grip hits and the drag
// factor both go through GetGripRect, so they agree on where a grip lies for the same rectangle
// and gap. Segment lookup runs the other way, from pixels to curve units, and names a segment by
// the point that starts it. The BezierChain methods here are const except UpdateGripDragFactor,
// which writes DragFactor.
IRECT SquareAt(double cx, double cy, double side)
{
  const double h = side / 2.0;
  return IRECT(static_cast<float>(cx - h), static_cast<float>(cy - h), static_cast<float>(cx + h),
               static_cast<float>(cy + h));
}

bool Within(double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); }

} // namespace

IRECT BezierChain::GetPointRect(const SplinePoint* p) const
{
  const double r = NodeRadius();
  // A null point gives a full-sized node rectangle at the origin, with no crowding applied.
  if (p == nullptr) return IRECT(0.f, 0.f, static_cast<float>(2.0 * r), static_cast<float>(2.0 * r));
  const double c = ShrinkCrowdedNodes ? CrowdingFactor(p) : 1.0;
  return SquareAt(XPercToPixel(p->xperc), YPercToPixel(p->yperc), 2.0 * r * c);
}

// Ramps linearly on the pixel distance d to the nearest other point. With r = 10 the divisor is
// 29: d = 40 gives 1.0, d = 32.75 gives 0.75, and d = 25.5 or less stays at the floor of 0.5.
// Points hidden by HideEndPoints still count as neighbours.
double BezierChain::CrowdingFactor(const SplinePoint* p) const
{
  if (p == nullptr) return 1.0;
  const double r = NodeRadius();
  const double px = XPercToPixel(p->xperc), py = YPercToPixel(p->yperc);
  // A lone point leaves d at this maximum, which clamps to a factor of 1.
  double d = std::numeric_limits<double>::max();
  for (const auto& other : Points) {
    if (other.get() == p) continue;
    d = std::min(d, std::hypot(XPercToPixel(other->xperc) - px, YPercToPixel(other->yperc) - py));
  }
  // Without this check a zero radius would divide by zero, since the divisor is 2.9 times r.
  if (r <= 0.0) return 1.0;
  return std::clamp((d - 1.1 * r) / (4.0 * r - 1.1 * r), 0.5, 1.0);
}

// The box spans p and its successor in Points. The last point, or one that IndexOf does not find,
// has no successor and gives a box of zero size at its own position.
IRECT BezierChain::GetSegmentBox(const SplinePoint* p) const
{
  if (p == nullptr) return IRECT();
  const float x = XPercToPixel(p->xperc), y = YPercToPixel(p->yperc);
  const int i = IndexOf(p);
  if (i < 0 || static_cast<size_t>(i) + 1 >= Points.size()) return IRECT(x, y, x, y);
  const SplinePoint& next = *Points[static_cast<size_t>(i) + 1];
  const float nx = XPercToPixel(next.xperc), ny = YPercToPixel(next.yperc);
  return IRECT(std::min(x, nx), std::min(y, ny), std::max(x, nx), std::max(y, ny));
}

IRECT BezierChain::GetHandleRect(const SplinePoint* p) const
{
  if (p == nullptr) return IRECT();
  const IRECT box = GetSegmentBox(p);
  // bxp and byp are fractions from the box's left and top edges, not from p, so the result does
  // not depend on which of the two points is higher. A box with L = 100 and W = 40 and bxp = 0.25
  // puts the handle at x = 110.
  const double hx = box.L + static_cast<double>(box.W()) * p->bxp;
  const double hy = box.T + static_cast<double>(box.H()) * p->byp;
  return SquareAt(hx, hy, 0.8 * NodeRadius());
}

// Sides run clockwise: 0 top, 1 right, 2 bottom, 3 left. Both arrays below follow this order
// because side indexes them directly.
IRECT BezierChain::GetGripRect(const IRECT& rect, int side, int gap) const
{
  if (side < 0 || side > 3) return NoRect();
  const IRECT plane = ViewRect();
  const double w = rect.W(), h = rect.H();
  const double cx = rect.MW(), cy = rect.MH();
  // For an uncrowded node of side 2r this is min(1.2r, r) = r. A node shrunk to side r gets 0.6r,
  // so its grips shrink with it.
  const double length = std::min(0.6 * std::min(w, h), static_cast<double>(NodeRadius()));
  const double room = static_cast<int>(SizeUnit(GripSpaceFactor));
  // A gap other than kDefaultGripGap is taken as pixels, unchanged.
  const double g = gap == kDefaultGripGap ? static_cast<int>(NodeSize * SizeUnit(GripGapFactor)) : gap;
  const double half = length / 2.0;

  // Outside: from the gap away from the side up to the room, not past the plane.
  const double topT = std::min(std::max(rect.T - room, static_cast<double>(plane.T)), rect.T - g);
  // The outer max keeps the strip from turning inside out when the plane ends before the gap does.
  // With rect.B = 95, plane.B = 100, g = 8 and room = 20, the inner min gives 100 and the max
  // gives 103, a strip of zero height.
  const double bottomB = std::max(std::min(rect.B + room, static_cast<double>(plane.B)), rect.B + g);
  const double rightR = std::max(std::min(rect.R + room, static_cast<double>(plane.R)), rect.R + g);
  const double leftL = std::min(std::max(rect.L - room, static_cast<double>(plane.L)), rect.L - g);
  const IRECT outside[4] = {
    IRECT(static_cast<float>(cx - half), static_cast<float>(topT), static_cast<float>(cx + half), static_cast<float>(rect.T - g)),
    IRECT(static_cast<float>(rect.R + g), static_cast<float>(cy - half), static_cast<float>(rightR), static_cast<float>(cy + half)),
    IRECT(static_cast<float>(cx - half), static_cast<float>(rect.B + g), static_cast<float>(cx + half), static_cast<float>(bottomB)),
    IRECT(static_cast<float>(leftL), static_cast<float>(cy - half), static_cast<float>(rect.L - g), static_cast<float>(cy + half)),
  };
  // Inside: from twice the gap inside the side toward the centre, at most
  // half the room deep and never past the centre.
  const double depth = room / 2.0;
  // With rect.T = 0, cy = 50, g = 4 and room = 20 the strip runs from 8 to 18. If twice the gap
  // already passes the centre, start and end coincide and the strip has no thickness.
  const double inTop0 = rect.T + 2.0 * g, inTop1 = std::max(inTop0, std::min(inTop0 + depth, cy));
  const double inBottom1 = rect.B - 2.0 * g, inBottom0 = std::min(inBottom1, std::max(inBottom1 - depth, cy));
  const double inLeft0 = rect.L + 2.0 * g, inLeft1 = std::max(inLeft0, std::min(inLeft0 + depth, cx));
  const double inRight1 = rect.R - 2.0 * g, inRight0 = std::min(inRight1, std::max(inRight1 - depth, cx));
  const IRECT inside[4] = {
    IRECT(static_cast<float>(cx - half), static_cast<float>(inTop0), static_cast<float>(cx + half), static_cast<float>(inTop1)),
    IRECT(static_cast<float>(inRight0), static_cast<float>(cy - half), static_cast<float>(inRight1), static_cast<float>(cy + half)),
    IRECT(static_cast<float>(cx - half), static_cast<float>(inBottom0), static_cast<float>(cx + half), static_cast<float>(inBottom1)),
    IRECT(static_cast<float>(inLeft0), static_cast<float>(cy - half), static_cast<float>(inLeft1), static_cast<float>(cy + half)),
  };
  const auto thickness = [](const IRECT& r, bool vertical) { return vertical ? r.H() : r.W(); };
  const bool vertical = side == 0 || side == 2;
  const int a = vertical ? 0 : 1, b = vertical ? 2 : 3;
  // Opposite sides are decided as a pair, so they sit both outside or both inside. With room = 20,
  // outside strips of 6 and 8 against 10 inside move in; strips of 6 and 12 stay outside because
  // one of them still has room.
  const bool cramped = thickness(outside[a], vertical) < room / 2.0 && thickness(outside[b], vertical) < room / 2.0;
  const bool insideRoomier = thickness(inside[a], vertical) > thickness(outside[a], vertical) &&
                             thickness(inside[b], vertical) > thickness(outside[b], vertical);
  return cramped && insideRoomier ? inside[side] : outside[side];
}

// Tests the sides in order, so the lowest side number wins where strips overlap; -1 means no grip.
int BezierChain::HitTestGrips(const IRECT& rect, float px, float py, int gap) const
{
  for (int side = 0; side < 4; ++side) {
    if (InsideInclusive(GetGripRect(rect, side, gap), px, py)) return side;
  }
  return -1;
}

// Drawing, grip hits and the drag factor all take the frame from here. It is only as current as
// SelectionRect, which has to be updated after points move.
IRECT BezierChain::SelectionFrame() const
{
  const float grow = 2.1f * NodeRadius();
  return SubRectBySize(SelectionRect, grow, grow, 0.5, 0.5);
}

// Finds the grip under the pointer again and turns the position along its longer dimension into a
// factor from 0 to 1. With no target, or with the pointer on none of the grips, the factor is 1.
void BezierChain::UpdateGripDragFactor(float px, float py)
{
  IRECT rect;
  if (Hovered != nullptr) rect = GetPointRect(Hovered);
  else if (Selection.size() >= 2) rect = SelectionFrame();
  else {
    DragFactor = 1.f;
    return;
  }
  for (int side = 0; side < 4; ++side) {
    const IRECT grip = GetGripRect(rect, side, kDefaultGripGap);
    if (!InsideInclusive(grip, px, py)) continue;
    const bool alongX = grip.W() >= grip.H();
    const double length = alongX ? grip.W() : grip.H();
    double f = length > 0.0 ? (alongX ? px - grip.L : py - grip.T) / length : 0.5;
    // Flipping right and bottom makes the factor grow toward the rectangle's centre on all four
    // sides when a grip is longer outward than across. On a right grip with L = 110 and W = 40, a
    // pointer at 120 gives 0.25, flipped to 0.75.
    if (side == 1 || side == 2) f = 1.0 - f;
    DragFactor = static_cast<float>(std::clamp(f, 0.0, 1.0));
    return;
  }
  DragFactor = 1.f;
}

BezierChain::SplinePoint* BezierChain::FindSegmentNear(float px, float py, float radius) const
{
  // Steps from a temporary point back to the one before it. At index 0 this gives -1, which
  // callers treat as no segment.
  const auto stepOffTemp = [this](int i) { return i >= 0 && Points[static_cast<size_t>(i)]->temp ? i - 1 : i; };
  const double x = PixelToXPerc(px);
  // A radius of exactly -1 selects a different test: the pointer must lie in the segment's box,
  // however far it is from the curve.
  if (radius == -1.f) {
    const int i = stepOffTemp(FindSegment(x, HideEndPoints, &Points));
    if (i < 0) return nullptr;
    SplinePoint* p = Points[static_cast<size_t>(i)].get();
    return InsideInclusive(GetSegmentBox(p), px, py) ? p : nullptr;
  }
  const double y = PixelToYPerc(py);
  const int i = stepOffTemp(HitTestSegment(x, y, HideEndPoints));
  if (i < 0) return nullptr;
  const double cy = YPercToPixel(GetValueAt(x, &Points, SmoothingAllowed));
  if (std::abs(py - cy) <= radius) return Points[static_cast<size_t>(i)].get();
  const size_t k = static_cast<size_t>(i);
  if (k + 1 < Points.size()) {
    const SplinePoint& a = *Points[k];
    const SplinePoint& b = *Points[k + 1];
    // The test above compares heights at a single x, which cannot cover a vertical segment. Here a
    // pointer within 0.001 of its x and between its two ends counts as a hit, whatever the radius.
    const bool vertical = std::abs(a.xperc - b.xperc) < 0.001;
    if (vertical && std::abs(x - (a.xperc + b.xperc) / 2.0) <= 0.001 && Within(y, a.yperc, b.yperc)) {
      return Points[k].get();
    }
  }
  return nullptr;
}

int BezierChain::HitTestSegment(double x, double y, bool skipEnds) const
{
  const int n = static_cast<int>(Points.size());
  // Skipping the ends needs four points: n = 4 leaves only segment 1, between points 1 and 2,
  // while n = 3 leaves none.
  if (n < 2 || (skipEnds && n < 4)) return -1;
  const int first = skipEnds ? 1 : 0;
  const int last = skipEnds ? n - 3 : n - 2;  // segment i joins points i and i + 1

  // Half a node radius, taken into curve units on each axis at the plane.
  const IRECT plane = ViewRect();
  const double band = NodeRadius() / 2.0;
  const double spanY = (static_cast<double>(plane.H()) * std::abs(ViewMaxY - ViewMinY));
  const double wy = spanY > 0.0 ? band / spanY : 0.0;
  // Measured at the segment's own x, so the width stays right where a pixel is worth a different
  // amount of x, as on a log scale.
  const auto wxAt = [&](double xm) {
    const float p = XPercToPixel(xm);
    return std::abs(PixelToXPerc(p + static_cast<float>(band)) - PixelToXPerc(p));
  };

  // Vertical segments get a whole pass of their own first, so one wins over a flat neighbour at
  // their shared corner regardless of list order.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = first; i <= last; ++i) {
      const SplinePoint& a = *Points[static_cast<size_t>(i)];
      const SplinePoint& b = *Points[static_cast<size_t>(i) + 1];
      if (pass == 0 && std::abs(a.xperc - b.xperc) < 1e-6) {
        const double mid = (a.xperc + b.xperc) / 2.0, wx = wxAt(mid);
        if (Within(x, mid - wx / 2.0, mid + wx / 2.0) && Within(y, a.yperc, b.yperc)) return i;
      } else if (pass == 1 && std::abs(a.yperc - b.yperc) < 1e-6) {
        const double mid = (a.yperc + b.yperc) / 2.0;
        if (Within(y, mid - wy / 2.0, mid + wy / 2.0) && Within(x, a.xperc, b.xperc)) return i;
      }
    }
  }
  // The fallback goes by x alone; y no longer matters.
  return FindSegment(x, skipEnds, &Points);
}

double BezierChain::MinNodeDistance() const
{
  std::vector<PlanePoint> positions;
  positions.reserve(Points.size());
  for (size_t i = 0; i < Points.size(); ++i) {
    // Hidden end points are left out, unlike in CrowdingFactor.
    if (HideEndPoints && (i == 0 || i + 1 == Points.size())) continue;
    positions.push_back({XPercToPixel(Points[i]->xperc), YPercToPixel(Points[i]->yperc)});
  }
  return ClosestPairDistance(std::move(positions));
}

} // namespace VELMOR
