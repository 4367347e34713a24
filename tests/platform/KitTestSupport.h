// Helpers of the 2D kit's tests: where scenes are kept as PNGs, and pixel
// read-back from a surface.
// Thread: ui (the test's main thread). Owns nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/kit/Kit.h"

namespace kittest {

inline std::string OutPath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "kit";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

inline void Keep(kit::Surface& s, const std::string& name) {
  kit::ImagePtr img = s.MakeImageSnapshot();
  ASSERT_TRUE(img);
  EXPECT_TRUE(img->EncodePNG(OutPath(name)));
}

// Premultiplied 0xAARRGGBB.
inline uint32_t Px(kit::Surface& s, int x, int y) {
  uint32_t v = 0;
  EXPECT_TRUE(s.ReadPixels(&v, 4, x, y, 1, 1));
  return v;
}

inline int Chan(uint32_t v, int shift) { return int((v >> shift) & 255); }

// A w x h image, transparent but for an opaque white rectangle.
inline kit::ImagePtr WhiteRectImage(int w, int h, const kit::Rect& rect) {
  auto src = kit::Surface::MakeRaster(w, h);
  kit::Paint white;
  white.color = kit::kWhite;
  src->GetCanvas()->DrawRect(rect, white);
  return src->MakeImageSnapshot();
}

}  // namespace kittest
