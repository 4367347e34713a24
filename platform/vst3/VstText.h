// Text helpers of the VST 3 layer: fixed-width 8-bit fields and UTF-8/UTF-16
// conversion for the 16-bit texts of the interface (String128 and friends).
// Thread: any. Pure functions; own nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/vst3/VstBase.h"

namespace Steinberg {

// Copies with truncation to `width` bytes and NUL padding; a text that fills
// the field keeps no terminating NUL.
void CopyFixed8(char8* field, size_t width, std::string_view text);

// UTF-8 to UTF-16. Invalid or truncated sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// Length of a NUL-terminated UTF-16 text, reading at most maxUnits units.
size_t Utf16Length(const char16* text, size_t maxUnits);

// Writes UTF-8 text into a 16-bit field of `width` units, at most width - 1
// units used, NUL-terminated and NUL-padded. A surrogate pair is never split.
void CopyUtf8ToUtf16(char16* field, size_t width, std::string_view text);
// Writes UTF-16 text into a 16-bit field (same rules).
void CopyUtf16(char16* field, size_t width, std::u16string_view text);

}  // namespace Steinberg
