// The process-wide bitmap and SVG caches.
// Thread: ui (see the header).
#include "graphics/ResourceCaches.h"

namespace ikit::igfx {

BitmapCacheType& BitmapCache() {
  static BitmapCacheType cache;
  return cache;
}

SvgCacheType& SvgCache() {
  static SvgCacheType cache;
  return cache;
}

void RetainBitmapAndSvgCaches() {
  auto bitmapLock = BitmapCache().Lock();
  auto svgLock = SvgCache().Lock();
  BitmapCache().Retain();
  SvgCache().Retain();
}

void ReleaseBitmapAndSvgCaches() {
  auto bitmapLock = BitmapCache().Lock();
  auto svgLock = SvgCache().Lock();
  BitmapCache().Release();
  SvgCache().Release();
}

}  // namespace ikit::igfx
