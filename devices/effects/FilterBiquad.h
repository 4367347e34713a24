// The filter device's section: the second-order low-pass, high-pass,
// band-pass, notch, peaking and shelving designs of the audio EQ cookbook
// (shelf slope 1), and the keyboard axis on which the filter's frequency
// lane lives (positions 0..1 across the keys of a piano keyboard).
// Thread: any (plain values and pure functions). Owns nothing.
#pragma once

#include <algorithm>
#include <cmath>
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

// Inline: the filter designs a section per sample.
inline void FilterBiquad::DesignAtAngle(int type, double cw, double sw, double q, double gainDb) noexcept {
  const double alpha = sw / (2.0 * q);
  double nb0 = 1.0, nb1 = 0.0, nb2 = 0.0, na0 = 1.0, na1 = 0.0, na2 = 0.0;
  switch (static_cast<FilterType>(std::clamp(type, 0, kFilterTypeCount - 1))) {
    case FilterType::LowPass:
      nb0 = (1.0 - cw) / 2.0, nb1 = 1.0 - cw, nb2 = (1.0 - cw) / 2.0;
      na0 = 1.0 + alpha, na1 = -2.0 * cw, na2 = 1.0 - alpha;
      break;
    case FilterType::HighPass:
      nb0 = (1.0 + cw) / 2.0, nb1 = -(1.0 + cw), nb2 = (1.0 + cw) / 2.0;
      na0 = 1.0 + alpha, na1 = -2.0 * cw, na2 = 1.0 - alpha;
      break;
    case FilterType::BandPass:
      nb0 = alpha, nb1 = 0.0, nb2 = -alpha;
      na0 = 1.0 + alpha, na1 = -2.0 * cw, na2 = 1.0 - alpha;
      break;
    case FilterType::Notch:
      nb0 = 1.0, nb1 = -2.0 * cw, nb2 = 1.0;
      na0 = 1.0 + alpha, na1 = -2.0 * cw, na2 = 1.0 - alpha;
      break;
    case FilterType::Peak: {
      const double a = std::pow(10.0, gainDb / 40.0);
      nb0 = 1.0 + alpha * a, nb1 = -2.0 * cw, nb2 = 1.0 - alpha * a;
      na0 = 1.0 + alpha / a, na1 = -2.0 * cw, na2 = 1.0 - alpha / a;
      break;
    }
    case FilterType::LowShelf: {
      const double a = std::pow(10.0, gainDb / 40.0);
      const double beta = std::sqrt(2.0 * a) * sw;
      nb0 = a * ((a + 1.0) - (a - 1.0) * cw + beta);
      nb1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cw);
      nb2 = a * ((a + 1.0) - (a - 1.0) * cw - beta);
      na0 = (a + 1.0) + (a - 1.0) * cw + beta;
      na1 = -2.0 * ((a - 1.0) + (a + 1.0) * cw);
      na2 = (a + 1.0) + (a - 1.0) * cw - beta;
      break;
    }
    case FilterType::HighShelf: {
      const double a = std::pow(10.0, gainDb / 40.0);
      const double beta = std::sqrt(2.0 * a) * sw;
      nb0 = a * ((a + 1.0) + (a - 1.0) * cw + beta);
      nb1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cw);
      nb2 = a * ((a + 1.0) + (a - 1.0) * cw - beta);
      na0 = (a + 1.0) - (a - 1.0) * cw + beta;
      na1 = 2.0 * ((a - 1.0) - (a + 1.0) * cw);
      na2 = (a + 1.0) - (a - 1.0) * cw - beta;
      break;
    }
  }
  // One quotient and five products, each within a rounding step of the
  // quotient it replaces.
  const double perA0 = 1.0 / na0;
  a0 = na0;
  a1 = na1 * perA0;
  a2 = na2 * perA0;
  b0 = nb0 * perA0;
  b1 = nb1 * perA0;
  b2 = nb2 * perA0;
}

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
