// Theme texts and single-colour clipboard texts from outside: reading never
// fails and never hands on a number that is not finite; a theme whose names
// the text can carry writes a text that reads back to itself once its
// numbers are rounded; applying any theme to a colour manager and evaluating
// it stays defined.
// Thread: any (the fuzzer's one thread).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "colors/ColorManager.h"

namespace {

bool Finite(const VELMOR::VelmorColor& color) {
  if (!std::isfinite(color.Angle)) return false;
  const int stops = color.Pattern.NStops();
  if (stops < 0 || stops > ikit::igfx::kMaxPatternStops) return false;
  for (int i = 0; i < stops; ++i)
    if (!std::isfinite(color.Pattern.GetStop(i).mOffset)) return false;
  return true;
}

bool Carried(const std::string& name, const char* forbidden) { return name.find_first_of(forbidden) == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  VELMOR::ColorTheme theme;
  theme.Parse(text);
  bool carried = true;
  for (const auto& entry : theme.Entries) {
    if (!Finite(entry.Gradient)) __builtin_trap();
    carried = carried && Carried(entry.Name, "\"\n");
    for (const auto& link : entry.Links) {
      if (!std::isfinite(link.Saturation) || !std::isfinite(link.Brightness)) __builtin_trap();
      carried = carried && Carried(link.Output, "\"\n}");
    }
  }
  // Numbers travel with six significant digits, so the first reading may
  // round (a value can become whole and gain its "."); from then on the text
  // reads back to itself.
  if (carried) {
    VELMOR::ColorTheme once;
    once.Parse(theme.ToText());
    const std::string written = once.ToText();
    VELMOR::ColorTheme again;
    again.Parse(written);
    if (again.ToText() != written) __builtin_trap();
  }

  static VELMOR::ColorManager manager(nullptr);
  static VELMOR::VelmorColor members[2];
  manager.ClearBaseColors();
  manager.ClearOutputs();
  manager.RegisterColor("Plug.BG", &members[0]);
  manager.RegisterColor("Plug.ToolTips.BG", &members[1]);
  manager.GlobalSaturation = size % 3 == 0 ? -50.f : 25.f;
  manager.LoadTheme(text);
  for (const auto& output : manager.Outputs)
    if (!Finite(output.Color)) __builtin_trap();

  VELMOR::VelmorColor color;
  if (VELMOR::ColorManager::ParseColorText(text, color)) {
    if (!Finite(color)) __builtin_trap();
    VELMOR::VelmorColor again;
    const std::string colorText = VELMOR::ColorManager::ColorText(color);
    if (color.Pattern.NStops() > 0 && (!VELMOR::ColorManager::ParseColorText(colorText, again) ||
                                       again.Pattern.NStops() != color.Pattern.NStops()))
      __builtin_trap();
  }
  return 0;
}
