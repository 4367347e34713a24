// Byte-order marks, replacement per maximal subpart, NFC and stream-safe runs.
#include "foundation/TextDecoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds byte strings to DecodeText and ComposeUtf8 and compares the returned UTF-8 with literal
// bytes. DecodeText rows turn on the first two or three bytes, which pick the encoding, while
// ComposeUtf8 rows hold UTF-8 that is broken, decomposed or overlong in its accents. Inputs with
// zero bytes are built from a list of numbers, since a string literal converted to std::string
// would end at the first zero. Table rows carry a name that SCOPED_TRACE prints when a check
// fails.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  // The list holds ints because 0xFF in a list of char would be a narrowing error where char is
  // signed.
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

const std::string kFFFD = "\xEF\xBF\xBD";

// Surrogate example: 3D D8 00 DE read little-endian gives D83D DE00, so 0x10000 + (0x3D << 10) +
// 0x200 = U+1F600. An odd last byte is dropped without a replacement character. A mark with
// nothing behind it differs by kind: the big-endian one gives an empty text, the other two give a
// UTF-8 mark.
TEST(DecodeText, ChoosesTheEncodingByTheMark) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"empty", "", ""},
      {"utf-16le", B({0xFF, 0xFE, 0x41, 0x00}), "A"},
      {"utf-16be", B({0xFE, 0xFF, 0x00, 0x41}), "A"},
      {"be mark alone", B({0xFE, 0xFF}), ""},
      {"le mark alone", B({0xFF, 0xFE}), "\xEF\xBB\xBF"},
      {"utf-8 mark alone", B({0xEF, 0xBB, 0xBF}), "\xEF\xBB\xBF"},
      {"utf-8 mark dropped", B({0xEF, 0xBB, 0xBF, 0x41}), "A"},
      {"no mark", "plain", "plain"},
      {"odd utf-16le", B({0xFF, 0xFE, 0x41, 0x00, 0x42}), "A"},
      {"odd utf-16be", B({0xFE, 0xFF, 0x00, 0x41, 0x00}), "A"},
      {"utf-16le unpaired surrogate", B({0xFF, 0xFE, 0x00, 0xD8, 0x41, 0x00}), kFFFD + "A"},
      {"utf-16le pair", B({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},
      {"utf-16be decomposed", B({0xFE, 0xFF, 0x00, 0x65, 0x03, 0x01}), "\xC3\xA9"},
      {"le mark and one byte", B({0xFF, 0xFE, 0x41}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VELMOR::DecodeText(c.in), c.out);
  }
}

// A piece that could still have begun a valid character becomes one U+FFFD: E2 82 at the end gives
// one. ED A0 80 gives three, because A0 may not follow ED and so no two of its bytes belong
// together.
TEST(ComposeUtf8, ReplacesEachMaximalSubpart) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"overlong nul", B({0xC0, 0x80}), kFFFD + kFFFD},
      {"broken three-byte", B({0xE2, 0x28, 0xA1}), kFFFD + "(" + kFFFD},
      {"truncated at end", B({0x41, 0xE2, 0x82}), "A" + kFFFD},
      {"surrogate code point", B({0xED, 0xA0, 0x80}), kFFFD + kFFFD + kFFFD},
      {"above U+10FFFF", B({0xF4, 0x90, 0x80, 0x80}), kFFFD + kFFFD + kFFFD + kFFFD},
      {"lone continuation", B({0x80, 0x41}), kFFFD + "A"},
      {"valid four-byte", B({0xF0, 0x9F, 0x98, 0x80}), "\xF0\x9F\x98\x80"},
      {"five-byte lead", B({0xF8, 0x88, 0x80, 0x80, 0x80}), kFFFD + kFFFD + kFFFD + kFFFD + kFFFD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VELMOR::ComposeUtf8(c.in), c.out);
  }
}

TEST(ComposeUtf8, NormalisesToNfcWithoutCompatibilityMappings) {
  EXPECT_EQ(VELMOR::ComposeUtf8("e\xCC\x81"), "\xC3\xA9");       // e + U+0301 -> U+00E9
  EXPECT_EQ(VELMOR::ComposeUtf8("\xE2\x84\xAB"), "\xC3\x85");    // U+212B -> U+00C5
  EXPECT_EQ(VELMOR::ComposeUtf8("\xEF\xAC\x81"), "\xEF\xAC\x81");  // U+FB01 stays
  // Hangul composes by arithmetic: leading and vowel index are both 0 here, so 0xAC00 + (0 * 21 +
  // 0) * 28 = U+AC00.
  EXPECT_EQ(VELMOR::ComposeUtf8("\xE1\x84\x80\xE1\x85\xA1"), "\xEA\xB0\x80");  // Hangul L+V -> U+AC00
  const std::string ascii = "Kick 808 <Gain> ~!";
  EXPECT_EQ(VELMOR::ComposeUtf8(ascii), ascii);
}

TEST(ComposeUtf8, LongRunsOfNonStartersGetAGraphemeJoiner) {
  const std::string acute = "\xCC\x81";
  const std::string joiner = "\xCD\x8F";
  std::string in = "a";
  for (int i = 0; i < 31; ++i) in += acute;
  std::string expected = "\xC3\xA1";  // a + the first accent compose
  for (int i = 0; i < 29; ++i) expected += acute;
  expected += joiner + acute;  // the joiner follows the thirtieth accent
  EXPECT_EQ(VELMOR::ComposeUtf8(in), expected);

  std::string thirty = "a";
  for (int i = 0; i < 30; ++i) thirty += acute;
  EXPECT_EQ(VELMOR::ComposeUtf8(thirty).find(joiner), std::string::npos);

  // A precomposed letter counts its own accent.
  std::string precomposed = "\xC3\xA1";
  // The letter decomposes to a plus one accent, so 1 + 30 = 31 accents pass the limit of 30.
  for (int i = 0; i < 30; ++i) precomposed += acute;
  EXPECT_NE(VELMOR::ComposeUtf8(precomposed).find(joiner), std::string::npos);
}

}  // namespace
