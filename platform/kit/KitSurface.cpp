// Raster surfaces of the 2D kit (Cairo image surfaces, ARGB32 premultiplied,
// their pixels from the pool).
// Thread: any (the drawing thread). Owns the Cairo surface and the canvas.
#include "platform/kit/KitSurface.h"

#include <cairo.h>

#include "platform/kit/KitPixelPool.h"

namespace kit {

// Pairs a Cairo image surface with a canvas that draws on it. The makers check their arguments and
// pass a live surface to the private constructor, which takes over that reference without adding
// one; the destructor releases it. Snapshots read the surface's memory directly, while ReadPixels
// goes through the canvas.
Surface::Surface(cairo_surface_t* s) : mSurface(s) {
  mWidth = cairo_image_surface_get_width(s);
  mHeight = cairo_image_surface_get_height(s);
  mCanvas = std::make_unique<Canvas>(s);
}

Surface::~Surface() {
  // The canvas was made on mSurface, so it goes first, while the surface still has this reference.
  mCanvas.reset();
  cairo_surface_destroy(mSurface);
}

SurfacePtr Surface::MakeRaster(int w, int h) {
  if (w <= 0 || h <= 0 || w > 32768 || h > 32768) return nullptr;
  cairo_surface_t* s = MakePooledSurface(CAIRO_FORMAT_ARGB32, w, h, true);
  if (!s) return nullptr;
  return SurfacePtr(new Surface(s));
}

SurfacePtr Surface::MakeRenderTarget(int w, int h, int) { return MakeRaster(w, h); }

SurfacePtr Surface::WrapPixels(int w, int h, void* pixels, size_t rowBytes) {
  if (w <= 0 || h <= 0 || !pixels || rowBytes % 4 != 0 || rowBytes < size_t(w) * 4) return nullptr;
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, w, h, int(rowBytes));
  // Cairo reports failure through an error surface instead of null, hence the status test.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return SurfacePtr(new Surface(s));
}

ImagePtr Surface::MakeImageSnapshot() {
  // Cairo requires a flush before its pixel memory is read directly.
  cairo_surface_flush(mSurface);
  return Image::MakeRasterCopy(mWidth, mHeight, cairo_image_surface_get_data(mSurface),
                               size_t(cairo_image_surface_get_stride(mSurface)));
}

bool Surface::ReadPixels(void* dst, size_t rowBytes, int x, int y, int w, int h) {
  return mCanvas->ReadPixels(dst, rowBytes, x, y, w, h);
}

}  // namespace kit
