// Colours that follow the pitch of a frequency within a frequency range, and the eight-stop
// gradient of them across a rectangle. Thread: any (pure). Owns nothing.
#pragma once

#include "foundation/IColor.h"
#include "foundation/IPattern.h"
#include "foundation/IRECT.h"

namespace VELMOR {

// Hue from the note's place between low and high; less saturated around blue and fading
// towards white over the top quarter of the range.
ikit::igfx::IColor NoteColor(double frequency, double a4, double lowFrequency, double highFrequency);

// Eight NoteColor stops at offsets 0, 1/7 ... 1, from the left to the right of bounds at
// their vertical middle.
ikit::igfx::IPattern NoteColorGradient(const ikit::igfx::IRECT& bounds, double a4, double lowFrequency,
                                       double highFrequency);

} // namespace VELMOR
