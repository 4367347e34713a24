// The envelope's signal core: the incoming signal times a level curve over
// the kick's length (its last value holding through the tail), with the
// tail faded out to silence.
// Thread: render. Owns nothing; reads the table and the inputs it is given.
#pragma once

#include <span>

#include "devices/generators/GeneratorLane.h"

namespace VELMOR {

// out = curve x in x fade for the first n + tail samples (fewer when a buffer
// is shorter); in and out may be the same buffers. `curve` holds the curve's
// n values. A signal of no samples, or no curve table, passes the input
// through unchanged. False when the stop test ended the render.
bool ApplyEnvelope(std::span<const double> curve, int signalLength, int tailLength, std::span<const double> inLeft,
                   std::span<const double> inRight, std::span<double> outLeft, std::span<double> outRight,
                   const RenderStop& stop);

}  // namespace VELMOR
