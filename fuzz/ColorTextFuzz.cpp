// Single-colour clipboard texts (".velmorcolor" files from other programs
// and editor instances): reading never hands on a number that is not finite
// or more than 16 stops, a refused text leaves the output untouched, and
// what was read writes a text that reads back to itself once its numbers
// are rounded. A read colour is taken into a base colour and evaluated, as
// the paste button does.
// Thread: any (the fuzzer's one thread).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "colors/ColorManager.h"

namespace {

bool FiniteColor(const VELMOR::VelmorColor& color) {
  if (!std::isfinite(color.Angle)) return false;
  const int stops = color.Pattern.NStops();
  if (stops < 0 || stops > ikit::igfx::kMaxPatternStops) return false;
  for (int i = 0; i < stops; ++i)
    if (!std::isfinite(color.Pattern.GetStop(i).mOffset)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  using VELMOR::ColorManager;

  VELMOR::VelmorColor color;
  color.Angle = 7.f;
  if (!ColorManager::ParseColorText(text, color)) {
    if (color.Angle != 7.f || color.Pattern.NStops() != 1) __builtin_trap();  // untouched
    return 0;
  }
  if (!FiniteColor(color)) __builtin_trap();

  // Numbers travel with six significant digits: after one rounding the text
  // reads back to itself.
  VELMOR::VelmorColor once;
  if (!ColorManager::ParseColorText(ColorManager::ColorText(color), once) && color.Pattern.NStops() > 0)
    __builtin_trap();
  if (color.Pattern.NStops() > 0) {
    const std::string written = ColorManager::ColorText(once);
    VELMOR::VelmorColor again;
    if (!ColorManager::ParseColorText(written, again) || ColorManager::ColorText(again) != written) __builtin_trap();
  }

  static ColorManager manager(nullptr);
  static VELMOR::VelmorColor member;
  static const bool registered = [] {
    manager.ClearBaseColors();
    manager.ClearOutputs();
    manager.RegisterColor("Plug.BG", &member);
    return true;
  }();
  (void)registered;
  ColorManager::BaseColor* base = manager.FindBaseColor("Plug.BG");
  base->Color->Pattern = color.Pattern;
  base->Color->Angle = color.Angle;
  base->Angle = color.Angle;
  manager.EvaluateOutputs();
  if (!FiniteColor(member)) __builtin_trap();
  return 0;
}
