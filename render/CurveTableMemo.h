// A curve table kept from render to render. Every render copies the curves'
// points anew, and most renders follow an edit of something else: a table
// asked for with the same length and points of the same shape (the x, y,
// handle and corner radius of each, bit for bit) is the table made last
// time, which its owner's vector still holds, so it is left as it is
// instead of evaluated again. The memo keeps only what the table was made
// from, never a second copy of it.
// Thread: render (the worker that owns the device's processing part).
// Owns its key; the table is its owner's.
#pragma once

#include <cstdint>
#include <vector>

#include "render/SplinePoint.h"

namespace VELMOR {

class CurveTableMemo {
 public:
  // `out` = BezierEvaluation::GetBezierData(out, n, points): evaluated when
  // n or the points' shape differ from the last call, or when `out` is not
  // the table that call filled (another vector, or resized since), else left
  // as it is. Nothing else may write the table between calls.
  void Fill(std::vector<double>& out, int n, SplinePointList& points);
  // Forgets the kept table (its owner freed it).
  void Forget() { mValid = false; }
  // Counts the tables evaluated: a reader that keeps results made from the
  // table (the filter's sections) compares it to know the table unchanged.
  uint64_t Fills() const { return mFills; }

 private:
  std::vector<double> mKey;  // n, then x, y, handle x and y, radius per point
  const double* mData = nullptr;
  size_t mSize = 0;
  bool mValid = false;
  uint64_t mFills = 0;
};

}  // namespace VELMOR
