// The damage of the frame being drawn on this thread: the pixel-aligned
// rectangles IGfx::Draw passes over, for the renderer's present.
// Thread: ui (inside a frame). Owns nothing; the list belongs to Draw.
#pragma once

#include "graphics/IRECTList.h"

namespace ikit::igfx {

// Set by Draw around its EndFrame; null outside (the damage is unknown).
void SetFrameDamage(const IRECTList* rects);
const IRECTList* CurrentFrameDamage();

}  // namespace ikit::igfx
