// The multiband's signal core: second-order Butterworth low- and high-pass
// sections run forwards and then backwards over a whole buffer (zero phase,
// the section's squared magnitude: -6 dB at the cut-off), and the split of a
// signal into a low, a mid and a high band whose sum is the input.
// Thread: any (plain values and pure functions; the render worker splits,
// the band editor asks magnitudes on ui). Owns nothing.
#pragma once

#include <vector>

namespace VELMOR {

// b0, b1, b2, a1, a2 and the two states of a transposed direct form II.
struct ButterworthSection {
  double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
  double z1 = 0.0, z2 = 0.0;

  // A section at cut-off f (Hz) for rate fs. The cut-off is held within
  // 0 .. 0.49 fs: at or above half the rate the section would be unstable.
  static ButterworthSection Design(double cutoffHz, double sampleRate, bool lowPass) noexcept;
  // Linear magnitude at f (Hz) for rate fs, one pass.
  double Magnitude(double hz, double sampleRate) const noexcept;
};

// The highest cut-off a section is designed at, as a share of the rate.
constexpr double kHighestCutoffShare = 0.49;

// Filters the buffer in place forwards, then backwards, from zero states;
// nothing is added before or after it.
void FilterForwardBackward(std::vector<double>& buffer, ButterworthSection section);

// Band `band` (0 low, 1 mid, 2 high) of `input` into `output` (resized to the
// input's length), crossovers ordered as min/max of the two given. Any other
// band index copies the input.
void SplitBand(const std::vector<double>& input, int band, double crossoverA, double crossoverB,
               double sampleRate, std::vector<double>& output);

}  // namespace VELMOR
