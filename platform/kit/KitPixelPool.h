// Recycled pixel memory for the kit's Cairo image surfaces. Layers, masks
// and snapshots of the same sizes come and go on every frame; fresh memory
// for each costs page faults on first touch and unmapping when freed, often
// more than the drawing. Buffers of pooled surfaces go back to an idle list
// when Cairo destroys the surface and are handed out again for the next one
// of about the same size. The idle list is bounded and is let go whenever no
// pooled surface is left alive (an editor closed).
// Thread: any (one lock). Owns the idle buffers.
#pragma once

#include <cairo.h>

#include <cstddef>

namespace kit {

// An image surface of w x h whose pixels come from the pool (small ones from
// Cairo itself). Cleared to zero (and known to Cairo as clear, so the first
// draw onto it can be a copy) when `cleared`; otherwise the pixels are left
// as they were and the caller fills every one. Null for a bad size. Destroy
// it with cairo_surface_destroy as usual.
cairo_surface_t* MakePooledSurface(cairo_format_t format, int w, int h, bool cleared);

// Bytes held idle in the pool now (for tests).
size_t PooledIdleBytes();

}  // namespace kit
