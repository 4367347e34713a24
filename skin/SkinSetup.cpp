// The registration of the skin colour keys and the default theme built from
// the skin table.
// Thread: setup (ui afterwards). Owns nothing.
#include "skin/SkinSetup.h"

#include <vector>

#include "foundation/ColorFunctions.h"
#include "foundation/Files.h"

namespace VELMOR {

// Each table row becomes one base colour in three steps: its links, then its stops, then a
// gradient of those stops at the row's angle. A row that names no links still gets one, the
// neutral link into its own key.
ColorManager::Theme DefaultTheme() {
  const ikit::igfx::IRECT reference(0.f, 0.f, 1200.f, 500.f);
  ColorManager::Theme theme;
  for (const SkinEntry& entry : SkinTable()) {
    std::vector<ColorManager::Theme::OutputLink> links;
    for (int i = 0; i < entry.LinkCount(); ++i)
      links.push_back({entry.LinkOutput(i), entry.Links[i].Saturation, entry.Links[i].Brightness});
    std::vector<ikit::igfx::IColorStop> stops;
    for (int i = 0; i < entry.StopCount(); ++i)
      stops.emplace_back(WebColor(entry.Stops[i].Color), entry.Stops[i].Offset);
    theme.SetBaseColor(entry.Key, GetGradient(stops, entry.Angle, reference), links);
  }
  return theme;
}

std::string ThemeFolderText() {
  const Path documents = DocumentsFolder();
  if (documents.empty()) return {};
  return WideToUtf8Text(AppendVelmorFolder(documents) / "ThumpkinSkins");
}

// Keys go to the registry behind the manager, while the skin name, folder and theme text are set
// on the manager itself.
void SetupSkinColors(ColorManager& colors, SkinColors& members) {
  ColorManager& registry = *colors.Registry;
  registry.ClearBaseColors();
  registry.ClearOutputs();
  colors.SkinName = kSkinName;
  // The folder is looked up at each call, not fixed at setup.
  colors.ThemeFolder = [] { return ThemeFolderText(); };
  // At maps a table position to its member, so the two keys that share a member register the same
  // address.
  for (int i = 0; i < kSkinKeyCount; ++i) registry.RegisterColor(SkinTable()[static_cast<size_t>(i)].Key, &members.At(i));
  registry.ApplyTheme(DefaultTheme());
  // Exported only after the default theme is applied, so that the text describes that theme.
  colors.CurrentThemeText = colors.ExportTheme();
}

}  // namespace VELMOR
