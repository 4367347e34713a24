// Image lookup per screen scale.
// Thread: ui.
#include "graphics/BitmapLookup.h"

#include "graphics/ImageNames.h"
#include "graphics/ResourceCaches.h"

namespace ikit::igfx {

EResourceLocation FindImageResource(void* module, const char* name, const char* type, HeapString& path,
                                    int targetScale, int& sourceScale) {
  for (int scale : ImageScaleOrder(targetScale)) {
    const std::string candidate = ImageNameForScale(name, scale);
    const EResourceLocation found =
        FindWinResource(candidate.c_str(), type, path, static_cast<HINSTANCE>(module));
    if (found != kNotFound) {
      // Written only on a hit: when every scale misses, the caller's value stays as it was, so
      // check the result before using it.
      sourceScale = scale;
      return found;
    }
  }
  return kNotFound;
}

APIBitmap* FindBitmapInCache(const char* name, int targetScale, int& sourceScale) {
  // Taken once, before the loop, so the whole search over the scales runs under one hold of the
  // cache's lock instead of locking again for each scale.
  auto lock = BitmapCache().Lock();
  for (int scale : ImageScaleOrder(targetScale)) {
    if (APIBitmap* bitmap = BitmapCache().Find(name, scale)) {
      sourceScale = scale;
      return bitmap;
    }
  }
  return nullptr;
}

}  // namespace ikit::igfx
