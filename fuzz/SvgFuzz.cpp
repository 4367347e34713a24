// Fuzz target: the SVG reader over any bytes; a document it accepts is also
// drawn onto a small surface.
// Thread: any (the fuzzer's one thread).
#include <cstddef>
#include <cstdint>

#include "platform/kit/Kit.h"
#include "platform/kit/KitSvg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kit::SVGDOMPtr document = kit::SVGDOM::MakeFromData(data, size);
  if (!document) return 0;
  static const kit::SurfacePtr surface = kit::Surface::MakeRaster(32, 32);
  kit::Canvas* canvas = surface->GetCanvas();
  canvas->Save();
  const kit::SvgSize box = document->ContainerSize();
  if (box.width > 0.f && box.height > 0.f) canvas->Scale(32.0 / box.width, 32.0 / box.height);
  document->Render(canvas);
  canvas->Restore();
  return 0;
}
