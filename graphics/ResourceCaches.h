// The process-wide caches of decoded bitmaps and parsed SVG documents that
// every editor of the process shares. Lock order: the bitmap cache before the
// SVG cache, always.
// Thread: ui in practice; every access holds the
// cache's lock. Each cache owns its entries' bitmaps and documents.
#pragma once

#include "graphics/APIBitmap.h"
#include "graphics/ISVG.h"
#include "graphics/SharedResourceCache.h"

namespace ikit::igfx {

// What the SVG cache owns per entry: the parsed document that ISVG handles share.
struct SVGHolder {
  kit::SVGDOMPtr mSVGDom;
};

using BitmapCacheType = SharedResourceCache<APIBitmap>;
using SvgCacheType = SharedResourceCache<SVGHolder>;

BitmapCacheType& BitmapCache();
SvgCacheType& SvgCache();

// A graphics context's use of both caches, taken in the lock order: the
// bitmap cache's lock, and inside it the SVG cache's. The release that
// brings a cache's user count to 0 empties it.
void RetainBitmapAndSvgCaches();
void ReleaseBitmapAndSvgCaches();

}  // namespace ikit::igfx
