// Finding an image for a screen scale: its file or embedded resource under
// the name for each scale in turn ("knob@2x.png" before rescaling
// "knob.png"), and a cached bitmap of the best scale.
// Thread: ui. FindBitmapInCache holds the bitmap cache's lock.
#pragma once

#include "graphics/APIBitmap.h"
#include "foundation/HeapBuffer.h"
#include "graphics/WinResourceLookup.h"

namespace ikit::igfx {

// The first of the name's per-scale names (in the order of ImageScaleOrder)
// that the resource lookup finds with `type` in `module`; `sourceScale` gets
// its scale and `path` its location text. kNotFound when none exists.
EResourceLocation FindImageResource(void* module, const char* name, const char* type, HeapString& path,
                                    int targetScale, int& sourceScale);
// The cached bitmap of the name at the first scale (same order) that has one.
APIBitmap* FindBitmapInCache(const char* name, int targetScale, int& sourceScale);

}  // namespace ikit::igfx
