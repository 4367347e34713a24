// 3D view texts from states and presets: reading never throws, keeps every
// value finite, and a view written and read again stays the same.
// Thread: any (the fuzzer's one thread).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "widgets/Simple3D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  VELMOR::Simple3D view;
  view.ReadViewState(text);
  if (!std::isfinite(view.rotX) || !std::isfinite(view.rotY) || !std::isfinite(view.cameraZoom)) std::abort();

  const std::string written = view.WriteViewState();
  VELMOR::Simple3D again;
  if (!again.ReadViewState(written)) std::abort();
  if (again.WriteViewState() != written) std::abort();
  return 0;
}
