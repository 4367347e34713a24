// Pictures of X11 windows for tests: a window's pixels as the server shows
// them saved as PNG under the build's test-output/<area>/, and whether a
// picture shows anything (more than one colour).
// Thread: any (the caller's own connection).
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/kit/KitImage.h"

namespace testsupport {

// Saves 0x00RRGGBB pixels (as X11TestClient::ReadPixels gives them) opaque.
inline bool SaveX11Picture(std::vector<uint32_t> pixels, int width, int height, const std::string& area,
                           const std::string& name) {
  if (pixels.size() != size_t(width) * size_t(height) || pixels.empty()) return false;
  for (uint32_t& p : pixels) p |= 0xFF000000u;
  const std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / area;
  std::filesystem::create_directories(dir);
  kit::ImagePtr image = kit::Image::MakeRasterCopy(width, height, pixels.data(), size_t(width) * 4);
  return image && image->EncodePNG((dir / name).string());
}

inline size_t DistinctColours(const std::vector<uint32_t>& pixels) {
  std::set<uint32_t> seen;
  for (uint32_t p : pixels) {
    seen.insert(p & 0x00FFFFFFu);
    if (seen.size() > 64) break;
  }
  return seen.size();
}

}  // namespace testsupport
