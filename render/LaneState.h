// The render-side copy of one automation lane (LaneModel::State): its
// constant value and mode, its converters, a private copy of its curve
// points and the per-sample table the render worker evaluates from them.
// Thread: render reads it and writes its table during a render; ui fills it
// (DeviceDSP::SyncBaseState) while no render runs.
// Owns its copies; `lane` only points back at the lane it copies.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "render/CurveTableMemo.h"
#include "render/SplinePoint.h"

namespace VELMOR {

class LaneModel;

class LaneState {
 public:
  bool staticOnly = false;
  LaneModel* lane = nullptr;
  double value = 0.0;
  bool useValue = false;
  std::function<double(double)> fromDisplay;
  std::function<double(double)> toDisplay;
  SplinePointList points;     // deep copy of the lane's curve; the render's own
  std::vector<double> table;  // curve heights 0..1, one per sample of the signal
  CurveTableMemo tableMemo;   // the last table, kept while the curve is unchanged

  // Whether the worker renders a table for this lane before the device runs.
  bool NeedsTable() const { return !staticOnly && !useValue; }

  // Whether a stage reads the constant: in constant mode, and also when the
  // table is empty (a signal of no samples), so that nothing outside the
  // table is ever read.
  bool ReadsConstant() const { return useValue || table.empty(); }

  // Curve height at sample i; past the end of the table its last value holds.
  double Height(size_t i) const { return table[std::min(i, table.size() - 1)]; }
};

}  // namespace VELMOR
