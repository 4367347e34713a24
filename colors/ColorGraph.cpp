// The colour graph's evaluation and the completion of a pending link.
// Thread: ui. Owns nothing beyond the manager's records.
#include <algorithm>

#include "colors/ColorManager.h"
#include "colors/GraphLayer.h"
#include "foundation/ColorFunctions.h"

namespace VELMOR {

namespace {

// What an output without link shows: a linear pattern without stops, which
// draws as nothing.
VelmorColor UnlinkedColor() {
  return VelmorColor("Empty", NoStopPattern(10.f), 0, 1.f, 90.f);
}

}  // namespace

VelmorColor ColorManager::DrawnColor(const Output& output) {
  if (output.Color.Pattern.NStops() > 0) return output.Color;
  const BaseColor* own = FindBaseColor(output.Key);
  if (own == nullptr || !own->Color || own->Color->Pattern.NStops() == 0) return output.Color;
  VelmorColor shown = *own->Color;
  shown.Angle = own->Angle;
  return shown;
}

ColorManager::BaseColor* ColorManager::FindBaseColor(const std::string& name) {
  for (BaseColor& base : BaseColors)
    if (base.Name == name) return &base;
  return nullptr;
}

ColorManager::Output* ColorManager::FindOutput(const std::string& key) {
  for (Output& output : Outputs)
    if (output.Key == key) return &output;
  return nullptr;
}

void ColorManager::EvaluateOutputs() {
  for (Output& output : Outputs) {
    const auto link = std::find_if(Links.begin(), Links.end(), [&](const Link& l) { return l.Output == output.Key; });
    if (link == Links.end()) {
      output.Color = UnlinkedColor();
    } else if (const BaseColor* base = FindBaseColor(link->Base); base != nullptr && base->Color) {
      output.Color = *base->Color;
      // In single precision and in this order, so that a theme gives the same
      // colours on every build.
      const float saturation = (link->Saturation / 100.f + 1.f) + GlobalSaturation / 100.f;
      const float brightness = (link->Brightness / 100.f + 1.f) + GlobalBrightness / 100.f;
      ikit::igfx::IPattern pattern = NoStopPattern();
      const ikit::igfx::IPattern& source = base->Color->Pattern;
      const int stops = std::clamp(source.NStops(), 0, ikit::igfx::kMaxPatternStops);
      for (int i = 0; i < stops; ++i) {
        const ikit::igfx::IColorStop& stop = source.GetStop(i);
        pattern.AddStop(AdjustColorHSV(stop.mColor, 1.f, saturation, brightness), stop.mOffset);
      }
      output.Color.SetPattern(pattern);
      output.Color.Angle = base->Angle;
    }
    // A link to a missing base colour keeps the output's last colour.
    if (output.Target != nullptr) *output.Target = DrawnColor(output);
  }
  OutputList.Plane.Redraw();
  RefreshRequest = true;
}

void ColorManager::ConnectOutput(const std::string& key) {
  if (!PendingLink) return;
  std::erase_if(Links, [&](const Link& link) { return link.Output == key; });
  Links.push_back(Link{PendingLinkBase, key, 0.f, 0.f});
  PendingLink = false;
  PendingLinkBase.clear();
  EvaluateOutputs();
  Graph->Redraw();
}

}  // namespace VELMOR
