// Base64 with the standard alphabet and "=" padding, no line breaks: binary
// data inside tag text and the log file's lines.
// Thread: any (no state). Owns nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace VELMOR {

// 4 x ceil(count / 3) characters.
std::string Base64Encode(const unsigned char* bytes, size_t count);
// The same characters appended to `out` (grown once): large data written
// into a longer text without a copy of its own.
void Base64EncodeAppend(const unsigned char* bytes, size_t count, std::string& out);

// Raw decoder: throws std::runtime_error with exactly one of
// "Invalid base64 encoded data - Size not divisible by 4",
// "Invalid base64 encoded data - Found more than 2 padding signs",
// "Invalid base64 encoded data - Invalid character". Empty text: empty result.
std::string Base64Decode(std::string_view text);

// What every reader uses: any error gives the empty result.
std::string EncodeBase64(std::string_view bytes) noexcept;
std::string DecodeBase64(std::string_view text) noexcept;

}  // namespace VELMOR
