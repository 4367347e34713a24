// The main window's icons.
// Thread: ui.
#include "app/MainIcons.h"

#include <algorithm>
#include <cmath>

#include "planes/Hub.h"
#include "skin/SkinTable.h"

namespace VELMOR {

namespace {

// Builds icon images, button styles and ink on request. Style gets its picture through Image, so
// both share the same stored names.
constexpr const char* kImageFolder = "../../../../VelmorClasses/img/";

}  // namespace

ImageManager::Image* MainIcons::Image(const char* file, bool bitmap) {
  // The map's entries never move and a name is filled in just once, so its c_str() pointer stays
  // the same across calls.
  auto& name = mNames[file];
  if (name.empty()) name = std::string(kImageFolder) + file;
  return mHub.Images->GetImage(name.c_str(), bitmap);
}

PlaneStyle MainIcons::Style(const char* file, float scale, bool bitmap) {
  PlaneStyle s = mButtonStyle;
  s.Image = Image(file, bitmap);
  s.ImageScale = scale;
  s.ContentScale = 1.f;
  return s;
}

ikit::igfx::IColor MainIcons::Ink(float opacity) const {
  VelmorColor* icons = mSkin.Find("Menu.SVGIcons");
  ikit::igfx::IColor c = icons != nullptr ? icons->GetColor() : ikit::igfx::IColor(255, 200, 200, 220);
  // Opacity scales the colour's own alpha: 255 at 0.5 gives 128.
  c.A = static_cast<int>(std::lround(c.A * std::clamp(opacity, 0.f, 1.f)));
  return c;
}

}  // namespace VELMOR
