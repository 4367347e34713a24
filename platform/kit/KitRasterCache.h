// Rasters of large linear gradients kept between frames. A gradient that
// fills a big shape (a window's background) is drawn again with every
// frame, the same pixels each time: rastering it is a pass over every pixel
// before Cairo composes it, as costly as the composing. The last few large
// rasters are kept, keyed by everything that decides their pixels (colour
// table, end points, tile mode, device-to-shader matrix and device
// rectangle), so a frame that draws the same gradient again only composes.
// Thread: any; each thread keeps its own rasters (bounded in count and
// bytes, the least recently used dropped first).
#pragma once

#include "platform/kit/KitGradientRaster.h"

typedef struct _cairo_surface cairo_surface_t;

namespace kit {

// Rasters of at least this many pixels are kept.
constexpr int kKeptRasterPixels = 65536;

// A new reference to a surface of w x h (RGB24 for an opaque gradient,
// else ARGB32) holding linear.Raster over
// device pixels (x0, y0, w, h); kept for the next call with the same key when
// `keep` and it is large enough (a caller keeps only rasters that a frame
// draws whole, not the pieces a clip leaves). Null when no surface can be
// made. linear must be Ok.
cairo_surface_t* LinearRasterImage(const LinearRaster& linear, const Matrix& deviceToShader, int x0, int y0, int w,
                                   int h, bool keep);

// Rasters this thread keeps now, and their bytes (for tests).
int KeptRasterCount();
size_t KeptRasterBytes();

}  // namespace kit
