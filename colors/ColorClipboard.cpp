// One base colour through the clipboard: the single-colour text
// "<angle>|<#aarrggbb>:<offset>|..." in a ".velmorcolor" file, and the
// clipboard colour that a paste falls back to. Clipboard files are outside
// input: the reader refuses a text without a finite angle, reads an offset
// that is no finite number as 0 and keeps at most 16 stops.
// Thread: ui. Owns nothing beyond the manager's clipboard colour.
#include <algorithm>

#include "colors/ColorManager.h"
#include "foundation/ColorFunctions.h"
#include "foundation/Files.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

namespace {

constexpr const char* kColorFileExtension = ".velmorcolor";

// The pattern and angle of a colour, without its link or name.
void TakeGradient(VelmorColor& to, const VelmorColor& from) {
  to.Pattern = from.Pattern;
  to.Angle = from.Angle;
}

}  // namespace

std::string ColorManager::ColorText(const VelmorColor& color) {
  std::string text = ShortNumberText(color.Angle);
  const int stops = std::clamp(color.Pattern.NStops(), 0, ikit::igfx::kMaxPatternStops);
  for (int i = 0; i < stops; ++i) {
    const ikit::igfx::IColorStop& stop = color.Pattern.GetStop(i);
    text += '|';
    text += ColorToHex(stop.mColor);
    text += ':';
    text += ShortNumberText(stop.mOffset);
  }
  return text;
}

bool ColorManager::ParseColorText(std::string text, VelmorColor& out) {
  const std::vector<std::string> pieces = Split(text, "|");
  if (pieces.size() < 2) return false;
  float angle = 0.f;
  if (!ReadFiniteFloat(pieces[0], angle)) return false;
  ikit::igfx::IPattern pattern = NoStopPattern();
  for (size_t i = 1; i < pieces.size(); ++i) {
    const std::vector<std::string> parts = Split(pieces[i], ":");
    if (parts.size() != 2) continue;
    float offset = 0.f;
    ReadFiniteFloat(parts[1], offset);
    if (pattern.NStops() < ikit::igfx::kMaxPatternStops) pattern.AddStop(WebColor(parts[0]), offset);
  }
  out.Pattern = pattern;
  out.Angle = angle;
  return true;
}

std::string ColorManager::CopyColor(const BaseColor& base) {
  if (!base.Color) return {};
  TakeGradient(ClipboardColor, *base.Color);
  ClipboardColor.Link = nullptr;
  HasClipboardColor = true;
  ClipboardPreview.Redraw();
  // A new file that only this user can reach, never one that exists.
  return WideToUtf8Text(CopyTextAsPrivateClipboardFile(ColorText(*base.Color), kColorFileExtension));
}

bool ColorManager::PasteColor(BaseColor& base) {
  if (!base.Color) return false;
  bool pasted = false;
  const Path file = ClipboardFile();
  if (!file.empty() && file.extension().string() == kColorFileExtension) {
    VelmorColor color;
    if (ParseColorText(ReadFileUntil(file), color)) {
      TakeGradient(*base.Color, color);
      base.Angle = color.Angle;
      TakeGradient(ClipboardColor, color);
      ClipboardColor.Link = nullptr;
      HasClipboardColor = true;
      ClipboardPreview.Redraw();
      pasted = true;
    }
  }
  if (!pasted && HasClipboardColor) {
    TakeGradient(*base.Color, ClipboardColor);
    base.Angle = ClipboardColor.Angle;
    pasted = true;
  }
  if (pasted) EvaluateOutputs();
  return pasted;
}

}  // namespace VELMOR
