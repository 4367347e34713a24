// One point of a Bezier point chain: position, the handle of the segment that
// starts here, editing flags, the owner's labels and numbers, the corner
// radius and the cache of the rounded corner.
// Thread: any (plain value type); a point held by a chain belongs to the
// chain's thread (ui), copies handed to renders belong to the render.
// Owns: its vectors; `ownerptr` is observed (the owner's object for the point,
// which the owner finds again under its own class).
#pragma once

#include <complex>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace VELMOR {

// What a chain's owner keeps for one point (a band filter for an EQ's
// points); the owner reaches it under its own class.
struct PointOwner {
  virtual ~PointOwner() = default;
};

// A point of the plane of a curve: real part x, imaginary part y.
using CurveVec = std::complex<double>;

// Every component of a corner cache that was never computed.
inline constexpr double kCornerUnset = std::numeric_limits<double>::lowest();

struct BezierSplinePoint
{
  BezierSplinePoint() = default;
  BezierSplinePoint(double x, double y, double handleX, double handleY, bool fixedX, bool fixedY,
                    bool canDelete)
    : xperc(x), yperc(y), bxp(handleX), byp(handleY), fixedx(fixedX), fixedy(fixedY), deleteable(canDelete)
  {
  }

  double xperc = 0.0;  // 0 = start, 1 = end of the curve's span
  double yperc = 0.0;  // value 0 to 1
  // Handle of the segment to the next point: x as a fraction of the segment's
  // width, y as a fraction of its height measured down from the higher end.
  double bxp = 0.0;
  double byp = 0.0;
  bool fixedx = false;  // dragging may not change x
  bool fixedy = false;  // dragging and the vertical shift may not change y
  // Rounded-corner cache: points at distance r and r - 0.001 from this point
  // on the incoming and outgoing segments.
  CurveVec cornerin{kCornerUnset, kCornerUnset};
  CurveVec cornerin2{kCornerUnset, kCornerUnset};
  CurveVec cornerout{kCornerUnset, kCornerUnset};
  CurveVec cornerout2{kCornerUnset, kCornerUnset};
  bool linked = true;  // the cache was computed with a neighbour on both sides
  bool deleteable = false;
  std::vector<std::string> tags;  // owner labels; compared, never saved
  std::vector<double> dblattri;   // owner numbers; saved with the point
  double smooth = 0.0;            // corner radius in unit coordinates; 0 = sharp
  PointOwner* ownerptr = nullptr;  // the owner's object for the point; compared by identity, never copied
  bool temp = false;              // insert preview: never saved, copied for renders or deleted
};

using SplinePointList = std::vector<std::shared_ptr<BezierSplinePoint>>;

} // namespace VELMOR
