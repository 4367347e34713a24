// The wave designer's signal core. Thread: render (see WaveDesignerRender.h).
#include "devices/generators/WaveDesignerRender.h"

#include <algorithm>
#include <cmath>

namespace VELMOR {

// Turns a drawn curve into a periodic stereo wave. RenderDesignedWave changes the window fractions
// into whole sample bounds, StretchCycle resamples the table once to that length, and
// DesignedValueAt then reads the cycle at each sample's distance from the window's start. Both
// channels get the same value.
std::vector<double> StretchCycle(std::span<const double> table, int count) {
  std::vector<double> cycle;
  if (count < 1 || table.empty()) return cycle;
  const size_t size = table.size();
  cycle.resize(static_cast<size_t>(count));
  if (count == 1) {
    cycle[0] = table[0];
    return cycle;
  }
  // Both ends count: 5 table values stretched to 3 give a step of 4 / 2 = 2 and read indices 0, 2
  // and 4.
  const double step = static_cast<double>(size - 1) / static_cast<double>(count - 1);
  for (int i = 0; i < count; ++i) {
    const double f = static_cast<double>(i) * step;
    const size_t k = static_cast<size_t>(f);
    const double t = f - static_cast<double>(k);
    cycle[static_cast<size_t>(i)] = k + 1 < size ? t * table[k + 1] + (1.0 - t) * table[k] : table[size - 1];
  }
  return cycle;
}

double DesignedValueAt(const std::vector<double>& cycle, long long offset) noexcept {
  const long long period = static_cast<long long>(cycle.size()) - 1;
  if (offset == 0) return cycle[0];
  // With 5 values the period is 4: offsets 1 to 4 read c[1] to c[4] and offset 5 reads c[1] again,
  // so c[0] is read only at offset 0 on this side.
  if (offset > 0) return cycle[static_cast<size_t>((offset - 1) % period + 1)];
  // The second remainder lifts a negative one into range: with period 4, offset -1 reads c[3] and
  // -4 reads c[0].
  return cycle[static_cast<size_t>((offset % period + period) % period)];
}

bool RenderDesignedWave(std::span<const double> curveTable, int n, int tail, double windowStart, double windowEnd,
                        std::span<double> left, std::span<double> right, const RenderStop& stop) {
  const long long signal = std::max(n, 0);
  const long long start = static_cast<long long>(static_cast<double>(signal) * windowStart);
  const long long end = static_cast<long long>(static_cast<double>(signal) * windowEnd);
  const long long count = end - start;
  if (count < 2 || curveTable.empty() || start < 0) return true;
  const std::vector<double> cycle = StretchCycle(curveTable, static_cast<int>(count));
  if (RenderStopped(stop)) return false;

  // The extended buffer holds start values before the cycle and end after it.
  const long long last = start + count + end - 1;
  const long long total = std::min({signal + std::max(tail, 0), static_cast<long long>(left.size()),
                                    static_cast<long long>(right.size())});
  for (long long i = 0; i < total; ++i) {
    const double v = DesignedValueAt(cycle, std::min(i, last) - start);
    left[static_cast<size_t>(i)] = 2.0 * v - 1.0;
    right[static_cast<size_t>(i)] = 2.0 * v - 1.0;
  }
  // The stop test is not asked inside the loop, so a false here comes with the channels already
  // written.
  return !RenderStopped(stop);
}

}  // namespace VELMOR
