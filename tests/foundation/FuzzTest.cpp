// Bounded, deterministic random and truncated inputs for the readers of
// outside text: tag text, Base64, text decoding and number extraction.
// Nothing may crash, read out of bounds or break the readers' contracts.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/Storage.h"
#include "foundation/StringUtils.h"
#include "foundation/TextDecoding.h"

namespace {

// Feeds repeatable random strings and damaged copies of a valid sample to the text readers, then
// checks what they return or throw. Truncations and RandomInput build the inputs from one
// generator per test, so a failing input comes back on the next run. Each test seeds its generator
// differently. The failing text is attached through SCOPED_TRACE.
constexpr uint32_t kSeed = 20261216u;
constexpr int kInputs = 3000;

// Random bytes, biased towards the characters the readers care about.
std::string RandomInput(std::mt19937& rng, const std::string& alphabet) {
  // Length 0 is possible, so empty inputs are covered as well.
  std::uniform_int_distribution<int> length(0, 200);
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_int_distribution<int> anyByte(0, 255);
  // The alphabet must not be empty, because size() - 1 would wrap around to a huge upper bound.
  std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
  std::string s(static_cast<size_t>(length(rng)), '\0');
  // Picks 0 to 6 take a letter of the alphabet, so about seven in ten bytes do; the rest may be
  // any byte, NUL included.
  for (auto& c : s) c = pick(rng) < 7 ? alphabet[letter(rng)] : static_cast<char>(anyByte(rng));
  return s;
}

// Every prefix of a valid sample, and random splices of it.
std::vector<std::string> Truncations(const std::string& valid, std::mt19937& rng) {
  std::vector<std::string> out;
  // The bound is inclusive, so both the empty text and the whole sample are among the inputs.
  for (size_t n = 0; n <= valid.size(); ++n) out.push_back(valid.substr(0, n));
  std::uniform_int_distribution<size_t> at(0, valid.size());
  for (int i = 0; i < 200; ++i) {
    std::string s = valid;
    const size_t a = at(rng), b = at(rng);
    // Cuts out the range between the two positions in either order: 7 and 3 remove bytes 3 to 6,
    // and equal positions leave the sample whole.
    s.erase(std::min(a, b), std::max(a, b) - std::min(a, b));
    out.push_back(s);
  }
  return out;
}

// Asks whether ComposeUtf8 gives the text back unchanged, so it is a fixed-point test and does not
// look at the bytes itself.
bool IsWellFormedUtf8(const std::string& s) {
  return VELMOR::ComposeUtf8(s) == s;
}

// Walks the tree with its own stack, so deeply nested input does not deepen the call stack here. A
// failed ASSERT only leaves this function, which is why the caller checks HasFatalFailure. Items
// with a negative start skip the range checks, but their children are still visited.
void CheckTree(const VELMOR::StorageItem& node, const std::string& text) {
  std::vector<const VELMOR::StorageItem*> stack{&node};
  while (!stack.empty()) {
    const VELMOR::StorageItem* n = stack.back();
    stack.pop_back();
    if (n->start >= 0) {
      ASSERT_LE(n->start, n->end);
      // The end index is inclusive, so it must be strictly less than the text size.
      ASSERT_LT(static_cast<size_t>(n->end), text.size());
      // Every lookup stays inside the text.
      (void)n->GetContent(text, true);
      (void)n->GetContent(text, false);
      (void)n->GetContentWithout(text, "<a>");
      const double v = n->GetFiniteDouble(text, 0.0);
      ASSERT_TRUE(std::isfinite(v));
      // These two exceptions are accepted for text that is no usable number; another type would
      // escape and fail the test.
      try {
        (void)n->GetDouble(text);
      } catch (const std::invalid_argument&) {
      } catch (const std::out_of_range&) {
      }
    }
    for (const auto& c : n->children) stack.push_back(c.get());
  }
  (void)node.Find("a", true);
  (void)node.FindAll("b");
  (void)node.ContainsAny({"a", "c"}, true);
}

TEST(ReaderFuzz, TagTextReaderSurvivesRandomAndTruncatedText) {
  std::mt19937 rng(kSeed);
  // The sample nests an a inside an a, holds a stray < in its content, has an empty item and ends
  // with a sibling S.
  const std::string valid = VELMOR::Tag("a", VELMOR::Tag("b", "1.5") + VELMOR::Tag("a", "x<y") + VELMOR::Tag("c", "")) +
                            VELMOR::Tag("S", VELMOR::Tag("b", "-2"));
  std::vector<std::string> inputs = Truncations(valid, rng);
  for (int i = 0; i < kInputs; ++i) inputs.push_back(RandomInput(rng, "<>/abcS<>/1.-e"));
  for (const auto& text : inputs) {
    SCOPED_TRACE(text);
    CheckTree(VELMOR::StorageProcessor::Process(text), text);
    CheckTree(VELMOR::StorageProcessor::Process(text, "S"), text);
    if (HasFatalFailure()) return;
  }
}

TEST(ReaderFuzz, Base64DecoderFailsOnlyWithItsTexts) {
  std::mt19937 rng(kSeed + 1);
  const std::string valid = VELMOR::EncodeBase64(VELMOR::DoublesToBytes({1.0, -2.5, 1e300, 0.1}));
  std::vector<std::string> inputs = Truncations(valid, rng);
  for (int i = 0; i < kInputs; ++i) inputs.push_back(RandomInput(rng, "ABCabc019+/=\n "));
  for (const auto& text : inputs) {
    SCOPED_TRACE(text);
    try {
      const std::string bytes = VELMOR::Base64Decode(text);
      size_t padding = 0;
      // Counts = signs in the last four characters only, or in the whole text if it is shorter.
      for (size_t k = text.size() >= 4 ? text.size() - 4 : 0; k < text.size(); ++k) padding += text[k] == '=';
      // Four characters give three bytes, less the padding: eight characters ending in one = give
      // 8 / 4 * 3 - 1 = 5.
      EXPECT_EQ(bytes.size(), text.empty() ? 0 : text.size() / 4 * 3 - padding);
      EXPECT_EQ(VELMOR::DecodeBase64(text), bytes);
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_TRUE(what == "Invalid base64 encoded data - Size not divisible by 4" ||
                  what == "Invalid base64 encoded data - Found more than 2 padding signs" ||
                  what == "Invalid base64 encoded data - Invalid character")
          << what;
      // DecodeBase64 answers with empty text where Base64Decode throws.
      EXPECT_EQ(VELMOR::DecodeBase64(text), "");
    }
  }
}

TEST(ReaderFuzz, TextDecoderAlwaysGivesWellFormedUtf8) {
  std::mt19937 rng(kSeed + 2);
  // Holds a byte order mark, an e with a separate combining accent, a four-byte character and
  // U+212B, which composes to another code point. Cuts therefore land inside sequences of several
  // lengths.
  const std::string valid = "\xEF\xBB\xBF" "Kick e\xCC\x81 \xF0\x9F\x98\x80 \xE2\x84\xAB";
  std::vector<std::string> inputs = Truncations(valid, rng);
  for (int i = 0; i < kInputs; ++i) {
    std::string s = RandomInput(rng, std::string("\xEF\xBB\xBF\xFF\xFE\xCC\x81\xE2\x82\xAC\xF0\x9F\xED\xA0\x00A", 16));
    inputs.push_back(s);
  }
  for (const auto& bytes : inputs) {
    SCOPED_TRACE(bytes);
    const std::string text = VELMOR::DecodeText(bytes);
    EXPECT_TRUE(IsWellFormedUtf8(text));
  }
}

TEST(ReaderFuzz, NumberReadersNeverHandOnNaNOrInfinity) {
  std::mt19937 rng(kSeed + 3);
  for (int i = 0; i < kInputs; ++i) {
    // The letters allow spellings such as 1e999, inf, nan and 0x1p9, which common number parsers
    // can turn into infinity or NaN.
    const std::string text = RandomInput(rng, "-0123456789.eEinfaxp ");
    SCOPED_TRACE(text);
    for (double v : VELMOR::ExtractNumbers(text)) EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(std::isfinite(VELMOR::ToFiniteDouble(text, 0.0)));
  }
}

}  // namespace
