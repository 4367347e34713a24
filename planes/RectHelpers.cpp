// Rectangle geometry: fitting, slicing, mapping, label and popup placement,
// zone hit test.
// Thread: any. Owns nothing.
#include "planes/RectHelpers.h"

#include <algorithm>
#include <cmath>

namespace VELMOR {
namespace {

// Works out new rectangles from given ones, keeping no state between calls. Edges are mostly
// computed in double and narrowed to float once, at the end. The fitting, square, fraction and
// size functions only choose a width and height and leave the position to one shared placement
// step. FindFreeRectAround searches a place for one label; PlaceLabelRects runs it anchor by
// anchor, feeding the labels already placed back in as obstacles.
IRECT Make(double l, double t, double r, double b) {
  return IRECT(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r), static_cast<float>(b));
}

double W(const IRECT& r) { return static_cast<double>(r.R) - r.L; }
double H(const IRECT& r) { return static_cast<double>(r.B) - r.T; }

// A w2 x h2 rectangle placed inside r at the fractions.
IRECT Place(const IRECT& r, double w2, double h2, double ax, double ay) {
  // The fraction shares out the free space: 40 wide in 0..100 at 0.5 gives left 30. A size larger
  // than r makes that space negative, so the result sticks out.
  const double l = r.L + (W(r) - w2) * ax;
  const double t = r.T + (H(r) - h2) * ay;
  return Make(l, t, l + w2, t + h2);
}

}  // namespace

IRECT ScaleRectAboutCentre(const IRECT& r, double f) { return ScaleRectAboutCentre(r, f, f); }

IRECT ScaleRectAboutCentre(const IRECT& r, double fx, double fy) {
  const double w = W(r), h = H(r);
  // Half the old width finds the centre, half the scaled width steps back from it: 10..30 at
  // factor 0.5 gives 20 - 5 = 15, so 15..25.
  const double l = r.L + w / 2 - fx * w / 2;
  const double t = r.T + h / 2 - fy * h / 2;
  return Make(l, t, l + fx * w, t + fy * h);
}

IRECT RoundRectOutward(const IRECT& r) {
  return IRECT(std::floor(r.L), std::floor(r.T), std::ceil(r.R), std::ceil(r.B));
}

IRECT FitRectInRect(const IRECT& bounds, const IRECT& shape, double ax, double ay) {
  // The shape's width and height are divisors here, so neither may be 0. A 50 x 50 shape in 200 x
  // 100 starts at factor 4, is 200 high and too tall, so factor 2 is taken.
  double k = W(bounds) / W(shape);
  if (H(shape) * k > H(bounds)) k = H(bounds) / H(shape);
  return Place(bounds, W(shape) * k, H(shape) * k, ax, ay);
}

IRECT SquareInRect(const IRECT& r, double ax, double ay) {
  const double side = std::min(W(r), H(r));
  return Place(r, side, side, ax, ay);
}

IRECT SubRectByIndex(const IRECT& r, bool vertical, int n, int i) {
  if (n < 1) return r;
  if (vertical) {
    // Edges are multiples of the step, not running sums, so a slice's bottom equals the next one's
    // top. The index is not checked: i outside 0..n-1 gives a slice outside r.
    const double step = H(r) / n;
    return Make(r.L, r.T + step * i, r.R, r.T + step * (i + 1));
  }
  const double step = W(r) / n;
  return Make(r.L + step * i, r.T, r.L + step * (i + 1), r.B);
}

IRECT SubRectByFraction(const IRECT& r, double wf, double hf, double ax, double ay) {
  return Place(r, W(r) * wf, H(r) * hf, ax, ay);
}

IRECT SubRectBySize(const IRECT& r, double dw, double dh, double ax, double ay) {
  // Negative changes shrink: width 100 with dw -20 at 0.5 gives 80, inset by 10 on each side.
  return Place(r, W(r) + dw, H(r) + dh, ax, ay);
}

