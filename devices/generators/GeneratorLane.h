// What the generator cores share: one automation lane as a render reads it
// (a constant, or a table with one value per signal sample whose last value
// holds past its end) and the stop test a render asks after every sample.
// Thread: any (plain views; the render worker builds and reads them).
// Owns nothing: `table` points into the lane copy it was made from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>

#include "render/RenderStop.h"

namespace VELMOR {

// True when the render must end now. An empty test never stops.
inline bool RenderStopped(const RenderStop& stop) { return stop(); }

struct GeneratorLane {
  bool useValue = true;  // false: follow the table
  double value = 0.0;    // the constant, in the lane's units
  std::span<const double> table;

  static GeneratorLane Fixed(double constant) noexcept { return {true, constant, {}}; }
  static GeneratorLane Table(std::span<const double> heights) noexcept { return {false, 0.0, heights}; }

  // Constant mode, or a curve without a table: nothing outside a table is
  // ever read.
  bool Constant() const noexcept { return useValue || table.empty(); }
  // The table at sample j, clamped into the table; only when not Constant().
  double Height(long long j) const noexcept {
    const long long last = static_cast<long long>(table.size()) - 1;
    return table[static_cast<size_t>(std::clamp(j, 0LL, last))];
  }
};

}  // namespace VELMOR
