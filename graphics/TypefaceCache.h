// The process-wide cache of typefaces made from registered fonts, shared by
// every renderer: one record per font id (at scale 1.0) with the font file's
// bytes, the typeface and its family name. Emptied when the last renderer goes.
// Thread: ui; every access holds the cache's lock. Owns its records.
#pragma once

#include <memory>

#include "foundation/HeapBuffer.h"
#include "graphics/PlatformFont.h"
#include "graphics/SharedResourceCache.h"
#include "platform/kit/KitTypeface.h"

namespace ikit::igfx {

struct SkiaFontRecord
{
  std::unique_ptr<FontFileData> data;
  kit::TypefacePtr typeface;
  HeapString familyName;
};

SharedResourceCache<SkiaFontRecord>& TypefaceCache();

} // namespace ikit::igfx
