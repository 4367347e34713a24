// The texts of the output panel: the gain value, the peak read-out (with
// whether it warns of clipping) and the velocity value.
// Thread: any (pure). Owns nothing.
#pragma once

#include <string>

namespace VELMOR::OutputReadout {

// Gain rounded to 2 decimals, fixed notation, then " dB" ("-3.50 dB").
std::string GainText(double gainDb);

struct Peak {
  std::string Text;
  bool Clipping = false;  // above 0 dB: drawn on orange
};
// "AUTO" while the limiter is on; otherwise the level of the render peak
// after the gain in dB with 2 decimals (a peak of 0 counts as 1e-16).
Peak PeakText(double gainDb, double renderPeak, bool limiter);

// The velocity editor's display text followed by "%", "0" written "OFF".
std::string VelocityText(const std::string& display);

}  // namespace VELMOR::OutputReadout
