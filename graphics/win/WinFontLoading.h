// The three ways the window layer makes a platform font (a system font by
// family and style, a font installed from memory, a font file or "ttf"
// resource of the module) and keeping a copy of a font's handle for the
// text-entry box. The editor window's LoadPlatformFont/CachePlatformFont
// forward here.
// Thread: ui. The loaders hold InstalledFontCache's
// lock for the whole load; CachePlatformFontHandle holds PlatformFontCache's.
#pragma once

#include <memory>

#include "graphics/win/WinFont.h"

namespace ikit::igfx {

// Style 0 regular, 1 bold, 2 italic. Null when the family is not installed
// or GDI would substitute another face.
std::unique_ptr<WinFont> LoadSystemPlatformFont(const char* fontName, int style);
// Installs the bytes privately (the installation is kept in InstalledFontCache
// under the id) and makes a font of their first face. Null on failure.
std::unique_ptr<WinFont> LoadMemoryPlatformFont(const char* fontID, const void* data, int dataSize);
// A font file on disk (mapped read-only while it is installed) or a "ttf"
// resource of the module, installed as above. Null when neither exists.
std::unique_ptr<WinFont> LoadFilePlatformFont(const char* fontID, const char* fileNameOrResID, HINSTANCE module);
// Keeps a copy of the font's handle under the id unless one is kept already.
void CachePlatformFontHandle(const char* fontID, const PlatformFont* font);
// The kept handle for the id, or null.
HFONT FindCachedPlatformFont(const char* fontID);

}  // namespace ikit::igfx
