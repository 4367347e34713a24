// The skin key registry's one operation: empties the colour manager, names
// the skin, gives it the theme folder, registers every skin colour key
// against its colour member, applies the default theme and keeps the
// theme's text as the current theme text. Run once while the main object is
// built (and again, from nothing, whenever it is run).
// Thread: setup (ui afterwards). Owns nothing: the manager and the members
// belong to the main object.
#pragma once

#include <string>

#include "colors/ColorManager.h"
#include "skin/SkinTable.h"

namespace VELMOR {

inline constexpr const char* kSkinName = "VelmorThumpkinSkin";

void SetupSkinColors(ColorManager& colors, SkinColors& members);
// One entry per skin colour key, in registration order, each gradient laid
// over the editor's base size (1200 x 500).
ColorManager::Theme DefaultTheme();
// Documents/Velmor/ThumpkinSkins as UTF-8 text, whether it exists or not;
// empty when there is no Documents folder (a relative folder would land in
// the host's working directory).
std::string ThemeFolderText();

}  // namespace VELMOR
