// The pitch device's signal core: both channels resampled to twice their
// rate, each shifted along the pitch table (0 = -12, 0.5 = 0, 1 = +12
// semitones) by the pitch-curve transposer, and resampled back.
// Thread: render. Each call owns its buffers and shifters.
#pragma once

#include <span>
#include <vector>

#include "devices/generators/GeneratorLane.h"

namespace VELMOR {

inline constexpr double kPitchMinCents = -1200.0;
inline constexpr double kPitchMaxCents = 1200.0;

// The pitch table of a render: n copies of the static value, or the lane's
// table when it has n values (else empty: the caller renders the curve).
std::vector<double> PitchTableOf(const GeneratorLane& lane, int signalLength);

// left and right become the transposed dry channels, each as long as before
// (the lengths are taken from left and right). The stop test is asked before
// the upsampling, the transposition and the downsampling; false when it
// ended the render, with the channels as they were then. An empty pitch
// table, or channels of no samples, leave left and right as the dry ones.
bool TransposeChannels(std::span<const double> pitchTable, const std::vector<double>& dryLeft,
                       const std::vector<double>& dryRight, std::vector<double>& left, std::vector<double>& right,
                       const RenderStop& stop);

}  // namespace VELMOR
