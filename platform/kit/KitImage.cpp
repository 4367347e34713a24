// Raster image storage, pixel read-back and PNG output of the 2D kit.
// Thread: any. Owns the Cairo image surface of each image.
#include "platform/kit/KitImage.h"

#include <cairo.h>
#include <png.h>

#include <cstring>

#include "platform/common/FileBytes.h"
#include "platform/kit/KitPixelPool.h"

namespace kit {

// Takes over the caller's reference without adding one; the destructor releases it.
Image::Image(cairo_surface_t* s) : mSurface(s) {
  mWidth = cairo_image_surface_get_width(s);
  mHeight = cairo_image_surface_get_height(s);
}

Image::~Image() {
  if (mSurface) cairo_surface_destroy(mSurface);
}

// The reference is consumed on failure too, so the caller must not destroy the surface in either
// case. Cairo reports creation errors through a non-null surface in an error state, hence the
// status check.
ImagePtr Image::AdoptCairo(cairo_surface_t* surface) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    if (surface) cairo_surface_destroy(surface);
    return nullptr;
  }
  return ImagePtr(new Image(surface));
}

ImagePtr Image::MakeRasterCopy(int w, int h, const void* pixels, size_t rowBytes) {
  // A row needs four bytes a pixel: a width of 10 takes a rowBytes of at least 40. Larger values
  // are fine, the padding is skipped.
  if (w <= 0 || h <= 0 || !pixels || rowBytes < size_t(w) * 4) return nullptr;
  // Every pixel is copied over: no need to clear first.
  cairo_surface_t* s = MakePooledSurface(CAIRO_FORMAT_ARGB32, w, h, false);
  if (!s) return nullptr;
  // Cairo requires a flush before its pixel memory is touched directly, and a mark_dirty after
  // writing so that it does not keep using stale copies.
  cairo_surface_flush(s);
  uint8_t* dst = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // Copied row by row because the source's row length and Cairo's stride may differ.
  for (int y = 0; y < h; ++y)
    std::memcpy(dst + size_t(y) * stride, static_cast<const uint8_t*>(pixels) + size_t(y) * rowBytes, size_t(w) * 4);
  cairo_surface_mark_dirty(s);
  return ImagePtr(new Image(s));
}

ImagePtr Image::DecodeFile(const std::string& path) {
  const auto bytes = standin::ReadFileBytes(path);
  if (!bytes) return nullptr;
  return Decode(bytes->data(), bytes->size());
}

bool Image::ReadPixels(void* dst, size_t rowBytes, int x, int y, int w, int h) const {
  if (!dst || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > mWidth || y + h > mHeight || rowBytes < size_t(w) * 4)
    return false;
  // Completes pending drawing so that the memory read below is up to date.
  cairo_surface_flush(mSurface);
  const uint8_t* src = cairo_image_surface_get_data(mSurface);
  const int stride = cairo_image_surface_get_stride(mSurface);
  for (int r = 0; r < h; ++r)
    std::memcpy(static_cast<uint8_t*>(dst) + size_t(r) * rowBytes, src + size_t(y + r) * stride + size_t(x) * 4,
                size_t(w) * 4);
  return true;
}

// A result of 0 is ambiguous: a fully transparent pixel inside the image gives it too.
uint32_t Image::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
  cairo_surface_flush(mSurface);
  const uint8_t* src = cairo_image_surface_get_data(mSurface);
  uint32_t v;
  std::memcpy(&v, src + size_t(y) * cairo_image_surface_get_stride(mSurface) + size_t(x) * 4, 4);
  return v;
}

// Divides each channel by alpha, rounding to nearest. For 0x80400000, alpha is 128 and red 64: (64
// * 255 + 64) / 128 = 128, giving 0x80800000. Alpha 0 returns early to avoid dividing by zero, and
// the min keeps a channel larger than its alpha from spilling into the next byte.
uint32_t Unpremultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  if (a == 255) return p;
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
}

namespace {
// Straight-alpha BGRA rows for libpng.
std::vector<uint8_t> StraightBGRA(const Image& img) {
  // Rows are packed without padding, which the row stride of 0 passed to libpng relies on.
  std::vector<uint8_t> out(size_t(img.Width()) * img.Height() * 4);
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      const uint32_t v = Unpremultiply(img.PixelAt(x, y));
      std::memcpy(&out[(size_t(y) * img.Width() + x) * 4], &v, 4);
    }
  return out;
}

png_image MakePngImage(const Image& img) {
  png_image p;
  // libpng's simplified API expects the structure zeroed, its opaque pointer included, before the
  // fields are set.
  std::memset(&p, 0, sizeof p);
  p.version = PNG_IMAGE_VERSION;
  p.width = img.Width();
  p.height = img.Height();
  p.format = PNG_FORMAT_BGRA;
  return p;
}
}  // namespace

bool Image::EncodePNG(const std::string& path) const {
  std::vector<uint8_t> px = StraightBGRA(*this);
  png_image p = MakePngImage(*this);
  // The zeros ask for no conversion to 8 bits and for the default, tightly packed row stride; the
  // null is the unused colour map.
  const bool ok = png_image_write_to_file(&p, path.c_str(), 0, px.data(), 0, nullptr) != 0;
  png_image_free(&p);
  return ok;
}

std::vector<uint8_t> Image::EncodePNG() const {
  std::vector<uint8_t> px = StraightBGRA(*this);
  png_image p = MakePngImage(*this);
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed; the second call writes into a buffer
  // of that size.
  if (!png_image_write_to_memory(&p, nullptr, &size, 0, px.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&p, out.data(), &size, 0, px.data(), 0, nullptr)) return {};
  // The second call sets size to the bytes actually written, so the vector ends where the PNG
  // does.
  out.resize(size);
  png_image_free(&p);
  return out;
}

}  // namespace kit
