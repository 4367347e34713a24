// UTF-8 / UTF-16 conversions of the window-layer stand-in.
// Thread: any; the last-error slot is per thread.
#include "platform/win/WinStrings.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/common/Utf.h"
#include "platform/win/WinKernel.h"

namespace {

// Converts text between UTF-8 and UTF-16 in both directions on the same plan: check the arguments,
// settle the input length, convert into a temporary string, then report the size or copy the
// result out. Because the whole result exists before the caller's buffer is touched, a failed call
// writes nothing there. Each outcome is also noted in a per-thread error slot.
constexpr DWORD kSuccess = 0;
constexpr DWORD kInvalidParameter = 87;

thread_local DWORD tLastError = kSuccess;

// Returns 0, the failure result of both conversions, so callers can write "return Fail(...)".
// Success resets tLastError but leaves the SetLastError value alone.
int Fail(DWORD error) {
  tLastError = error;
  SetLastError(error);
  return 0;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int byteCount, LPWSTR wide,
                        int wideCapacity) {
  if ((codePage != CP_UTF8 && codePage != CP_ACP) || text == nullptr || byteCount == 0 ||
      wideCapacity < 0 || (wideCapacity > 0 && wide == nullptr))
    return Fail(kInvalidParameter);
  // A negative count includes the terminator: "ab" with -1 converts 3 bytes and yields 3 units.
  const size_t n = byteCount < 0 ? std::strlen(text) + 1 : static_cast<size_t>(byteCount);
  const std::string_view bytes(text, n);
  std::u16string out;
  if (flags & MB_ERR_INVALID_CHARS) {
    auto strict = utf::Utf8ToUtf16Strict(bytes);
    if (!strict) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    out = std::move(*strict);
  } else {
    out = utf::Utf8ToUtf16(bytes);
  }
  // The size is returned as an int, so a longer result cannot be reported.
  if (out.size() > 0x7FFFFFFFu) return Fail(ERROR_INSUFFICIENT_BUFFER);
  const int needed = static_cast<int>(out.size());
  if (wideCapacity == 0) {
    tLastError = kSuccess;
    return needed;
  }
  if (needed > wideCapacity) return Fail(ERROR_INSUFFICIENT_BUFFER);
  // No terminator is added; the output ends in NUL only if the converted input did.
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
    // Counts the NUL itself, so that it is converted too.
    ++n;
  } else {
    n = static_cast<size_t>(wideCount);
  }
  const std::u16string_view units(wide, n);
  std::string out;
  if (flags & WC_ERR_INVALID_CHARS) {
    auto strict = utf::Utf16ToUtf8Strict(units);
    if (!strict) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    out = std::move(*strict);
  } else {
    out = utf::Utf16ToUtf8(units);
  }
  if (out.size() > 0x7FFFFFFFu) return Fail(ERROR_INSUFFICIENT_BUFFER);
  const int needed = static_cast<int>(out.size());
  if (byteCapacity == 0) {
    tLastError = kSuccess;
    return needed;
  }
  // The capacity is in bytes, not characters: "é" is one unit but needs 2 bytes, so capacity 1
  // fails.
  if (needed > byteCapacity) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(text, out.data(), out.size());
  tLastError = kSuccess;
  return needed;
}

DWORD WinStringsLastError() { return tLastError; }
