// libFuzzer target: the Xft.dpi lookup in a display's resource database (the
// root window's RESOURCE_MANAGER text). The answer is 0 or a plausible
// density; nothing may crash or read outside the input.
// Thread: any (the fuzzer's one thread).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/win/X11Connection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t dpi = standin::win::ParseXftDpi(std::string_view(reinterpret_cast<const char*>(data), size));
  if (dpi != 0 && (dpi < 24 || dpi > 960)) std::abort();
  return 0;
}
