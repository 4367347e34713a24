// A curve table kept from render to render. Every render copies the curves'
// points anew, and most renders follow an edit of something else: a table
// asked for with the same length and points of the same shape (the x, y,
// handle and corner radius of each, bit for bit) is the table made last
// time, so it is copied from the kept one instead of evaluated again.
// Thread: render (the worker that owns the device's processing part).
// Owns its key and its copy of the last table.
#pragma once

#include <vector>

#include "render/SplinePoint.h"

namespace VELMOR {

class CurveTableMemo {
 public:
  // `out` = BezierEvaluation::GetBezierData(out, n, points): evaluated when
  // n or the points' shape differ from the last call, else the kept table.
  void Fill(std::vector<double>& out, int n, SplinePointList& points);

 private:
  std::vector<double> mKey;  // n, then x, y, handle x and y, radius per point
  std::vector<double> mTable;
  bool mValid = false;
};

}  // namespace VELMOR
