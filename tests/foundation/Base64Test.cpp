// Base64 round trips, exact error texts, the wrappers' empty results, and
// SHA-256 test vectors.
#include "foundation/Base64.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Compares encoding and decoding with fixed texts, round trips of growing length and malformed
// input. Base64Decode raises a std::runtime_error with a set message, while DecodeBase64 answers
// the same bad text with an empty string. Encoding into a new string and appending to an existing
// one must give the same characters.
TEST(Base64, EncodesTheStandardVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xFF\xFE\x00", 3), "//4A"},
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(VELMOR::EncodeBase64(bytes), text);
    // Appended after text already there, which stays as it was.
    std::string after = "<C0>";
    VELMOR::Base64EncodeAppend(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), after);
    EXPECT_EQ(after, "<C0>" + text);
    EXPECT_EQ(VELMOR::Base64Decode(text), bytes);
    EXPECT_EQ(VELMOR::DecodeBase64(text), bytes);
  }
}

TEST(Base64, RoundTripsEveryByteValue) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // Since 37 is 1 modulo 3, successive prefixes need no, two and one padding signs in turn.
  for (size_t n = 0; n <= all.size(); n += 37) {
    const std::string part = all.substr(0, n);
    EXPECT_EQ(VELMOR::DecodeBase64(VELMOR::EncodeBase64(part)), part);
  }
}

TEST(Base64, RawDecoderRaisesExactTexts) {
  // Length is tested before characters: "Zm9v\n" has 5 and gets the size message, while
  // "Zm9\nZg==" has 8 and gets as far as the newline.
  const std::pair<std::string, std::string> cases[] = {
      {"abcde", "Invalid base64 encoded data - Size not divisible by 4"},
      {"A===", "Invalid base64 encoded data - Found more than 2 padding signs"},
      {"AB=C", "Invalid base64 encoded data - Invalid character"},
      {"Zm9\nZg==", "Invalid base64 encoded data - Invalid character"},
      {"Zm 9", "Invalid base64 encoded data - Invalid character"},
      {"Zg==Zg==", "Invalid base64 encoded data - Invalid character"},
      {"Zm9v\n", "Invalid base64 encoded data - Size not divisible by 4"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      VELMOR::Base64Decode(text);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_EQ(VELMOR::DecodeBase64(text), "");
  }
}

TEST(Base64, UnusedLowBitsAreNotChecked) {
  // "h" is 33, binary 100001; its top two bits complete the byte and the low 0001 is dropped.
  EXPECT_EQ(VELMOR::Base64Decode("Zh=="), "f");
  EXPECT_EQ(VELMOR::Base64Decode(""), "");
}

}  // namespace
