// The editor window's platform fonts: system fonts by family and style, fonts
// installed from memory, font files and "ttf" resources of the module, and a
// kept copy of each registered font's handle for the text-entry box.
// Thread: ui. The returned platform font (a WinFont) is owned by the caller.
#include "graphics/win/IGfxWin.h"
#include "graphics/win/WinFontLoading.h"

namespace ikit::igfx {

void* IGfxWin::LoadPlatformFont(const char* fontID, const char* fontName, int style)
{
  // The id is not used: system fonts are found by family.
  return static_cast<PlatformFont*>(LoadSystemPlatformFont(fontName, style).release());
}

void* IGfxWin::LoadPlatformFont(const char* fontID, void* data, int dataSize)
{
  return static_cast<PlatformFont*>(LoadMemoryPlatformFont(fontID, data, dataSize).release());
}

void* IGfxWin::LoadPlatformFont(const char* fontID, const char* fileNameOrResID)
{
  return static_cast<PlatformFont*>(
      LoadFilePlatformFont(fontID, fileNameOrResID, static_cast<HINSTANCE>(GetModuleInstance())).release());
}

void IGfxWin::CachePlatformFont(const char* fontID, void* font)
{
  CachePlatformFontHandle(fontID, static_cast<const PlatformFont*>(font));
}

} // namespace ikit::igfx
