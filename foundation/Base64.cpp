// Base64 encoder and decoder; results are sized once and filled in one pass.
// Thread: any.
#include "foundation/Base64.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace VELMOR {
namespace {

// Converts between bytes and base64 text by packing three bytes into a 24-bit value and cutting it
// into four 6-bit indexes, or the reverse. The encoder reads this alphabet directly, while the
// decoder uses a reverse table built from it at compile time, so the two directions cannot drift
// apart. Both raw routines size their result first and then write through a pointer, which makes
// the size formulas essential. The noexcept wrappers turn exceptions into an empty string.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  // -1 marks bytes outside the alphabet, including '=', so Sextet rejects padding in a data
  // position.
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

[[noreturn]] void InvalidCharacter() {
  throw std::runtime_error("Invalid base64 encoded data - Invalid character");
}

uint32_t Sextet(char c) {
  // Plain char may be signed; without the cast a byte above 127 could become a negative index.
  const int8_t v = kDecode[static_cast<unsigned char>(c)];
  if (v < 0) InvalidCharacter();
  return static_cast<uint32_t>(v);
}

}  // namespace

std::string Base64Encode(const unsigned char* bytes, size_t count) {
  std::string out;
  Base64EncodeAppend(bytes, count, out);
  return out;
}

void Base64EncodeAppend(const unsigned char* bytes, size_t count, std::string& out) {
  const size_t start = out.size();
  // Filling with '=' puts the padding in place beforehand, so the tail code writes data characters
  // alone. Four bytes give (4 + 2) / 3 * 4 = 8 characters. The resize may move the buffer, so
  // bytes must not point into out.
  out.resize(start + (count + 2) / 3 * 4, '=');
  if (count == 0) return;
  char* o = out.data() + start;
  size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  const size_t rest = count - i;
  if (rest == 1) {
    // Eight bits fill one sextet and the top two bits of the next: 0x4D gives indexes 19 and 16,
    // so "TQ==".
    const uint32_t v = uint32_t{bytes[i]} << 16;
    o[0] = kAlphabet[(v >> 18) & 63];
    o[1] = kAlphabet[(v >> 12) & 63];
  } else if (rest == 2) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
    o[0] = kAlphabet[(v >> 18) & 63];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
  }
}

std::string Base64Decode(std::string_view text) {
  if (text.empty()) return {};
  const size_t n = text.size();
  if (n % 4 != 0) throw std::runtime_error("Invalid base64 encoded data - Size not divisible by 4");
  size_t padding = 0;
  // Counts signs in the last group without checking their positions; the branches below do that.
  for (size_t k = n - 4; k < n; ++k)
    if (text[k] == '=') ++padding;
  if (padding > 2) throw std::runtime_error("Invalid base64 encoded data - Found more than 2 padding signs");

  // Each padding sign stands for one absent byte: 8 characters with one sign give 8 / 4 * 3 - 1 =
  // 5 bytes.
  std::string out(n / 4 * 3 - padding, '\0');
  char* o = out.data();
  // A padded last group is left to the branch below, since Sextet would throw on its '='.
  const size_t fullGroups = padding > 0 ? n / 4 - 1 : n / 4;
  for (size_t g = 0; g < fullGroups; ++g) {
    const char* s = text.data() + g * 4;
    const uint32_t v = (Sextet(s[0]) << 18) | (Sextet(s[1]) << 12) | (Sextet(s[2]) << 6) | Sextet(s[3]);
    *o++ = static_cast<char>((v >> 16) & 0xFF);
    *o++ = static_cast<char>((v >> 8) & 0xFF);
    *o++ = static_cast<char>(v & 0xFF);
  }
  if (padding > 0) {
    // "=" is accepted only as trailing padding: the data characters of the
    // last group go through the same check.
    const char* s = text.data() + n - 4;
    if (padding == 1) {
      if (s[3] != '=') InvalidCharacter();
      const uint32_t v = (Sextet(s[0]) << 18) | (Sextet(s[1]) << 12) | (Sextet(s[2]) << 6);
      *o++ = static_cast<char>((v >> 16) & 0xFF);
      *o++ = static_cast<char>((v >> 8) & 0xFF);
    } else {
      if (s[2] != '=' || s[3] != '=') InvalidCharacter();
      const uint32_t v = (Sextet(s[0]) << 18) | (Sextet(s[1]) << 12);
      *o++ = static_cast<char>((v >> 16) & 0xFF);
    }
  }
  return out;
}

std::string EncodeBase64(std::string_view bytes) noexcept {
  try {
    return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  } catch (...) {
    // An empty result can also come from empty input, so callers cannot tell the two apart.
    return {};
  }
}

std::string DecodeBase64(std::string_view text) noexcept {
  try {
    return Base64Decode(text);
  } catch (...) {
    return {};
  }
}

}  // namespace VELMOR
