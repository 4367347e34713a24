// UTF-8 / UTF-16 conversions of the window-layer stand-in.
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks UTF-8 to UTF-16 conversion and back, including malformed input, strict flags and short
// buffers. Both directions first ask for the needed length with no output buffer and then convert
// into a string of that size.
std::u16string ToWide(const std::string& bytes, DWORD flags) {
  const int n = MultiByteToWideChar(CP_UTF8, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

TEST(WinStrings, Utf8DecodesWithOneReplacementPerMaximalSubpart) {
  // An invalid sequence gives one U+FFFD for each longest valid beginning. E2 82 is a valid start
  // cut short, so it gives one; ED cannot be followed by A0, so ED A0 80 gives three. In E2 28 A1
  // the 28 is kept as a parenthesis.
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {"ascii", "abc", u"abc"},
      {"two-byte", "\xC3\xA9", u"\u00E9"},
      {"four-byte", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"overlong", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"broken three-byte", "\xE2\x28\xA1", u"\uFFFD(\uFFFD"},
      {"truncated", "\xE2\x82", u"\uFFFD"},
      {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above range", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToWide(c.bytes, 0), c.wide);
  }
}

TEST(WinStrings, StrictModeAndSmallBuffersFail) {
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC0\x80", 2, nullptr, 0), 0);
  EXPECT_EQ(WinStringsLastError(), ERROR_NO_UNICODE_TRANSLATION);
  char16_t small[2];
  // Needs four units with the terminator, but only two are offered.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, small, 2), 0);
  EXPECT_EQ(WinStringsLastError(), ERROR_INSUFFICIENT_BUFFER);
  // -1: the NUL is counted and converted.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
}

TEST(WinStrings, Utf16EncodesAndReplacesUnpairedSurrogates) {
  const char16_t text[] = {u'A', 0xD800, u'B', 0xD83D, 0xDE00, 0xDC00, 0};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr), n);
  // 1 + 3 + 1 + 4 + 3 bytes make 12, and the terminator is converted too. The literal is split
  // before B because a hex escape would otherwise swallow it as a digit.
  EXPECT_EQ(out, std::string("A\xEF\xBF\xBD" "B\xF0\x9F\x98\x80\xEF\xBF\xBD", 12) + '\0');
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr), 0);
}

}  // namespace
