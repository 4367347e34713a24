// libFuzzer target: file lists from other programs (text/uri-list, read from
// the X11 clipboard and from drops). Every path taken must be absolute,
// bounded and write back into a list that reads as the same path.
// Thread: any (the fuzzer's one thread).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/UriList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  standin::win::UriListSkips skips;
  const std::vector<std::string> paths = standin::win::PathsOfUriList(text, "thishost", &skips, 64);
  if (paths.size() > 64) std::abort();
  for (const std::string& path : paths) {
    if (path.empty() || path[0] != '/' || path.size() > standin::win::kMaxUriPath) std::abort();
    if (path.find('\0') != std::string::npos) std::abort();
    const std::string list = standin::win::UriListOfPaths({path});
    if (standin::win::PathsOfUriList(list) != std::vector<std::string>{path}) std::abort();
  }
  return 0;
}
