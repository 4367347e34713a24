// SHA-256 test vectors, including the one- and two-block padding boundary.
#include "foundation/Sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Checks both ways of asking for a digest. The string form returns a 32-byte array, which Hex
// turns into 64 lowercase digits so that it can be compared with a table of vectors. The pointer
// form fills a buffer owned by the caller and is checked on its raw bytes.
std::string Hex(const std::array<uint8_t, 32>& digest) {
  std::string out;
  // Two digits and the terminating zero that snprintf writes; with two bytes the second digit
  // would be cut off.
  char two[3];
  for (uint8_t b : digest) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

TEST(Sha256, MatchesTheStandardVectors) {
  struct Case {
    const char* name;
    // Lengths matter here: padding adds at least 9 bytes, so 55 + 9 = 64 fills one block while 56
    // + 9 = 65 needs another.
    std::string message;
    const char* digest;
  } cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two-block message", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"55 bytes: one final block", std::string(55, 'a'),
       "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {"56 bytes: two final blocks", std::string(56, 'a'),
       "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {"64 bytes", std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {"a million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(VELMOR::Sha256(c.message)), c.digest);
  }
}

TEST(Sha256, PointerFormWritesThe32Bytes) {
  unsigned char digest[32];
  VELMOR::Sha256(reinterpret_cast<const unsigned char*>("abc"), 3, digest);
  EXPECT_EQ(digest[0], 0xba);
  EXPECT_EQ(digest[31], 0xad);
}

}  // namespace
