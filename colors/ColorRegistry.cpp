// The operations that fill and reshape the colour graph as a whole: the
// registry of skin colour keys, adding and clearing records, applying and
// loading themes, and exporting the graph as theme text.
// Thread: ui (setup while the main object is built). Owns nothing beyond the
// manager's records.
#include "colors/ColorManager.h"
#include "colors/ColorSelector.h"

namespace VELMOR {

namespace {

// A base colour's gradient when it has none to copy: no stops, at the angle.
std::shared_ptr<VelmorColor> EmptyGradient(const std::string& name, float angle) {
  return std::make_shared<VelmorColor>(name, NoStopPattern(), 0, 1.f, angle);
}

}  // namespace

void ColorManager::RegisterColor(const std::string& key, VelmorColor* target) {
  Output output;
  output.Key = key;
  BaseColor base;
  base.Name = key;
  if (target != nullptr) {
    output.Color = *target;
    base.Angle = target->Angle;
    base.Color = std::make_shared<VelmorColor>(*target);
    // The graph's own copies never stand for the member they came from (a
    // member already registered once would otherwise hand its link on).
    if (output.Color.Link == target) output.Color.Link = nullptr;
    if (base.Color->Link == target) base.Color->Link = nullptr;
    target->Registered = true;
  } else {
    base.Color = EmptyGradient(key, 90.f);
  }
  output.Target = target;
  Outputs.push_back(std::move(output));
  BaseColors.push_back(std::move(base));
  Links.push_back(Link{key, key, 0.f, 0.f});
  RebuildGraph();
}

void ColorManager::ClearOutputs() {
  Outputs.clear();
  Links.clear();
  RebuildGraph();
}

void ColorManager::ClearBaseColors() {
  // The selector's gradient goes with them: it closes at the next idle step.
  if (Selector->Attached()) SelectorCloseRequest = true;
  BaseColors.clear();
  Links.clear();
  RebuildGraph();
}

void ColorManager::AddBaseColor(const std::string& name, float angle) {
  BaseColor base;
  base.Name = name;
  base.Angle = angle;
  base.Color = EmptyGradient(name, angle);
  BaseColors.push_back(std::move(base));
  RebuildGraph();
}

void ColorManager::AddOutput(const std::string& name) {
  Output output;
  output.Key = name;
  Outputs.push_back(std::move(output));
  RebuildGraph();
}

void ColorManager::ApplyTheme(const Theme& theme) {
  for (const Theme::Entry& entry : theme.Entries) {
    if (BaseColor* base = FindBaseColor(entry.Name); base != nullptr) {
      // The theme's gradient replaces whatever the node's debug red put
      // aside: switching it off later must not bring back an older colour.
      base->DebugRed = false;
      base->SavedColor = VelmorColor();
      if (base->Color)
        *base->Color = entry.Gradient;
      else
        base->Color = std::make_shared<VelmorColor>(entry.Gradient);
      base->Angle = entry.Gradient.Angle;
    } else {
      BaseColor added;
      added.Name = entry.Name;
      added.Angle = entry.Gradient.Angle;
      added.Color = std::make_shared<VelmorColor>(entry.Gradient);
      BaseColors.push_back(std::move(added));
    }
    std::erase_if(Links, [&](const Link& link) { return link.Base == entry.Name; });
    for (const Theme::OutputLink& link : entry.Links) {
      if (FindOutput(link.Output) == nullptr) AddOutput(link.Output);
      Links.push_back(Link{entry.Name, link.Output, link.Saturation, link.Brightness});
    }
  }
  RebuildGraph();
  EvaluateOutputs();
}

bool ColorManager::LoadTheme(const std::string& text) {
  Theme theme;
  theme.Parse(text);
  ApplyTheme(theme);
  if (theme.Entries.empty()) return false;
  CurrentThemeText = text;
  return true;
}

std::string ColorManager::ExportTheme() const {
  Theme theme;
  for (const BaseColor& base : BaseColors) {
    if (!base.Color) continue;
    std::vector<Theme::OutputLink> links;
    for (const Link& link : Links)
      if (link.Base == base.Name) links.push_back(Theme::OutputLink{link.Output, link.Saturation, link.Brightness});
    theme.SetBaseColor(base.Name, *base.Color, links);
  }
  return theme.ToText();
}

}  // namespace VELMOR
