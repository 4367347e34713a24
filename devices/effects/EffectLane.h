// One automation lane as the effect kernels read it: a constant in the
// lane's units, or a curve table of heights 0..1 mapped onto [low, high].
// Past the end of the table its last height holds (the render tail reads
// the curve's end). The device fills one from its lane state before it
// calls a kernel; the table is observed, never copied.
// Thread: any (a plain view; the render worker builds and reads it).
// Owns nothing: `table` points into the lane state it was made from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace VELMOR {

struct EffectLane {
  double value = 0.0;                          // the constant, in the lane's units
  const std::vector<double>* table = nullptr;  // curve heights, one per sample
  bool useValue = true;                        // false: follow the table
  double low = 0.0;                            // the lane's value at height 0
  double high = 1.0;                           // the lane's value at height 1
  // Nonzero: changes whenever the table's heights may have (a kernel that
  // keeps results made from the table compares it instead of the heights);
  // 0: unknown.
  uint64_t tableVersion = 0;

  static EffectLane Fixed(double constant) {
    EffectLane lane;
    lane.value = constant;
    return lane;
  }
  static EffectLane Curve(const std::vector<double>* heights, double low, double high, double constant = 0.0) {
    EffectLane lane;
    lane.value = constant;
    lane.table = heights;
    lane.useValue = false;
    lane.low = low;
    lane.high = high;
    return lane;
  }

  // Constant mode, or a curve without a table (a signal of no samples):
  // either way nothing outside a table is ever read.
  bool Constant() const noexcept { return useValue || table == nullptr || table->empty(); }
  // Curve height at sample i; only for a lane that is not Constant().
  double Height(size_t i) const noexcept { return (*table)[std::min(i, table->size() - 1)]; }
  // The lane's value at sample i in its units.
  double At(size_t i) const noexcept { return Constant() ? value : low + Height(i) * (high - low); }
};

}  // namespace VELMOR
