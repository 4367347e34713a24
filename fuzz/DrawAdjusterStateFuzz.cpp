// Fuzz target: the draw adjuster's five settings read from tag text (the
// "ModeA", "OnWeight", "OffWeight", "IsOn", "OnLocked" elements that device
// lanes and the main object store). Whatever the text, reading never throws
// and never leaves a weight that is not finite, and the settings written
// afterwards read back unchanged.
// Thread: any (the fuzzer's one thread).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "widgets/DrawAdjuster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  VELMOR::DrawAdjuster adjuster;
  adjuster.ReadState(VELMOR::StorageProcessor::Process(text), text);
  if (!std::isfinite(adjuster.OnWeight) || !std::isfinite(adjuster.OffWeight)) std::abort();
  const std::string written = adjuster.WriteState();
  VELMOR::DrawAdjuster again;
  if (!again.ReadState(VELMOR::StorageProcessor::Process(written), written)) std::abort();
  if (again.WriteState() != written) std::abort();
  return 0;
}