IRECT KeepRectInside(const IRECT& bounds, const IRECT& r) {
  // One shift per axis goes to both of its edges, which keeps the size: 90..120 in bounds 0..100
  // gets -20 and becomes 70..100.
  double dx = 0, dy = 0;
  if (r.L < bounds.L) dx += static_cast<double>(bounds.L) - r.L;
  if (r.T < bounds.T) dy += static_cast<double>(bounds.T) - r.T;
  if (r.R > bounds.R) dx -= static_cast<double>(r.R) - bounds.R;
  if (r.B > bounds.B) dy -= static_cast<double>(r.B) - bounds.B;
  return Make(r.L + dx, r.T + dy, r.R + dx, r.B + dy);
}

IRECT MapRectBetween(const IRECT& from, const IRECT& to, const IRECT& r) {
  double fw = W(from), fh = H(from);
  if (fw == 0.0) fw = 0.000001;
  if (fh == 0.0) fh = 0.000001;
  const double tw = W(to), th = H(to);
  // Left and top are measured from the left and top of `from`, right and bottom from its right and
  // bottom, so mapping `from` itself gives exactly `to`. With 0..100 onto 200..400, 25..50 becomes
  // 250..300.
  return Make((r.L - static_cast<double>(from.L)) / fw * tw + to.L,
              (r.T - static_cast<double>(from.T)) / fh * th + to.T,
              (r.R - static_cast<double>(from.R)) / fw * tw + to.R,
              (r.B - static_cast<double>(from.B)) / fh * th + to.B);
}

bool RectsOverlap(const IRECT& a, const IRECT& b) {
  // Needed for equal rectangles without area, which the strict comparisons below would report as
  // apart.
  if (a == b) return true;
  return a.L < b.R && b.L < a.R && a.T < b.B && b.T < a.B;
}

IRECT FindFreeRectAround(const IRECT& anchor, const IRECT& label, const std::vector<IRECT>& avoid, float dirX,
                         float dirY, double startRadius, double margin, const LabelSearch& s, const IRECT& bounds) {
  const double lw = W(label), lh = H(label);
  const double cx = anchor.L + W(anchor) * 0.5, cy = anchor.T + H(anchor) * 0.5;
  // (dirX, dirY) is a point to aim at, not a vector, hence the subtraction of the centre.
  const double theta0 = std::atan2(dirY - cy, dirX - cx);
  // A step of 0 would divide by zero or never end the radius loop; the negated form also turns NaN
  // away.
  if (!(s.AngleStepDeg > 0.0) || !(s.RadiusStep > 0.0)) return IRECT();
  const int n = static_cast<int>(360.0 / s.AngleStepDeg);
  const double pi = 3.1415927f;
  std::vector<IRECT> grown;
  grown.reserve(avoid.size());
  // The obstacles are grown instead of the label, so the margin does not apply to the bounds.
  for (const IRECT& a : avoid) grown.push_back(Make(a.L - margin, a.T - margin, a.R + margin, a.B + margin));
  for (double r = startRadius; r <= s.MaxRadius; r += s.RadiusStep) {
    for (int i = 0; i < n; ++i) {
      const double sign = i % 2 == 0 ? 1.0 : -1.0;
      // With 15 degree steps, i = 0, 1, 2, 3, 4 gives offsets 0, -15, +15, -30, +30, so places
      // near the wanted direction win on each circle.
      const double theta = theta0 + sign * std::ceil(i / 2.0) * s.AngleStepDeg * pi / 180.0;
      const double x = std::cos(theta) * r + cx - lw * s.LabelAnchorX;
      const double y = std::sin(theta) * r + cy - lh * s.LabelAnchorY;
      const IRECT c = Make(x, y, x + lw, y + lh);
      if (c.L < bounds.L || c.T < bounds.T || c.R > bounds.R || c.B > bounds.B) continue;
      const bool clear = std::none_of(grown.begin(), grown.end(), [&](const IRECT& g) { return RectsOverlap(c, g); });
      if (clear) return c;
    }
  }
  return IRECT();
}

