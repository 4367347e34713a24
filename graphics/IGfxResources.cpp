// Resource operations of the graphics context (bitmaps, SVGs, fonts, raw
// resources) and the shared-cache user counts. First version: every load
// answers empty; the shared caches replace it.
// Thread: ui. Owns nothing.
#include "graphics/IGfx.h"

namespace ikit::igfx {

void IGfx::RetainSharedCaches() {}
void IGfx::ReleaseSharedCaches() {}

IBitmap IGfx::ScaleBitmap(const IBitmap& in, const char* name, int targetScale) { return in; }
void IGfx::RetainBitmap(const IBitmap& bitmap, const char* cacheName) {}
void IGfx::ReleaseBitmap(const IBitmap& bitmap) {}
bool IGfx::LoadFont(const char* fontID, void* data, int dataSize) { return false; }
bool IGfx::LoadFont(const char* fontID, const char* fileNameOrResID) { return false; }

IBitmap IGfx::LoadBitmap(const char* name, const void* data, int dataSize, int nStates, bool framesAreHorizontal,
                         int targetScale)
{
  return IBitmap();
}

IBitmap IGfx::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale)
{
  return IBitmap();
}

bool IGfx::LoadResource(const char* name, const char* type, HeapBuffer& out) { return false; }

} // namespace ikit::igfx

#include "graphics/ISVG.h"

namespace ikit::igfx {

ISVG IGfx::LoadSVG(const char* name, const void* data, int dataSize, const char* units, float dpi) { return ISVG(); }
ISVG IGfx::LoadSVG(const char* fileNameOrResID, const char* units, float dpi) { return ISVG(); }

} // namespace ikit::igfx
