// The pitch curve of the tracked fundamental: from its half cycles to a
// curve whose integral (the phase an oscillator following it accumulates)
// matches the cycles that the zero crossings counted, and the hold of the
// pitch once the kick's level has decayed.
// Thread: any (pure). Owns nothing.
#pragma once

#include <vector>

#include "samples/SampleAnalysis.h"

namespace VELMOR::SampleAnalysis {

// One knot per half-cycle boundary (n half cycles, n + 1 knots): the mean of
// the neighbouring frequencies, corrected segment by segment between turning
// points, each knot staying within the frequencies of its neighbours. At
// least two half cycles.
TimePoints PitchFromHalfCycles(const std::vector<HalfCycle>& halfCycles);

// Holds the pitch after the last point whose envelope level is above
// 10^(tailDb / 20), up to endTime, and drops the half cycles that start after
// it. Nothing changes when the level never exceeds it, or only near the end.
void HoldTail(TimePoints& pitch, std::vector<HalfCycle>& halfCycles, const TimePoints& envelope, double tailDb,
              double endTime, double rate);

}  // namespace VELMOR::SampleAnalysis
