// VELMOR::MainIcons: the main window's icons: each image file under one
// lasting name (the image manager keys images by the name's pointer), the
// button style with an icon, and the icons' ink in the skin's
// "Menu.SVGIcons" colour.
// Thread: ui. Owns the names; the hub, skin and base button style are the
// main object's.
#pragma once

#include <map>
#include <string>

#include "graphics/IGraphicsTypes.h"
#include "planes/ImageManager.h"
#include "planes/PlaneStyle.h"

namespace VELMOR {

class Hub;
class SkinColors;

class MainIcons {
 public:
  MainIcons(VELMOR::Hub& hub, SkinColors& skin, const PlaneStyle& buttonStyle)
      : mHub(hub), mSkin(skin), mButtonStyle(buttonStyle) {}
  MainIcons(const MainIcons&) = delete;
  MainIcons& operator=(const MainIcons&) = delete;

  ImageManager::Image* Image(const char* file, bool bitmap);
  // The main button style showing the image at that scale.
  PlaneStyle Style(const char* file, float scale, bool bitmap = false);
  // The icons' colour at that opacity (a fixed grey without the skin colour).
  ikit::igfx::IColor Ink(float opacity) const;

 private:
  VELMOR::Hub& mHub;
  SkinColors& mSkin;
  const PlaneStyle& mButtonStyle;
  std::map<std::string, std::string> mNames;  // lasting image names, by file
};

}  // namespace VELMOR
