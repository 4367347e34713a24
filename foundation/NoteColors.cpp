// Pitch colours. Thread: any. Owns nothing.
#include "foundation/NoteColors.h"

#include "foundation/ColorFunctions.h"
#include "foundation/PitchText.h"

#include <algorithm>
#include <cmath>
#include <vector>

using ikit::igfx::IColor;
using ikit::igfx::IColorStop;
using ikit::igfx::IPattern;

namespace VELMOR {

// Turns pitch into colour: a frequency becomes a note, and the note's place in the range sets hue
// and saturation at full value. The gradient takes eight evenly spaced notes, turns each back into
// a frequency and colours it through the same function, so both agree.
IColor NoteColor(double f, double a4, double low, double high)
{
  const float nf = static_cast<float>(FrequencyToNote(f, a4));
  const float nl = static_cast<float>(FrequencyToNote(low, a4));
  const float nh = static_cast<float>(FrequencyToNote(high, a4) + 1.0);
  // With nl = nh the first term is 0 and the second infinite: the colour is then white
  // (saturation below 0); HSVToColor takes such values safely.
  const double first = nl == nh ? 0.0 : static_cast<double>(nf - nl) / static_cast<double>(nh - nl);
  // Half a note is added to sit mid-cell: with notes 0 to 11, note 0 gives 0.5 / 12 and hue 15.
  const double u = first + 0.5 / std::fabs(static_cast<double>(nl - nh));
  const double hue = u * 360.0;
  const double v = std::clamp((hue - 210.0) / 60.0, 0.0, 1.0);
  // Peaks at hue 240, where saturation drops to 0.6.
  const double tent = 2.0 * (v <= 0.5 ? v : 1.0 - v);
  const double saturation = (1.0 - 0.4 * tent) * (u >= 0.75 ? 1.0 - 4.0 * (u - 0.75) : 1.0);
  return HSVToColor(hue, saturation, 1.0);
}

IPattern NoteColorGradient(const ikit::igfx::IRECT& bounds, double a4, double low, double high)
{
  const double nl = FrequencyToNote(low, a4);
  const double step = (FrequencyToNote(high, a4) - nl) / 7.0;
  std::vector<IColorStop> stops;
  for (int i = 0; i < 8; ++i) {
    // Note 69 gives a4 / 32 * 2^5 = a4.
    const double frequency = (a4 / 32.0) * std::pow(2.0, (nl + i * step - 9.0) / 12.0);
    stops.emplace_back(NoteColor(frequency, a4, low, high), static_cast<float>(i) / 7.f);
  }
  const float y = bounds.MH();
  return IPattern::MakeLinear(bounds.L, y, bounds.R, y, stops);
}

} // namespace VELMOR
