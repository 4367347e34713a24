// Text helpers of the VST 3 layer (fixed fields, UTF-8/UTF-16 conversion).
// Thread: any. Own nothing.
#include "platform/vst3/VstText.h"

#include <algorithm>
#include <cstdio>

#include "platform/common/Utf.h"

namespace Steinberg {

// Turns ids into hex text and copies strings into fixed-width fields, converting between UTF-8 and
// UTF-16 on the way. The copy functions cut what does not fit and zero the rest, so no old bytes
// remain in a field. CopyUtf8ToUtf16 converts first and leaves the cutting to CopyUtf16.
void FUID::toString(char out[33]) const {
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    // Unsigned, so b >> 4 stays within 0..15 for bytes from 0x80 up.
    const auto b = static_cast<uint8_t>(data[i]);
    out[2 * i] = kHex[b >> 4];
    out[2 * i + 1] = kHex[b & 15];
  }
  out[32] = 0;
}

void CopyFixed8(char8* field, size_t width, std::string_view text) {
  const size_t n = std::min(width, text.size());
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, width - n);
}

std::u16string Utf8ToUtf16(std::string_view text) { return utf::Utf8ToUtf16(text); }

std::string Utf16ToUtf8(std::u16string_view text) { return utf::Utf16ToUtf8(text); }

size_t Utf16Length(const char16* text, size_t maxUnits) {
  if (text == nullptr) return 0;
  size_t n = 0;
  while (n < maxUnits && text[n] != 0) ++n;
  return n;
}

void CopyUtf16(char16* field, size_t width, std::u16string_view text) {
  if (width == 0) return;
  size_t n = std::min(width - 1, text.size());
  // Never leave half of a surrogate pair at the end.
  if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), field);
  // n is at most width - 1, so at least one NUL is written.
  std::fill(field + n, field + width, u'\0');
}

void CopyUtf8ToUtf16(char16* field, size_t width, std::string_view text) {
  CopyUtf16(field, width, Utf8ToUtf16(text));
}

}  // namespace Steinberg
