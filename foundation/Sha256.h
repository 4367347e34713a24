// SHA-256 (FIPS 180-4): the identifier of each sample of the sample library.
// Thread: any (no shared state). Owns nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace VELMOR {

// The 32-byte digest of the byte range: the eight state words big-endian.
void Sha256(const unsigned char* bytes, size_t count, unsigned char digest[32]);
std::array<uint8_t, 32> Sha256(std::string_view bytes);

}  // namespace VELMOR