std::vector<IRECT> PlaceLabelRects(const IRECT& area, const IRECT& label, const std::vector<IRECT>& anchors,
                                   double startRadius, double margin, double dirFx, double dirFy,
                                   double labelFx, double labelFy, const std::vector<IRECT>& avoid) {
  std::vector<IRECT> placed;
  // The radius step is a tenth of the start radius, so start radii of 0.01 or less are refused;
  // they would make the search crawl.
  if (anchors.empty() || !(startRadius * 0.1 > 0.001)) return placed;
  LabelSearch s;
  s.AngleStepDeg = 15.0;
  s.RadiusStep = startRadius * 0.1;
  // The diagonal of the area is the furthest any point in it can lie from an anchor inside it.
  s.MaxRadius = std::sqrt(W(area) * W(area) + H(area) * H(area));
  s.LabelAnchorX = labelFx;
  s.LabelAnchorY = labelFy;
  const float dirX = static_cast<float>(area.L + W(area) * dirFx);
  const float dirY = static_cast<float>(area.T + H(area) * dirFy);
  for (const IRECT& anchor : anchors) {
    std::vector<IRECT> blocked = avoid;
    blocked.insert(blocked.end(), placed.begin(), placed.end());
    // All anchors block, including the label's own, so a label covers none of them. Earlier
    // anchors choose first.
    blocked.insert(blocked.end(), anchors.begin(), anchors.end());
    const IRECT found = FindFreeRectAround(anchor, label, blocked, dirX, dirY, startRadius, margin, s, area);
    // A failed search returns an all-zero rectangle, which this size test drops.
    if (found.W() > 0.f && found.H() > 0.f) placed.push_back(found);
  }
  return placed;
}

IRECT PlacePopupRect(const IRECT& bounds, const IRECT& anchor, const IRECT& popup, double margin) {
  const double pw = W(popup), ph = H(popup), pt = popup.T;
  auto inside = [&](const IRECT& c) { return c.L >= bounds.L && c.T >= bounds.T && c.R <= bounds.R && c.B <= bounds.B; };
  const IRECT right = Make(anchor.R + margin, pt, anchor.R + margin + pw, pt + ph);
  if (inside(right)) return right;
  const IRECT left = Make(anchor.L - margin - pw, pt, anchor.L - margin, pt + ph);
  if (inside(left)) return left;
  const double half = W(anchor) / 2;
  const double centre = anchor.L + half;
  // Last resort, over the anchor itself. For an anchor 0..400, a popup 100 wide and margin 10, the
  // middle is (190 + 390) / 2 = 290, giving 240..340.
  if (half >= pw) {
    const double rightMid = ((centre - margin) + (anchor.R - margin)) / 2;
    return Make(rightMid - pw / 2, pt, rightMid + pw / 2, pt + ph);
  }
  // The left half is no wider than the right one: it cannot take the popup either.
  return NoRect();
}

IRECT GetRectZone(const IRECT& r, float x, float y, double e, int* zone) {
  if (x < r.L || x > r.R || y < r.T || y > r.B) {
    if (zone) *zone = 0;
    return NoRect();
  }
  const double w = W(r), h = H(r);
  const double fx = (x - static_cast<double>(r.L)) / w, fy = (y - static_cast<double>(r.T)) / h;
  // Points exactly on an inner boundary belong to the middle column or row. In 100 x 100 with e =
  // 0.25, point (10, 50) has column 0 and row 1: zone 4, cell 0..25 by 25..75.
  const int col = fx < e ? 0 : (fx > 1 - e ? 2 : 1);
  const int row = fy < e ? 0 : (fy > 1 - e ? 2 : 1);
  const double ew = w * e, eh = h * e;
  const double xs[4] = {r.L, r.L + ew, r.R - ew, r.R};
  const double ys[4] = {r.T, r.T + eh, r.B - eh, r.B};
  int number = row * 3 + col + 1;
  IRECT cell = Make(xs[col], ys[row], xs[col + 1], ys[row + 1]);
  // In that example the core of the centre cell is 33.5..66.5 both ways. A point in it keeps zone
  // 5 and gets the core; one in the ring gets zone 10 and the whole centre cell.
  if (number == 5) {
    const IRECT core = ScaleRectAboutCentre(cell, 0.66);
    if (!InsideInclusive(core, x, y)) number = 10;
    else cell = core;
  }
  if (zone) *zone = number;
  return cell;
}

}  // namespace VELMOR
