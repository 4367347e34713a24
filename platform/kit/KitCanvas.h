// Canvas of the 2D kit: draws paths, rectangles, rounded rectangles, images
// and whole-clip paints onto its surface's pixels through a matrix and a
// rectangular clip kept on a save/restore stack.
// Thread: any, one at a time (the one drawing into the surface). Owns its
// Cairo drawing context; the pixels belong to the surface.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/kit/KitGeometry.h"
#include "platform/kit/KitImage.h"
#include "platform/kit/KitPaint.h"
#include "platform/kit/KitPath.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace kit {

class Surface;

class Canvas {
 public:
  // Draws into an ARGB32 Cairo image surface, which must outlive the canvas.
  explicit Canvas(cairo_surface_t* target);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // Save count starts at 1; Save returns the count before saving.
  int Save();
  void Restore();  // does nothing at count 1
  int GetSaveCount() const { return int(mMatrixStack.size()) + 1; }
  void RestoreToCount(int count);

  void SetMatrix(const Matrix& m) { mMatrix = m; }
  void Concat(const Matrix& m) { mMatrix.PreConcat(m); }
  void Translate(double dx, double dy) { mMatrix.PreTranslate(dx, dy); }
  void Scale(double sx, double sy) { mMatrix.PreScale(sx, sy); }
  const Matrix& GetMatrix() const { return mMatrix; }

  // Intersects the clip with the rectangle mapped by the current matrix.
  void ClipRect(const Rect& r, bool antiAlias = false);
  void ClipPath(const Path& p, bool antiAlias = true);
  // Clip bounds in device pixels.
  Rect DeviceClipBounds() const;

  // Replaces every pixel inside the clip with the colour.
  void Clear(Color c);
  // Fills the whole clip with the paint.
  void DrawPaint(const Paint& paint);
  void DrawPath(const Path& path, const Paint& paint);
  void DrawRect(const Rect& r, const Paint& paint);
  void DrawRRect(const Rect& r, float rx, float ry, const Paint& paint);
  // Draws the image with its top-left at (x, y) in local units.
  void DrawImage(const Image& image, float x, float y, const SamplingOptions& sampling = {},
                 const Paint* paint = nullptr);
  // Draws a surface's current pixels without copying them.
  void DrawSurface(Surface& surface, float x, float y, const SamplingOptions& sampling = {},
                   const Paint* paint = nullptr);

  // Copies device pixels (N32 premultiplied); false when the rectangle is not
  // inside the canvas or rowBytes is too small.
  bool ReadPixels(void* dst, size_t rowBytes, int x, int y, int w, int h);

  // Cairo context with the current matrix and clip in force, for drawing
  // that lives beside the kit (glyphs, documents). Leave its state as found.
  cairo_t* Native();
  cairo_surface_t* Target() const { return mTarget; }

 private:
  void ApplyMatrix(const Matrix& m);
  // deviceBox: the path is an axis-aligned rectangle on the device.
  void DrawPathAs(const Path& path, const Paint& paint, bool deviceBox);
  void DrawShape(const Path& path, const Paint& paint, bool deviceBox);
  void DrawBlurredShape(const Path& path, const Paint& paint);
  void DrawSource(cairo_surface_t* src, int w, int h, float x, float y, const SamplingOptions& sampling,
                  const Paint* paint);
  // Draws the shadow of the paint's drop-shadow filter for an image drawn at (x, y).
  void DrawDropShadow(cairo_surface_t* src, int w, int h, float x, float y, const SamplingOptions& sampling,
                      const Paint& paint);
  // Cairo filter (a cairo_filter_t) for images sampled under the current matrix.
  int FilterFor(const SamplingOptions& sampling) const;
  // Sets the paint's colour or shader as source for a shape of device bounds
  // (deviceBox: a shape that is just that rectangle, or the whole clip).
  void SetSource(const Paint& paint, const Rect& deviceBounds, bool deviceBox = false);

  cairo_surface_t* mTarget;
  cairo_t* mCr;
  int mWidth = 0, mHeight = 0;
  Matrix mMatrix;
  std::vector<Matrix> mMatrixStack;
};

}  // namespace kit
