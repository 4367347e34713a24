// Surfaces of the 2D kit: N32 premultiplied pixel buffers with a canvas.
// "GPU" render targets are raster surfaces here.
// Thread: any, one drawing thread at a time. Owns its pixels (unless wrapping
// caller memory) and its canvas.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/kit/KitCanvas.h"
#include "platform/kit/KitImage.h"

typedef struct _cairo_surface cairo_surface_t;

namespace kit {

class Surface;
using SurfacePtr = std::shared_ptr<Surface>;

class Surface {
 public:
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Cleared to transparent; null for a non-positive or too large size.
  static SurfacePtr MakeRaster(int w, int h);
  // Stand-in of a GPU render target: a raster surface.
  static SurfacePtr MakeRenderTarget(int w, int h, int sampleCount = 0);
  // Draws straight into caller memory (rowBytes a multiple of 4, at least 4 w),
  // which must outlive the surface.
  static SurfacePtr WrapPixels(int w, int h, void* pixels, size_t rowBytes);
  // Largest multisample count of render targets (none here).
  static int MaxSampleCount() { return 1; }

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  Canvas* GetCanvas() { return mCanvas.get(); }
  // A copy of the current pixels.
  ImagePtr MakeImageSnapshot();
  bool ReadPixels(void* dst, size_t rowBytes, int x, int y, int w, int h);
  cairo_surface_t* CairoSurface() const { return mSurface; }

 private:
  explicit Surface(cairo_surface_t* s);
  cairo_surface_t* mSurface = nullptr;
  std::unique_ptr<Canvas> mCanvas;
  int mWidth = 0, mHeight = 0;
};

}  // namespace kit
