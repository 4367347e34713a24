// Fuzz target: PNG and JPEG decoding (the format by signature) over any
// bytes; an image that decodes has a sane size, its pixels can be read and it
// can be drawn.
// Thread: any (the fuzzer's one thread).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/kit/Kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kit::ImagePtr image = kit::Image::Decode(data, size);
  if (!image) return 0;
  if (image->Width() <= 0 || image->Height() <= 0) __builtin_trap();
  std::vector<uint32_t> row(static_cast<size_t>(image->Width()));
  (void)image->ReadPixels(row.data(), row.size() * 4, 0, image->Height() - 1, image->Width(), 1);
  (void)image->PixelAt(image->Width() / 2, image->Height() / 2);
  static const kit::SurfacePtr surface = kit::Surface::MakeRaster(16, 16);
  surface->GetCanvas()->DrawImage(*image, 0.f, 0.f);
  return 0;
}
