// The one UTF-8 <-> UTF-16 conversion of every layer (see Utf.h).
// Thread: any; owns nothing.
#include "platform/common/Utf.h"

namespace utf {
namespace {

// Converts between UTF-8 and UTF-16 one code point at a time. Two templates hold the loops: one
// reads with DecodeUtf8At and writes with AppendUtf16, the other joins surrogate pairs itself and
// writes with AppendUtf8. Their Strict flag settles at compile time whether ill-formed input stops
// the conversion or becomes U+FFFD. The public functions wrap one choice or the other, and the
// strict ones drop the partial output on failure.
bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsHigh(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

template <bool Strict>
bool ToUtf16(std::string_view text, std::u16string& out) {
  // Enough for any input: a sequence never yields more units than it has bytes (four bytes give
  // two units, an ill-formed run gives one).
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    const int32_t cp = DecodeUtf8At(text, i, length);
    if (cp < 0) {
      if constexpr (Strict) return false;
      out.push_back(static_cast<char16_t>(kReplacement));
    } else {
      AppendUtf16(out, static_cast<char32_t>(cp));
    }
    i += length;
  }
  return true;
}

template <bool Strict>
bool ToUtf8(std::u16string_view text, std::string& out) {
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (IsHigh(cp) && i + 1 < text.size() && IsLow(text[i + 1])) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      // AppendUtf16 does the reverse.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (IsSurrogate(cp)) {
      if constexpr (Strict) return false;
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return true;
}

}  // namespace

// The caller must pass i < text.size(), since the first byte is read unchecked.
int32_t DecodeUtf8At(std::string_view text, size_t i, size_t& length) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  const unsigned char b = s[i];
  length = 1;
  if (b < 0x80) return b;
  int extra = 0;
  // Bounds of the second byte. The narrower ones set below refuse overlong forms (E0, F0),
  // surrogates (ED) and values past U+10FFFF (F4).
  unsigned char lo = 0x80, hi = 0xBF;
  int32_t cp = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int k = 0; k < extra; ++k) {
    const size_t j = i + 1 + static_cast<size_t>(k);
    const unsigned char l = k == 0 ? lo : 0x80;
    const unsigned char h = k == 0 ? hi : 0xBF;
    if (j >= n || s[j] < l || s[j] > h) return -1;  // the ill-formed run ends before s[j]
    cp = (cp << 6) | (s[j] & 0x3F);
    // Counts the bytes accepted so far, so a failure at the next one leaves the length of the
    // ill-formed run: E2 82 41 returns -1 with length 2, and 41 is then decoded on its own.
    length = j - i + 1;
  }
  length = static_cast<size_t>(extra) + 1;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (IsSurrogate(cp) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (IsSurrogate(cp) || cp > 0x10FFFF) cp = kReplacement;
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  ToUtf16<false>(text, out);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  ToUtf8<false>(text, out);
  return out;
}

std::string Utf16ZToUtf8(const char16_t* text, size_t max) {
  if (text == nullptr) return {};
  // max is tested before the unit is read, so a buffer without a terminator is not read past max
  // units.
  size_t n = 0;
  while (n < max && text[n] != 0) ++n;
  return Utf16ToUtf8(std::u16string_view(text, n));
}

std::u16string Utf8ZToUtf16(const char* text) {
  return text == nullptr ? std::u16string() : Utf8ToUtf16(std::string_view(text));
}

std::optional<std::u16string> Utf8ToUtf16Strict(std::string_view text) {
  std::u16string out;
  if (!ToUtf16<true>(text, out)) return std::nullopt;
  return out;
}

std::optional<std::string> Utf16ToUtf8Strict(std::u16string_view text) {
  std::string out;
  if (!ToUtf8<true>(text, out)) return std::nullopt;
  return out;
}

}  // namespace utf
