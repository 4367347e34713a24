// Fuzz target: font files. The window layer's own reader of TrueType and
// OpenType tables (faces of a collection, the name table) and the kit's
// typefaces over any bytes.
// Thread: any (the fuzzer's one thread).
#include <cstddef>
#include <cstdint>

#include "graphics/PlatformFont.h"
#include "platform/kit/Kit.h"
#include "platform/kit/KitTypeface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int face = 0; face < 3; ++face) {
    const ikit::igfx::FontFaceInfo info(data, size, face);
    if (!info.IsValid()) continue;
    for (int nameId : {1, 2, 4, 16, 17})
      for (bool microsoft : {true, false}) (void)info.GetNameString(nameId, microsoft);
  }
  const kit::TypefacePtr typeface = kit::Typeface::MakeFromData(kit::MakeDataCopy(data, size), 0);
  if (typeface) {
    (void)typeface->Metrics(12.f);
    (void)typeface->HasGlyph(U'A');
  }
  return 0;
}
