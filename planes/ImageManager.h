// VELMOR::ImageManager: the list of the editor's images; each image keeps
// shared references to its loaded bitmap and SVG, which are dropped when the
// editor closes and loaded again when the image is next drawn.
// Thread: ui. Owns the image records (shared), not the graphics resources'
// caches.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ikit::igfx {
class IBitmap;
class ISVG;
}  // namespace ikit::igfx

namespace VELMOR {

class ImageManager {
 public:
  struct Image {
    std::shared_ptr<ikit::igfx::IBitmap> Bitmap;
    std::shared_ptr<ikit::igfx::ISVG> SVG;
    std::string Name;
    std::string ResourcePath;
  };

  std::shared_ptr<Image> Add(std::string name, std::string resourcePath) {
    auto image = std::make_shared<Image>();
    image->Name = std::move(name);
    image->ResourcePath = std::move(resourcePath);
    Images.push_back(image);
    return image;
  }

  // Drops every loaded bitmap and SVG (the editor closed).
  void ReleaseAll() {
    for (auto& image : Images) {
      image->Bitmap.reset();
      image->SVG.reset();
    }
  }

  std::vector<std::shared_ptr<Image>> Images;
};

}  // namespace VELMOR
