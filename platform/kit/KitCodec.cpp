// PNG (libpng) and JPEG (libjpeg-turbo) decoding into N32 premultiplied images.
// Thread: any. Owns nothing beyond the images it returns.
#include "platform/kit/KitImage.h"

#include <cairo.h>
#include <png.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace kit {
namespace {

// The largest picture a file may ask for, checked against its header before
// anything is allocated: 32768 pixels a side and 64 Mi pixels in all (256 MiB
// of pixels). Our images are far smaller; a damaged or hostile header that
// claims more decodes to nothing instead of reserving gigabytes.
constexpr uint32_t kMaxImageSide = 32768;
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 26;
// Working memory the JPEG decoder may take beyond the picture (a progressive
// file keeps every coefficient of the image while it decodes).
constexpr long kMaxJpegWorkMemory = 512L << 20;

bool SizeIsDecodable(uint32_t w, uint32_t h) {
  return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && uint64_t(w) * h <= kMaxImagePixels;
}

cairo_surface_t* NewSurface(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_flush(s);
  return s;
}

ImagePtr DecodePng(const void* data, size_t size) {
  png_image p;
  std::memset(&p, 0, sizeof p);
  p.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&p, data, size)) return nullptr;
  p.format = PNG_FORMAT_BGRA;
  if (!SizeIsDecodable(p.width, p.height)) {
    png_image_free(&p);
    return nullptr;
  }
  cairo_surface_t* s = NewSurface(int(p.width), int(p.height));
  if (!s) {
    png_image_free(&p);
    return nullptr;
  }
  uint8_t* px = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  if (!png_image_finish_read(&p, nullptr, px, stride, nullptr)) {
    png_image_free(&p);
    cairo_surface_destroy(s);
    return nullptr;
  }
  for (uint32_t y = 0; y < p.height; ++y) {
    uint8_t* row = px + size_t(y) * stride;
    for (uint32_t x = 0; x < p.width; ++x) {
      uint8_t* q = row + x * 4;
      const unsigned a = q[3];
      if (a != 255)
        for (int c = 0; c < 3; ++c) q[c] = uint8_t((q[c] * a + 127) / 255);
    }
  }
  cairo_surface_mark_dirty(s);
  return Image::AdoptCairo(s);
}

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void JpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}

ImagePtr DecodeJpeg(const void* data, size_t size) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.output_message = JpegQuiet;
  cairo_surface_t* volatile s = nullptr;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    if (s) cairo_surface_destroy(s);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!SizeIsDecodable(info.image_width, info.image_height)) longjmp(err.jump, 1);
  info.mem->max_memory_to_use = kMaxJpegWorkMemory;
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  if (!SizeIsDecodable(info.output_width, info.output_height)) longjmp(err.jump, 1);
  s = NewSurface(int(info.output_width), int(info.output_height));
  if (!s) longjmp(err.jump, 1);
  uint8_t* px = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = px + size_t(info.output_scanline) * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  cairo_surface_mark_dirty(s);
  return Image::AdoptCairo(s);
}

}  // namespace

ImagePtr Image::Decode(const void* data, size_t size) {
  if (!data || size < 4) return nullptr;
  const uint8_t* b = static_cast<const uint8_t*>(data);
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::memcmp(b, kPng, 8) == 0) return DecodePng(data, size);
  if (b[0] == 0xFF && b[1] == 0xD8) return DecodeJpeg(data, size);
  return nullptr;
}

}  // namespace kit
