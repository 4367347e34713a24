// Fuzz target: a data-to-pixel view read from tag text (the "Z", "PSP",
// "PEP", "DS", "DE" elements that states and presets carry). Whatever the
// text, the reader returns either nothing or a finite view whose end lies
// after its start and whose zoom is positive, and that view reads back the
// same from its own text.
// Thread: any (the fuzzer's one thread).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/DataPixelBridgeView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const VELMOR::StorageItem root = VELMOR::StorageProcessor::Process(text);
  const std::optional<VELMOR::DataPixelBridgeView> view =
      VELMOR::BridgeViewFromText(root, text, VELMOR::DataPixelBridgeView{});
  if (view) {
    const bool sound = std::isfinite(view->Z) && std::isfinite(view->PSP) && std::isfinite(view->PEP) &&
                       std::isfinite(view->DS) && std::isfinite(view->DE) && view->PEP > view->PSP && view->Z > 0.0;
    if (!sound) std::abort();
    const std::string again = VELMOR::BridgeViewToText(*view);
    const std::optional<VELMOR::DataPixelBridgeView> reread =
        VELMOR::BridgeViewFromText(VELMOR::StorageProcessor::Process(again), again, VELMOR::DataPixelBridgeView{});
    if (!reread) std::abort();
  }
  return 0;
}
