// The theme value and its text writer.
// Thread: any. Owns nothing beyond the theme's entries.
#include "colors/ColorTheme.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/ColorFunctions.h"

namespace VELMOR {

// Collects base colours as ordered entries and writes them out as one statement per entry. Adding
// copies the arguments, and a repeated name gives a second entry. ToText formats offsets, angles
// and link percentages with ThemeNumberText, which completes the digits from ShortNumberText.
void ColorTheme::SetBaseColor(const std::string& name, const VelmorColor& gradient,
                              const std::vector<OutputLink>& links) {
  Entries.push_back(Entry{name, gradient, links});
}

ikit::igfx::IPattern NoStopPattern(float length) {
  ikit::igfx::IPattern pattern = ikit::igfx::IPattern::MakeLinear(0.f, 0.f, length, 0.f, {});
  // Fills the slot directly and not through AddStop, so the pattern still counts no stops.
  pattern.mStops[0] = ikit::igfx::IColorStop(ikit::igfx::IColor(0, 0, 0, 0), 0.f);
  return pattern;
}

std::string ShortNumberText(float value) {
  // Six significant digits fit easily: a long case such as -1.17549e-38 takes 12 characters, so
  // the result needs no error check.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                 std::chars_format::general, 6).ptr;
  return std::string(buffer, end);
}

std::string ThemeNumberText(float value) {
  const double wide = value;
  std::string text = ShortNumberText(value);
  // Whole numbers within the 32-bit integer range get a point (never NaN).
  if (wide >= -2147483648.0 && wide < 2147483648.0 && wide == std::trunc(wide)) text += '.';
  text += 'f';
  return text;
}

// An entry without stops or links still gives a full line, such as T.SetBaseColor("A",
// GetGradient({}, 90.f), {}); because the reader needs the braces of the stop list to accept it.
std::string ColorTheme::ToText() const {
  std::string text = "ColorManager::Theme T;\n\n";
  for (const Entry& entry : Entries) {
    text += "T.SetBaseColor(\"";
    text += entry.Name;
    text += "\", GetGradient({";
    const ikit::igfx::IPattern& pattern = entry.Gradient.Pattern;
    const int stops = std::clamp(pattern.NStops(), 0, ikit::igfx::kMaxPatternStops);
    for (int i = 0; i < stops; ++i) {
      if (i > 0) text += ',';
      text += "IColorStop(WebColor(\"";
      text += ColorToHex(pattern.GetStop(i).mColor);
      text += "\"),";
      text += ThemeNumberText(pattern.GetStop(i).mOffset);
      text += ')';
    }
    text += "}, ";
    text += ThemeNumberText(entry.Gradient.Angle);
    text += "), {";
    for (size_t i = 0; i < entry.Links.size(); ++i) {
      const OutputLink& link = entry.Links[i];
      if (i > 0) text += ',';
      text += "{\"";
      text += link.Output;
      text += "\",";
      text += ThemeNumberText(link.Saturation);
      text += ',';
      text += ThemeNumberText(link.Brightness);
      text += '}';
    }
    text += "});\n";
  }
  return text;
}

}  // namespace VELMOR
