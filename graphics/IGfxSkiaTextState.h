// Text and font data of one renderer: its font collection (fonts the editor
// registered first, then the system's), the typeface provider holding the
// registered fonts, and a reference to the process-wide font manager.
// Thread: ui. Shares all three.
#pragma once

#include "platform/kit/KitFontCollection.h"
#include "platform/kit/KitFontMgr.h"

namespace ikit::igfx {

struct SkiaTextState
{
  kit::FontCollectionPtr fontCollection;
  kit::TypefaceFontProviderPtr typefaceProvider;
  kit::FontMgrPtr fontMgr;
};

} // namespace ikit::igfx
