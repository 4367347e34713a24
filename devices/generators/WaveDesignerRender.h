// The wave designer's signal core: one drawn cycle (a curve table, values
// 0..1 for -1..+1) stretched over a window of the designer chain's signal
// and repeated before and after it, so the whole buffer is a periodic wave.
// Thread: render (on the designer chain's worker, from a snapshot taken on ui).
// Owns nothing; writes the caller's channels.
#pragma once

#include <span>
#include <vector>

#include "devices/generators/GeneratorLane.h"

namespace VELMOR {

// `count` values of the whole curve table (x from 0 to 1) stretched
// linearly: c[0] is the table's first value, c[count - 1] its last. Empty
// for a count below 1 or an empty table.
std::vector<double> StretchCycle(std::span<const double> table, int count);

// The designed wave's value at offset o from the cycle's start, as the
// periodic extension of the cycle c (period count - 1, so that a closed
// cycle holds its boundary value once a period): c[0] at 0, c[1..] after
// it, the cycle's values before c[count - 1] running backwards before it.
// `cycle` holds at least 2 values.
double DesignedValueAt(const std::vector<double>& cycle, long long offset) noexcept;

// Writes n + tail samples of both channels (fewer when a channel is
// shorter): 2v - 1 of the periodic wave whose cycle covers samples
// trunc(n * windowStart) .. trunc(n * windowEnd) - 1, held at its last
// value past the extended buffer. A window of fewer than 2 samples, or an
// empty table, writes nothing (the channels keep their silence). False when
// the stop test ended the render.
bool RenderDesignedWave(std::span<const double> curveTable, int n, int tail, double windowStart, double windowEnd,
                        std::span<double> left, std::span<double> right, const RenderStop& stop);

}  // namespace VELMOR
