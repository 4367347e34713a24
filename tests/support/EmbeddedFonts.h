// Test and benchmark helper: registers the two fonts embedded in the library
// ("Roboto-Regular", "Comfortaa") with a renderer, read through the graphics
// context's resource calls, so that offscreen contexts draw real text.
// Thread: ui (the caller's main thread). Owns nothing after the call: the
// renderer keeps its own typefaces.
#pragma once

#include <cstring>
#include <memory>
#include <utility>

#include "foundation/HeapBuffer.h"
#include "graphics/IGfx.h"
#include "graphics/PlatformFont.h"

namespace testfonts {

// A font over the bytes of an embedded font resource (face 0).
class ResourceFont : public ikit::igfx::PlatformFont {
 public:
  explicit ResourceFont(HeapBuffer bytes) : PlatformFont(false), mBytes(std::move(bytes)) {}
  std::unique_ptr<ikit::igfx::FontFileData> ReadFontFile() override {
    auto data = std::make_unique<ikit::igfx::FontFileData>();
    if (mBytes.Size() <= 0) return data;
    std::memcpy(data->bytes.Resize(mBytes.Size()), mBytes.Get(), static_cast<size_t>(mBytes.Size()));
    data->faceIndex = 0;
    data->info = ikit::igfx::FontFaceInfo(data->bytes.Get(), static_cast<size_t>(mBytes.Size()), 0);
    return data;
  }

 private:
  HeapBuffer mBytes;
};

inline void RegisterEmbeddedFonts(ikit::igfx::IGfx& g) {
  struct Font {
    const char* id;
    const char* resource;
  } fonts[] = {{"Roboto-Regular", "../../../../VelmorClasses/img/Roboto-Regular.ttf"},
               {"Comfortaa", "../../../../VelmorClasses/img/Comfortaa-Regular.ttf"}};
  for (const Font& f : fonts) {
    HeapBuffer bytes;
    if (!g.LoadResource(f.resource, "ttf", bytes)) continue;
    ResourceFont font(std::move(bytes));
    g.RegisterFont(f.id, &font);
  }
}

}  // namespace testfonts
