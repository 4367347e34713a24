// Image records: lookup, lazy loading through the graphics context, drawing.
// Thread: ui. Owns the records and their loaded handles.
#include "planes/ImageManager.h"

#include <cstring>

#include "graphics/IGfx.h"
#include "graphics/ISVG.h"
#include "planes/DrawHelpers.h"

namespace VELMOR {

using ikit::igfx::IRECT;

// Keeps one record per requested picture and loads it only when drawing or measuring needs it.
// Draw and GetSize both go through Load, which returns at once while a valid handle is held.
// Releasing drops the handles but keeps the records, so pointers from GetImage stay usable and the
// next draw loads again.
bool ImageManager::Image::IsLoaded() const {
  return IsBitmap ? (Bitmap && Bitmap->IsValid()) : (SVG && SVG->IsValid());
}

// A load that yields an invalid picture leaves IsLoaded false, so the next draw or measurement
// tries again. A null name never reaches the context.
bool ImageManager::Image::Load(ikit::igfx::IGfx& g) {
  if (IsLoaded() || Name == nullptr) return IsLoaded();
  if (IsBitmap) Bitmap = std::make_shared<ikit::igfx::IBitmap>(g.LoadBitmap(Name, 1, false, 1));
  else SVG = std::make_shared<ikit::igfx::ISVG>(g.LoadSVG(Name, "px", 72.f));
  return IsLoaded();
}

void ImageManager::Image::Release() {
  Bitmap.reset();
  SVG.reset();
}

void ImageManager::Image::Draw(ikit::igfx::IGfx& g, const IRECT& r, const ikit::igfx::IBlend* blend, float scale,
                               float alignX, float alignY, bool stretch) {
  if (r.W() < 1.f || r.H() < 1.f) return;
  if (!Load(g)) return;
  // The fit helpers write the covered area back into their rectangle, so they get a copy.
  IRECT area = r;
  if (IsBitmap) DrawBitmapFitted(g, area, *Bitmap, blend, scale, alignX, alignY, stretch);
  else DrawSVGFitted(g, area, SVG.get(), blend, scale, alignX, alignY);
}

IRECT ImageManager::Image::GetSize(ikit::igfx::IGfx& g) {
  if (!Load(g)) return IRECT();
  if (IsBitmap) return IRECT(0.f, 0.f, static_cast<float>(Bitmap->W()), static_cast<float>(Bitmap->H()));
  return IRECT(0.f, 0.f, SVG->W(), SVG->H());
}

// A record found by its pointer keeps the kind it was first requested with; isBitmap counts only
// for a new one.
ImageManager::Image* ImageManager::GetImage(const char* name, bool isBitmap) {
  for (const auto& image : Images)
    if (image->Name == name) return image.get();
  Images.push_back(std::make_shared<Image>(name, isBitmap));
  return Images.back().get();
}

ImageManager::Image* ImageManager::FindImage(std::string_view name) const {
  for (const auto& image : Images)
    if (image->Name != nullptr && std::string_view(image->Name) == name) return image.get();
  return nullptr;
}

void ImageManager::ReleaseAll() {
  for (const auto& image : Images) image->Release();
}

}  // namespace VELMOR
