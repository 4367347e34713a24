// Table tests of the shared UTF-8 <-> UTF-16 conversion (platform/common/Utf.h).
// Thread: ui (the test thread only); owns nothing.
#include "platform/common/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf, Utf8ToUtf16Table) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"Gain 42", u"Gain 42"},                               // ASCII
      {"ab\xC3\xB6", u"ab\u00F6"},                           // 2-byte at text end
      {"ab\xE2\x86\x92", u"ab\u2192"},                       // 3-byte at text end
      {"ab\xF0\x9F\x8E\xB5", u"ab\U0001F3B5"},               // 4-byte at text end
      {"\xF0\x9F\x8E\xB5", u"\U0001F3B5"},                   // 4-byte alone
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},                   // last code point
      {"a\xFF" "b", u"a\uFFFDb"},                            // byte that never starts a sequence
      {"\x80\xBF", u"\uFFFD\uFFFD"},                         // stray continuation bytes
      {"\xE2\x86", u"\uFFFD"},                               // truncated 3-byte: one run
      {"\xF0\x9F\x8E", u"\uFFFD"},                           // truncated 4-byte: one run
      {"\xE2\x86" "a", u"\uFFFDa"},                          // truncated, then ASCII
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                         // overlong 2-byte
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},               // overlong 3-byte
      {"\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},     // overlong 4-byte
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},               // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},     // past U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf::Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(utf::Utf8ToUtf16Strict(c.utf8).has_value(), utf::Utf8ToUtf16(c.utf8).find(u'\uFFFD') == std::u16string::npos);
  }
}

TEST(Utf, Utf16ToUtf8Table) {
  const struct {
    std::u16string utf16;
    std::string utf8;
    bool wellFormed;
  } cases[] = {
      {u"", "", true},
      {u"Gain", "Gain", true},
      {u"ab\u00F6", "ab\xC3\xB6", true},
      {u"ab\u2192", "ab\xE2\x86\x92", true},
      {u"ab\U0001F3B5", "ab\xF0\x9F\x8E\xB5", true},                     // surrogate pair at text end
      {std::u16string(1, u'\xD83C') + u"a", "\xEF\xBF\xBD" "a", false},  // unpaired high
      {std::u16string(1, u'\xD83C'), "\xEF\xBF\xBD", false},             // high at text end
      {u"a" + std::u16string(1, u'\xDFB5'), "a\xEF\xBF\xBD", false},     // unpaired low
      {std::u16string{u'\xDFB5', u'\xD83C'}, "\xEF\xBF\xBD\xEF\xBF\xBD", false},  // pair in wrong order
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf::Utf16ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(utf::Utf16ToUtf8Strict(c.utf16).has_value(), c.wellFormed);
  }
}

TEST(Utf, ZeroTerminatedInput) {
  EXPECT_EQ(utf::Utf16ZToUtf8(nullptr), "");
  EXPECT_EQ(utf::Utf8ZToUtf16(nullptr), u"");
  EXPECT_EQ(utf::Utf16ZToUtf8(u"Kick drum"), "Kick drum");
  EXPECT_EQ(utf::Utf16ZToUtf8(u"Kick drum", 4), "Kick");
  EXPECT_EQ(utf::Utf16ZToUtf8(u"\U0001F3B5", 1), "\xEF\xBF\xBD");  // the bound cuts the pair
  EXPECT_EQ(utf::Utf8ZToUtf16("H\xC3\xB6he"), u"H\u00F6he");
}

}  // namespace
