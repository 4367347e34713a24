// A curve table kept from render to render. Every render copies the curves'
// points anew, and most renders follow an edit of something else: a table
// asked for with the same length and points of the same shape (the x, y,
// handle and corner radius of each, bit for bit) is the table made last
// time, which its owner's vector still holds, so it is left as it is
// instead of evaluated again. The memo keeps only what the table was made
// from (a CurveShapeKey), never a second copy of it; an owner that keeps
// only results made from a table (the oscillator's phases) keeps the key
// itself.
// Thread: render (the worker that owns the device's processing part).
// Owns its key; the table is its owner's.
#pragma once

#include <cstdint>
#include <vector>

#include "render/SplinePoint.h"

namespace VELMOR {

// What a curve table is made from: its length and the shape of each point.
class CurveShapeKey {
 public:
  // Takes the key of (n, points); true when it equals the one taken before.
  // An empty list, or one with a missing point, never equals anything.
  bool TakeSame(int n, const SplinePointList& points);
  void Forget() { mValid = false; }

 private:
  std::vector<double> mKey, mNext;  // n, then x, y, handle x and y, radius per point
  bool mValid = false;
};

class CurveTableMemo {
 public:
  // `out` = BezierEvaluation::GetBezierData(out, n, points): evaluated when
  // n or the points' shape differ from the last call, or when `out` is not
  // the table that call filled (another vector, or resized since), else left
  // as it is. Nothing else may write the table between calls.
  void Fill(std::vector<double>& out, int n, SplinePointList& points);
  // Forgets the kept table (its owner freed it).
  void Forget() { mKey.Forget(); }
  // Counts the tables evaluated: a reader that keeps results made from the
  // table compares it to know the table unchanged.
  uint64_t Fills() const { return mFills; }

 private:
  CurveShapeKey mKey;
  const double* mData = nullptr;
  size_t mSize = 0;
  uint64_t mFills = 0;
};

}  // namespace VELMOR
