// Test helper: builds a TrueType collection ("ttcf") from whole single-face font
// files, moving each face's table offsets to where its bytes land.
// Thread: any (pure function). Used by the font and text tests of several programs.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace testfonts {

inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

inline std::vector<uint8_t> MakeCollection(const std::vector<std::vector<uint8_t>>& fonts) {
  std::vector<uint8_t> out(12 + 4 * fonts.size(), 0);
  std::memcpy(out.data(), "ttcf", 4);
  Put32(out, 4, 0x00010000u);
  Put32(out, 8, static_cast<uint32_t>(fonts.size()));
  for (size_t f = 0; f < fonts.size(); ++f) {
    while (out.size() % 4) out.push_back(0);
    const size_t base = out.size();
    Put32(out, 12 + 4 * f, static_cast<uint32_t>(base));
    out.insert(out.end(), fonts[f].begin(), fonts[f].end());
    // Each table record is 16 bytes after the 12-byte offset table; its offset field is at +8.
    const size_t tables = (size_t(out[base + 4]) << 8) | out[base + 5];
    for (size_t t = 0; t < tables; ++t) {
      const size_t rec = base + 12 + 16 * t + 8;
      Put32(out, rec, Get32(out, rec) + static_cast<uint32_t>(base));
    }
  }
  return out;
}

}  // namespace testfonts
