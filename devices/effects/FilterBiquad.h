// The filter device's section: the second-order low-pass, high-pass,
// band-pass, notch, peaking and shelving designs of the audio EQ cookbook
// (shelf slope 1), and the keyboard axis on which the filter's frequency
// lane lives (positions 0..1 across the keys of a piano keyboard).
// Thread: any (plain values and pure functions). Owns nothing.
#pragma once

#include <span>

namespace VELMOR {

// The filter types, as the Type lane's value truncated to a whole number.
enum class FilterType : int { LowPass = 0, HighPass = 1, BandPass = 2, Notch = 3, Peak = 4, LowShelf = 5, HighShelf = 6 };
constexpr int kFilterTypeCount = 7;

struct FilterBiquad {
  // a0 keeps its unnormalised value; the other five are divided by it.
  double a0 = 1.0, a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;

  // Fills the coefficients for a type (held within 0..6), a frequency in Hz,
  // Q and a gain in dB (used by the peak and the shelves only; Q has no
  // effect on the shelves).
  void Design(double sampleRate, int type, double hz, double q, double gainDb) noexcept;
  // The same design from the cosine and sine of the section's angle.
  void DesignAtAngle(int type, double cosine, double sine, double q, double gainDb) noexcept;
  // The angle of a frequency in radians per sample: 2 pi hz / rate.
  static double Angle(double sampleRate, double hz) noexcept;
  // Linear magnitude of one pass at `hz`.
  double MagnitudeAt(double hz, double sampleRate) const noexcept;
};

// Positions on a keyboard of MIDI notes first..last: p maps to
// (A4 / 32) 2^((first + p (last + 1 - first) - 0.5 - 9) / 12) Hz, the middle
// of a key lying at its note's frequency.
struct FilterKeyAxis {
  double a4 = 440.0;
  double firstNote = 0.0;
  double lastNote = 127.0;

  double PositionToHz(double position) const noexcept;
  // PositionToHz of every value, in place, for a table of slowly moving
  // positions: within 1e-14 (relative) of it, at a fraction of the cost.
  void PositionsToHz(std::span<double> positions) const noexcept;
  double HzToPosition(double hz) const noexcept;
};

}  // namespace VELMOR
