// VELMOR::ColorTheme (the colour manager's Theme): the portable form of the
// colour graph's base colours, an ordered list of entries (name, gradient,
// links into outputs), with its text writer and its tolerant text reader.
// The text is a listing of statements, one line per base colour:
//   ColorManager::Theme T;
//   (empty line)
//   T.SetBaseColor("Name", GetGradient({IColorStop(WebColor("#aarrggbb"),0.f),...}, 45.f), {{"Output",0.f,-45.3333f},...});
// Only the stops and the angle of a gradient travel; the reader lays every
// gradient on the line (0, 0) to (100, 0). Numbers are floats written with
// six significant digits ("%g" in the classic locale), a "." when whole and
// an "f". Theme texts come from files the user picks: the reader never
// fails, skips what it cannot use, and takes a number that is not finite
// (or not a number at all) as the field's default.
// Thread: any (a plain value; never shared between threads). Owns its entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/VelmorColor.h"

namespace VELMOR {

class ColorTheme {
 public:
  struct OutputLink {
    std::string Output;     // the output (skin colour key) it feeds
    float Saturation = 0.f;  // percent added to the saturation factor
    float Brightness = 0.f;  // percent added to the brightness (value) factor
  };

  struct Entry {
    std::string Name;     // the base colour's name, bytes as given
    VelmorColor Gradient;  // its stops and, in Angle, its angle in degrees
    std::vector<OutputLink> Links;
  };

  // Appends copies of the three; an entry of the same name stays in place.
  void SetBaseColor(const std::string& name, const VelmorColor& gradient, const std::vector<OutputLink>& links);
  // The text above: the header, then one line per entry in order.
  std::string ToText() const;
  // Appends one entry per line it can read, in text order (lines split at
  // line feeds; a carriage return before one changes nothing).
  void Parse(std::string_view text);

  std::vector<Entry> Entries;
};

// A linear pattern without stops on the line (0, 0) to (length, 0), where
// the graph's gradients lie. Its first slot, which is what a pattern without
// stops draws and reads as (the renderer, OrientPattern, GetColor), holds
// transparent black, so that an unset colour draws as nothing.
ikit::igfx::IPattern NoStopPattern(float length = 100.f);
// "%g" of the value widened to double, in the classic locale whatever the
// host's locale (45, 0.5, 1e-05).
std::string ShortNumberText(float value);
// A theme number: ShortNumberText, "." when the value is a whole number
// within the 32-bit integer range, then "f" (45.f, 0.5f, -0.f, 1e+06.f).
std::string ThemeNumberText(float value);
// The leading number of the text as the C library's text-to-float reading
// takes it (leading white space skipped, an optional sign, the longest
// number), in the classic conventions whatever the locale. False, and `out`
// untouched, when no number starts the text or it is not finite (NaN,
// infinities, and values beyond the float range).
bool ReadFiniteFloat(std::string_view text, float& out) noexcept;

}  // namespace VELMOR
