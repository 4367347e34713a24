// VELMOR::ImageManager: the per-instance list of the editor's pictures (PNG
// bitmaps and SVG icons embedded as resources), requested by widgets while
// they are built and loaded through the graphics context the first time
// they are drawn or measured. The loaded handles are dropped when the editor
// closes (the shared caches behind them go with the last editor) and loaded
// again at the next draw.
// Thread: ui. Owns its image records and their loaded handles; the resource
// names are string constants of the requesters, never copied.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "graphics/IGraphicsTypes.h"

namespace ikit::igfx {
class IGfx;
struct ISVG;
}  // namespace ikit::igfx

namespace VELMOR {

class ImageManager {
 public:
  class Image {
   public:
    Image(const char* name, bool isBitmap) : Name(name), IsBitmap(isBitmap) {}

    // Draws the picture into a copy of r: a bitmap fitted at the alignment
    // fractions and scaled (or stretched), an SVG fitted and scaled (never
    // stretched). Nothing for a rectangle under 1 unit wide or high, which
    // then does not load the picture either.
    void Draw(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r, const ikit::igfx::IBlend* blend = nullptr,
              float scale = 1.f, float alignX = 0.5f, float alignY = 0.5f, bool stretch = false);
    // (0, 0, width, height): the bitmap's pixel size or the SVG's document
    // size, loading the picture if needed; all zero when it cannot load.
    ikit::igfx::IRECT GetSize(ikit::igfx::IGfx& g);
    // Loads through the context unless a picture is held; true when one is.
    bool Load(ikit::igfx::IGfx& g);
    bool IsLoaded() const;
    // Drops the loaded handle (the editor closed).
    void Release();

    std::shared_ptr<ikit::igfx::IBitmap> Bitmap;
    std::shared_ptr<ikit::igfx::ISVG> SVG;
    const char* Name;  // resource name, not owned
    bool IsBitmap;
  };

  // The first image requested with this very pointer (identity, not text),
  // else a new, unloaded one. The pointer stays valid as long as the manager.
  Image* GetImage(const char* name, bool isBitmap);
  // The first image whose name has these bytes, or null.
  Image* FindImage(std::string_view name) const;
  // Drops every loaded handle (the editor closed).
  void ReleaseAll();

  std::vector<std::shared_ptr<Image>> Images;
};

}  // namespace VELMOR
