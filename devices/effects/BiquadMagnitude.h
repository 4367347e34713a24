// The linear magnitude of a normalised second-order section (leading
// denominator coefficient 1) at a frequency: the one formula the crossover
// editor, the filter's display and the tests share.
// Thread: any (pure). Owns nothing.
#pragma once

namespace VELMOR {

// |H| at `hz` for rate `sampleRate`: w = 2 pi f / fs,
// |b0 + b1 e^-jw + b2 e^-2jw| / |1 + a1 e^-jw + a2 e^-2jw|.
double BiquadMagnitude(double b0, double b1, double b2, double a1, double a2, double hz, double sampleRate) noexcept;

}  // namespace VELMOR
