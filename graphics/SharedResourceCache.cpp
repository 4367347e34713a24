// Keys of the shared resource caches.
// Thread: any (pure functions).
#include "graphics/SharedResourceCache.h"

#include <cstdio>

namespace ikit::igfx {

uint64_t Fnv1a64(const char* text) {
  uint64_t hash = 14695981039346656037ull;
  for (const char* p = text ? text : ""; *p; ++p) {
    hash ^= static_cast<uint8_t>(*p);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string CacheKeyText(const char* name, double scale) {
  // Formatted without the fixed-size buffer of the original key, which cut
  // scales of 10 and more short; for smaller scales the text is the same.
  char scaleText[64];
  std::snprintf(scaleText, sizeof(scaleText), "-%.1fx", scale);
  return std::string(name ? name : "") + scaleText;
}

}  // namespace ikit::igfx
