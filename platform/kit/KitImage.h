// Raster images of the 2D kit: N32 premultiplied pixels (bytes B, G, R, A in
// memory), made from pixels, from a surface snapshot or by decoding PNG/JPEG.
// Immutable once made. Thread: any. Owns its pixel buffer (a Cairo image).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace kit {

class Image;
using ImagePtr = std::shared_ptr<Image>;

class Image {
 public:
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Copies w x h N32 premultiplied pixels with the given row bytes.
  static ImagePtr MakeRasterCopy(int w, int h, const void* pixels, size_t rowBytes);
  // Decodes PNG or JPEG bytes (format by signature); null when undecodable.
  static ImagePtr Decode(const void* data, size_t size);
  // Reads the whole file and decodes it; null when missing or undecodable.
  static ImagePtr DecodeFile(const std::string& path);
  // Takes over an ARGB32 Cairo image surface (one reference).
  static ImagePtr AdoptCairo(cairo_surface_t* surface);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  // Copies the rectangle (x, y, w, h) into dst as N32 premultiplied; false
  // when the rectangle is not inside the image or rowBytes is too small.
  bool ReadPixels(void* dst, size_t rowBytes, int x, int y, int w, int h) const;
  // Premultiplied pixel as 0xAARRGGBB (0 outside the image).
  uint32_t PixelAt(int x, int y) const;
  bool EncodePNG(const std::string& path) const;
  std::vector<uint8_t> EncodePNG() const;

  cairo_surface_t* CairoSurface() const { return mSurface; }

 private:
  explicit Image(cairo_surface_t* s);
  cairo_surface_t* mSurface = nullptr;
  int mWidth = 0, mHeight = 0;
};

// Unpremultiplied 0xAARRGGBB from a premultiplied one.
uint32_t Unpremultiply(uint32_t premul);

}  // namespace kit
