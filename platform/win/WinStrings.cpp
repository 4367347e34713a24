// UTF-8 / UTF-16 conversions of the window-layer stand-in.
// Thread: any; the last-error slot is per thread.
#include "platform/win/WinStrings.h"

#include <cstring>
#include <string>

#include "platform/win/WinKernel.h"

namespace {

constexpr DWORD kSuccess = 0;
constexpr DWORD kInvalidParameter = 87;

thread_local DWORD tLastError = kSuccess;

int Fail(DWORD error) {
  tLastError = error;
  SetLastError(error);
  return 0;
}

// Decodes one UTF-8 sequence at text[i] (n bytes in all) following the
// well-formedness table of the Unicode Standard. Returns the code point, or
// -1 for an ill-formed maximal subpart; `length` receives the bytes consumed.
int32_t DecodeUtf8(const unsigned char* s, size_t n, size_t i, size_t& length) {
  const unsigned char b = s[i];
  length = 1;
  if (b < 0x80) return b;
  int extra = 0;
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
    if (j >= n) return -1;
    const unsigned char c = s[j];
    const unsigned char l = k == 0 ? lo : 0x80;
    const unsigned char h = k == 0 ? hi : 0xBF;
    if (c < l || c > h) return -1;
    cp = (cp << 6) | (c & 0x3F);
    length = j - i + 1;
  }
  length = static_cast<size_t>(extra) + 1;
  return cp;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int byteCount, LPWSTR wide,
                        int wideCapacity) {
  if ((codePage != CP_UTF8 && codePage != CP_ACP) || text == nullptr || byteCount == 0 ||
      wideCapacity < 0 || (wideCapacity > 0 && wide == nullptr))
    return Fail(kInvalidParameter);
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const size_t n = byteCount < 0 ? std::strlen(text) + 1 : static_cast<size_t>(byteCount);
  std::u16string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    size_t length = 1;
    const int32_t cp = DecodeUtf8(s, n, i, length);
    if (cp < 0) {
      if (flags & MB_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
      out.push_back(u'\uFFFD');
    } else if (cp >= 0x10000) {
      const int32_t v = cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += length;
  }
  if (out.size() > 0x7FFFFFFFu) return Fail(ERROR_INSUFFICIENT_BUFFER);
  const int needed = static_cast<int>(out.size());
  if (wideCapacity == 0) {
    tLastError = kSuccess;
    return needed;
  }
  if (needed > wideCapacity) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(wide, out.data(), out.size() * sizeof(char16_t));
  tLastError = kSuccess;
  return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR text,
                        int byteCapacity, LPCSTR defaultChar, BOOL* usedDefaultChar) {
  if ((codePage != CP_UTF8 && codePage != CP_ACP) || wide == nullptr || wideCount == 0 ||
      byteCapacity < 0 || (byteCapacity > 0 && text == nullptr) || defaultChar != nullptr ||
      usedDefaultChar != nullptr)
    return Fail(kInvalidParameter);
  size_t n = 0;
  if (wideCount < 0) {
    while (wide[n] != 0) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(wideCount);
  }
  std::string out;
  out.reserve(n * 3);
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = wide[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (flags & WC_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
      cp = 0xFFFD;
    }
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
  if (out.size() > 0x7FFFFFFFu) return Fail(ERROR_INSUFFICIENT_BUFFER);
  const int needed = static_cast<int>(out.size());
  if (byteCapacity == 0) {
    tLastError = kSuccess;
    return needed;
  }
  if (needed > byteCapacity) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(text, out.data(), out.size());
  tLastError = kSuccess;
  return needed;
}

DWORD WinStringsLastError() { return tLastError; }
