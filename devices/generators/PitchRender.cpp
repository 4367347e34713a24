// The pitch device's signal core. Thread: render (see PitchRender.h).
#include "devices/generators/PitchRender.h"

#include "devices/effects/IdenticalChannels.h"
#include "devices/generators/TransposeByCurve.h"
#include "foundation/NumericHelpers.h"

namespace VELMOR {

// A negative length counts as zero. A static value takes precedence over the table, and a table of
// any other size gives an empty result instead of being stretched or cut: 900 values for 1000
// samples yield none.
std::vector<double> PitchTableOf(const GeneratorLane& lane, int signalLength) {
  const size_t n = signalLength > 0 ? static_cast<size_t>(signalLength) : 0;
  if (lane.useValue) return std::vector<double>(n, lane.value);
  if (lane.table.size() == n) return {lane.table.begin(), lane.table.end()};
  return {};
}

bool TransposeChannels(std::span<const double> pitchTable, const std::vector<double>& dryLeft,
                       const std::vector<double>& dryRight, std::vector<double>& left, std::vector<double>& right,
                       const RenderStop& stop) {
  if (RenderStopped(stop)) return false;
  // Both lengths are read first because left and right are overwritten below, and the silent and
  // dry paths must still return to them.
  const size_t lengthLeft = left.size();
  const size_t lengthRight = right.size();
  if (pitchTable.empty() || lengthLeft == 0 || lengthRight == 0) {
    left = dryLeft;
    right = dryRight;
    // A dry channel longer than its output is cut, a shorter one is padded with silence.
    left.resize(lengthLeft, 0.0);
    right.resize(lengthRight, 0.0);
    return true;
  }
  left = ResampleMonotone(dryLeft, static_cast<int>(2 * lengthLeft));
  right = ResampleMonotone(dryRight, static_cast<int>(2 * lengthRight));
  left.resize(2 * lengthLeft, 0.0);  // a dry channel of no samples gives silence
  right.resize(2 * lengthRight, 0.0);
  if (RenderStopped(stop)) return false;

  const std::vector<double> table(pitchTable.begin(), pitchTable.end());
  // The curve is doubled along with the audio so that entry and sample stay paired: 1000 positions
  // become 2000 for 2000 samples.
  const std::vector<double> doubled = ResampleMonotone(table, static_cast<int>(2 * table.size()));
  // A mono kick (both channels alike) is transposed once.
  const bool mono = IdenticalChannels(left, right);
  // The channels had to be compared before this line, since left no longer holds its untransposed
  // samples afterwards.
  left = TransposeByCurve(left, doubled, kPitchMinCents, kPitchMaxCents);
  right = mono ? left : TransposeByCurve(right, doubled, kPitchMinCents, kPitchMaxCents);
  if (RenderStopped(stop)) return false;

  left = ResampleMonotone(left, static_cast<int>(left.size() / 2));
  right = ResampleMonotone(right, static_cast<int>(right.size() / 2));
  return true;
}

}  // namespace VELMOR
