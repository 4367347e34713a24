// Paths of the 2D kit: contours of move, line, quadratic, cubic and close
// verbs with a fill type. Arcs are stored as cubic segments.
// Thread: any (a value; not shared). Owns its verb and point arrays.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/kit/KitGeometry.h"

namespace kit {

enum class PathVerb { Move, Line, Quad, Cubic, Close };
enum class FillType { Winding, EvenOdd };
// How AddPath joins the appended path: Append starts a new contour, Extend
// connects its first point to an open current contour with a line.
enum class AddPathMode { Append, Extend };

class Path {
 public:
  Path& MoveTo(float x, float y);
  Path& LineTo(float x, float y);
  Path& QuadTo(float cx, float cy, float x, float y);
  Path& CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
  Path& Close();
  // Arc over the oval: angles in degrees, 0 at 3 o'clock, positive sweeps
  // clockwise (y down). Starts a new contour when forceMoveTo is set or the
  // path has no open contour, otherwise joins the arc start with a line.
  Path& ArcTo(const Rect& oval, float startDeg, float sweepDeg, bool forceMoveTo);
  // A closed clockwise circle as a new contour, starting at 3 o'clock.
  Path& AddCircle(float cx, float cy, float r);
  Path& AddRect(const Rect& r);
  // Appends `src` mapped by `m`.
  Path& AddPath(const Path& src, const Matrix& m, AddPathMode mode = AddPathMode::Append);
  void Transform(const Matrix& m);
  Path Transformed(const Matrix& m) const;
  void Reset();

  void SetFillType(FillType t) { mFillType = t; }
  FillType GetFillType() const { return mFillType; }
  // Marker for paths rebuilt for every draw; carried only as a hint.
  void SetIsVolatile(bool v) { mVolatile = v; }
  bool IsVolatile() const { return mVolatile; }

  bool IsEmpty() const { return mVerbs.empty(); }
  size_t CountVerbs() const { return mVerbs.size(); }
  size_t CountPoints() const { return mPoints.size(); }
  const std::vector<PathVerb>& Verbs() const { return mVerbs; }
  const std::vector<Point>& Points() const { return mPoints; }
  // Number of Move verbs (contours).
  int CountContours() const;
  // Bounds of all points (control points included); empty rect for no points.
  Rect Bounds() const;
  // True when the last contour is open (a segment may be appended).
  bool HasOpenContour() const;
  bool GetLastPoint(Point* p) const;

 private:
  void EnsureMove();
  std::vector<PathVerb> mVerbs;
  std::vector<Point> mPoints;
  FillType mFillType = FillType::Winding;
  bool mVolatile = false;
  Point mLastMove;
};

}  // namespace kit
