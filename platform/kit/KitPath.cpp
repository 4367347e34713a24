// Path building of the 2D kit, including arc-to-cubic conversion.
// Thread: any. Owns nothing beyond the path values.
#include "platform/kit/KitPath.h"

#include <algorithm>
#include <cmath>

namespace kit {

// Gives every contour its own Move, which CountContours counts on.
void Path::EnsureMove() {
  // A segment after Close (or on an empty path) starts at the last move point.
  if (mVerbs.empty() || mVerbs.back() == PathVerb::Close) MoveTo(mLastMove.x, mLastMove.y);
}

// Each verb owns a fixed number of points: one for Move and Line, two for Quad, three for Cubic,
// none for Close. Code reading the two arrays together must step by these.
Path& Path::MoveTo(float x, float y) {
  mVerbs.push_back(PathVerb::Move);
  mPoints.push_back({x, y});
  mLastMove = {x, y};
  return *this;
}
Path& Path::LineTo(float x, float y) {
  EnsureMove();
  mVerbs.push_back(PathVerb::Line);
  mPoints.push_back({x, y});
  return *this;
}
Path& Path::QuadTo(float cx, float cy, float x, float y) {
  EnsureMove();
  mVerbs.push_back(PathVerb::Quad);
  mPoints.push_back({cx, cy});
  mPoints.push_back({x, y});
  return *this;
}
Path& Path::CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  EnsureMove();
  mVerbs.push_back(PathVerb::Cubic);
  mPoints.push_back({c1x, c1y});
  mPoints.push_back({c2x, c2y});
  mPoints.push_back({x, y});
  return *this;
}
Path& Path::Close() {
  // Closing an empty or already closed path adds nothing, so two Close verbs never stand in a row.
  if (!mVerbs.empty() && mVerbs.back() != PathVerb::Close) mVerbs.push_back(PathVerb::Close);
  return *this;
}

// A lone Move already counts as open.
bool Path::HasOpenContour() const { return !mVerbs.empty() && mVerbs.back() != PathVerb::Close; }

bool Path::GetLastPoint(Point* p) const {
  if (mPoints.empty()) return false;
  // After Close this is still the last stored point, not the contour's start.
  if (p) *p = mPoints.back();
  return true;
}

Path& Path::ArcTo(const Rect& oval, float startDeg, float sweepDeg, bool forceMoveTo) {
  const double cx = (oval.left + oval.right) * 0.5, cy = (oval.top + oval.bottom) * 0.5;
  const double rx = oval.Width() * 0.5, ry = oval.Height() * 0.5;
  const double a0 = startDeg * M_PI / 180.0;
  const double sweep = sweepDeg * M_PI / 180.0;
  const float sx = float(cx + rx * std::cos(a0)), sy = float(cy + ry * std::sin(a0));
  if (forceMoveTo || !HasOpenContour()) MoveTo(sx, sy);
  else LineTo(sx, sy);
  if (sweep == 0) return *this;
  // Each cubic spans at most 90 degrees to stay close to the ellipse: 100 degrees gives 2 pieces,
  // 360 gives 4. The 1e-9 keeps rounding from adding a piece at exact multiples.
  const int segments = std::max(1, int(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
  const double step = sweep / segments;
  // Control point distance along the tangent for a unit circle, about 0.5523 for a quarter. A
  // negative sweep makes it negative, which turns the tangents round.
  const double k = 4.0 / 3.0 * std::tan(step / 4.0);
  double a = a0;
  for (int i = 0; i < segments; ++i) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // From angle 0, a unit quarter has the control points (1, 0.5523) and (0.5523, 1) and ends at
    // (0, 1).
    CubicTo(float(cx + rx * (ca - k * sa)), float(cy + ry * (sa + k * ca)),
            float(cx + rx * (cb + k * sb)), float(cy + ry * (sb - k * cb)),
            float(cx + rx * cb), float(cy + ry * sb));
    a = b;
  }
  return *this;
}

Path& Path::AddCircle(float cx, float cy, float r) {
  ArcTo(Rect::MakeLTRB(cx - r, cy - r, cx + r, cy + r), 0, 360, true);
  return Close();
}

Path& Path::AddRect(const Rect& r) {
  MoveTo(r.left, r.top);
  LineTo(r.right, r.top);
  LineTo(r.right, r.bottom);
  // Close draws the fourth side, back to the top left.
  LineTo(r.left, r.bottom);
  return Close();
}

Path& Path::AddPath(const Path& src, const Matrix& m, AddPathMode mode) {
  bool first = true;
  size_t pi = 0;
  for (PathVerb v : src.mVerbs) {
    switch (v) {
      case PathVerb::Move: {
        const Point p = m.Map(src.mPoints[pi++]);
        // Only the first Move of src can become a line; its later contours stay separate. The line
        // leaves mLastMove alone, so a following Close returns to the start of the contour that
        // was extended.
        if (first && mode == AddPathMode::Extend && HasOpenContour()) LineTo(p.x, p.y);
        else MoveTo(p.x, p.y);
        break;
      }
      case PathVerb::Line: {
        const Point p = m.Map(src.mPoints[pi++]);
        LineTo(p.x, p.y);
        break;
      }
      case PathVerb::Quad: {
        const Point c = m.Map(src.mPoints[pi]), p = m.Map(src.mPoints[pi + 1]);
        pi += 2;
        QuadTo(c.x, c.y, p.x, p.y);
        break;
      }
      case PathVerb::Cubic: {
        const Point c1 = m.Map(src.mPoints[pi]), c2 = m.Map(src.mPoints[pi + 1]), p = m.Map(src.mPoints[pi + 2]);
        pi += 3;
        CubicTo(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
        break;
      }
      case PathVerb::Close:
        Close();
        break;
    }
    first = false;
  }
  return *this;
}

void Path::Transform(const Matrix& m) {
  for (Point& p : mPoints) p = m.Map(p);
  // The restart point must move along, or a segment added after Close would begin at the unmapped
  // position.
  mLastMove = m.Map(mLastMove);
}

Path Path::Transformed(const Matrix& m) const {
  Path p = *this;
  p.Transform(m);
  return p;
}

void Path::Reset() {
  mVerbs.clear();
  mPoints.clear();
  // The fill type and the volatile mark survive a reset.
  mLastMove = {};
}

int Path::CountContours() const {
  return int(std::count(mVerbs.begin(), mVerbs.end(), PathVerb::Move));
}

Rect Path::Bounds() const {
  if (mPoints.empty()) return {};
  // Seeded with the first point, so the origin is not drawn into the bounds of a path far from it.
  Rect r{mPoints[0].x, mPoints[0].y, mPoints[0].x, mPoints[0].y};
  for (const Point& p : mPoints) {
    r.left = std::min(r.left, p.x); r.right = std::max(r.right, p.x);
    r.top = std::min(r.top, p.y); r.bottom = std::max(r.bottom, p.y);
  }
  return r;
}

}  // namespace kit
